#pragma once
// A bounds-checked reader of the grammar set's binary encoding: little-endian fixed-width
// integers, u64 lengths, strings as length + UTF-8 bytes.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace scriptory::syntax {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    std::uint8_t u8();
    std::uint32_t u32();
    std::uint64_t u64();
    bool boolean();
    // A length or count, checked against what is left so that a corrupt value cannot ask
    // for a huge allocation.
    std::size_t count();
    std::string_view bytes();
    std::string string() { return std::string(bytes()); }
    void skip_string() { bytes(); }
    bool optional_present() { return boolean(); }

    bool at_end() const { return position_ == bytes_.size(); }
    std::size_t position() const { return position_; }

private:
    std::string_view take(std::size_t size);

    std::string_view bytes_;
    std::size_t position_ = 0;
};

}  // namespace scriptory::syntax
