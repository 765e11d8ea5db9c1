#pragma once
// The memo of highlighted code blocks, keyed by (language token, code). It is bounded by the
// weight of its entries and by their number, and cleared whole when a bound would be passed.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace scriptory {

class HighlightCache {
public:
    static constexpr std::size_t max_weight = 8 * 1024 * 1024;  // of one entry and of all
    static constexpr std::size_t max_entries = 511;             // more than this: clear first

    bool contains(std::string_view token, std::string_view code) const;
    // Appends the stored markup to `out` without a copy of its own; false when none is stored.
    bool append_to(std::string& out, std::string_view token, std::string_view code) const;
    // Stores nothing when the entry alone is heavier than the limit.
    void store(std::string_view token, std::string_view code, const std::string& html);

    std::size_t size() const;
    std::size_t total() const;
    void clear();

private:
    struct Key {
        std::string token;
        std::string code;
    };
    struct KeyView {
        std::string_view token;
        std::string_view code;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& key) const;
        std::size_t operator()(const Key& key) const { return (*this)(KeyView{key.token, key.code}); }
    };
    struct Equal {
        using is_transparent = void;
        static KeyView view(const Key& key) { return {key.token, key.code}; }
        static KeyView view(const KeyView& key) { return key; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return view(a).token == view(b).token && view(a).code == view(b).code;
        }
    };

    mutable std::mutex mutex_;
    std::unordered_map<Key, std::string, Hash, Equal> entries_;
    std::size_t total_ = 0;
};

// One memo for the whole process, never destroyed (renders may outlive the exit handlers).
extern HighlightCache& HIGHLIGHT_CACHE;

}  // namespace scriptory
