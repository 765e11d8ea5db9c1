#pragma once
// The content hash that tells whether a file on disk still holds a given text.
#include <cstdint>
#include <string>
#include <string_view>

namespace scriptory {

// FNV-1a 64, fed byte by byte.
class Fnv1a {
public:
    void add(unsigned char byte) {
        value_ ^= byte;
        value_ *= 0x100000001b3ull;
    }
    void add(std::string_view bytes) {
        for (unsigned char byte : bytes) add(byte);
    }
    // 16 lower-case hexadecimal digits.
    std::string hex() const;

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// FNV-1a 64 over the text's bytes as 16 lower-case hexadecimal digits.
std::string fnv1a_hex(std::string_view text);

}  // namespace scriptory
