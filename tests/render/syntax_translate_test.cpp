// The PCRE2 forms of grammar patterns find exactly what Oniguruma finds: every match and every
// group, from every start, set beside Oniguruma's own answers; and the constructs the engines
// read differently stay with Oniguruma.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "render/syntax_jit.hpp"
#include "render/syntax_set.hpp"
#include "render/syntax_translate.hpp"
#include "render/syntax_utf8.hpp"
#include "render/support/oniguruma_search.hpp"

namespace scriptory::syntax {
namespace {

namespace fs = std::filesystem;

using Oniguruma = OnigurumaSearch;

std::string describe(const std::optional<Groups>& groups) {
    if (!groups) return "no match";
    std::string text;
    for (const Span& span : *groups)
        text += span.matched() ? "(" + std::to_string(span.start) + "," + std::to_string(span.end) + ")" : "(-)";
    return text;
}

bool is_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Both engines' answers to one search, from `start` (a character's start); false, reported
// through gtest, when they differ. A search PCRE2 gives up is left to Oniguruma, as the
// highlighter leaves it; `compared` counts the others.
bool same_answer(const std::string& pattern, const Pcre2Text& translated, const JitPattern& jit, bool anchored,
                 Oniguruma& oniguruma, std::string_view subject, std::size_t start, long& compared,
                 std::optional<Groups>* answer = nullptr) {
    static thread_local JitMatchData data;
    Groups groups;
    JitResult result = jit.search(subject, start, data, groups);
    std::optional<Groups> want = oniguruma.search(subject, start, anchored);
    if (answer) *answer = want;
    if (result == JitResult::Failed) return true;
    std::optional<Groups> ours;
    if (result == JitResult::Match) ours = groups;
    ++compared;
    if (describe(ours) == describe(want)) return true;
    ADD_FAILURE() << "pattern " << pattern << "\n  as " << translated.text << "\n  on \"" << subject << "\" from "
                  << start << (anchored ? " anchored" : "") << "\n  PCRE2: " << describe(ours)
                  << "\n  Oniguruma: " << describe(want);
    return false;
}

// Where the highlighter would let PCRE2 search `subject` at all.
bool suits(const Pcre2Text& translated, std::string_view subject) {
    return translated.exact_beyond_ascii || is_ascii(subject);
}

struct Compiled {
    std::unique_ptr<JitPattern> search;
    std::unique_ptr<JitPattern> anchored;
};

Compiled compile_both(const std::string& pattern, const Pcre2Text& translated, const Oniguruma& oniguruma) {
    Compiled compiled{JitPattern::compile(translated, false, oniguruma.groups()),
                      JitPattern::compile(translated, true, oniguruma.groups())};
    if (!compiled.search || !compiled.anchored)
        ADD_FAILURE() << "PCRE2 refuses the form of " << pattern << ": " << translated.text;
    return compiled;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Both forms' answers from every character start of `subject`; false at the first that differs.
bool agrees_from_every_start(const std::string& pattern, const Pcre2Text& translated, const Compiled& compiled,
                             Oniguruma& oniguruma, std::string_view subject, long& compared) {
    for (std::size_t start = 0; start <= subject.size(); ++start) {
        if (start < subject.size() && is_continuation_byte(subject[start])) continue;
        if (!same_answer(pattern, translated, *compiled.search, false, oniguruma, subject, start, compared) ||
            !same_answer(pattern, translated, *compiled.anchored, true, oniguruma, subject, start, compared))
            return false;
    }
    return true;
}

// The Unicode reading of a pattern, on every line and from every character start.
void expect_unicode_form_agrees(const std::string& pattern, const Pcre2Text& unicode, Oniguruma& oniguruma,
                                const std::vector<std::string>& subjects) {
    Compiled compiled = compile_both(pattern, unicode, oniguruma);
    ASSERT_TRUE(compiled.search && compiled.anchored);
    long compared = 0;
    for (const std::string& subject : subjects)
        ASSERT_TRUE(agrees_from_every_start(pattern, unicode, compiled, oniguruma, subject, compared));
}

std::string utf8_of(std::uint32_t c) {
    std::string out;
    append_utf8(out, c);
    return out;
}

// The classes the Unicode reading writes out in Unicode properties hold exactly Oniguruma's
// members, code point by code point; a boundary stands where Oniguruma sees one.
TEST(SyntaxTranslate, UnicodeReadingOfClassesAgreesOnEveryCodePoint) {
    // "a" stands beside the character before or after a boundary.
    const std::string patterns[] = {"\\w", "\\W", "\\d", "\\D", "\\s", "\\S", "[[:alpha:]]",
                                    "[\\w\\d\\s]", "a\\b", "a\\B", "\\ba", "\\Ba"};
    for (const std::string& pattern : patterns) {
        auto unicode = translate_to_pcre2(pattern, Reading::Unicode);
        ASSERT_TRUE(unicode) << pattern;
        Oniguruma oniguruma(pattern);
        auto jit = JitPattern::compile(*unicode, true, oniguruma.groups());
        ASSERT_TRUE(jit) << unicode->text;
        long compared = 0;
        for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            std::string character = utf8_of(c);
            bool after = pattern.front() == 'a';
            bool before = pattern.back() == 'a';
            std::string subject = after ? "a" + character : before ? character + "a" : character;
            std::size_t start = before ? character.size() : 0;
            ASSERT_TRUE(same_answer(pattern, *unicode, *jit, true, oniguruma, subject, start, compared))
                << "U+" << std::hex << c;
        }
    }
}

struct Case {
    std::string pattern;
    bool exact_beyond_ascii;
    std::vector<std::string> subjects;
};

// Lines beyond ASCII that every case also meets: Cyrillic, decomposed accents, case folds to
// several letters, the Kelvin sign, digits and spaces of other scripts, an emoji.
const std::vector<std::string> unicode_lines = {
    "Привет, мир_1 // комментарий\n", "e\xcc\x81t\xc3\xa9 stra\xc3\x9f" "e STRASSE\n",
    "\xef\xac\x81le \xe2\x84\xaa k \xc5\xbf s\n", "\xef\xbc\x91\xef\xbc\x92 \xc2\xbd \xc2\xb2 a\xc2\xa0" "b\xe2\x80\xa8" "c\n",
    "emoji \xf0\x9f\x98\x80 (x)\n"};

TEST(SyntaxTranslate, FindsWhatOnigurumaFinds) {
    const std::vector<Case> cases = {
        // Repeats: Oniguruma's "{,n}", lazy and possessive forms.
        {"a{,2}", true, {"aaa", "{,2}"}},
        {"a{2,3}?b|a{2,}", true, {"aaaab", "aaaa"}},
        {"a*+b|a?+c|a++d", true, {"aaab aac aad"}},
        {"(?>a+)b|x{0}y", true, {"aab y"}},
        // Escapes that mean something else in PCRE2, and characters by number.
        {"\\h+\\H", true, {"0fA9 g", "x"}},
        {"\\v|\\e|\\a", true, {"a\vb\x1b\x07"}},
        {"\\x41\\x{42}\\u0043\\x{1F600}", true, {"ABC\xf0\x9f\x98\x80"}},
        {"\\t\\ \\.\\-\\/", true, {"\t .-/"}},
        // Anchors at line ends and the search's start.
        {"a$|^b", true, {"a\nb\n", "ba", "a"}},
        {"\\Ab|b\\z|b\\Z", true, {"bab\n", "bb"}},
        {"\\Ga", true, {"aab"}},
        // Flags: Oniguruma's (?i) alone takes in the rest of its group, alternatives included.
        {"a(?i)b|c", false, {"ab", "aB", "c", "C", "aC"}},
        {"(x(?i)b|c)|d", false, {"xC", "C", "D", "d"}},
        {"(?i:ab)c(?-i)d|(?i)e(?-i:f)", false, {"ABcd", "ABCd", "Ef", "EF"}},
        {"(?m)a.b|(?-m)c.d|(?m:e.)", true, {"a\nb c\nd e\n"}},
        {"(?x) a b # a comment\n c [ #]+ \\ d", true, {"abc # d", "a b c"}},
        // Classes: POSIX brackets, nested classes and their negations.
        {"[[:punct:]]+", false, {"$+<=>^`|~ !\"#%&'()*,-./:;?@[\\]_{}"}},
        {"[[:alpha:][:digit:]]+[[:^space:]]", false, {"ab12 x1!", "\t"}},
        {"[[:upper:]][[:lower:]][[:xdigit:]][[:word:]]", false, {"Aaf_ Zz9x"}},
        {"[\\w-]+|[-a]|[b-]", false, {"a-b_c d"}},
        {"[^[^<>]]|[a[bc]]|[x[^y]]", true, {"<b x>yz"}},
        {"[]a]|[^]]|[:alpha:]|[:,]", true, {"]a^ x:,p"}},
        {"[^[\\s|&;]\\d]+", false, {"ab|c1 d;e"}},
        {"(?i)[a-c][^d]", false, {"Ad Bx cD"}},
        // Unicode categories.
        {"\\p{Lu}\\p{Ll}+|[\\p{L}_][\\p{L}\\p{N}_]*|\\P{L}", false, {"Hello world_1 \xc2\xbd", "Hello world_1 .x"}},
        {"[^\\p{L}\\p{Nd}]+", false, {"ab, cd"}},
        {"\\p{L}+\\p{N}|\\p{N}\\p{L}|\\p{Lu}", false, {"ab1 2c Xy", "x"}},
        {"\\p{Lu}\\P{L}[\\p{^N}]", true, {"A1b A.. Bc1"}},
        // Word classes and boundaries, on ASCII lines.
        {"\\bfoo\\b|\\w+|\\d\\s\\S|\\W\\D", false, {"foo foobar 1 x", "a_b-c"}},
        // Groups: numbering with names, groups that took no part, backreferences.
        {"(?<name>x)(y)|(?'other'z)", true, {"xy z"}},
        {"(?:(a)|b)*|(c)?d", true, {"ab", "d"}},
        {"(a)|b\\1", true, {"b"}},
        {"(['\"])(.*?)\\1", true, {"x = 'a\"b' + \"c\""}},
        // Look-around, comments and recursion.
        {"(?<=ab)c|(?<!a)b|(?=x)x(?!y)", true, {"abc bb xy xz"}},
        {"x(?#a comment)y", true, {"xy"}},
        {"(\\((?>(?>[^()]+)|\\g<-1>)*\\))", true, {"f((a)(b(c))) (d"}},
        // Characters beyond ASCII outside case-insensitive parts.
        {"\xc3\xa9+|[\xd0\xb0-\xd1\x8f]+|.", true, {"\xc3\xa9\xc3\xa9 e \xd0\xbf\xd1\x80\xd0\xb8"}},
    };
    for (const Case& test : cases) {
        auto translated = translate_to_pcre2(test.pattern);
        ASSERT_TRUE(translated) << test.pattern;
        EXPECT_EQ(translated->exact_beyond_ascii, test.exact_beyond_ascii) << test.pattern;
        Oniguruma oniguruma(test.pattern);
        ASSERT_TRUE(oniguruma.compiles()) << test.pattern;
        Compiled compiled = compile_both(test.pattern, *translated, oniguruma);
        ASSERT_TRUE(compiled.search && compiled.anchored);
        std::vector<std::string> subjects = test.subjects;
        subjects.insert(subjects.end(), unicode_lines.begin(), unicode_lines.end());
        long compared = 0;
        for (const std::string& subject : subjects) {
            if (!suits(*translated, subject)) continue;
            ASSERT_TRUE(agrees_from_every_start(test.pattern, *translated, compiled, oniguruma, subject, compared));
        }
        EXPECT_GT(compared, 0) << test.pattern;
        if (auto unicode = translate_to_pcre2(test.pattern, Reading::Unicode))
            expect_unicode_form_agrees(test.pattern, *unicode, oniguruma, subjects);
    }
}

TEST(SyntaxTranslate, LeavesConstructsTheEnginesReadDifferentlyToOniguruma) {
    const std::string refused[] = {
        "a{2}?",          // Oniguruma: an optional repeat; PCRE2: a lazy one
        "a{1,2}+",        // Oniguruma: repeated again; PCRE2: possessive
        "a**",            // a repeat of a repeat
        "(?=a)*",         // a repeated look-ahead
        "x{1,a}",         // an interval of another shape
        "(?i)\xc3\x9f",   // folds to "ss" in Oniguruma alone
        "(?i)\\x{17F}",   // folds to "s"
        "(?i)\\p{Lu}",    // a category under case folding
        "(?i)(a)\\1",     // a backreference under case folding
        "\\xC3\\xA9",     // bytes in Oniguruma, characters in PCRE2
        "[a&&b]",         // class intersection
        "[a-c-e]",        // "-" after a range
        "[\\H]", "[a-\\H]",  // not a hexadecimal digit, inside a class
        "(?i)[a[^b]]",    // folding a negated part
        "[[:^punct:]]",   // Oniguruma's punctuation negated
        "\\p{Greek}",     // a script: Script in Oniguruma, Script_Extensions in PCRE2
        "\\p{Cn}",        // unassigned code points
        "\\K|\\R|\\X|\\N|\\O|\\y|\\k<n>",
        "(?~a)",          // the absent operator
        "(?(1)a|b)",      // a condition
        "(?s)a",          // not a flag of Oniguruma's syntax
        "\\10",           // two digits: octal or a group
        "\\1(a)",         // a reference ahead of its group
        "(a)\\g<1>",      // a call from outside the group
        "(a(b)\\g<-2>)",  // a call to a group with groups inside
        "(a)\\1(b\\g<-1>)",  // a call beside a backreference
        "\\0",
    };
    for (const std::string& pattern : refused) EXPECT_FALSE(translate_to_pcre2(pattern)) << pattern;
}

std::vector<std::string> lines_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string code = text.str();
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < code.size();) {
        std::size_t end = code.find('\n', start);
        end = end == std::string::npos ? code.size() : end + 1;
        lines.push_back(code.substr(start, end - start));
        start = end;
    }
    return lines;
}

// Anchored at the line's start, and searching from there on from the end of each match, as a
// highlighter steps through a line.
void scan_line(const std::string& pattern, const Pcre2Text& translated, const Compiled& compiled,
               Oniguruma& oniguruma, std::string_view line, long& compared) {
    if (!same_answer(pattern, translated, *compiled.anchored, true, oniguruma, line, 0, compared)) return;
    std::optional<Groups> found;
    for (std::size_t start = 0; start <= line.size();) {
        if (!same_answer(pattern, translated, *compiled.search, false, oniguruma, line, start, compared, &found)) return;
        if (!found) return;
        Span match = (*found)[0];
        start = match.end > match.start ? match.end : match.start + 1;
        while (start < line.size() && is_continuation_byte(line[start])) ++start;
    }
}

// Every pattern of the grammars of the highlighting corpus that has a PCRE2 form, on the first
// lines of that grammar's files (in its Unicode reading too on lines beyond ASCII).
TEST(SyntaxTranslate, EveryTranslatedGrammarPatternAgreesOnTheCorpus) {
    constexpr std::size_t lines_per_file = 24;
    const SyntaxSet& set = embedded_syntax_set();
    const fs::path corpus = fs::path(SCRIPTORY_SOURCE_DIR) / "tests/render/highlight_corpus";
    std::map<std::size_t, std::vector<std::string>> lines_by_grammar;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        std::string extension = entry.path().extension().string();
        if (extension.size() < 2) continue;
        auto syntax = set.find(extension.substr(1));
        if (!syntax) continue;
        auto lines = lines_of(entry.path());
        if (lines.size() > lines_per_file) lines.resize(lines_per_file);
        auto& kept = lines_by_grammar[*syntax];
        if (kept.empty()) kept = unicode_lines;
        kept.insert(kept.end(), lines.begin(), lines.end());
    }
    std::size_t patterns = 0;
    long compared = 0;
    for (const auto& [syntax, lines] : lines_by_grammar) {
        const Grammar& grammar = set.grammar(syntax);
        std::set<std::string> seen;
        for (std::uint32_t c = 0; c < grammar.context_count(); ++c) {
            for (const Pattern& pattern : grammar.context(c).patterns) {
                if (pattern.is_include || pattern.match.has_captures) continue;
                const std::string& text = pattern.match.regex->text();
                if (!seen.insert(text).second) continue;
                Oniguruma oniguruma(text);
                auto translated = translate_to_pcre2(text);
                if (!oniguruma.compiles() || !translated) continue;
                Compiled compiled = compile_both(text, *translated, oniguruma);
                ASSERT_TRUE(compiled.search && compiled.anchored) << set.info(syntax).name;
                ++patterns;
                std::optional<Compiled> unicode_compiled;
                std::optional<Pcre2Text> unicode;
                if (!translated->exact_beyond_ascii) unicode = translate_to_pcre2(text, Reading::Unicode);
                if (unicode) unicode_compiled = compile_both(text, *unicode, oniguruma);
                for (const std::string& line : lines) {
                    if (!is_ascii(line) && unicode) {
                        ASSERT_TRUE(unicode_compiled->search && unicode_compiled->anchored);
                        scan_line(text, *unicode, *unicode_compiled, oniguruma, line, compared);
                        ASSERT_FALSE(HasFailure()) << set.info(syntax).name;
                    }
                    if (!suits(*translated, line)) continue;
                    scan_line(text, *translated, compiled, oniguruma, line, compared);
                    ASSERT_FALSE(HasFailure()) << set.info(syntax).name;
                }
            }
        }
    }
    EXPECT_GT(patterns, 1000u);
    std::cout << "compared " << compared << " searches of " << patterns << " patterns\n";
}

}  // namespace
}  // namespace scriptory::syntax
