#include "render/mdfile_request.hpp"

#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace scriptory {

void handle_mdfile_request(const std::string& request_path, const MdfileResponder& respond) {
    respond(lookup_mdfile(request_path));
}

void spawn_mdfile_request(std::string request_path, MdfileResponder respond) {
    // The path and the responder are shared so that a failed start can still answer.
    auto job = std::make_shared<std::pair<std::string, MdfileResponder>>(std::move(request_path),
                                                                         std::move(respond));
    try {
        std::thread([job] { handle_mdfile_request(job->first, job->second); }).detach();
    } catch (const std::system_error&) {
        job->second(LocalFileReply{});
    }
}

}  // namespace scriptory
