/*
 * Compiles one pattern in the constructor; each search then reuses the same region and hands its
 * result out as a separate Groups value.
 */
#include "render/support/oniguruma_search.hpp"

#include <oniguruma.h>

#include "render/syntax_oniguruma.hpp"

namespace scriptory::syntax {

OnigurumaSearch::OnigurumaSearch(const std::string& pattern)
    : regex_(compile_oniguruma(pattern)), region_(onig_region_new()) {}

OnigurumaSearch::~OnigurumaSearch() {
    if (regex_) onig_free(regex_);
    onig_region_free(region_, 1);
}

std::size_t OnigurumaSearch::groups() const { return static_cast<std::size_t>(onig_number_of_captures(regex_)) + 1; }

std::optional<Groups> OnigurumaSearch::search(std::string_view subject, std::size_t start, bool anchored) {
    const auto* begin = reinterpret_cast<const OnigUChar*>(subject.data());
    const auto* end = begin + subject.size();
    // Both calls get the subject's true beginning, so look-behinds at `start` see the bytes before
    // it.
    int found = anchored ? onig_match(regex_, begin, end, begin + start, region_, ONIG_OPTION_NONE)
                         : onig_search(regex_, begin, end, begin + start, end, region_, ONIG_OPTION_NONE);
    // A match gives a length or a position, so 0 is a success; errors are negative like a
    // mismatch.
    if (found < 0) return std::nullopt;
    Groups groups;
    copy_groups(region_, groups);
    return groups;
}

}  // namespace scriptory::syntax
