#pragma once
// The bytes that a match of a grammar pattern can begin with, worked out from the pattern's text,
// so that a search can skip the patterns that cannot match in what is left of a line.
#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scriptory::syntax {

class ByteSet {
public:
    void add(unsigned char byte) { words_[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
    void add_range(unsigned first, unsigned last) {
        for (unsigned byte = first; byte <= last; ++byte) add(static_cast<unsigned char>(byte));
    }
    void add_all(const ByteSet& other) {
        for (std::size_t i = 0; i < words_.size(); ++i) words_[i] |= other.words_[i];
    }
    bool has(unsigned char byte) const { return (words_[byte >> 6] >> (byte & 63)) & 1; }
    std::size_t count() const {
        std::size_t bytes = 0;
        for (std::uint64_t word : words_) bytes += static_cast<std::size_t>(std::popcount(word));
        return bytes;
    }
    bool full() const {
        for (std::uint64_t word : words_)
            if (word != ~std::uint64_t{0}) return false;
        return true;
    }
    // Everything but this set's ASCII bytes; every byte from 0x80 on stays in (they begin
    // characters that a negated class may well match).
    ByteSet ascii_complement() const {
        ByteSet out;
        for (unsigned byte = 0; byte < 0x80; ++byte)
            if (!has(static_cast<unsigned char>(byte))) out.add(static_cast<unsigned char>(byte));
        out.add_range(0x80, 0xFF);
        return out;
    }

private:
    std::array<std::uint64_t, 4> words_{};
};

// Texts one of which every match begins with (for patterns such as keyword lists).
class LiteralBeginnings {
public:
    LiteralBeginnings() = default;
    explicit LiteralBeginnings(std::vector<std::string> texts);
    bool empty() const { return texts_.empty(); }
    // Whether one of the texts stands in `line` at `at` (at < line.size()).
    bool begins_at(std::string_view line, std::size_t at) const;
    // The bytes the texts begin with.
    const ByteSet& first_bytes() const { return first_bytes_; }

private:
    // The first two bytes of the texts longer than one byte, hashed into bits: most places
    // where a text's first byte stands are ruled out without comparing any text.
    static constexpr std::size_t pair_bits = 2048;
    static std::size_t pair_slot(unsigned char first, unsigned char second) {
        return ((static_cast<std::uint32_t>(first) << 8 | second) * 2654435761u) >> (32 - 11);
    }
    bool pair_may_begin(unsigned char first, unsigned char second) const {
        std::size_t bit = pair_slot(first, second);
        return (pairs_[bit >> 6] >> (bit & 63)) & 1;
    }

    std::vector<std::string> texts_;  // sorted, none beginning with another
    std::array<std::pair<std::uint16_t, std::uint16_t>, 256> ranges_{};  // by first byte
    ByteSet first_bytes_;
    ByteSet whole_;                     // the first bytes that are a whole text (of one byte, or none)
    std::vector<std::uint64_t> pairs_;  // pair_bits bits, when there are texts
};

// What a match needs to find in a line: one of `bytes`, or one of `texts`, standing at or after
// the match's start in what the match consumes or looks ahead at.
struct Requirement {
    Requirement(const ByteSet& needed_bytes, LiteralBeginnings needed_texts);
    // The first place at or after `from` where one of them stands; npos when none does.
    std::size_t find(std::string_view line, std::size_t from) const;
    // The last such place, which no match can start after; npos when none.
    std::size_t find_last(std::string_view line, std::size_t from) const;

    ByteSet bytes;
    LiteralBeginnings texts;

private:
    bool stands_at(std::string_view line, std::size_t at) const {
        auto byte = static_cast<unsigned char>(line[at]);
        return any_start_.has(byte) && (bytes.has(byte) || texts.begins_at(line, at));
    }
    ByteSet any_start_;  // the bytes, and those the texts begin with
    int only_start_ = -1;  // the one byte in any_start_, if it holds one alone
};

inline std::size_t Requirement::find(std::string_view line, std::size_t from) const {
    if (only_start_ >= 0) {
        // One byte begins all that is needed (such as "#"): the library's byte search is far
        // quicker than a look at each byte.
        for (std::size_t at = from; at < line.size(); ++at) {
            const void* found = std::memchr(line.data() + at, only_start_, line.size() - at);
            if (!found) break;
            at = static_cast<std::size_t>(static_cast<const char*>(found) - line.data());
            if (stands_at(line, at)) return at;
        }
        return std::string_view::npos;
    }
    for (std::size_t at = from; at < line.size(); ++at)
        if (stands_at(line, at)) return at;
    return std::string_view::npos;
}

// Where matches of an Oniguruma pattern can begin, as far as its text tells. Both facts are
// left unknown for a pattern that anchors at the search's start (\G) or uses a construct this
// reading does not know: then every search must run.
struct MatchStarts {
    // The first bytes of every match; unknown when a match can be empty. The set may hold more
    // bytes than can really begin a match, never fewer.
    std::optional<ByteSet> first_bytes;
    // Every match begins where a line begins (at the start of the text or after a line break).
    bool line_start_only = false;
    // Texts that every match begins with; empty when not known.
    LiteralBeginnings literal_beginnings;
    // What every match needs: a line without it after the search's start holds no match.
    std::optional<Requirement> required;
};
MatchStarts match_starts(std::string_view pattern);

}  // namespace scriptory::syntax
