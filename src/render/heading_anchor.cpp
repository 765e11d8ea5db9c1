/*
 * Turns heading text into an anchor and numbers repeats. ASCII text takes a direct byte loop;
 * other text goes through UTF-16 to be lower-cased by ICU, then is filtered by code point and
 * written back as UTF-8. Both paths turn each space into its own "-", so "C++ & Go" gives "c--go".
 */
#include "render/heading_anchor.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

namespace scriptory {

namespace {

bool keeps(UChar32 c) {
    // Tested first because the categories below cover neither; other spaces and dashes, such as a
    // no-break space, are dropped.
    if (c == '-' || c == ' ') return true;
    switch (u_charType(c)) {
        case U_UPPERCASE_LETTER: case U_LOWERCASE_LETTER: case U_TITLECASE_LETTER: case U_MODIFIER_LETTER:
        case U_OTHER_LETTER: case U_NON_SPACING_MARK: case U_ENCLOSING_MARK: case U_COMBINING_SPACING_MARK:
        case U_DECIMAL_DIGIT_NUMBER: case U_LETTER_NUMBER: case U_OTHER_NUMBER: case U_CONNECTOR_PUNCTUATION:
            return true;
        default:
            return false;
    }
}

std::u16string to_utf16(std::string_view text) {
    // One UTF-16 unit per input byte is always enough: a sequence of up to three bytes becomes one
    // unit, one of four bytes becomes two.
    std::u16string out(text.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length, text.data(),
                         static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return out;
}

std::u16string lower_case(const std::u16string& text) {
    // Lower case can be longer than the source: "İ" becomes "i" plus a combining dot. The spare
    // units cover a few of these.
    std::u16string out(text.size() + 8, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = u_strToLower(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                      reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                                      "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow ICU still reports the full length needed, so the second attempt fits.
            out.assign(static_cast<std::size_t>(length), u'\0');
            continue;
        }
        if (U_FAILURE(status)) return text;
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return text;
}

void append_utf8(std::string& out, UChar32 c) {
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, U8_MAX_LENGTH, c, error);
    if (!error) out.append(buffer, static_cast<std::size_t>(length));
}

// heading_anchor for text of ASCII alone, as nearly every heading is: there the kept characters are
// letters, digits, "_", "-" and spaces, and lower case is ASCII's.
bool ascii_anchor(std::string_view text, std::string& anchor) {
    for (char c : text) {
        // Returns before `anchor` is touched; the caller then takes the Unicode path.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    anchor.reserve(text.size());
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') anchor += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') anchor += c;
        else if (c == ' ') anchor += '-';
    }
    return true;
}

}  // namespace

std::string heading_anchor(std::string_view text) {
    std::string ascii;
    if (ascii_anchor(text, ascii)) return ascii;
    std::u16string lower = lower_case(to_utf16(text));
    std::string anchor;
    anchor.reserve(text.size());
    for (std::size_t i = 0; i < lower.size();) {
        UChar32 c;
        // Advances `i` by one or two units, joining a surrogate pair into one code point.
        U16_NEXT(lower.data(), i, lower.size(), c);
        if (!keeps(c)) continue;
        if (c == ' ') anchor += '-';
        else append_utf8(anchor, c);
    }
    return anchor;
}

// An empty anchor is handled like the others: first "", then "-1".
std::string AnchorNames::claim(const std::string& anchor) {
    if (used_.insert(anchor).second) return anchor;
    // Suffixes below the last one handed out for this anchor are taken already.
    unsigned& suffix = next_suffix_[anchor];
    std::string name;
    // Generated names can collide with real headings: after "a-1" and "a", a second "a" skips the
    // taken "a-1" and gets "a-2".
    do name = anchor + "-" + std::to_string(++suffix);
    while (used_.count(name));
    used_.insert(name);
    return name;
}

}  // namespace scriptory
