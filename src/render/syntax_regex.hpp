#pragma once
// The regexes of the grammars, compiled on first use: by Oniguruma, and also by PCRE2's
// machine-code compiler when the pattern translates exactly, which then runs the searches it can.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "render/syntax_first_bytes.hpp"
#include "render/syntax_groups.hpp"
#include "render/syntax_jit.hpp"

struct re_registers;
struct re_pattern_buffer;

namespace scriptory::syntax {

// The per-thread working memory of a search.
class SearchScratch {
public:
    SearchScratch();
    ~SearchScratch();
    SearchScratch(const SearchScratch&) = delete;
    SearchScratch& operator=(const SearchScratch&) = delete;
    re_registers* region() { return region_; }
    JitMatchData& jit_data() { return jit_data_; }

    // Tells the scratch the line that the next searches run on, so that what PCRE2 needs to
    // know of it is worked out once per line rather than per search.
    void begin_line(std::string_view line);
    // Which PCRE2 forms may search `line` from `start`: Ascii, a line of ASCII alone; Utf8,
    // valid UTF-8 searched from a character's start; Invalid, none.
    enum class LineKind { Ascii, Utf8, Invalid };
    LineKind line_kind(std::string_view line, std::size_t start);

private:
    static LineKind kind_of(std::string_view line);

    re_registers* region_;
    JitMatchData jit_data_;
    std::string_view line_;  // as given to begin_line
    LineKind line_kind_ = LineKind::Invalid;
};

// A pattern's PCRE2 forms: the one read by ASCII, made with the Oniguruma form, and for lines
// beyond ASCII (when that one is not exact there) the one read by Unicode, made when first needed.
struct JitForms {
    JitForms(bool anchored_forms, std::size_t group_count) : anchored(anchored_forms), groups(group_count) {}
    ~JitForms();
    JitForms(const JitForms&) = delete;
    JitForms& operator=(const JitForms&) = delete;
    // The form to search a line of this kind with, if any; `pattern` is the text the forms
    // were made from, for the form made when first needed.
    const JitPattern* for_line(SearchScratch::LineKind kind, std::string_view pattern) const;

    bool anchored;
    std::size_t groups;
    std::unique_ptr<JitPattern> ascii;
    mutable std::atomic<JitPattern*> unicode{nullptr};
    mutable std::once_flag unicode_made;
};

class Regex {
public:
    explicit Regex(std::string text = {}) : Regex(std::move(text), true) {}
    Regex(Regex&& other) noexcept;
    Regex& operator=(Regex&& other) noexcept;
    ~Regex();

    const std::string& text() const { return text_; }
    // Where matches can begin, as far as the text tells.
    const MatchStarts& starts() const { return starts_; }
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
    struct Alternatives;
    Regex(std::string text, bool split_alternatives);
    // The compiled pattern, compiling it on first use; null when it does not compile.
    re_pattern_buffer* compiled() const {
        if (re_pattern_buffer* regex = compiled_.load(std::memory_order_acquire)) return regex;
        return compile();
    }
    re_pattern_buffer* compile() const;
    // A match that begins at `at` exactly, for a pattern that only matches where a line begins.
    bool match_at_line_start(re_pattern_buffer* regex, std::string_view line, std::size_t at, SearchScratch& scratch,
                             Groups& groups) const;
    const Alternatives* usable_alternatives() const;

    std::string text_;
    MatchStarts starts_;  // where matches can begin, as far as the text tells
    mutable std::atomic<re_pattern_buffer*> compiled_{nullptr};
    // Set, when the pattern has a PCRE2 form, before compiled_ is.
    mutable std::atomic<JitForms*> jit_{nullptr};
    mutable std::atomic<bool> failed_{false};
    // For a look-ahead at a line's start over alternatives, when some need bytes a line may lack.
    std::unique_ptr<Alternatives> alternatives_;
    enum class Usable : int { Unknown, Yes, No };
    mutable std::atomic<Usable> alternatives_usable_{Usable::Unknown};
};

// Escapes the characters that are special in a pattern, for text put into one.
std::string escape_regex_text(std::string_view text);

// The pattern text with each \N replaced by the escaped text of group N of a match in `line`
// (empty when the group took no part).
std::string substitute_backrefs(std::string_view pattern, std::string_view line, const Groups& groups);

}  // namespace scriptory::syntax
