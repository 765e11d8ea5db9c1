/*
 * Decodes integers, flags and length-prefixed strings by moving one cursor forward through a
 * buffer; every read ends up in take(), which throws before the cursor moves if too little is
 * left.
 */
#include "render/syntax_bytes.hpp"

namespace scriptory::syntax {

std::string_view ByteReader::take(std::size_t size) {
    // Compared with what is left, since position_ + size could wrap around for a huge size.
    if (size > bytes_.size() - position_) throw FormatError("grammar data ends early");
    std::string_view piece = bytes_.substr(position_, size);
    position_ += size;
    return piece;
}

std::uint8_t ByteReader::u8() { return static_cast<std::uint8_t>(take(1)[0]); }

std::uint32_t ByteReader::u32() {
    std::string_view raw = take(4);
    std::uint32_t value = 0;
    // Goes from the last byte down, whatever the host's byte order: 01 02 00 00 gives 0x0201, 513.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(raw[i]);
    return value;
}

std::uint64_t ByteReader::u64() {
    std::string_view raw = take(8);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(raw[i]);
    return value;
}

bool ByteReader::boolean() {
    std::uint8_t value = u8();
    if (value > 1) throw FormatError("grammar data holds a bad flag");
    return value == 1;
}

std::size_t ByteReader::count() {
    std::uint64_t value = u64();
    // Every item takes at least one byte.
    if (value > bytes_.size() - position_) throw FormatError("grammar data holds a bad count");
    // The check above makes this cast lossless even where size_t has 32 bits.
    return static_cast<std::size_t>(value);
}

// The view points into the reader's input, so it must not outlive that buffer.
std::string_view ByteReader::bytes() { return take(count()); }

}  // namespace scriptory::syntax
