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

private:
    pcre2_real_match_data_8* data_ = nullptr;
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
    // start). Failed: PCRE2 gave up (a limit reached); the caller must search another way.
    JitResult search(std::string_view subject, std::size_t start, JitMatchData& data, Groups& groups) const;

private:
    JitPattern(pcre2_real_code_8* code, std::uint32_t pairs, bool exact_beyond_ascii)
        : code_(code), pairs_(pairs), exact_beyond_ascii_(exact_beyond_ascii) {}

    pcre2_real_code_8* code_;
    std::uint32_t pairs_;
    bool exact_beyond_ascii_;
};

}  // namespace scriptory::syntax
