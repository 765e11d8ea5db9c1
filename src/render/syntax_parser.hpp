#pragma once
// The parse state of one grammar over a text fed line by line, reporting where scopes are
// pushed and popped (sublime-syntax semantics).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/syntax_set.hpp"

namespace scriptory::syntax {

struct ScopeOp {
    enum class Kind { Push, Pop, Clear, Restore };
    std::size_t offset = 0;  // byte offset in the line
    Kind kind = Kind::Push;
    const Scope* scope = nullptr;  // Push
    std::size_t count = 0;         // Pop
    ClearScopes clear;             // Clear
};

class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ParseState {
public:
    ParseState(const SyntaxSet& set, std::size_t syntax);

    // Parses one line, given with its line break (the last line may lack one), and appends its
    // scope changes in order. Throws ParseError or FormatError when the grammar fails.
    void parse_line(std::string_view line, std::vector<ScopeOp>& ops);

private:
    struct Captured {
        std::string line;
        Groups groups;
        // The regexes made from these captures so far, by pattern: a context searches them again
        // at every step. Only the parse that made the captures reads them.
        mutable std::vector<std::pair<const MatchPattern*, std::shared_ptr<const Regex>>> regexes;
    };
    struct Level {
        ContextRef context;
        std::vector<ContextRef> prototypes;  // with_prototype contexts in force from this level
        std::shared_ptr<const Captured> captures;  // the pushing match, for backreferences
    };
    struct Best {
        const MatchPattern* pattern = nullptr;
        bool from_with_prototype = false;
        bool would_loop = false;
        // The groups where the search left them: no search runs between finding the best match
        // and applying it, so they stay valid until the next search.
        const Groups* found = nullptr;
        const Groups& groups() const { return *found; }
    };
    struct Cached {
        std::uint64_t line = 0;  // the line the result belongs to; older ones are void
        std::size_t from = 0;    // the search looked at the starts from..last_start
        std::size_t last_start = 0;
        bool found = false;
        std::size_t match_start = 0;  // groups[0].start, at hand
        Groups groups;
    };
    // What a search context has found so far.
    struct Candidate {
        std::size_t min_start = Span::npos;
        bool pop_would_loop = false;
        // The best's place in the list being searched, when patterns are tried out of order: a
        // pattern before it in the list wins a tie. 0 when ties keep the best (it came first).
        std::size_t order = 0;
        // Other patterns only matter when they start before the best so far (or at it, when that
        // one would loop or they come before it).
        std::size_t last_start() const {
            return min_start == Span::npos ? Span::npos : min_start - !(pop_would_loop || order > 0);
        }
    };
    // A scope of a capture group opening or closing, while a match's scopes are put in order.
    struct CaptureEvent {
        std::size_t offset;
        bool pop;
        std::size_t length;
        std::size_t order;
        ScopeOp op;
    };
    struct Pending {
        const Context* context;
        std::uint32_t syntax;
        std::size_t next;
    };

    bool search_all(std::string_view line, std::size_t start, bool check_pop_loop, Best& best);
    bool search_context(const ContextRef& ref, const Captured* captures, bool from_with_prototype,
                        std::string_view line, std::size_t start, bool check_pop_loop, Best& best,
                        Candidate& candidate);
    bool sweep_context(const FlatPatterns& flat, const Captured* captures, bool from_with_prototype,
                       std::string_view line, std::size_t start, bool check_pop_loop, Best& best,
                       Candidate& candidate);
    bool walk_context(const ContextRef& ref, const Captured* captures, bool from_with_prototype,
                      std::string_view line, std::size_t start, bool check_pop_loop, Best& best,
                      Candidate& candidate);
    bool consider(const MatchPattern& pattern, std::uint32_t syntax, const Captured* captures,
                  bool from_with_prototype, std::string_view line, std::size_t start, bool check_pop_loop,
                  Best& best, Candidate& candidate, std::size_t order = 0);
    const Groups* search(std::string_view line, std::size_t start, std::size_t last_start, std::uint32_t syntax,
                         const MatchPattern& pattern, const Captured* captures);
    inline Cached& cached(std::uint32_t syntax, const MatchPattern& pattern);
    const Regex& backref_regex(const MatchPattern& pattern, const Captured& captures);
    void apply(std::string_view line, const Best& best, std::vector<ScopeOp>& ops);
    void push_meta_ops(bool initial, std::size_t offset, const Context& current, const MatchPattern& pattern,
                       std::vector<ScopeOp>& ops) const;
    void change_stack(std::string_view line, const Best& best);

    const SyntaxSet& set_;
    std::vector<Level> stack_;
    std::vector<std::size_t> proto_starts_;
    bool first_line_ = true;

    // This line's earlier search results, by grammar and pattern number.
    std::vector<std::vector<Cached>> cache_;
    std::uint64_t line_number_ = 0;
    std::vector<Pending> pending_;
    std::vector<std::uint64_t> tried_;  // the patterns a sweep has tried, as bits
    SearchScratch scratch_;
    std::vector<CaptureEvent> capture_events_;
    Groups groups_;
    Groups best_backref_groups_;  // the best match so far when it came from groups_
};

}  // namespace scriptory::syntax
