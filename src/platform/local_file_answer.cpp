#include "platform/local_file_answer.hpp"

#include <utility>

namespace scriptory {

SchemeAnswer local_file_answer(LocalFileReply reply) {
    SchemeAnswer answer;
    answer.status = reply.status;
    auto headers = mdfile_headers(reply);
    // The first is the type, which the shell writes first from its own field.
    answer.content_type = std::string(headers[0].second);
    for (std::size_t i = 1; i < headers.size(); ++i)
        answer.headers.emplace_back(std::string(headers[i].first), std::string(headers[i].second));
    answer.body = std::move(reply.body);
    return answer;
}

}  // namespace scriptory
