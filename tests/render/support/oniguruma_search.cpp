#include "render/support/oniguruma_search.hpp"

#include <oniguruma.h>

namespace scriptory::syntax {

OnigurumaSearch::OnigurumaSearch(const std::string& pattern) : region_(onig_region_new()) {
    static bool initialised = [] {
        OnigEncoding encodings[] = {ONIG_ENCODING_UTF8};
        onig_initialize(encodings, 1);
        return true;
    }();
    (void)initialised;
    OnigErrorInfo error{};
    const auto* begin = reinterpret_cast<const OnigUChar*>(pattern.data());
    if (onig_new(&regex_, begin, begin + pattern.size(), ONIG_OPTION_CAPTURE_GROUP, ONIG_ENCODING_UTF8,
                 ONIG_SYNTAX_ONIGURUMA, &error) != ONIG_NORMAL) {
        if (regex_) onig_free(regex_);
        regex_ = nullptr;
    }
}

OnigurumaSearch::~OnigurumaSearch() {
    if (regex_) onig_free(regex_);
    onig_region_free(region_, 1);
}

std::size_t OnigurumaSearch::groups() const { return static_cast<std::size_t>(onig_number_of_captures(regex_)) + 1; }

std::optional<Groups> OnigurumaSearch::search(std::string_view subject, std::size_t start, bool anchored) {
    const auto* begin = reinterpret_cast<const OnigUChar*>(subject.data());
    const auto* end = begin + subject.size();
    int found = anchored ? onig_match(regex_, begin, end, begin + start, region_, ONIG_OPTION_NONE)
                         : onig_search(regex_, begin, end, begin + start, end, region_, ONIG_OPTION_NONE);
    if (found < 0) return std::nullopt;
    Groups groups;
    for (int i = 0; i < region_->num_regs; ++i) {
        if (region_->beg[i] < 0) groups.push_back(Span{});
        else groups.push_back(Span{static_cast<std::size_t>(region_->beg[i]), static_cast<std::size_t>(region_->end[i])});
    }
    return groups;
}

}  // namespace scriptory::syntax
