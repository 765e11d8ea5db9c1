#pragma once
// Grammar patterns run by PCRE2's machine-code compiler, for those that translate exactly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "render/syntax_groups.hpp"
#include "render/syntax_translate.hpp"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;

namespace scriptory::syntax {

// One thread's room for the offsets of a match.
class JitMatchData {
public:
    JitMatchData() = default;
    ~JitMatchData();
    JitMatchData(const JitMatchData&) = delete;
    JitMatchData& operator=(const JitMatchData&) = delete;
    // Room for at least `pairs` offset pairs; null when memory ran out.
    pcre2_real_match_data_8* with_room_for(std::uint32_t pairs);
    // A match context whose searches start no later than `last_start` (npos: anywhere); null
    // when memory ran out.
    pcre2_real_match_context_8* starting_up_to(std::size_t last_start);

private:
    pcre2_real_match_data_8* data_ = nullptr;
    pcre2_real_match_context_8* context_ = nullptr;
    std::size_t context_limit_ = 0;
    std::uint32_t pairs_ = 0;
};

enum class JitResult { Match, NoMatch, Failed };

class JitPattern {
public:
    // Nothing when PCRE2 refuses the pattern or cannot compile it to machine code. An anchored
    // pattern matches only where the search starts.
    static std::unique_ptr<JitPattern> compile(const Pcre2Text& text, bool anchored);
    // The same, and nothing when it counts other than `groups` groups (the match itself included).
    static std::unique_ptr<JitPattern> compile(const Pcre2Text& text, bool anchored, std::size_t groups);
    ~JitPattern();
    JitPattern(const JitPattern&) = delete;
    JitPattern& operator=(const JitPattern&) = delete;

    bool exact_beyond_ascii() const { return exact_beyond_ascii_; }
    // The groups, the match itself included.
    std::size_t groups() const { return pairs_; }
    // The first match at or after `start` in `subject` (valid UTF-8, `start` at a character's
    // start), and that starts at `last_start` or before. Failed: PCRE2 gave up (a limit reached);
    // the caller must search another way.
    JitResult search(std::string_view subject, std::size_t start, JitMatchData& data, Groups& groups,
                     std::size_t last_start = Span::npos) const;

private:
    JitPattern(pcre2_real_code_8* code, std::uint32_t pairs, bool exact_beyond_ascii, bool anchored)
        : code_(code), pairs_(pairs), exact_beyond_ascii_(exact_beyond_ascii), anchored_(anchored) {}

    pcre2_real_code_8* code_;
    std::uint32_t pairs_;
    bool exact_beyond_ascii_;
    bool anchored_;
};

}  // namespace scriptory::syntax
