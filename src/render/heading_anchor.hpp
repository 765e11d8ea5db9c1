#pragma once
// Anchors of headings: the plain text lower-cased, cleaned and made unique in the document.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace scriptory {

// The heading text lower-cased (Unicode), keeping letters, marks, numbers, connector
// punctuation, "-" and spaces, with each space turned into "-".
std::string heading_anchor(std::string_view text);

// Hands out anchors once per document: a repeated anchor gets the first free "-1", "-2", ...
class AnchorNames {
public:
    std::string claim(const std::string& anchor);

private:
    std::unordered_set<std::string> used_;
    std::unordered_map<std::string, unsigned> next_suffix_;
};

}  // namespace scriptory
