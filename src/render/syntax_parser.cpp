#include "render/syntax_parser.hpp"

#include <algorithm>
#include <bit>
#include <tuple>

#include "render/syntax_backref_regexes.hpp"

namespace scriptory::syntax {

namespace {

// Bounds against grammars that never move on; no real grammar comes near them.
constexpr std::size_t max_steps_in_place = 1000;
constexpr std::size_t max_stack_depth = 10000;

void push_scopes(std::vector<ScopeOp>& ops, std::size_t offset, const Scopes& scopes) {
    for (const Scope* scope : scopes) ops.push_back({offset, ScopeOp::Kind::Push, scope, 0, {}});
}

void pop_scopes(std::vector<ScopeOp>& ops, std::size_t offset, std::size_t count) {
    if (count > 0) ops.push_back({offset, ScopeOp::Kind::Pop, nullptr, count, {}});
}

std::size_t next_character(std::string_view line, std::size_t position) {
    ++position;
    while (position < line.size() && (static_cast<unsigned char>(line[position]) & 0xC0) == 0x80) ++position;
    return position;
}

}  // namespace

ParseState::ParseState(const SyntaxSet& set, std::size_t syntax) : set_(set), cache_(set.size()) {
    auto start = set.grammar(syntax).context_named("__start");
    if (!start) throw FormatError("grammar has no start context");
    Level level;
    level.context = ContextRef{true, static_cast<std::uint32_t>(syntax), *start};
    stack_.push_back(std::move(level));
}

void ParseState::parse_line(std::string_view line, std::vector<ScopeOp>& ops) {
    if (first_line_) {
        const Context& start = set_.context(stack_.back().context);
        if (!start.meta_content_scope.empty()) push_scopes(ops, 0, {start.meta_content_scope.front()});
        first_line_ = false;
    }
    ++line_number_;
    scratch_.begin_line(line);
    std::size_t start = 0;
    std::pair<std::size_t, std::size_t> empty_push_at{0, 0};  // (end, depth) of the last empty push
    std::size_t steps_in_place = 0;
    Best best;
    while (true) {
        bool check_pop_loop = empty_push_at.first == start && empty_push_at.second == stack_.size();
        while (!proto_starts_.empty() && proto_starts_.back() >= stack_.size()) proto_starts_.pop_back();
        if (!search_all(line, start, check_pop_loop, best)) break;
        if (best.would_loop) {
            // An empty pop right after an empty push would bring back the same state: step over
            // one character instead.
            std::size_t next = next_character(line, start);
            if (next >= line.size()) break;
            start = next;
            steps_in_place = 0;
            continue;
        }
        std::size_t end = best.groups()[0].end;
        if (end <= start) {
            if (++steps_in_place > max_steps_in_place) throw ParseError("grammar makes no progress");
            if (best.pattern->operation == Operation::Push) empty_push_at = {end, stack_.size() + 1};
        } else {
            steps_in_place = 0;
        }
        start = std::max(start, end);
        if (best.from_with_prototype) proto_starts_.push_back(stack_.size());
        apply(line, best, ops);
    }
}

bool ParseState::search_all(std::string_view line, std::size_t start, bool check_pop_loop, Best& best) {
    Candidate candidate;
    best.pattern = nullptr;
    std::size_t proto_start = proto_starts_.empty() ? 0 : proto_starts_.back();
    for (std::size_t i = proto_start; i < stack_.size(); ++i) {
        const Level& level = stack_[i];
        for (const ContextRef& ref : level.prototypes)
            if (search_context(ref, level.captures.get(), true, line, start, check_pop_loop, best, candidate))
                return true;
    }
    const Level& top = stack_.back();
    const Context& current = set_.context(top.context);
    if (current.prototype &&
        search_context(*current.prototype, nullptr, false, line, start, check_pop_loop, best, candidate))
        return true;
    search_context(top.context, top.captures.get(), false, line, start, check_pop_loop, best, candidate);
    return best.pattern != nullptr;
}

// Tries the patterns of a context and, depth-first, of the contexts it includes. Returns true
// when a match that starts at `start` makes searching further pointless.
bool ParseState::search_context(const ContextRef& ref, const Captured* captures, bool from_with_prototype,
                                std::string_view line, std::size_t start, bool check_pop_loop, Best& best,
                                Candidate& candidate) {
    candidate.order = 0;
    const FlatPatterns* flat = set_.flat_patterns(ref);
    if (!flat) return walk_context(ref, captures, from_with_prototype, line, start, check_pop_loop, best, candidate);
    if (flat->starts && start < line.size())
        return sweep_context(*flat, captures, from_with_prototype, line, start, check_pop_loop, best, candidate);
    for (const FlatPattern& entry : flat->patterns) {
        if (!entry.match) throw FormatError(flat->error);
        if (consider(*entry.match, entry.syntax, captures, from_with_prototype, line, start, check_pop_loop, best,
                     candidate))
            return true;
    }
    return false;
}

// The same, trying at each position from `start` on only the patterns that may begin with its
// byte, until no later match could win. A pattern is searched once, when the sweep first reaches
// a byte it may begin with: no match of a pattern left untried starts before the sweep's end.
bool ParseState::sweep_context(const FlatPatterns& flat, const Captured* captures, bool from_with_prototype,
                               std::string_view line, std::size_t start, bool check_pop_loop, Best& best,
                               Candidate& candidate) {
    const StartTable& table = *flat.starts;
    std::size_t words = table.words();
    tried_.assign(words, 0);
    // Once every pattern has been tried, the rest of the line has nothing more to offer.
    std::size_t untried_count = flat.patterns.size();
    for (std::size_t at = start; untried_count > 0 && at < line.size() && at <= candidate.last_start(); ++at) {
        auto byte = static_cast<unsigned char>(line[at]);
        const std::uint64_t* may_begin = table.row(byte);
        for (std::uint64_t filled = table.filled_words(byte); filled != 0; filled &= filled - 1) {
            auto word = static_cast<std::size_t>(std::countr_zero(filled));
            std::uint64_t untried = may_begin[word] & ~tried_[word];
            if (untried == 0) continue;
            tried_[word] |= untried;
            untried_count -= static_cast<std::size_t>(std::popcount(untried));
            for (; untried != 0; untried &= untried - 1) {
                std::size_t index = word * 64 + static_cast<std::size_t>(std::countr_zero(untried));
                const FlatPattern& entry = flat.patterns[index];
                if (!entry.match) throw FormatError(flat.error);
                // Pattern 0 never wins a tie: the order of a best that came from an earlier list.
                if (consider(*entry.match, entry.syntax, captures, from_with_prototype, line, start, check_pop_loop,
                             best, candidate, index + 1))
                    return true;
            }
        }
    }
    return false;
}

// The same, following the includes step by step, for contexts too entangled to flatten.
bool ParseState::walk_context(const ContextRef& ref, const Captured* captures, bool from_with_prototype,
                              std::string_view line, std::size_t start, bool check_pop_loop, Best& best,
                              Candidate& candidate) {
    pending_.clear();
    pending_.push_back({&set_.context(ref), ref.syntax, 0});
    while (!pending_.empty()) {
        Pending& top = pending_.back();
        if (top.next >= top.context->patterns.size()) {
            pending_.pop_back();
            continue;
        }
        const Pattern& pattern = top.context->patterns[top.next++];
        std::uint32_t syntax = top.syntax;
        if (pattern.is_include) {
            // Includes the set could not link are skipped.
            if (pattern.include.direct && pending_.size() < SyntaxSet::max_include_depth)
                pending_.push_back({&set_.context(pattern.include), pattern.include.syntax, 0});
            continue;
        }
        if (consider(pattern.match, syntax, captures, from_with_prototype, line, start, check_pop_loop, best,
                     candidate))
            return true;
    }
    return false;
}

// Searches one pattern and keeps it when it starts before the best so far.
bool ParseState::consider(const MatchPattern& pattern, std::uint32_t syntax, const Captured* captures,
                          bool from_with_prototype, std::string_view line, std::size_t start, bool check_pop_loop,
                          Best& best, Candidate& candidate, std::size_t order) {
    const Groups* groups = search(line, start, candidate.last_start(), syntax, pattern, captures);
    if (!groups) return false;
    std::size_t match_start = (*groups)[0].start;
    if (match_start < candidate.min_start ||
        (match_start == candidate.min_start && (candidate.pop_would_loop || order < candidate.order))) {
        candidate.min_start = match_start;
        candidate.order = order;
        bool consuming = (*groups)[0].end > start;
        candidate.pop_would_loop = check_pop_loop && !consuming && pattern.operation == Operation::Pop;
        best.pattern = &pattern;
        best.from_with_prototype = from_with_prototype;
        best.would_loop = candidate.pop_would_loop;
        if (groups == &groups_) {
            // A later search with a backreference would write over it.
            std::swap(groups_, best_backref_groups_);
            groups = &best_backref_groups_;
        }
        best.found = groups;
        if (match_start == start && !candidate.pop_would_loop) return true;
    }
    return false;
}

ParseState::Cached& ParseState::cached(std::uint32_t syntax, const MatchPattern& pattern) {
    auto& slots = cache_[syntax];  // one list per grammar of the set, made with the state
    if (slots.empty()) slots.resize(set_.grammar(syntax).regex_count());
    return slots[pattern.regex_id];
}

const Groups* ParseState::search(std::string_view line, std::size_t start, std::size_t last_start,
                                 std::uint32_t syntax, const MatchPattern& pattern, const Captured* captures) {
    // An empty match that changes nothing would only repeat itself.
    auto counts = [&](const Groups& groups) {
        return pattern.operation != Operation::None || groups[0].start != groups[0].end;
    };
    if (pattern.has_captures && captures) {
        std::size_t looked_up_to = last_start;
        if (!backref_regex(pattern, *captures).search(line, start, scratch_, groups_, looked_up_to)) return nullptr;
        if (groups_[0].start > last_start) return nullptr;
        return counts(groups_) ? &groups_ : nullptr;
    }
    // The slot holds the regex's earliest match from an earlier position of this line: still
    // the earliest from here if it starts here or later; no match up to some start then means
    // none up to that start now.
    Cached& slot = cached(syntax, pattern);
    bool fresh = slot.line == line_number_ && start >= slot.from &&
                 (slot.found ? slot.match_start >= start : last_start <= slot.last_start);
    if (!fresh) {
        // A search that looked only part of the way (which only patterns that do not anchor at
        // the search's start do) goes on from where it stopped: a long line is scanned once.
        bool goes_on = slot.line == line_number_ && start >= slot.from && !slot.found &&
                       slot.last_start != Span::npos && slot.last_start + 1 > start;
        std::size_t from = goes_on ? slot.last_start + 1 : start;
        if (!goes_on) slot.from = start;
        slot.line = line_number_;
        slot.last_start = last_start;
        slot.found = pattern.regex->search(line, from, scratch_, slot.groups, slot.last_start);
        if (slot.found) slot.match_start = slot.groups[0].start;
    }
    if (!slot.found || slot.match_start > last_start) return nullptr;
    return counts(slot.groups) ? &slot.groups : nullptr;
}

const Regex& ParseState::backref_regex(const MatchPattern& pattern, const Captured& captures) {
    for (const auto& [made_for, regex] : captures.regexes)
        if (made_for == &pattern) return *regex;
    auto regex = backref_regex_for(substitute_backrefs(pattern.regex->text(), captures.line, captures.groups));
    captures.regexes.emplace_back(&pattern, regex);
    return *regex;
}

void ParseState::apply(std::string_view line, const Best& best, std::vector<ScopeOp>& ops) {
    const MatchPattern& pattern = *best.pattern;
    const Context& current = set_.context(stack_.back().context);
    std::size_t match_start = best.groups()[0].start;
    std::size_t match_end = best.groups()[0].end;

    push_meta_ops(true, match_start, current, pattern, ops);
    push_scopes(ops, match_start, pattern.scope);
    if (!pattern.captures.empty()) {
        // Groups may match in any order; an outer group opens before the groups inside it.
        std::vector<CaptureEvent>& events = capture_events_;  // kept from match to match: no allocation each time
        events.clear();
        for (const auto& [group, scopes] : pattern.captures) {
            if (group >= best.groups().size() || !best.groups()[group].matched()) continue;
            Span span = best.groups()[group];
            if (span.start == span.end) continue;
            for (const Scope* scope : scopes)
                events.push_back({span.start, false, span.end - span.start, events.size(),
                                  {span.start, ScopeOp::Kind::Push, scope, 0, {}}});
            if (!scopes.empty())
                events.push_back({span.end, true, 0, events.size(), {span.end, ScopeOp::Kind::Pop, nullptr, scopes.size(), {}}});
        }
        std::sort(events.begin(), events.end(), [](const CaptureEvent& a, const CaptureEvent& b) {
            // At one offset: pops first, then longer groups before shorter ones, then as listed.
            return std::tuple(a.offset, !a.pop, std::size_t(-1) - a.length, a.order) <
                   std::tuple(b.offset, !b.pop, std::size_t(-1) - b.length, b.order);
        });
        for (const CaptureEvent& event : events) ops.push_back(event.op);
    }
    pop_scopes(ops, match_end, pattern.scope.size());
    push_meta_ops(false, match_end, current, pattern, ops);
    change_stack(line, best);
}

void ParseState::push_meta_ops(bool initial, std::size_t offset, const Context& current, const MatchPattern& pattern,
                               std::vector<ScopeOp>& ops) const {
    switch (pattern.operation) {
        case Operation::None: return;
        case Operation::Pop:
            pop_scopes(ops, offset, initial ? current.meta_content_scope.size() : current.meta_scope.size());
            // Scopes the context cleared come back after the popping match's own scopes.
            if (!initial && current.clear_scopes) ops.push_back({offset, ScopeOp::Kind::Restore, nullptr, 0, {}});
            return;
        case Operation::Push:
        case Operation::Set: break;
    }
    bool is_set = pattern.operation == Operation::Set;
    if (initial) {
        // A set keeps the current context's meta_content_scope on the matched text; what the
        // current context cleared comes back at once.
        if (is_set && current.clear_scopes) ops.push_back({offset, ScopeOp::Kind::Restore, nullptr, 0, {}});
        for (const ContextRef& ref : pattern.targets) {
            const Context& target = set_.context(ref);
            if (!is_set && target.clear_scopes)
                ops.push_back({offset, ScopeOp::Kind::Clear, nullptr, 0, *target.clear_scopes});
            push_scopes(ops, offset, target.meta_scope);
        }
        return;
    }
    bool repush = is_set && (!current.meta_scope.empty() || !current.meta_content_scope.empty());
    for (const ContextRef& ref : pattern.targets) {
        const Context& target = set_.context(ref);
        repush = repush || !target.meta_content_scope.empty() || (is_set && target.clear_scopes);
    }
    if (!repush) return;
    // Take the meta scopes off again so that the content scopes come in the right order.
    std::size_t to_pop = 0;
    for (const ContextRef& ref : pattern.targets) to_pop += set_.context(ref).meta_scope.size();
    if (is_set) to_pop += current.meta_content_scope.size() + current.meta_scope.size();
    pop_scopes(ops, offset, to_pop);
    for (const ContextRef& ref : pattern.targets) {
        const Context& target = set_.context(ref);
        // A set clears after the matched text, a push before it.
        if (is_set && target.clear_scopes)
            ops.push_back({offset, ScopeOp::Kind::Clear, nullptr, 0, *target.clear_scopes});
        push_scopes(ops, offset, target.meta_scope);
        push_scopes(ops, offset, target.meta_content_scope);
    }
}

void ParseState::change_stack(std::string_view line, const Best& best) {
    const MatchPattern& pattern = *best.pattern;
    std::vector<ContextRef> inherited;
    switch (pattern.operation) {
        case Operation::None: return;
        case Operation::Pop:
            if (stack_.size() <= 1) throw ParseError("grammar pops its last context");
            stack_.pop_back();
            return;
        case Operation::Set:
            // The with_prototype of a level stays in force when its context is replaced.
            inherited = std::move(stack_.back().prototypes);
            stack_.pop_back();
            break;
        case Operation::Push: break;
    }
    std::shared_ptr<const Captured> captured;
    for (std::size_t i = 0; i < pattern.targets.size(); ++i) {
        Level level;
        level.context = pattern.targets[i];
        if (i == 0) level.prototypes = std::move(inherited);
        if (i + 1 == pattern.targets.size() && pattern.with_prototype) level.prototypes.push_back(*pattern.with_prototype);
        bool uses_backrefs = set_.context(level.context).uses_backrefs;
        for (const ContextRef& prototype : level.prototypes)
            uses_backrefs = uses_backrefs || set_.context(prototype).uses_backrefs;
        if (uses_backrefs) {
            if (!captured) captured = std::make_shared<Captured>(Captured{std::string(line), best.groups(), {}});
            level.captures = captured;
        }
        stack_.push_back(std::move(level));
    }
    if (stack_.empty()) throw ParseError("grammar leaves no context");
    if (stack_.size() > max_stack_depth) throw ParseError("grammar nests too deeply");
}

}  // namespace scriptory::syntax
