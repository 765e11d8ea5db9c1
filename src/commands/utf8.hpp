#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scriptory {

bool is_valid_utf8(std::string_view bytes);

// The text with every invalid sequence replaced by U+FFFD (one per maximal invalid subpart).
std::string lossy_utf8(std::string_view bytes);

// UTF-16 code units of valid UTF-8, as the page counts them: one per sequence, two for a
// four-byte one.
std::size_t utf16_units(std::string_view bytes);
// The bytes of the first `units` UTF-16 code units of UTF-8 text, as the page counts them (a
// four-byte sequence is two units, any other one); none when the text ends first or the count
// ends inside a sequence.
std::optional<std::size_t> bytes_of_utf16_units(std::string_view text, std::uint64_t units);
// The same for the text's last `units` code units.
std::optional<std::size_t> bytes_of_last_utf16_units(std::string_view text, std::uint64_t units);

}  // namespace scriptory
