/*
 * Turns pattern text into a compiled Oniguruma regex, and a finished search's region into Groups.
 */
#include "render/syntax_oniguruma.hpp"

#include <oniguruma.h>

namespace scriptory::syntax {

OnigRegex compile_oniguruma(std::string_view text) {
    // The static's initialiser runs once, before the first onig_new.
    static bool initialised = [] {
        OnigEncoding encodings[] = {ONIG_ENCODING_UTF8};
        onig_initialize(encodings, 1);
        return true;
    }();
    (void)initialised;
    OnigRegex regex = nullptr;
    OnigErrorInfo error{};
    const auto* begin = reinterpret_cast<const OnigUChar*>(text.data());
    int status = onig_new(&regex, begin, begin + text.size(), ONIG_OPTION_CAPTURE_GROUP,
                          ONIG_ENCODING_UTF8, ONIG_SYNTAX_ONIGURUMA, &error);
    if (status != ONIG_NORMAL) {
        if (regex) onig_free(regex);
        return nullptr;
    }
    // The caller now owns the regex and releases it with onig_free.
    return regex;
}

void copy_groups(const OnigRegion* region, Groups& groups) {
    groups.resize(static_cast<std::size_t>(region->num_regs));
    for (int i = 0; i < region->num_regs; ++i) {
        // A group that took no part has begin -1; an empty Span holds its place, so later groups
        // keep their numbers.
        if (region->beg[i] < 0) groups[i] = Span{};
        else groups[i] = Span{static_cast<std::size_t>(region->beg[i]), static_cast<std::size_t>(region->end[i])};
    }
}

}  // namespace scriptory::syntax
