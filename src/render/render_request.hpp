#pragma once
// The argument of render: the text, the document's folder and whether remote images show.
#include <optional>
#include <string>

namespace scriptory {

class Args;

struct RenderRequest {
    std::string text;
    std::optional<std::string> dir;  // never empty: an empty folder counts as none
    bool remote_images = true;

    bool operator==(const RenderRequest&) const = default;
};

// Reads the argument "req" as a record {text, dir, remoteImages} or as a list of exactly those
// three values in that order; anything else fails with the argument error naming the problem.
RenderRequest read_render_request(const Args& args);

// The document's folder as the base of relative image sources: an empty text counts as none.
std::optional<std::string> document_folder(std::optional<std::string> dir);

}  // namespace scriptory
