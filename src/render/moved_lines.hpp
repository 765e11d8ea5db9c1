#pragma once
// Our markup of a block that now stands on other lines: the same text moved down or up by lines
// inserted or removed before it. The writer's line attributes (data-sourcepos) are the only
// thing in it that names a line, so the markup moves by renumbering them; offsets into it move
// with the numbers' lengths.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scriptory {

class MovedMarkup {
public:
    // The markup with every line in its data-sourcepos attributes moved by `lines`; none when an
    // attribute is not as the writer writes it or a line would fall before the first. Only for
    // markup without raw HTML: there every such attribute is the writer's own, since text and
    // attribute values are escaped (no quote or "<" stands in them as written).
    static std::optional<MovedMarkup> of(std::string_view html, int lines);

    const std::string& html() const { return html_; }
    // Where an offset into the markup before it moved is now (never one inside a line attribute's
    // value: offsets begin or end tags and code).
    std::size_t moved(std::size_t offset) const;

private:
    struct Growth {
        std::size_t from;   // offset in the markup before, after the renumbered value
        std::ptrdiff_t by;  // the markup's growth up to there
    };
    std::string html_;
    std::vector<Growth> growth_;
};

}  // namespace scriptory
