#include "render/syntax_first_bytes.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "render/syntax_escapes.hpp"

namespace scriptory::syntax {

namespace {

// Thrown inside the reader for any construct it does not know; the pattern then gets no set.
struct Unknown {};

// Literal beginnings are followed this far; beyond, a piece just gives up on them.
constexpr std::size_t max_literal_texts = 64;
constexpr std::size_t max_literal_length = 16;

// What a match needs: one of the bytes, or one of the texts (each two bytes or more).
struct Need {
    ByteSet bytes;
    std::vector<std::string> texts;
};

struct Piece {
    ByteSet first;
    bool nullable = true;
    bool zero_width = true;  // never consumes anything
    bool anchored = false;   // matches only where a line begins
    // Every match begins with one of these texts (the empty text: nothing known) and, when
    // `exact`, is one of them.
    std::vector<std::string> texts{std::string()};
    bool exact = true;
    // Something of this stands in the text every match consumes or looks ahead at.
    std::optional<Need> required;
};

// How likely a line is to hold what is needed, as a rough weight: a text of several bytes is
// rarer than any one byte, and fewer choices are rarer than more.
std::size_t weight_of(const Need& need) {
    std::size_t weight = 4 * need.bytes.count();
    for (const auto& text : need.texts) weight += text.size() >= 3 ? 1 : 2;
    return weight;
}

// The rarer of two requirements, which is likelier to be missing from a line.
void keep_rarer(std::optional<Need>& kept, const std::optional<Need>& other) {
    if (other && (!kept || weight_of(*other) < weight_of(*kept))) kept = other;
}

// Either requirement will do: a match meets one of them.
void either_of(Need& need, const Need& other) {
    need.bytes.add_all(other.bytes);
    need.texts.insert(need.texts.end(), other.texts.begin(), other.texts.end());
    if (need.texts.size() <= max_literal_texts) return;
    // Too many texts: a text that stands means its first byte does.
    for (const auto& text : need.texts) need.bytes.add(static_cast<unsigned char>(text[0]));
    need.texts.clear();
}

Need needing_text(std::string text) {
    Need need;
    need.texts.push_back(std::move(text));
    return need;
}

Need needing_bytes(const ByteSet& bytes) {
    Need need;
    need.bytes = bytes;
    return need;
}

void give_up_texts(Piece& piece) {
    piece.texts.assign(1, std::string());
    piece.exact = false;
}

// The texts of `a` followed by those of `b`; false when there would be too many.
bool join_texts(Piece& a, const Piece& b) {
    std::vector<std::string> joined;
    bool cut = false;
    for (const auto& head : a.texts)
        for (const auto& tail : b.texts) {
            std::string text = head + tail;
            if (text.size() > max_literal_length) {
                text.resize(max_literal_length);
                cut = true;
            }
            joined.push_back(std::move(text));
            if (joined.size() > max_literal_texts) return false;
        }
    a.texts = std::move(joined);
    a.exact = b.exact && !cut;
    return true;
}

// The bytes of the given inclusive ranges.
ByteSet byte_ranges(std::initializer_list<std::pair<unsigned, unsigned>> ranges) {
    ByteSet set;
    for (auto [first, last] : ranges) set.add_range(first, last);
    return set;
}

// Bytes from 0x80 on stand in the sets of \w, \s and \d for the letters, spaces and digits of
// other scripts.
constexpr std::pair<unsigned, unsigned> beyond_ascii{0x80, 0xFF};

ByteSet all_bytes() { return byte_ranges({{0, 0xFF}}); }
ByteSet word_bytes() { return byte_ranges({{'a', 'z'}, {'A', 'Z'}, {'0', '9'}, {'_', '_'}, beyond_ascii}); }
ByteSet space_bytes() { return byte_ranges({{'\t', '\r'}, {' ', ' '}, beyond_ascii}); }
ByteSet digit_bytes() { return byte_ranges({{'0', '9'}, beyond_ascii}); }
ByteSet hex_bytes() { return byte_ranges({{'0', '9'}, {'a', 'f'}, {'A', 'F'}}); }

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    Piece pattern() {
        Piece piece = alternation();
        if (at_ < text_.size()) throw Unknown{};  // an unbalanced ")"
        return piece;
    }

private:
    struct Flags {
        bool ignore_case = false;
        bool extended = false;
    };

    bool more() const { return at_ < text_.size(); }
    char peek(std::size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

    void skip_extended_space() {
        if (!flags_.extended) return;
        while (more()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++at_;
            } else if (c == '#') {
                while (more() && peek() != '\n') ++at_;
            } else {
                break;
            }
        }
    }

    Piece alternation() {
        Piece result = sequence();
        while (more() && peek() == '|') {
            ++at_;
            Piece next = sequence();
            result.first.add_all(next.first);
            result.nullable = result.nullable || next.nullable;
            result.zero_width = result.zero_width && next.zero_width;
            result.anchored = result.anchored && next.anchored;
            if (result.required && next.required) either_of(*result.required, *next.required);
            else result.required.reset();
            result.texts.insert(result.texts.end(), next.texts.begin(), next.texts.end());
            result.exact = result.exact && next.exact;
            if (result.texts.size() > max_literal_texts) give_up_texts(result);
        }
        return result;
    }

    Piece sequence() {
        Piece result;
        bool consumed = false;  // something before may have consumed text
        // The literal text the items read last stand for, one after another; a match holds it.
        std::string run;
        auto end_run = [&] {
            if (run.size() >= 2) keep_rarer(result.required, needing_text(run));
            run.clear();
        };
        while (true) {
            skip_extended_space();
            if (!more() || peek() == '|' || peek() == ')') {
                end_run();
                return result;
            }
            Piece item = quantified(atom());
            if (item.exact && item.texts.size() == 1 && run.size() + item.texts[0].size() <= max_literal_length) {
                run += item.texts[0];  // an empty text (an anchor, a look-around) leaves the run whole
            } else {
                end_run();
                if (item.exact && item.texts.size() == 1) run = item.texts[0].substr(0, max_literal_length);
            }
            if (result.nullable) result.first.add_all(item.first);
            result.nullable = result.nullable && item.nullable;
            if (!consumed && item.anchored) result.anchored = true;
            consumed = consumed || !item.zero_width;
            result.zero_width = result.zero_width && item.zero_width;
            keep_rarer(result.required, item.required);
            // Once a piece may match more than its texts, what follows adds nothing to them.
            if (result.exact && !join_texts(result, item)) result.exact = false;
        }
    }

    Piece quantified(Piece item) {
        while (true) {
            skip_extended_space();
            char c = peek();
            if (c == '*' || c == '?') {
                may_be_left_out(item);
                ++at_;
            } else if (c == '+') {
                ++at_;
            } else if (c == '{') {
                std::size_t saved = at_;
                auto minimum = interval();
                if (!minimum) {
                    at_ = saved;  // not a quantifier: a plain "{", read as the next atom
                    return item;
                }
                if (*minimum == 0) may_be_left_out(item);
            } else {
                return item;
            }
            item.anchored = false;  // a repeated anchor may be left out altogether
            item.exact = false;
            // Lazy and possessive forms.
            if (peek() == '?' || peek() == '+') ++at_;
        }
    }

    static void may_be_left_out(Piece& item) {
        item.nullable = true;
        item.required.reset();
        give_up_texts(item);
    }

    // Reads {n}, {n,}, {,m} or {n,m}; the least count, or nothing when it is not one of them.
    std::optional<unsigned> interval() {
        ++at_;
        auto digits = [&] {
            std::optional<unsigned> value;
            while (more() && std::isdigit(static_cast<unsigned char>(peek()))) {
                value = (value ? *value * 10 : 0) + static_cast<unsigned>(peek() - '0');
                if (*value > 100000) throw Unknown{};
                ++at_;
            }
            return value;
        };
        std::optional<unsigned> low = digits();
        bool comma = false;
        std::optional<unsigned> high;
        if (peek() == ',') {
            comma = true;
            ++at_;
            high = digits();
        }
        if (peek() != '}' || (!low && !high) || (!comma && !low)) return std::nullopt;
        ++at_;
        return low.value_or(0);
    }

    Piece zero_width() { return Piece{}; }

    Piece line_start() {
        Piece piece;
        piece.anchored = true;
        return piece;
    }

    Piece consuming(const ByteSet& set) {
        Piece piece;
        piece.first = set;
        piece.nullable = false;
        piece.zero_width = false;
        piece.exact = false;
        piece.required = needing_bytes(set);
        return piece;
    }

    // A character that stands for itself: its own text, unless case folding widens it.
    Piece character(std::string_view text) {
        Piece piece = consuming(folded(written_set(text)));
        auto c = static_cast<unsigned char>(text[0]);
        if (!flags_.ignore_case || (c < 0x80 && !std::isalpha(c))) {
            piece.texts.assign(1, std::string(text));
            piece.exact = true;
        }
        return piece;
    }

    static ByteSet written_set(std::string_view text) {
        ByteSet set;
        set.add(static_cast<unsigned char>(text[0]));
        return set;
    }

    // Under case folding: letters with their other case, and every byte from 0x80 on (other
    // scripts fold among themselves, and some letters fold to ASCII ones: the Kelvin sign, ſ).
    ByteSet folded(ByteSet set) const {
        if (!flags_.ignore_case) return set;
        bool letters = set.has(0x80);
        for (unsigned c = 'a'; c <= 'z'; ++c) {
            auto lower = static_cast<unsigned char>(c);
            auto upper = static_cast<unsigned char>(c - 'a' + 'A');
            if (set.has(lower) || set.has(upper)) {
                set.add(lower);
                set.add(upper);
                letters = true;
            }
        }
        if (letters) set.add_range(0x80, 0xFF);
        return set;
    }

    // One character of the pattern as written: a byte, or a whole UTF-8 sequence.
    ByteSet written_character() {
        auto lead = static_cast<unsigned char>(text_[at_++]);
        ByteSet set;
        set.add(lead);
        while (lead >= 0xC0 && more() && (static_cast<unsigned char>(peek()) & 0xC0) == 0x80) ++at_;
        return set;
    }

    Piece atom() {
        char c = text_[at_];
        switch (c) {
            case '(': return group();
            case '[': return consuming(char_class());
            case '.': ++at_; return consuming(all_bytes());
            case '^': ++at_; return line_start();
            case '$': ++at_; return zero_width();
            case '\\': return escape();
            case '*':
            case '+':
            case '?': throw Unknown{};  // a quantifier with nothing before it
            default: {
                std::size_t begin = at_;
                written_character();
                return character(text_.substr(begin, at_ - begin));
            }
        }
    }

    Piece group() {
        ++at_;  // "("
        Flags saved = flags_;
        bool transparent = false;
        bool looks_ahead = false;  // what it looks at lies after the match's start
        if (peek() == '?') {
            ++at_;
            char kind = peek();
            if (kind == ':' || kind == '>') {
                ++at_;
            } else if (kind == '=' || kind == '!') {
                ++at_;
                transparent = true;
                looks_ahead = kind == '=';
            } else if (kind == '<' && (peek(1) == '=' || peek(1) == '!')) {
                at_ += 2;
                transparent = true;
            } else if (kind == '<' || kind == '\'') {
                char close = kind == '<' ? '>' : '\'';
                ++at_;
                while (more() && peek() != close) {
                    char n = peek();
                    if (!std::isalnum(static_cast<unsigned char>(n)) && n != '_') throw Unknown{};
                    ++at_;
                }
                if (!more()) throw Unknown{};
                ++at_;
            } else if (kind == '#') {
                while (more() && peek() != ')') ++at_;
                if (!more()) throw Unknown{};
                ++at_;
                return zero_width();
            } else {
                return option_group(saved);
            }
        }
        Piece inner = group_body(saved);
        if (transparent) {
            Piece piece = zero_width();
            if (looks_ahead) piece.required = inner.required;
            return piece;
        }
        return inner;
    }

    // (?imx-imx) for the rest of the enclosing group, or (?imx-imx:...) for its own.
    Piece option_group(Flags saved) {
        bool on = true;
        Flags flags = flags_;
        while (more() && peek() != ')' && peek() != ':') {
            char option = peek();
            if (option == '-') on = false;
            else if (option == 'i') flags.ignore_case = flags.ignore_case || on;  // never narrowed
            else if (option == 'x') flags.extended = on;
            else if (option != 'm') throw Unknown{};
            ++at_;
        }
        if (!more()) throw Unknown{};
        bool scoped = peek() == ':';
        ++at_;
        if (!scoped) {
            // Changing how the rest is read is only trusted at the very start of the pattern.
            if (flags.extended != flags_.extended && at_ != text_.find(')') + 1) throw Unknown{};
            flags_ = flags;
            return zero_width();
        }
        flags_ = flags;
        return group_body(saved);
    }

    // What a group holds, up to and with its ")".
    Piece group_body(Flags saved) {
        Piece inner = alternation();
        if (peek() != ')') throw Unknown{};
        ++at_;
        // Options set inside a group end with it; case folding only ever widens the set.
        flags_.extended = saved.extended;
        flags_.ignore_case = saved.ignore_case || flags_.ignore_case;
        return inner;
    }

    // The code point of \xHH, \x{H...} or \uHHHH, after the letter.
    unsigned hex_escape(bool braces_allowed, std::size_t digits) {
        unsigned value = 0;
        std::size_t read = 0;
        bool braces = braces_allowed && peek() == '{';
        if (braces) ++at_;
        while (more() && std::isxdigit(static_cast<unsigned char>(peek())) && (braces || read < digits)) {
            char h = peek();
            value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                                                                                                    : std::tolower(h) - 'a' + 10);
            if (value > 0x10FFFF) throw Unknown{};
            ++at_;
            ++read;
        }
        if (braces) {
            if (peek() != '}') throw Unknown{};
            ++at_;
        }
        if (read == 0) throw Unknown{};
        return value;
    }

    static ByteSet code_point_set(unsigned value) {
        ByteSet set;
        if (value >= 0x80) set.add_range(0x80, 0xFF);
        else set.add(static_cast<unsigned char>(value));
        return set;
    }

    // A class escape such as \w, or a single character; false when the escape is neither.
    bool class_escape(char e, ByteSet& set) {
        switch (e) {
            case 'w': set = word_bytes(); return true;
            case 'W': set = word_bytes().ascii_complement(); return true;
            case 's': set = space_bytes(); return true;
            case 'S': set = space_bytes().ascii_complement(); return true;
            case 'd': set = digit_bytes(); return true;
            case 'D': set = digit_bytes().ascii_complement(); return true;
            case 'h': set = hex_bytes(); return true;
            case 'H': set = hex_bytes().ascii_complement(); return true;
            case 'p':
            case 'P':
                if (peek() == '{') {
                    while (more() && peek() != '}') ++at_;
                    if (!more()) throw Unknown{};
                    ++at_;
                } else {
                    if (!more()) throw Unknown{};
                    ++at_;
                }
                set = all_bytes();
                return true;
            case 'n': set = code_point_set('\n'); return true;
            case 't': set = code_point_set('\t'); return true;
            case 'r': set = code_point_set('\r'); return true;
            case 'f': set = code_point_set('\f'); return true;
            case 'v': set = code_point_set('\v'); return true;
            case 'a': set = code_point_set(0x07); return true;
            case 'e': set = code_point_set(0x1B); return true;
            case 'x': set = code_point_set(hex_escape(true, 2)); return true;
            case 'u': set = code_point_set(hex_escape(false, 4)); return true;
            default: break;
        }
        if (std::isalnum(static_cast<unsigned char>(e))) return false;
        set = code_point_set(static_cast<unsigned char>(e));  // an escaped sign stands for itself
        return true;
    }

    Piece escape() {
        ++at_;  // the backslash
        if (!more()) throw Unknown{};
        char e = peek();
        ++at_;
        switch (e) {
            case 'A': return line_start();
            case 'b':
            case 'B':
            case 'z':
            case 'Z': return zero_width();
            default: break;
        }
        ByteSet set;
        if (!class_escape(e, set)) throw Unknown{};  // \G, \K, back references, \R, \X, ...
        // An escaped character that is a single ASCII byte stands for itself.
        if (!is_class_letter(e)) {
            int byte = single_byte_of(set);
            if (byte >= 0 && !set.has(0x80)) return character(std::string(1, static_cast<char>(byte)));
        }
        return consuming(folded(set));
    }

    ByteSet char_class() {
        bool widened = false;
        return char_class(widened);
    }

    // A class; `widened` tells whether the set was taken wider than the class is, so that a class
    // around it must not take its complement.
    ByteSet char_class(bool& widened) {
        ++at_;  // "["
        bool negated = false;
        if (peek() == '^') {
            negated = true;
            ++at_;
        }
        if (peek() == ']') throw Unknown{};
        ByteSet set;
        bool first = true;
        // Members taken wider than they are (properties, POSIX brackets) make the set a guess
        // from above, whose complement would be one from below.
        widened = false;
        while (true) {
            if (!more()) throw Unknown{};
            char c = peek();
            if (c == ']' && !first) {
                ++at_;
                break;
            }
            first = false;
            if (c == '[' && peek(1) != ':') {
                // A class inside a class adds its members.
                bool inner_widened = false;
                set.add_all(char_class(inner_widened));
                widened = widened || inner_widened;
                continue;
            }
            if (c == '[') {
                std::size_t end = text_.find(":]", at_ + 2);
                if (end == std::string_view::npos) throw Unknown{};
                at_ = end + 2;
                set.add_range(0, 0xFF);  // a POSIX bracket: any byte may be in it
                widened = true;
                continue;
            }
            if (c == '&' && peek(1) == '&') throw Unknown{};  // intersections
            // One member: a character, perhaps the start of a range, or a class escape.
            ClassMember low = class_member();
            if (low.escape_set) {
                set.add_all(*low.escape_set);
                widened = widened || low.widened;
                continue;
            }
            if (peek() == '-' && peek(1) != ']' && more()) {
                ++at_;
                if (peek() == '[') throw Unknown{};
                ClassMember high = class_member();
                if (high.escape_set) throw Unknown{};
                add_class_range(set, low.byte, high.byte);
            } else {
                add_class_range(set, low.byte, low.byte);
            }
        }
        set = folded(set);
        if (negated && widened) return all_bytes();
        return negated ? set.ascii_complement() : set;
    }

    struct ClassMember {
        int byte = -1;                      // a single character's ASCII byte; -1 beyond ASCII
        std::optional<ByteSet> escape_set;  // or the bytes of a class escape such as \w
        bool widened = false;               // a property, taken as any byte
    };

    ClassMember class_member() {
        if (!more()) throw Unknown{};
        ClassMember member;
        if (peek() != '\\') {
            member.byte = single_byte_of(written_character());
            return member;
        }
        ++at_;
        if (!more()) throw Unknown{};
        char e = peek();
        ++at_;
        if (e == 'b') {
            member.byte = 0x08;  // a backspace inside a class
            return member;
        }
        ByteSet set;
        if (!class_escape(e, set)) throw Unknown{};
        if (is_class_letter(e)) {
            member.escape_set = set;
            member.widened = e == 'p' || e == 'P';
        } else {
            member.byte = single_byte_of(set);
        }
        return member;
    }

    // The one ASCII byte a single-character member stands for; -1 for characters beyond ASCII.
    static int single_byte_of(const ByteSet& member) {
        for (unsigned byte = 0; byte < 0x80; ++byte)
            if (member.has(static_cast<unsigned char>(byte))) return static_cast<int>(byte);
        return -1;
    }

    static void add_class_range(ByteSet& set, int low, int high) {
        if (low < 0 || high < 0) {
            // Characters beyond ASCII (a lead byte alone says little of a range).
            if (low >= 0 && low < 0x80) set.add_range(static_cast<unsigned>(low), 0x7F);
            set.add_range(0x80, 0xFF);
            return;
        }
        if (high < low) throw Unknown{};
        set.add_range(static_cast<unsigned>(low), static_cast<unsigned>(high));
    }

    std::string_view text_;
    std::size_t at_ = 0;
    Flags flags_;
};

}  // namespace

LiteralBeginnings::LiteralBeginnings(std::vector<std::string> texts) : texts_(std::move(texts)) {
    std::sort(texts_.begin(), texts_.end());
    texts_.erase(std::unique(texts_.begin(), texts_.end()), texts_.end());
    // A text that begins with a shorter one adds nothing: the shorter one is enough.
    std::vector<std::string> kept;
    for (auto& text : texts_)
        if (kept.empty() || text.compare(0, kept.back().size(), kept.back()) != 0) kept.push_back(std::move(text));
    texts_ = std::move(kept);
    if (!texts_.empty()) pairs_.assign(pair_bits / 64, 0);
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        auto byte = static_cast<unsigned char>(texts_[i][0]);
        first_bytes_.add(byte);
        if (texts_[i].size() <= 1) {
            whole_.add(byte);
        } else {
            std::size_t bit = pair_slot(byte, static_cast<unsigned char>(texts_[i][1]));
            pairs_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
        }
        if (ranges_[byte].second == 0) ranges_[byte].first = static_cast<std::uint16_t>(i);
        ranges_[byte].second = static_cast<std::uint16_t>(i + 1);
    }
}

bool LiteralBeginnings::begins_at(std::string_view line, std::size_t at) const {
    auto byte = static_cast<unsigned char>(line[at]);
    if (whole_.has(byte)) return true;
    // Every text left has two bytes or more.
    if (at + 1 >= line.size() || !first_bytes_.has(byte) ||
        !pair_may_begin(byte, static_cast<unsigned char>(line[at + 1])))
        return false;
    auto [first, last] = ranges_[byte];
    for (std::size_t i = first; i < last; ++i)
        if (line.compare(at, texts_[i].size(), texts_[i]) == 0) return true;
    return false;
}

Requirement::Requirement(const ByteSet& needed_bytes, LiteralBeginnings needed_texts)
    : bytes(needed_bytes), texts(std::move(needed_texts)), any_start_(needed_bytes) {
    any_start_.add_all(texts.first_bytes());
    if (any_start_.count() == 1)
        for (int byte = 0; byte < 256; ++byte)
            if (any_start_.has(static_cast<unsigned char>(byte))) only_start_ = byte;
}

std::size_t Requirement::find_last(std::string_view line, std::size_t from) const {
    for (std::size_t at = line.size(); at-- > from;)
        if (stands_at(line, at)) return at;
    return std::string_view::npos;
}

MatchStarts match_starts(std::string_view pattern) {
    MatchStarts starts;
    try {
        Piece piece = Reader(pattern).pattern();
        if (!piece.nullable && !piece.first.full()) starts.first_bytes = piece.first;
        starts.line_start_only = piece.anchored;
        bool all_known = true;
        for (const auto& text : piece.texts) all_known = all_known && !text.empty();
        if (all_known) starts.literal_beginnings = LiteralBeginnings(piece.texts);
        if (piece.required && !piece.required->bytes.full()) {
            starts.required = Requirement(piece.required->bytes, LiteralBeginnings(piece.required->texts));
        }
    } catch (const Unknown&) {
    }
    return starts;
}

}  // namespace scriptory::syntax
