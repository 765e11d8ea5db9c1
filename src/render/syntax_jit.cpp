#include "render/syntax_jit.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace scriptory::syntax {

JitMatchData::~JitMatchData() {
    if (data_) pcre2_match_data_free(data_);
}

pcre2_match_data* JitMatchData::with_room_for(std::uint32_t pairs) {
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
    std::uint32_t options = PCRE2_UTF | PCRE2_MULTILINE | (anchored ? PCRE2_ANCHORED : 0);
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.text.data()), text.text.size(), options,
                                     &error, &error_at, context);
    pcre2_compile_context_free(context);
    if (!code) return nullptr;
    std::uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    if (pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
        pcre2_code_free(code);
        return nullptr;
    }
    return std::unique_ptr<JitPattern>(new JitPattern(code, captures + 1, text.exact_beyond_ascii));
}

JitPattern::~JitPattern() { pcre2_code_free(code_); }

JitResult JitPattern::search(std::string_view subject, std::size_t start, JitMatchData& data,
                             Groups& groups) const {
    pcre2_match_data* match = data.with_room_for(pairs_);
    if (!match) return JitResult::Failed;
    int found = pcre2_jit_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0,
                                match, nullptr);
    if (found == PCRE2_ERROR_NOMATCH) return JitResult::NoMatch;
    if (found <= 0) return JitResult::Failed;
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(match);
    groups.resize(pairs_);
    for (std::uint32_t i = 0; i < pairs_; ++i) {
        // Groups past the highest one set are left as they were by earlier matches.
        if (i >= static_cast<std::uint32_t>(found) || offsets[2 * i] == PCRE2_UNSET) groups[i] = Span{};
        else groups[i] = Span{offsets[2 * i], offsets[2 * i + 1]};
    }
    return JitResult::Match;
}

}  // namespace scriptory::syntax
