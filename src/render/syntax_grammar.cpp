/*
 * Decodes the inflated blob of one grammar in a single forward pass: the named contexts first,
 * then each context with its scopes, prototype and patterns. Fields are read in the order they are
 * stored, so a value that is not kept still has to be consumed to bring the reader to the next
 * one. Scopes and regexes are interned on the way, and patterns hold pointers into tables that the
 * grammar owns.
 */
#include "render/syntax_grammar.hpp"

#include <limits>

#include "render/syntax_bytes.hpp"

namespace scriptory::syntax {

namespace {

// Indexes take 64 bits in the data but 32 in memory; a larger one throws, as a bare cast would
// wrap it round to some other index.
std::uint32_t narrow_index(std::uint64_t value) {
    if (value > std::numeric_limits<std::uint32_t>::max()) throw FormatError("grammar data holds a bad index");
    return static_cast<std::uint32_t>(value);
}

// Empty parts between dots give no class, so "source..c" yields the classes "hl-source hl-c", and
// an empty scope yields an empty class attribute.
std::string open_tag_for(std::string_view scope) {
    std::string tag = "<span class=\"";
    std::size_t start = 0;
    bool first = true;
    while (start <= scope.size()) {
        std::size_t dot = scope.find('.', start);
        // The last part has no dot behind it and ends where the scope does; start then lands one
        // past the size, which ends the loop.
        if (dot == std::string_view::npos) dot = scope.size();
        if (dot > start) {
            if (!first) tag += ' ';
            tag += "hl-";
            for (char c : scope.substr(start, dot - start)) {
                // Scope parts are plain words; keep the attribute well-formed whatever they hold.
                switch (c) {
                    case '"': tag += "&quot;"; break;
                    case '&': tag += "&amp;"; break;
                    case '<': tag += "&lt;"; break;
                    case '>': tag += "&gt;"; break;
                    default: tag += c;
                }
            }
            first = false;
        }
        start = dot + 1;
    }
    tag += "\">";
    return tag;
}

// Reads a context reference; only the direct form names a context, the others were left
// unresolved when the set was built.
ContextRef read_ref(ByteReader& in) {
    ContextRef ref;
    switch (in.u32()) {
        // Forms that are not followed must still be consumed to their last byte, or every later
        // read would begin inside a field. The ref returned for them keeps direct false.
        case 0:  // by name
        case 3:  // inline
            in.skip_string();
            break;
        case 1:  // by scope
        case 2:  // another file
            in.skip_string();
            if (in.optional_present()) in.skip_string();
            in.boolean();
            break;
        case 4:
            ref.direct = true;
            ref.syntax = narrow_index(in.u64());
            ref.context = narrow_index(in.u64());
            break;
        default: throw FormatError("grammar data holds a bad context reference");
    }
    return ref;
}

std::vector<ContextRef> read_refs(ByteReader& in) {
    std::vector<ContextRef> refs(in.count());
    for (auto& ref : refs) ref = read_ref(in);
    return refs;
}

}  // namespace

// Equal names share one Scope, so its tag is built once. Each Scope has its own allocation, which
// keeps the pointers handed out valid while the map grows.
const Scope* Grammar::intern(std::string_view name) {
    auto [it, inserted] = scopes_.try_emplace(std::string(name));
    if (inserted) it->second = std::make_unique<Scope>(Scope{std::string(name), open_tag_for(name)});
    return it->second.get();
}

std::uint32_t Grammar::intern_regex(std::string text, std::unordered_map<std::string, std::uint32_t>& ids) {
    // The size before the append is the position a new regex will take, so ids double as indexes
    // into regexes_: the texts a, b, a get 0, 1, 0. The text is copied as the key here and moved
    // only afterwards.
    auto [it, inserted] = ids.try_emplace(text, static_cast<std::uint32_t>(regexes_.size()));
    if (inserted) regexes_.emplace_back(std::move(text));
    return it->second;
}

Grammar::Grammar(std::string_view inflated) {
    ByteReader in(inflated);
    auto read_scopes = [&] {
        Scopes scopes(in.count());
        for (auto& scope : scopes) scope = intern(in.bytes());
        return scopes;
    };

    std::size_t named = in.count();
    names_.reserve(named);
    for (std::size_t i = 0; i < named; ++i) {
        std::string name = in.string();
        in.u64();  // the syntax index: always this grammar
        // A name that comes twice keeps its first index, since emplace leaves an existing entry
        // alone.
        names_.emplace(std::move(name), narrow_index(in.u64()));
    }

    std::unordered_map<std::string, std::uint32_t> regex_ids;
    contexts_.resize(in.count());
    for (Context& context : contexts_) {
        context.meta_scope = read_scopes();
        context.meta_content_scope = read_scopes();
        in.boolean();  // meta_include_prototype: already applied to `prototype`
        if (in.optional_present()) {
            ClearScopes clear;
            switch (in.u32()) {
                case 0: clear.count = static_cast<std::size_t>(in.u64()); break;
                case 1: clear.all = true; break;
                default: throw FormatError("grammar data holds a bad clear_scopes");
            }
            context.clear_scopes = clear;
        }
        if (in.optional_present()) {
            // Stored as a plain context id, not as a reference.
            ContextRef prototype{true, 0, 0};
            prototype.syntax = narrow_index(in.u64());
            prototype.context = narrow_index(in.u64());
            context.prototype = prototype;
        }
        context.uses_backrefs = in.boolean();

        context.patterns.resize(in.count());
        for (Pattern& pattern : context.patterns) {
            std::uint32_t kind = in.u32();
            // An include has no match fields in the data, so the next pattern starts right after
            // its reference.
            if (kind == 1) {
                pattern.is_include = true;
                pattern.include = read_ref(in);
                continue;
            }
            if (kind != 0) throw FormatError("grammar data holds a bad pattern");
            MatchPattern& match = pattern.match;
            match.has_captures = in.boolean();
            match.regex_id = intern_regex(in.string(), regex_ids);
            match.regex = &regexes_[match.regex_id];
            match.scope = read_scopes();
            if (in.optional_present()) {
                match.captures.resize(in.count());
                for (auto& [group, scopes] : match.captures) {
                    group = static_cast<std::size_t>(in.u64());
                    scopes = read_scopes();
                }
            }
            // Only Push and Set have a target list in the data; reading one for Pop or None would
            // eat the fields behind it.
            switch (in.u32()) {
                case 0: match.operation = Operation::Push; match.targets = read_refs(in); break;
                case 1: match.operation = Operation::Set; match.targets = read_refs(in); break;
                case 2: match.operation = Operation::Pop; break;
                case 3: match.operation = Operation::None; break;
                default: throw FormatError("grammar data holds a bad operation");
            }
            if (in.optional_present()) match.with_prototype = read_ref(in);
        }
    }
    if (!in.at_end()) throw FormatError("grammar data has trailing bytes");
    // Names precede the contexts in the data, so their indexes are checked once the contexts are
    // there: with 5 contexts, 4 passes and 5 throws. Indexes inside references are not checked
    // here; context() throws for a missing one when it is asked for.
    for (const auto& [name, index] : names_)
        if (index >= contexts_.size()) throw FormatError("grammar data names a missing context");
}

// An index returned here is in range, as the constructor has checked all the names.
std::optional<std::uint32_t> Grammar::context_named(std::string_view name) const {
    auto it = names_.find(std::string(name));
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

}  // namespace scriptory::syntax
