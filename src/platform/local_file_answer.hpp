#pragma once
// A reply of the local-image lookup as the scheme sends it to the web view.
#include "platform/asset_serving.hpp"
#include "render/mdfile_lookup.hpp"

namespace scriptory {

// The reply's status and body, its type, then the three security headers in their order.
SchemeAnswer local_file_answer(LocalFileReply reply);

}  // namespace scriptory
