#pragma once
// Serving one "mdfile" request off the window loop: the lookup runs on a thread of its own and
// the reply goes to a responder, which delivers it to the web view from there.
#include <functional>
#include <string>

#include "render/mdfile_lookup.hpp"

namespace scriptory {

using MdfileResponder = std::function<void(LocalFileReply reply)>;

// Looks the path up and hands the reply to the responder, on the calling thread.
void handle_mdfile_request(const std::string& request_path, const MdfileResponder& respond);

// Starts one detached thread that runs handle_mdfile_request and returns at once. When no thread
// can be started the responder gets a refusal right away, so every request ends.
void spawn_mdfile_request(std::string request_path, MdfileResponder respond);

}  // namespace scriptory
