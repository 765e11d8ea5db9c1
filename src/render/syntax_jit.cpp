/*
 * Compiles translated patterns to machine code with PCRE2 and runs them on a line. A JitPattern
 * does not change once compiled; a search writes only to the JitMatchData and Groups it is given,
 * which is why each thread brings its own. When PCRE2 fails, the caller gets a null pointer or
 * JitResult::Failed and has to manage without this pattern.
 */
#include "render/syntax_jit.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace scriptory::syntax {

JitMatchData::~JitMatchData() {
    if (data_) pcre2_match_data_free(data_);
    if (context_) pcre2_match_context_free(context_);
}

pcre2_match_context* JitMatchData::starting_up_to(std::size_t last_start) {
    if (!context_) {
        context_ = pcre2_match_context_create(nullptr);
        if (!context_) return nullptr;
        // A new context has no limit, and npos records that, so the first call sets one only if it
        // asks for one.
        context_limit_ = Span::npos;
    }
    if (context_limit_ != last_start) {
        pcre2_set_offset_limit(context_, last_start == Span::npos ? PCRE2_UNSET : last_start);
        context_limit_ = last_start;
    }
    return context_;
}

pcre2_match_data* JitMatchData::with_room_for(std::uint32_t pairs) {
    // The block only grows: after a pattern of 5 pairs, one of 2 reuses it. A failed allocation
    // leaves pairs_ at 0, so the next call tries again.
    if (pairs > pairs_ || !data_) {
        if (data_) pcre2_match_data_free(data_);
        data_ = pcre2_match_data_create(pairs, nullptr);
        pairs_ = data_ ? pairs : 0;
    }
    return data_;
}

std::unique_ptr<JitPattern> JitPattern::compile(const Pcre2Text& text, bool anchored, std::size_t groups) {
    auto pattern = compile(text, anchored);
    return pattern && pattern->groups() == groups ? std::move(pattern) : nullptr;
}

std::unique_ptr<JitPattern> JitPattern::compile(const Pcre2Text& text, bool anchored) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (!context) return nullptr;
    // Oniguruma's "$", "^" and "." know "\n" alone as a line break.
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE error_at = 0;
    // A search may be told how far it need look for where a match starts.
    std::uint32_t options = PCRE2_UTF | PCRE2_MULTILINE | (anchored ? PCRE2_ANCHORED : PCRE2_USE_OFFSET_LIMIT);
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.text.data()), text.text.size(), options,
                                     &error, &error_at, context);
    pcre2_compile_context_free(context);
    if (!code) return nullptr;
    std::uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    // Search calls pcre2_jit_match, which has no interpreter to fall back on, so a pattern without
    // machine code is given up.
    if (pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
        pcre2_code_free(code);
        return nullptr;
    }
    // Pair 0 is the whole match, so two capture groups need three pairs.
    return std::unique_ptr<JitPattern>(new JitPattern(code, captures + 1, text.exact_beyond_ascii, anchored));
}

JitPattern::~JitPattern() { pcre2_code_free(code_); }

JitResult JitPattern::search(std::string_view subject, std::size_t start, JitMatchData& data, Groups& groups,
                             std::size_t last_start) const {
    pcre2_match_data* match = data.with_room_for(pairs_);
    if (!match) return JitResult::Failed;
    pcre2_match_context* context = nullptr;
    if (last_start != Span::npos) {
        // An anchored form starts where the search does alone.
        if (last_start < start) return JitResult::NoMatch;
        // PCRE2 takes an offset limit only for code compiled with PCRE2_USE_OFFSET_LIMIT, which
        // anchored patterns lack; they run without a context.
        if (!anchored_ && !(context = data.starting_up_to(last_start))) return JitResult::Failed;
    }
    int found = pcre2_jit_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0,
                                match, context);
    if (found == PCRE2_ERROR_NOMATCH) return JitResult::NoMatch;
    if (found <= 0) return JitResult::Failed;
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(match);
    // A found of 2 means that group 1 is the highest one set, so with 4 pairs groups 2 and 3 are
    // emptied.
    groups.resize(pairs_);
    for (std::uint32_t i = 0; i < pairs_; ++i) {
        // Groups past the highest one set are left as they were by earlier matches.
        if (i >= static_cast<std::uint32_t>(found) || offsets[2 * i] == PCRE2_UNSET) groups[i] = Span{};
        else groups[i] = Span{offsets[2 * i], offsets[2 * i + 1]};
    }
    return JitResult::Match;
}

}  // namespace scriptory::syntax
