#include "render/syntax_regex.hpp"

#include <oniguruma.h>

#include <mutex>

#include "commands/utf8.hpp"
#include "render/syntax_alternatives.hpp"
#include "render/syntax_oniguruma.hpp"

namespace scriptory::syntax {

namespace {

// Oniguruma's compiler is not safe to run on several threads at once; searching is.
std::mutex& compile_mutex() {
    static std::mutex mutex;
    return mutex;
}

// The search by PCRE2 when it can run it: true when it settled whether there is a match that
// starts at `last_start` or before.
bool jit_search(const JitForms* forms, std::string_view pattern, std::string_view line, std::size_t start,
                SearchScratch& scratch, Groups& groups, bool& found, std::size_t last_start = Span::npos) {
    const JitPattern* jit = forms ? forms->for_line(scratch.line_kind(line, start), pattern) : nullptr;
    if (!jit) return false;
    JitResult result = jit->search(line, start, scratch.jit_data(), groups, last_start);
    found = result == JitResult::Match;
    return result != JitResult::Failed;
}

// The first match from `start`, told that none starts after `last_start` (which PCRE2 can use).
bool run_search(OnigRegex regex, const JitForms* jit, std::string_view pattern, std::string_view line,
                std::size_t start, std::size_t last_start, SearchScratch& scratch, Groups& groups) {
    if (bool found = false; jit_search(jit, pattern, line, start, scratch, groups, found, last_start)) return found;
    const auto* begin = reinterpret_cast<const OnigUChar*>(line.data());
    const auto* end = begin + line.size();
    OnigRegion* region = scratch.region();
    int found = onig_search(regex, begin, end, begin + start, end, region, ONIG_OPTION_NONE);
    if (found < 0) return false;  // no match, or the retry limit was reached
    copy_groups(region, groups);
    return true;
}

// The forms in `jit` are compiled anchored: they match only at `at`.
bool match_at(OnigRegex regex, const JitForms* jit, std::string_view pattern, std::string_view line, std::size_t at,
              SearchScratch& scratch, Groups& groups) {
    if (bool found = false; jit_search(jit, pattern, line, at, scratch, groups, found)) return found;
    const auto* begin = reinterpret_cast<const OnigUChar*>(line.data());
    OnigRegion* region = scratch.region();
    if (onig_match(regex, begin, begin + line.size(), begin + at, region, ONIG_OPTION_NONE) < 0) return false;
    copy_groups(region, groups);
    return true;
}

// The first place at or after `from` (from > 0) where a line begins; past the end when none.
std::size_t line_start_after(std::string_view line, std::size_t from) {
    std::size_t brk = line.find('\n', from - 1);
    return brk == std::string_view::npos ? Span::npos : brk + 1;
}

}  // namespace

SearchScratch::SearchScratch() : region_(onig_region_new()) {}
SearchScratch::~SearchScratch() { onig_region_free(region_, 1); }

SearchScratch::LineKind SearchScratch::kind_of(std::string_view line) {
    for (char c : line)
        if (static_cast<unsigned char>(c) >= 0x80) return is_valid_utf8(line) ? LineKind::Utf8 : LineKind::Invalid;
    return LineKind::Ascii;
}

void SearchScratch::begin_line(std::string_view line) {
    line_ = line;
    line_kind_ = kind_of(line);
}

SearchScratch::LineKind SearchScratch::line_kind(std::string_view line, std::size_t start) {
    // A line not announced is looked at each time.
    LineKind kind = line.data() == line_.data() && line.size() == line_.size() ? line_kind_ : kind_of(line);
    if (kind != LineKind::Utf8) return kind;
    bool character_start = start >= line.size() || (static_cast<unsigned char>(line[start]) & 0xC0) != 0x80;
    return character_start ? kind : LineKind::Invalid;
}

const JitPattern* JitForms::for_line(SearchScratch::LineKind kind, std::string_view pattern) const {
    if (kind == SearchScratch::LineKind::Invalid) return nullptr;
    if (kind == SearchScratch::LineKind::Ascii || ascii->exact_beyond_ascii()) return ascii.get();
    // Made on the first line beyond ASCII that needs it; a form with other groups is not kept.
    std::call_once(unicode_made, [&] {
        auto translated = translate_to_pcre2(pattern, Reading::Unicode);
        auto made = translated ? JitPattern::compile(*translated, anchored) : nullptr;
        if (made && made->groups() == groups) unicode.store(made.release(), std::memory_order_release);
    });
    return unicode.load(std::memory_order_acquire);
}

JitForms::~JitForms() { delete unicode.load(); }

struct Regex::Alternatives {
    struct One {
        Regex pattern;
        std::optional<Requirement> required;  // what the alternative's match needs
    };
    std::vector<One> list;
};

Regex::Regex(std::string text, bool split_alternatives) : text_(std::move(text)), starts_(match_starts(text_)) {
    if (!split_alternatives || !starts_.line_start_only) return;
    auto split = split_line_start_lookahead(text_);
    auto alternatives = std::make_unique<Alternatives>();
    bool any_required = false;
    for (auto& piece : split) {
        auto required = match_starts(piece.alone).required;
        any_required = any_required || required.has_value();
        alternatives->list.push_back({Regex(std::move(piece.pattern), false), std::move(required)});
    }
    if (any_required) alternatives_ = std::move(alternatives);
}

Regex::Regex(Regex&& other) noexcept
    : text_(std::move(other.text_)),
      starts_(other.starts_),
      compiled_(other.compiled_.exchange(nullptr)),
      jit_(other.jit_.exchange(nullptr)),
      failed_(other.failed_.load()),
      alternatives_(std::move(other.alternatives_)),
      alternatives_usable_(other.alternatives_usable_.load()) {}

Regex& Regex::operator=(Regex&& other) noexcept {
    if (this != &other) {
        if (OnigRegex old = compiled_.exchange(other.compiled_.exchange(nullptr))) onig_free(old);
        delete jit_.exchange(other.jit_.exchange(nullptr));
        text_ = std::move(other.text_);
        starts_ = other.starts_;
        failed_.store(other.failed_.load());
        alternatives_ = std::move(other.alternatives_);
        alternatives_usable_.store(other.alternatives_usable_.load());
    }
    return *this;
}

Regex::~Regex() {
    if (OnigRegex regex = compiled_.load()) onig_free(regex);
    delete jit_.load();
}

re_pattern_buffer* Regex::compile() const {
    OnigRegex regex = compiled_.load(std::memory_order_acquire);
    if (regex || failed_.load(std::memory_order_acquire)) return regex;
    // PCRE2 compiles on several threads at once: its form is made before taking the lock, and a
    // thread that finds the pattern compiled by another meanwhile drops what it made.
    std::unique_ptr<JitForms> forms;
    if (auto translated = translate_to_pcre2(text_)) {
        if (auto ascii = JitPattern::compile(*translated, starts_.line_start_only)) {
            forms = std::make_unique<JitForms>(starts_.line_start_only, ascii->groups());
            forms->ascii = std::move(ascii);
        }
    }
    std::lock_guard lock(compile_mutex());
    regex = compiled_.load(std::memory_order_acquire);
    if (regex || failed_.load()) return regex;
    regex = compile_oniguruma(text_);
    if (!regex) {
        failed_.store(true, std::memory_order_release);
        return nullptr;
    }
    // Only a pattern that Oniguruma takes, with as many groups, keeps its PCRE2 form, so that
    // both fail alike.
    auto groups = static_cast<std::size_t>(onig_number_of_captures(regex)) + 1;
    if (forms && forms->groups == groups) jit_.store(forms.release(), std::memory_order_relaxed);
    compiled_.store(regex, std::memory_order_release);
    return regex;
}

bool Regex::search(std::string_view line, std::size_t start, SearchScratch& scratch, Groups& groups,
                   std::size_t& last_start) const {
    OnigRegex regex = compiled();
    if (!regex) return false;
    const JitForms* jit = jit_.load(std::memory_order_relaxed);
    const auto& required = starts_.required;
    auto needs_stand_from = [&](std::size_t at) {
        return !required || required->find(line, at) != std::string_view::npos;
    };
    const std::optional<ByteSet>& first = starts_.first_bytes;
    const LiteralBeginnings& literals = starts_.literal_beginnings;
    auto may_begin_at = [&](std::size_t at) {
        if (!first) return true;
        return at < line.size() && first->has(static_cast<unsigned char>(line[at])) &&
               (literals.empty() || literals.begins_at(line, at));
    };
    if (starts_.line_start_only) {
        // Only the places where a line begins need trying, each as the search would try it; what
        // every match needs is looked for once there is such a place (mostly there is none).
        bool needs_stand = false;
        for (std::size_t at = start == 0 ? 0 : line_start_after(line, start); at <= line.size();
             at = line_start_after(line, at + 1)) {
            if (at > last_start) {
                last_start = at - 1;
                return false;
            }
            if (!needs_stand && !(needs_stand = needs_stand_from(at))) break;
            if (may_begin_at(at) && match_at_line_start(regex, line, at, scratch, groups)) {
                last_start = Span::npos;
                return true;
            }
        }
        last_start = Span::npos;
        return false;
    }
    if (!needs_stand_from(start)) {
        last_start = Span::npos;
        return false;
    }
    if (first) {
        // No match starts before the first byte that one can begin with.
        std::size_t at = start;
        while (at < line.size() && !may_begin_at(at)) ++at;
        if (at >= line.size()) {
            last_start = Span::npos;
            return false;
        }
        if (at > last_start) {
            last_start = at - 1;
            return false;
        }
        start = at;
    }
    // No match starts after the last place where what every match needs stands: a pattern that
    // may match anywhere need not be tried at each place after it.
    std::size_t limit = Span::npos;
    if (required && !first) limit = required->find_last(line, start);
    last_start = Span::npos;
    return run_search(regex, jit, text_, line, start, limit, scratch, groups);
}

// The alternatives serve only when every one of them compiles, as the whole pattern did.
const Regex::Alternatives* Regex::usable_alternatives() const {
    if (!alternatives_) return nullptr;
    Usable usable = alternatives_usable_.load(std::memory_order_acquire);
    if (usable == Usable::Unknown) {
        usable = Usable::Yes;
        for (const auto& one : alternatives_->list)
            if (!one.pattern.compiles()) usable = Usable::No;
        alternatives_usable_.store(usable, std::memory_order_release);
    }
    return usable == Usable::Yes ? alternatives_.get() : nullptr;
}

bool Regex::match_at_line_start(OnigRegex regex, std::string_view line, std::size_t at, SearchScratch& scratch,
                                Groups& groups) const {
    const Alternatives* alternatives = usable_alternatives();
    if (!alternatives) return match_at(regex, jit_.load(std::memory_order_relaxed), text_, line, at, scratch, groups);
    // The look-ahead succeeds with the first alternative that matches, and with its groups.
    for (const auto& one : alternatives->list) {
        if (one.required && one.required->find(line, at) == std::string_view::npos) continue;
        OnigRegex compiled = one.pattern.compiled();  // before its PCRE2 form is read
        if (match_at(compiled, one.pattern.jit_.load(std::memory_order_relaxed), one.pattern.text_, line, at, scratch,
                     groups))
            return true;
    }
    return false;
}

std::string escape_regex_text(std::string_view text) {
    static constexpr std::string_view special = "\\.+*?()|[]{}^$#&-~";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (special.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string substitute_backrefs(std::string_view pattern, std::string_view line, const Groups& groups) {
    std::string out;
    out.reserve(pattern.size());
    bool escaped = false;
    for (char c : pattern) {
        if (escaped && c >= '0' && c <= '9') {
            std::size_t group = static_cast<std::size_t>(c - '0');
            if (group < groups.size() && groups[group].matched())
                out += escape_regex_text(line.substr(groups[group].start, groups[group].end - groups[group].start));
        } else if (escaped) {
            out += '\\';
            out += c;
        } else if (c != '\\') {
            out += c;
        }
        escaped = c == '\\' && !escaped;
    }
    // A lone backslash at the very end stays as written.
    if (escaped) out += '\\';
    return out;
}

}  // namespace scriptory::syntax
