/*
 * Keeps highlighted markup in one map, with total_ counting the weight of its entries. The methods
 * that touch either take mutex_ first, so threads may share the memo. Lookups go by string views;
 * only store copies the token and code into strings the map owns.
 */
#include "render/highlight_cache.hpp"

namespace scriptory {

HighlightCache& HIGHLIGHT_CACHE = *new HighlightCache();

std::size_t HighlightCache::Hash::operator()(const KeyView& key) const {
    std::size_t token = std::hash<std::string_view>{}(key.token);
    std::size_t code = std::hash<std::string_view>{}(key.code);
    // Mixed and not just xored: a plain xor would give 0 whenever token and code are the same
    // text.
    return token ^ (code + 0x9e3779b97f4a7c15ULL + (token << 6) + (token >> 2));
}

bool HighlightCache::contains(std::string_view token, std::string_view code) const {
    std::lock_guard lock(mutex_);
    return entries_.contains(KeyView{token, code});
}

bool HighlightCache::append_to(std::string& out, std::string_view token, std::string_view code) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(KeyView{token, code});
    if (it == entries_.end()) return false;
    out += it->second;
    return true;
}

void HighlightCache::store(std::string_view token, std::string_view code, const std::string& html) {
    std::size_t weight = token.size() + code.size() + html.size();
    // Tested before the clearing below, or one oversized block would empty the memo and still not
    // fit.
    if (weight > max_weight) return;
    std::lock_guard lock(mutex_);
    // A 512th entry still goes in; the next store finds 512 above 511 and starts from an empty
    // map.
    if (entries_.size() > max_entries || total_ + weight > max_weight) {
        entries_.clear();
        total_ = 0;
    }
    auto it = entries_.find(KeyView{token, code});
    if (it != entries_.end()) {
        // Another thread stored the same block meanwhile; its weight is counted already.
        it->second = html;
        return;
    }
    entries_.emplace(Key{std::string(token), std::string(code)}, html);
    total_ += weight;
}

std::size_t HighlightCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t HighlightCache::total() const {
    std::lock_guard lock(mutex_);
    return total_;
}

void HighlightCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    total_ = 0;
}

}  // namespace scriptory
