#include "render/syntax_backref_regexes.hpp"

#include <string_view>
#include <unordered_map>

namespace scriptory::syntax {

namespace {

// Far more than any real document needs (a few fence and delimiter texts), and a bound on what
// a document full of distinct delimiters can keep per thread.
constexpr std::size_t max_memo_entries = 256;

}  // namespace

std::shared_ptr<const Regex> backref_regex_for(std::string text) {
    // One memo per thread: parses on other threads never see it, so it needs no lock.
    thread_local std::unordered_map<std::string, std::shared_ptr<const Regex>> memo;
    auto it = memo.find(text);
    if (it != memo.end()) return it->second;
    if (memo.size() >= max_memo_entries) memo.clear();
    auto regex = std::make_shared<const Regex>(text);
    memo.emplace(std::move(text), regex);
    return regex;
}

}  // namespace scriptory::syntax
