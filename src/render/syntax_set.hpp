#pragma once
// The grammar set: every grammar's name, extensions and top scope, read at once from the
// serialised copy; each grammar's rules are inflated and decoded the first time it is used.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/syntax_grammar.hpp"

namespace scriptory::syntax {

struct SyntaxInfo {
    std::string name;
    std::vector<std::string> extensions;
    std::string scope;
    bool hidden = false;
};

class SyntaxSet {
public:
    // Reads the outer layer of a serialised set; the bytes must outlive the set.
    explicit SyntaxSet(std::string_view serialised);
    SyntaxSet(const SyntaxSet&) = delete;
    SyntaxSet& operator=(const SyntaxSet&) = delete;

    std::size_t size() const { return entries_.size(); }
    const SyntaxInfo& info(std::size_t index) const { return entries_[index]->info; }
    // By extension, then by name, ASCII case-insensitively, the last matching grammar winning.
    std::optional<std::size_t> find(std::string_view token) const;

    // The decoded rules of a grammar; the first caller decodes them while others wait.
    const Grammar& grammar(std::size_t index) const {
        // Once decoded, a grammar is handed out with one load: a parse asks at every step.
        if (index < entries_.size())
            if (const Grammar* ready = entries_[index]->ready.load(std::memory_order_acquire)) return *ready;
        return decode(index);
    }
    const Context& context(const ContextRef& ref) const {
        if (!ref.direct) throw FormatError("unresolved context reference");
        return grammar(ref.syntax).context(ref.context);
    }
    // The patterns of a context in the order a search tries them, its includes followed (up to
    // `max_include_depth` deep; unlinked includes are left out). Null when the list would be
    // absurdly long (includes that multiply each other), for the caller to walk instead.
    const FlatPatterns* flat_patterns(const ContextRef& ref) const;
    static constexpr std::size_t max_include_depth = 64;

private:
    const Grammar& decode(std::size_t index) const;

    struct Entry {
        SyntaxInfo info;
        std::string_view blob;
        mutable std::once_flag decoded;
        mutable std::unique_ptr<Grammar> grammar;
        // The decoded grammar once it is there, read without the once_flag's cost on each step.
        mutable std::atomic<const Grammar*> ready{nullptr};
    };
    std::vector<std::unique_ptr<Entry>> entries_;
};

// The set carried in the program, built once; later calls return the same set.
const SyntaxSet& embedded_syntax_set();

}  // namespace scriptory::syntax
