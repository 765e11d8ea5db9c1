#pragma once
// The compiled rules of one grammar: its contexts and their patterns, decoded from the
// inflated blob of the grammar set.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "render/syntax_bytes.hpp"
#include "render/syntax_regex.hpp"
#include "render/syntax_start_table.hpp"

namespace scriptory::syntax {

// One scope with its ready-made opening span tag ("hl-" classes of its dotted parts).
struct Scope {
    std::string name;
    std::string open_tag;
};
using Scopes = std::vector<const Scope*>;

// A context of some grammar of the set. Only direct references are followed; the others
// are left unresolved by the set's linker and are skipped.
struct ContextRef {
    bool direct = false;
    std::uint32_t syntax = 0;
    std::uint32_t context = 0;
};

struct ClearScopes {
    bool all = false;
    std::size_t count = 0;
};

enum class Operation { Push, Set, Pop, None };

struct MatchPattern {
    bool has_captures = false;  // the regex refers to groups of the match that pushed its context
    // Patterns of a grammar with the same text share one regex, numbered densely.
    const Regex* regex = nullptr;
    std::uint32_t regex_id = 0;
    Scopes scope;
    std::vector<std::pair<std::size_t, Scopes>> captures;
    Operation operation = Operation::None;
    std::vector<ContextRef> targets;
    std::optional<ContextRef> with_prototype;
};

struct Pattern {
    bool is_include = false;
    ContextRef include;
    MatchPattern match;
};

// A pattern of a context as it is tried, includes followed, with its grammar; where an included
// grammar could not be read, no pattern but the error to raise on reaching that place.
struct FlatPattern {
    const MatchPattern* match = nullptr;
    std::uint32_t syntax = 0;
};
struct FlatPatterns {
    std::vector<FlatPattern> patterns;
    std::string error;
    bool too_long = false;  // includes that multiply each other: walk them instead
    // Which of the patterns may begin with each byte; absent for lists too long to be worth it.
    std::optional<StartTable> starts;
};

// A context's flattened patterns, made once on first use by whichever thread gets there first.
class LazyFlatPatterns {
public:
    LazyFlatPatterns() = default;
    LazyFlatPatterns(LazyFlatPatterns&&) noexcept {}
    LazyFlatPatterns& operator=(LazyFlatPatterns&&) = delete;
    ~LazyFlatPatterns() { delete list_.load(); }
    const FlatPatterns* get() const { return list_.load(std::memory_order_acquire); }
    // Keeps `made` unless another thread was first; returns the list that stays.
    const FlatPatterns* offer(std::unique_ptr<FlatPatterns> made) const {
        const FlatPatterns* expected = nullptr;
        if (list_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return made.release();
        return expected;
    }

private:
    mutable std::atomic<const FlatPatterns*> list_{nullptr};
};

struct Context {
    Scopes meta_scope;
    Scopes meta_content_scope;
    std::optional<ClearScopes> clear_scopes;
    std::optional<ContextRef> prototype;
    bool uses_backrefs = false;
    std::vector<Pattern> patterns;
    LazyFlatPatterns flat;
};

class Grammar {
public:
    // Decodes an inflated blob; throws FormatError on malformed data.
    explicit Grammar(std::string_view inflated);
    Grammar(const Grammar&) = delete;
    Grammar& operator=(const Grammar&) = delete;

    const Context& context(std::uint32_t index) const {
        if (index >= contexts_.size()) throw FormatError("reference to a missing context");
        return contexts_[index];
    }
    std::optional<std::uint32_t> context_named(std::string_view name) const;
    std::size_t context_count() const { return contexts_.size(); }
    std::size_t regex_count() const { return regexes_.size(); }

private:
    const Scope* intern(std::string_view name);
    std::uint32_t intern_regex(std::string text, std::unordered_map<std::string, std::uint32_t>& ids);

    std::vector<Context> contexts_;
    std::deque<Regex> regexes_;  // stable addresses for the patterns that point at them
    std::unordered_map<std::string, std::uint32_t> names_;
    std::unordered_map<std::string, std::unique_ptr<Scope>> scopes_;
};

}  // namespace scriptory::syntax
