/*
 * Answers a local-image request: spawn_mdfile_request takes the path, and its callback converts
 * the reply for the responder.
 */
#include "platform/gtk/local_file_scheme.hpp"

#include <utility>

#include "platform/local_file_answer.hpp"
#include "render/mdfile_request.hpp"

namespace scriptory {

void serve_local_file(std::string path, SchemeResponder respond) {
    spawn_mdfile_request(std::move(path), [respond = std::move(respond)](LocalFileReply reply) {
        respond(local_file_answer(std::move(reply)));
    });
}

}  // namespace scriptory
