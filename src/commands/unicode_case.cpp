/*
 * Lower-cases UTF-8 through ICU, which maps UTF-16: the text is widened, mapped and narrowed
 * again, with one status carried through the steps and the input returned unchanged once it shows
 * a failure.
 */
#include "commands/unicode_case.hpp"

#include <unicode/ustring.h>

#include <vector>

namespace scriptory {

namespace {

std::u16string to_utf16(std::string_view text, UErrorCode& status) {
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    // Given no room, the sizing call reports an overflow for valid non-empty text; that must be
    // cleared, since ICU functions do nothing when handed a failed status.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
    status = U_ZERO_ERROR;
    std::u16string wide(static_cast<std::size_t>(length), u'\0');
    u_strFromUTF8(wide.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
    return wide;
}

}  // namespace

std::string unicode_lower(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::u16string wide = to_utf16(text, status);
    if (U_FAILURE(status)) return std::string(text);
    // Full mapping can lengthen a text (İ becomes i + U+0307); the first call tells the size.
    std::u16string lower(wide.size() + 8, u'\0');
    int32_t length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), wide.data(),
                                  static_cast<int32_t>(wide.size()), "", &status);
    // Ten İ are 10 units and get a buffer of 18, but map to 20: the second call gets exactly that
    // length.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        lower.assign(static_cast<std::size_t>(length), u'\0');
        length = u_strToLower(lower.data(), length, wide.data(), static_cast<int32_t>(wide.size()), "", &status);
    }
    if (U_FAILURE(status)) return std::string(text);
    // Three bytes a unit are enough: a surrogate pair needs four for its two units.
    std::string out(static_cast<std::size_t>(length) * 3, '\0');
    int32_t out_length = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &out_length, lower.data(), length, &status);
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<std::size_t>(out_length));
    return out;
}

}  // namespace scriptory
