#include "render/syntax_alternatives.hpp"

#include <cctype>
#include <optional>
#include <utility>

namespace scriptory::syntax {

namespace {

// Follows a pattern's text far enough to find the alternatives of its outermost look-ahead:
// escapes, classes, comments and the extended mode that groups switch on.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::optional<std::vector<LookaheadAlternative>> split() {
        std::string_view flags = leading_flags();
        skip_ignored();
        if (!take("^")) return std::nullopt;
        skip_ignored();
        if (!take("(?=")) return std::nullopt;
        std::size_t body = at_;
        struct Piece {
            std::size_t start, end, groups;
        };
        std::vector<Piece> pieces;
        std::size_t piece_start = body;
        groups_ = 0;
        std::vector<bool> extended_stack;
        while (true) {
            if (at_ >= text_.size()) return std::nullopt;
            char c = text_[at_];
            if (c == '\\') {
                if (at_ + 1 < text_.size() && (text_[at_ + 1] == 'Q' || text_[at_ + 1] == 'E')) return std::nullopt;
                at_ += 2;
            } else if (c == '[') {
                if (!skip_class()) return std::nullopt;
            } else if (c == '#' && extended_) {
                skip_comment();
            } else if (c == '(') {
                if (!open_group(extended_stack)) return std::nullopt;
            } else if (c == ')') {
                if (extended_stack.empty()) break;
                extended_ = extended_stack.back();
                extended_stack.pop_back();
                ++at_;
            } else if (c == '|' && extended_stack.empty()) {
                pieces.push_back({piece_start, at_, groups_});
                piece_start = ++at_;
                groups_ = 0;
            } else {
                ++at_;
            }
        }
        pieces.push_back({piece_start, at_, groups_});
        std::size_t body_end = at_++;
        extended_ = outer_extended_;
        skip_ignored();
        if (at_ != text_.size() || pieces.size() < 2) return std::nullopt;

        std::vector<LookaheadAlternative> out;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            LookaheadAlternative alternative;
            alternative.pattern = std::string(text_.substr(0, body));
            for (std::size_t j = 0; j < pieces.size(); ++j) {
                if (j > 0) alternative.pattern += '|';
                if (j == i) {
                    alternative.pattern += text_.substr(pieces[j].start, pieces[j].end - pieces[j].start);
                    continue;
                }
                // Never matches, and keeps the numbers of the groups after it.
                alternative.pattern += "(?!)";
                for (std::size_t group = 0; group < pieces[j].groups; ++group) alternative.pattern += "()";
            }
            alternative.pattern += text_.substr(body_end);
            // In extended mode a comment at the end of the piece must not swallow the close.
            alternative.alone = std::string(flags) + "(?:" +
                                std::string(text_.substr(pieces[i].start, pieces[i].end - pieces[i].start)) +
                                (outer_extended_ ? "\n)" : ")");
            out.push_back(std::move(alternative));
        }
        return out;
    }

private:
    bool take(std::string_view expected) {
        if (text_.substr(at_, expected.size()) != expected) return false;
        at_ += expected.size();
        return true;
    }

    // "(?x)" and the like at the very start; a flag turned off is not followed.
    std::string_view leading_flags() {
        if (text_.substr(0, 2) != "(?") return {};
        std::size_t end = 2;
        while (end < text_.size() && std::isalpha(static_cast<unsigned char>(text_[end]))) ++end;
        if (end == 2 || end >= text_.size() || text_[end] != ')') return {};
        std::string_view letters = text_.substr(2, end - 2);
        for (char letter : letters)
            if (letter != 'i' && letter != 'm' && letter != 'x') return {};
        outer_extended_ = extended_ = letters.find('x') != std::string_view::npos;
        at_ = end + 1;
        return text_.substr(0, at_);
    }

    void skip_ignored() {
        while (extended_ && at_ < text_.size()) {
            if (std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
            else if (text_[at_] == '#') skip_comment();
            else break;
        }
    }

    void skip_comment() {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    }

    // A class, with the classes nested in it; false when it does not end.
    bool skip_class() {
        ++at_;  // [
        if (at_ < text_.size() && text_[at_] == '^') ++at_;
        if (at_ < text_.size() && text_[at_] == ']') ++at_;
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == '\\') {
                at_ += 2;
            } else if (c == '[') {
                if (!skip_class()) return false;
            } else if (c == ']') {
                ++at_;
                return true;
            } else {
                ++at_;
            }
        }
        return false;
    }

    // A group's opening; its flags may switch extended mode on for it. Flags that switch
    // something off, and comments in parentheses, are not followed.
    bool open_group(std::vector<bool>& extended_stack) {
        ++at_;  // (
        if (at_ >= text_.size() || text_[at_] != '?') {
            ++groups_;
            extended_stack.push_back(extended_);
            return true;
        }
        std::size_t letters = at_ + 1;
        std::size_t end = letters;
        while (end < text_.size() && std::isalpha(static_cast<unsigned char>(text_[end]))) ++end;
        if (end < text_.size() && end > letters && (text_[end] == ':' || text_[end] == ')')) {
            std::string_view flags = text_.substr(letters, end - letters);
            for (char flag : flags)
                if (flag != 'i' && flag != 'm' && flag != 'x') return false;
            bool extended = extended_ || flags.find('x') != std::string_view::npos;
            at_ = end + 1;
            if (text_[end] == ')') {
                // Flags set alone reach over the later alternatives of their group: only those
                // inside an alternative's own groups are followed.
                if (extended_stack.empty()) return false;
                extended_ = extended;
                return true;
            }
            extended_stack.push_back(extended_);
            extended_ = extended;
            return true;
        }
        if (letters < text_.size() && (text_[letters] == '#' || text_[letters] == '-')) return false;
        // Named groups number the others differently.
        if (letters < text_.size() && (text_[letters] == '\'' || text_[letters] == 'P')) return false;
        if (letters + 1 < text_.size() && text_[letters] == '<' && text_[letters + 1] != '=' && text_[letters + 1] != '!')
            return false;
        extended_stack.push_back(extended_);
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    bool extended_ = false;
    bool outer_extended_ = false;
    std::size_t groups_ = 0;  // capturing groups of the alternative being read
};

}  // namespace

std::vector<LookaheadAlternative> split_line_start_lookahead(std::string_view pattern) {
    auto split = Scanner(pattern).split();
    return split ? std::move(*split) : std::vector<LookaheadAlternative>{};
}

}  // namespace scriptory::syntax
