#include "render/syntax_set.hpp"

#include "render/syntax_bytes.hpp"
#include "render/syntax_data.hpp"
#include "render/syntax_inflate.hpp"

namespace scriptory::syntax {

namespace {

bool equal_ascii_case_insensitive(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

SyntaxSet::SyntaxSet(std::string_view serialised) {
    ByteReader in(serialised);
    std::size_t count = in.count();
    entries_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<Entry>();
        entry->info.name = in.string();
        entry->info.extensions.resize(in.count());
        for (auto& extension : entry->info.extensions) extension = in.string();
        entry->info.scope = in.string();
        if (in.optional_present()) in.skip_string();  // first-line pattern: tokens name the language
        entry->info.hidden = in.boolean();
        std::size_t variables = in.count();  // already substituted into the patterns
        for (std::size_t v = 0; v < variables; ++v) {
            in.skip_string();
            in.skip_string();
        }
        entry->blob = in.bytes();
        entries_.push_back(std::move(entry));
    }
    // What follows is the list of the grammars' source paths, which nothing here needs.
}

std::optional<std::size_t> SyntaxSet::find(std::string_view token) const {
    for (std::size_t i = entries_.size(); i-- > 0;)
        for (const auto& extension : entries_[i]->info.extensions)
            if (equal_ascii_case_insensitive(extension, token)) return i;
    for (std::size_t i = entries_.size(); i-- > 0;)
        if (equal_ascii_case_insensitive(entries_[i]->info.name, token)) return i;
    return std::nullopt;
}

const Grammar& SyntaxSet::decode(std::size_t index) const {
    if (index >= entries_.size()) throw FormatError("reference to a missing grammar");
    const Entry& entry = *entries_[index];
    // Nothing may leave call_once by an exception: a damaged grammar stays unusable instead.
    std::call_once(entry.decoded, [&]() noexcept {
        try {
            entry.grammar = std::make_unique<Grammar>(inflate_zlib(entry.blob));
            entry.ready.store(entry.grammar.get(), std::memory_order_release);
        } catch (const std::exception&) {
            entry.grammar.reset();
        }
    });
    if (!entry.grammar) throw FormatError("grammar data is damaged");
    return *entry.grammar;
}

namespace {

constexpr std::size_t max_flat_patterns = 1 << 16;
// Longer lists are searched pattern by pattern: their table would cost more memory than it saves.
constexpr std::size_t max_start_table_patterns = 1024;

// Depth first, as a search walks the includes; false when the list grows too long.
bool flatten(const SyntaxSet& set, const Context& context, std::uint32_t syntax, std::size_t depth,
             FlatPatterns& out) {
    for (const Pattern& pattern : context.patterns) {
        if (out.patterns.size() > max_flat_patterns) return false;
        if (!pattern.is_include) {
            out.patterns.push_back({&pattern.match, syntax});
            continue;
        }
        if (!pattern.include.direct || depth >= SyntaxSet::max_include_depth) continue;
        const Context* included = nullptr;
        try {
            included = &set.context(pattern.include);
        } catch (const FormatError& error) {
            // The search fails when it gets here, not before: earlier patterns may match first.
            out.patterns.push_back({nullptr, pattern.include.syntax});
            out.error = error.what();
            return false;
        }
        if (!flatten(set, *included, pattern.include.syntax, depth + 1, out)) return false;
    }
    return true;
}

// A pattern whose text refers to the pushing match's groups becomes another regex, which may
// begin anywhere; so may the place where the list fails.
StartTable start_table(const FlatPatterns& list) {
    std::vector<const ByteSet*> starts;
    starts.reserve(list.patterns.size());
    for (const FlatPattern& entry : list.patterns) {
        const ByteSet* first = nullptr;
        if (entry.match && !entry.match->has_captures) {
            const auto& bytes = entry.match->regex->starts().first_bytes;
            if (bytes) first = &*bytes;
        }
        starts.push_back(first);
    }
    return StartTable(starts);
}

}  // namespace

const FlatPatterns* SyntaxSet::flat_patterns(const ContextRef& ref) const {
    const Context& root = context(ref);
    const FlatPatterns* list = root.flat.get();
    if (!list) {
        auto made = std::make_unique<FlatPatterns>();
        if (!flatten(*this, root, ref.syntax, 1, *made) && made->error.empty()) made->too_long = true;
        if (!made->too_long && made->patterns.size() <= max_start_table_patterns) made->starts = start_table(*made);
        list = root.flat.offer(std::move(made));
    }
    return list->too_long ? nullptr : list;
}

const SyntaxSet& embedded_syntax_set() {
    // Never destroyed: renders on other threads may still use it while the process exits.
    static const SyntaxSet* set = new SyntaxSet(embedded_syntax_bytes());
    return *set;
}

}  // namespace scriptory::syntax
