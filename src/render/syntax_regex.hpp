#pragma once
// Oniguruma regexes of the grammars, compiled on first use.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "render/syntax_first_bytes.hpp"

struct re_registers;
struct re_pattern_buffer;

namespace scriptory::syntax {

// Byte offsets of a match and its groups; a group that took no part is {npos, npos}.
struct Span {
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t start = npos;
    std::size_t end = npos;
    bool matched() const { return start != npos; }
};
using Groups = std::vector<Span>;

// The per-thread working memory of a search.
class SearchScratch {
public:
    SearchScratch();
    ~SearchScratch();
    SearchScratch(const SearchScratch&) = delete;
    SearchScratch& operator=(const SearchScratch&) = delete;
    re_registers* region() { return region_; }

private:
    re_registers* region_;
};

class Regex {
public:
    explicit Regex(std::string text = {});
    Regex(Regex&& other) noexcept;
    Regex& operator=(Regex&& other) noexcept;
    ~Regex();

    const std::string& text() const { return text_; }
    // Whether the pattern compiles (compiling it now if it was not yet).
    bool compiles() const { return compiled() != nullptr; }
    // Searches the whole line from `start`, so lookbehind sees earlier text and ^ is the line's
    // start. A pattern that does not compile, and a search error, count as no match.
    bool search(std::string_view line, std::size_t start, SearchScratch& scratch, Groups& groups) const {
        std::size_t last_start = Span::npos;
        return search(line, start, scratch, groups, last_start);
    }
    // The same when only matches that start at `last_start` or before are wanted: the search may
    // then look no further, and sets `last_start` to the last start it did look at (a later
    // match may be found all the same).
    bool search(std::string_view line, std::size_t start, SearchScratch& scratch, Groups& groups,
                std::size_t& last_start) const;

private:
    re_pattern_buffer* compiled() const;

    std::string text_;
    MatchStarts starts_;  // where matches can begin, as far as the text tells
    mutable std::atomic<re_pattern_buffer*> compiled_{nullptr};
    mutable std::atomic<bool> failed_{false};
};

// Escapes the characters that are special in a pattern, for text put into one.
std::string escape_regex_text(std::string_view text);

// The pattern text with each \N replaced by the escaped text of group N of a match in `line`
// (empty when the group took no part).
std::string substitute_backrefs(std::string_view pattern, std::string_view line, const Groups& groups);

}  // namespace scriptory::syntax
