#include "render/syntax_translate.hpp"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "render/syntax_escapes.hpp"
#include "render/syntax_utf8.hpp"

namespace scriptory::syntax {

namespace {

// Thrown for any construct outside the known set; the pattern then stays with Oniguruma.
struct Unsupported {};

constexpr std::uint32_t max_code_point = 0x10FFFF;
// PCRE2's largest repeat count (Oniguruma allows more).
constexpr unsigned max_repeat = 65535;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(std::uint32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
bool is_surrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The white space that Oniguruma's extended mode skips between tokens.
bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// White space beyond ASCII, which that mode may skip as well: left out altogether.
bool is_other_space(std::uint32_t c) {
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// A character written so that PCRE2 reads it as itself, in or out of a class.
void append_literal(std::string& out, std::uint32_t c) {
    if (is_ascii_alnum(c) || c >= 0x80) {
        append_utf8(out, c);
        return;
    }
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "\\x{%X}", static_cast<unsigned>(c));
    out += buffer;
}

// The POSIX bracket names whose ASCII members are the same in both engines.
constexpr std::string_view posix_names[] = {"alnum", "alpha", "ascii", "blank", "cntrl", "digit", "graph",
                                            "lower", "print", "space", "upper", "xdigit", "word"};
// Unicode general categories, whose tables agree between the two libraries (the same Unicode
// version); "C" and "Cn" are left out, the engines differing on unassigned code points.
constexpr std::string_view general_categories[] = {
    "L", "Lu", "Ll", "Lt", "Lm", "Lo", "M", "Mn", "Mc", "Me", "N", "Nd", "Nl", "No", "P", "Pc", "Pd",
    "Ps", "Pe", "Pi", "Pf", "Po", "S", "Sm", "Sc", "Sk", "So", "Z", "Zs", "Zl", "Zp", "Cc", "Cf", "Co"};
// Oniguruma's Unicode \w as a member of a class: Alphabetic, marks, decimal digits and connector
// punctuation. Standing alone it also takes in six numbers of Latin-1. (Both checked against
// Oniguruma on every code point.)
constexpr std::string_view word_members = "\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}";
constexpr std::string_view lone_word_extra = "\\x{B2}\\x{B3}\\x{B9}\\x{BC}-\\x{BE}";
std::string lone_word(bool negated) {
    return (negated ? "[^" : "[") + std::string(word_members) + std::string(lone_word_extra) + "]";
}
// Oniguruma's \b and \B by that \w: a word character on one side only, or on both or neither.
std::string unicode_boundary(bool at_boundary) {
    std::string word = lone_word(false);
    if (at_boundary) return "(?:(?<=" + word + ")(?!" + word + ")|(?<!" + word + ")(?=" + word + "))";
    return "(?:(?<=" + word + ")(?=" + word + ")|(?<!" + word + ")(?!" + word + "))";
}
// Oniguruma's [:punct:] is Unicode punctuation, which leaves out the ASCII symbols $+<=>^`|~
// that PCRE2's has: its ASCII members are written out.
constexpr std::string_view ascii_punctuation = "!\"#%&'()*,-./:;?@[\\]_{}";

class Translator {
public:
    Translator(std::string_view text, Reading reading) : text_(text), unicode_(reading == Reading::Unicode) {}

    Pcre2Text run() {
        alternatives();
        if (more()) throw Unsupported{};  // an unbalanced ")"
        return {std::move(out_), exact_};
    }

private:
    struct Flags {
        bool ignore_case = false;
        bool extended = false;
        bool dot_all = false;  // Oniguruma's (?m)
    };
    enum class Item { Repeatable, Fixed, RestOfGroup };

    bool more() const { return at_ < text_.size(); }
    char peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
    char take() {
        if (!more()) throw Unsupported{};
        return text_[at_++];
    }
    void expect(char c) {
        if (take() != c) throw Unsupported{};
    }

    std::uint32_t take_code_point() {
        auto byte = static_cast<unsigned char>(take());
        if (byte < 0x80) return byte;
        int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : -1;
        if (extra < 0 || byte > 0xF4) throw Unsupported{};
        std::uint32_t c = byte & (0x3F >> extra);
        for (int i = 0; i < extra; ++i) {
            auto next = static_cast<unsigned char>(take());
            if ((next & 0xC0) != 0x80) throw Unsupported{};
            c = (c << 6) | (next & 0x3F);
        }
        static constexpr std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[extra] || c > max_code_point || is_surrogate(c)) throw Unsupported{};
        return c;
    }

    void skip_extended_space() {
        if (!flags_.extended) return;
        while (more()) {
            if (is_ascii_space(peek())) {
                ++at_;
            } else if (peek() == '#') {
                while (more() && peek() != '\n') ++at_;
            } else {
                return;
            }
        }
    }

    // A character matched as itself, under the flags in force.
    void literal(std::uint32_t c) {
        case_sensitive_part(c);
        append_literal(out_, c);
    }
    // Case folding beyond ASCII differs (Oniguruma folds "ß" to "ss", for one), so a
    // case-insensitive part may hold ASCII alone and suits ASCII lines alone.
    void case_sensitive_part(std::uint32_t c) {
        if (!flags_.ignore_case) return;
        if (c >= 0x80 || unicode_) throw Unsupported{};
        exact_ = false;
    }
    // A class that PCRE2 reads by ASCII: exact on ASCII lines alone, and not in the Unicode
    // reading, which writes out the classes it knows instead.
    void unicode_class() {
        if (unicode_) throw Unsupported{};
        exact_ = false;
    }

    void alternatives() {
        while (true) {
            sequence();
            if (peek() != '|') return;
            ++at_;
            out_ += '|';
        }
    }

    void sequence() {
        while (true) {
            skip_extended_space();
            if (!more() || peek() == '|' || peek() == ')') return;
            Item item = atom();
            if (item == Item::RestOfGroup) return;
            quantifier(item == Item::Repeatable);
        }
    }

    // Reads {n}, {n,}, {n,m} or {,m} at `at_` into `out`; false, reading nothing, when the "{"
    // is a plain character, which it is unless a digit or comma follows.
    bool interval(std::string& out, bool& fixed) {
        if (peek() != '{' || !(is_digit(peek(1)) || peek(1) == ',')) return false;
        ++at_;
        auto number = [&]() -> std::optional<unsigned> {
            if (!is_digit(peek())) return std::nullopt;
            unsigned value = 0;
            while (is_digit(peek())) {
                value = value * 10 + static_cast<unsigned>(take() - '0');
                if (value > max_repeat) throw Unsupported{};
            }
            return value;
        };
        std::optional<unsigned> low = number();
        bool comma = peek() == ',';
        if (comma) ++at_;
        std::optional<unsigned> high = comma ? number() : low;
        // "{,}" and the forms with anything else inside are read differently by the engines.
        if (take() != '}' || (!low && !high)) throw Unsupported{};
        if (low && high && *low > *high) throw Unsupported{};
        fixed = !comma;
        out = "{" + std::to_string(low.value_or(0));
        if (comma) out += ",";
        if (comma && high) out += std::to_string(*high);
        out += "}";
        return true;
    }

    void quantifier(bool repeatable) {
        bool quantified = false;
        while (true) {
            skip_extended_space();
            char c = peek();
            std::string counted;
            bool fixed = false;
            if (c == '*' || c == '+' || c == '?') {
                ++at_;
                out_ += c;
                // Lazy and possessive forms follow at once.
                if (peek() == '?' || peek() == '+') out_ += take();
            } else if (interval(counted, fixed)) {
                out_ += counted;
                // Oniguruma reads "{n}?" as an optional repeat and "{n,m}+" as a repeated one;
                // only a lazy range means the same in both.
                if (peek() == '+' || (peek() == '?' && fixed)) throw Unsupported{};
                if (peek() == '?') out_ += take();
            } else {
                return;
            }
            // A repeat of a repeat, or of an anchor, is not in the known set.
            if (!repeatable || quantified) throw Unsupported{};
            quantified = true;
        }
    }

    Item atom() {
        char c = peek();
        switch (c) {
            case '(': return group();
            case '[': character_class(); return Item::Repeatable;
            case '.':
                ++at_;
                out_ += '.';
                return Item::Repeatable;
            case '^':
            case '$':
                ++at_;
                out_ += c;
                return Item::Fixed;
            case '\\': return escape();
            case '*':
            case '+':
            case '?': throw Unsupported{};  // nothing to repeat
            case '{': {
                std::string counted;
                bool fixed = false;
                if (interval(counted, fixed)) throw Unsupported{};
                ++at_;
                literal('{');
                return Item::Repeatable;
            }
            default: break;
        }
        std::uint32_t code = take_code_point();
        if (flags_.extended && is_other_space(code)) throw Unsupported{};
        literal(code);
        return Item::Repeatable;
    }

    // The flags of a group such as (?i-x:...) or (?m), from after "(?" up to ":" or ")".
    Flags read_flags() {
        Flags flags = flags_;
        bool on = true;
        bool any = false;
        while (true) {
            char c = peek();
            if (c == ':' || c == ')') break;
            ++at_;
            if (c == '-' && on) {
                on = false;
                continue;
            }
            if (c == 'i') flags.ignore_case = on;
            else if (c == 'x') flags.extended = on;
            else if (c == 'm') flags.dot_all = on;
            else throw Unsupported{};
            any = true;
        }
        if (!any) throw Unsupported{};
        return flags;
    }

    // PCRE2's own flag group for the flags in force: "." and case as Oniguruma's flags set them.
    void open_flag_group(const Flags& flags) {
        std::string on, off;
        (flags.ignore_case ? on : off) += 'i';
        (flags.dot_all ? on : off) += 's';
        out_ += "(?" + on + (off.empty() ? "" : "-" + off) + ":";
    }

    // Alternatives up to the end of the enclosing group, under `flags`.
    void alternatives_under(const Flags& flags) {
        Flags saved = flags_;
        flags_ = flags;
        alternatives();
        flags_ = saved;
    }

    // The body of a group up to its ")", under `flags`.
    void group_body(const Flags& flags) {
        alternatives_under(flags);
        expect(')');
        out_ += ')';
    }

    // A numbered group, from after its opening.
    Item capturing_group() {
        unsigned number = ++groups_opened_;
        out_ += '(';
        group_body(flags_);
        close_group(number);
        return Item::Repeatable;
    }

    Item group() {
        ++at_;
        if (peek() != '?') return capturing_group();
        ++at_;
        char kind = peek();
        if (kind == ':' || kind == '>') {
            ++at_;
            out_ += kind == ':' ? "(?:" : "(?>";
            group_body(flags_);
            return Item::Repeatable;
        }
        if (kind == '=' || kind == '!') {
            ++at_;
            out_ += std::string("(?") + kind;
            group_body(flags_);
            return Item::Fixed;
        }
        if (kind == '<' && (peek(1) == '=' || peek(1) == '!')) {
            // PCRE2 refuses the look-behinds it cannot run the same way (those of varying length).
            out_ += std::string("(?<") + peek(1);
            at_ += 2;
            group_body(flags_);
            return Item::Fixed;
        }
        if (kind == '<' || kind == '\'') return named_group();
        if (kind == '#') {
            ++at_;
            while (take() != ')')
                if (text_[at_ - 1] == '\\') take();
            return Item::Fixed;
        }
        Flags flags = read_flags();
        if (take() == ':') {
            open_flag_group(flags);
            group_body(flags);
            return Item::Repeatable;
        }
        // (?i) alone: Oniguruma applies it to the rest of the enclosing group, alternatives
        // included, as one group of its own.
        open_flag_group(flags);
        alternatives_under(flags);
        out_ += ')';
        return Item::RestOfGroup;
    }

    // (?<name>...) and (?'name'...): numbered with the other groups (the name is never used, so
    // it is not written and cannot clash with a repeated one).
    Item named_group() {
        char close = take() == '<' ? '>' : '\'';
        std::size_t length = 0;
        while (peek() != close) {
            char c = take();
            bool word = is_ascii_alnum(static_cast<unsigned char>(c)) || c == '_';
            if (!word || (length == 0 && is_digit(c))) throw Unsupported{};
            ++length;
        }
        if (length == 0) throw Unsupported{};
        ++at_;
        return capturing_group();
    }

    // \x{H..}, \xHH and \uHHHH, after the letter.
    std::uint32_t hex_escape(char letter) {
        std::uint32_t value = 0;
        std::size_t digits = 0;
        if (letter == 'x' && peek() == '{') {
            ++at_;
            while (peek() != '}') {
                int digit = hex_value(take());
                if (digit < 0 || ++digits > 8) throw Unsupported{};
                value = value * 16 + static_cast<std::uint32_t>(digit);
            }
            ++at_;
            if (digits == 0 || value > max_code_point || is_surrogate(value)) throw Unsupported{};
            return value;
        }
        std::size_t wanted = letter == 'u' ? 4 : 2;
        while (digits < wanted && hex_value(peek()) >= 0) {
            value = value * 16 + static_cast<std::uint32_t>(hex_value(take()));
            ++digits;
        }
        // Oniguruma's \xHH is one byte of the text, PCRE2's a character: only ASCII ones agree.
        if (letter == 'x' && (digits == 0 || value >= 0x80)) throw Unsupported{};
        if (letter == 'u' && (digits != 4 || is_surrogate(value))) throw Unsupported{};
        return value;
    }

    // The character of a one-character escape (\t, \n, \., ...), if `c` makes one.
    std::optional<std::uint32_t> simple_escape(char c) {
        switch (c) {
            case 't': return '\t';
            case 'n': return '\n';
            case 'r': return '\r';
            case 'f': return '\f';
            case 'v': return '\v';  // PCRE2's \v is a class: written as the character
            case 'e': return 0x1B;
            case 'a': return 0x07;
            case 'x':
            case 'u': return hex_escape(c);
            default: break;
        }
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80 && !is_ascii_alnum(byte)) return byte;
        return std::nullopt;
    }

    // \p{..} and \P{..} of a Unicode general category, after the letter; the name as written
    // (Oniguruma also takes other spellings and other properties, which are left out).
    std::string category(char letter) {
        expect('{');
        bool negated = peek() == '^';
        if (negated) ++at_;
        std::string name;
        while (peek() != '}') name += take();
        ++at_;
        bool known = false;
        for (std::string_view known_name : general_categories) known = known || name == known_name;
        // Whether case-insensitive matching widens a category differs between the engines.
        if (!known || flags_.ignore_case) throw Unsupported{};
        // On lines of ASCII alone the letters and numbers are ASCII ones, and ranges cost PCRE2
        // far less than looking each character's category up.
        if (!unicode_ && !negated && letter == 'p' && (name == "L" || name == "N")) {
            unicode_class();
            return name == "L" ? "A-Za-z" : "0-9";
        }
        return std::string("\\") + (negated != (letter == 'P') ? 'P' : 'p') + "{" + name + "}";
    }

    // Oniguruma's Unicode \w, \d and \s (and \D, \S) as members of a PCRE2 class.
    static std::string unicode_class_members(char c) {
        switch (c) {
            case 'w': return std::string(word_members);
            case 'd': return "\\p{Nd}";
            case 'D': return "\\P{Nd}";
            case 's': return "\\p{White_Space}";
            case 'S': return "\\P{White_Space}";
            default: throw Unsupported{};  // \W has no form as a member
        }
    }

    // The class escapes that both engines share, as PCRE2 writes them inside a class; reads
    // what follows the letter.
    std::optional<std::string> class_escape(char c) {
        switch (c) {
            case 'p':
            case 'P': return category(c);
            case 'w':
            case 'W':
            case 'd':
            case 'D':
            case 's':
            case 'S':
                if (unicode_) return unicode_class_members(c);
                unicode_class();
                return std::string("\\") + c;
            case 'h': return std::string("0-9a-fA-F");  // Oniguruma's \h: hexadecimal digits
            default: return std::nullopt;
        }
    }

    Item escape() {
        ++at_;
        char c = take();
        switch (c) {
            case 'A':
            case 'z':
            case 'Z':
            case 'G':
                out_ += '\\';
                out_ += c;
                return Item::Fixed;
            case 'b':
            case 'B':
                if (unicode_) {
                    out_ += unicode_boundary(c == 'b');
                    return Item::Fixed;
                }
                unicode_class();
                out_ += '\\';
                out_ += c;
                return Item::Fixed;
            case 'W':
                if (!unicode_) break;
                out_ += lone_word(true);
                return Item::Repeatable;
            case 'H': out_ += "[^0-9a-fA-F]"; return Item::Repeatable;
            default: break;
        }
        if (unicode_ && c == 'w') {
            out_ += lone_word(false);
            return Item::Repeatable;
        }
        if (auto set = class_escape(c)) {
            // Members written as ranges need a class around them.
            out_ += set->front() != '\\' ? "[" + *set + "]" : *set;
            return Item::Repeatable;
        }
        if (c >= '1' && c <= '9') return backreference(static_cast<unsigned>(c - '0'));
        if (c == 'g') return recursion();
        auto code = simple_escape(c);
        if (!code) throw Unsupported{};
        literal(*code);
        return Item::Repeatable;
    }

    // \1 to \9 for a group closed before it; other numbers read as octal or forward references.
    Item backreference(unsigned number) {
        if (is_digit(peek()) || flags_.ignore_case || calls_) throw Unsupported{};
        if (number >= closed_.size() || !closed_[number]) throw Unsupported{};
        backreferences_ = true;
        out_ += "\\g{" + std::to_string(number) + "}";
        return Item::Repeatable;
    }

    // \g<n> or \g<-n> calling a group from inside itself. Only a group without groups of its
    // own, in a pattern without backreferences: what a call leaves in the groups differs.
    Item recursion() {
        expect('<');
        bool relative = peek() == '-';
        if (relative) ++at_;
        unsigned number = 0;
        while (is_digit(peek())) {
            number = number * 10 + static_cast<unsigned>(take() - '0');
            if (number > groups_opened_ + 1) throw Unsupported{};
        }
        expect('>');
        if (relative) number = groups_opened_ + 1 > number ? groups_opened_ + 1 - number : 0;
        bool open = number >= 1 && number <= groups_opened_ && (number >= closed_.size() || !closed_[number]);
        if (!open || backreferences_) throw Unsupported{};
        called_.resize(number + 1, false);
        called_[number] = true;
        calls_ = true;
        out_ += "(?" + std::to_string(number) + ")";
        return Item::Repeatable;
    }

    // Marks group `number` closed, checking that a group called from inside holds no other.
    void close_group(unsigned number) {
        if (number < called_.size() && called_[number] && groups_opened_ != number) throw Unsupported{};
        closed_.resize(number + 1, false);
        closed_[number] = true;
    }

    // One member of a class standing for a single character: its code point.
    std::uint32_t class_character() {
        if (peek() != '\\') {
            std::uint32_t c = take_code_point();
            case_sensitive_part(c);
            return c;
        }
        ++at_;
        auto code = simple_escape(take());
        if (!code) throw Unsupported{};
        case_sensitive_part(*code);
        return *code;
    }

    void posix_bracket(std::string& members) {
        at_ += 2;  // "[:"
        bool negated = peek() == '^';
        if (negated) ++at_;
        std::string name;
        while (peek() >= 'a' && peek() <= 'z') name += take();
        expect(':');
        expect(']');
        if (unicode_ && name == "alpha" && !negated) {
            members += "\\p{Alphabetic}";
            return;
        }
        unicode_class();
        if (name == "punct" && !negated) {
            for (char c : ascii_punctuation) append_literal(members, static_cast<unsigned char>(c));
            return;
        }
        bool known = false;
        for (std::string_view known_name : posix_names) known = known || name == known_name;
        if (!known) throw Unsupported{};
        members += std::string("[:") + (negated ? "^" : "") + name + ":]";
    }

    // The members of a class after its "[" (and "^"), up to and with its "]", written into
    // `members`. A nested class adds its members (Oniguruma takes the union); a negated one is
    // written into `negated` instead, for the caller to join.
    void class_members(std::string& members, std::vector<std::string>* negated) {
        bool first = true;
        while (true) {
            char c = peek();
            if (!more()) throw Unsupported{};
            // A "]" first is a member; "&&" (intersection) is not in the known set.
            if (c == ']' && !first) break;
            if (c == ']') {
                ++at_;
                append_literal(members, ']');
                first = false;
                continue;
            }
            if (c == '[' && peek(1) == ':') {
                posix_bracket(members);
            } else if (c == '[') {
                ++at_;
                if (peek() != '^') {
                    class_members(members, negated);
                } else {
                    // Case folding of a negated part differs: Oniguruma folds the whole union.
                    if (!negated || flags_.ignore_case) throw Unsupported{};
                    ++at_;
                    negated->emplace_back();
                    class_members(negated->back(), nullptr);
                }
            } else if (c == '&' && peek(1) == '&') {
                throw Unsupported{};
            } else if (c == '-') {
                // A plain "-" only first or last.
                if (!first && peek(1) != ']') throw Unsupported{};
                ++at_;
                append_literal(members, '-');
            } else if (c == '\\' && is_class_letter(peek(1))) {
                at_ += 2;
                // \H has no form inside a PCRE2 class (its \H is another set).
                auto set = class_escape(text_[at_ - 1]);
                if (!set) throw Unsupported{};
                members += *set;
            } else {
                std::uint32_t low = class_character();
                append_literal(members, low);
                if (peek() == '-' && peek(1) != ']') {
                    ++at_;
                    if (peek() == '[' || peek() == '-' || (peek() == '\\' && is_class_letter(peek(1))))
                        throw Unsupported{};
                    std::uint32_t high = class_character();
                    if (high < low) throw Unsupported{};
                    members += '-';
                    append_literal(members, high);
                }
            }
            first = false;
        }
        ++at_;
    }

    void character_class() {
        ++at_;
        bool negated = peek() == '^';
        if (negated) ++at_;
        std::string members;
        std::vector<std::string> negated_parts;
        class_members(members, &negated_parts);
        if (negated_parts.empty()) {
            out_ += (negated ? "[^" : "[") + members + "]";
        } else if (!negated) {
            // One character out of any of the parts.
            out_ += "(?:";
            if (!members.empty()) out_ += "[" + members + "]|";
            for (std::size_t i = 0; i < negated_parts.size(); ++i)
                out_ += (i ? "|[^" : "[^") + negated_parts[i] + "]";
            out_ += ")";
        } else if (members.empty() && negated_parts.size() == 1) {
            out_ += "[" + negated_parts[0] + "]";  // [^[^...]]: the inner members themselves
        } else {
            throw Unsupported{};
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string out_;
    Flags flags_;
    bool unicode_;
    bool exact_ = true;
    unsigned groups_opened_ = 0;
    std::vector<bool> closed_;  // by group number: the group's ")" has been read
    std::vector<bool> called_;  // by group number: \g calls it
    bool calls_ = false;
    bool backreferences_ = false;
};

}  // namespace

std::optional<Pcre2Text> translate_to_pcre2(std::string_view pattern, Reading reading) {
    try {
        return Translator(pattern, reading).run();
    } catch (const Unsupported&) {
        return std::nullopt;
    }
}

}  // namespace scriptory::syntax
