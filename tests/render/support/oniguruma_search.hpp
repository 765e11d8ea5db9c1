#pragma once
// Oniguruma itself, compiled as the highlighter compiles patterns, for tests that set another
// engine's answers beside its own. (Its header clashes with the C library's regex.h, which the
// test framework includes, so it stays behind this one.)
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "render/syntax_groups.hpp"

struct re_pattern_buffer;
struct re_registers;

namespace scriptory::syntax {

class OnigurumaSearch {
public:
    explicit OnigurumaSearch(const std::string& pattern);
    ~OnigurumaSearch();
    OnigurumaSearch(const OnigurumaSearch&) = delete;
    OnigurumaSearch& operator=(const OnigurumaSearch&) = delete;

    bool compiles() const { return regex_ != nullptr; }
    // The match itself and the groups.
    std::size_t groups() const;
    // The first match at or after `start`; only at `start` when anchored.
    std::optional<Groups> search(std::string_view subject, std::size_t start, bool anchored);

private:
    re_pattern_buffer* regex_ = nullptr;
    re_registers* region_;
};

}  // namespace scriptory::syntax
