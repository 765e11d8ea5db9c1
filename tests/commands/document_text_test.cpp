/*
 * Checks the two conversions between file bytes and editor text, decode_text and encode_text, and
 * the hash taken of the text. Decoding removes one leading byte order mark, turns every kind of
 * line break into LF and reports the style it found; encoding puts that style back. Tables of
 * cases fix the rules for each direction, and a round trip then joins the two. Bytes that are not
 * valid UTF-8 must be refused, never repaired.
 */
#include <gtest/gtest.h>

#include "commands/content_hash.hpp"
#include "commands/document_text.hpp"

namespace scriptory {
namespace {

struct DecodeCase {
    const char* label;
    std::string bytes;
    std::string text;
    Eol eol;
    bool mixed;
    bool bom;
    // GoogleTest finds PrintTo by itself and uses it to describe a parameter, so failures show the
    // label instead of raw bytes.
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.label; }
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, TurnsBytesIntoTheTextAndItsStyle) {
    const auto& c = GetParam();
    auto decoded = decode_text(c.bytes);
    ASSERT_TRUE(decoded.ok()) << c.label;
    EXPECT_EQ(decoded.value().text, c.text) << c.label;
    EXPECT_EQ(decoded.value().eol, c.eol) << c.label;
    EXPECT_EQ(decoded.value().mixed, c.mixed) << c.label;
    EXPECT_EQ(decoded.value().bom, c.bom) << c.label;
    // The hash is of the decoded text, not of the file's bytes, so the same text with CRLF or LF
    // breaks gets the same hash.
    EXPECT_EQ(decoded.value().hash, fnv1a_hex(c.text)) << c.label;
}

// The more frequent break wins and a tie goes to LF: one CRLF and one LF give Lf, two CRLF and one
// LF give Crlf. A lone CR counts as LF, so "a\r\r\n" is a tie and mixed. Literals are split before
// a letter such as "A" because a hex escape would take it in as another digit. Tests are named by
// index, since the labels have spaces, which test names may not contain.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    ::testing::Values(
        DecodeCase{"empty", "", "", Eol::Lf, false, false},
        DecodeCase{"mark alone", "\xEF\xBB\xBF", "", Eol::Lf, false, true},
        DecodeCase{"crlf", "a\r\n", "a\n", Eol::Crlf, false, false},
        DecodeCase{"tie is lf", "a\r\nb\n", "a\nb\n", Eol::Lf, true, false},
        DecodeCase{"more crlf", "a\r\nb\r\nc\n", "a\nb\nc\n", Eol::Crlf, true, false},
        DecodeCase{"lone cr", "a\rb\r", "a\nb\n", Eol::Lf, false, false},
        DecodeCase{"cr cr lf", "a\r\r\n", "a\n\n", Eol::Lf, true, false},
        DecodeCase{"second mark kept", "\xEF\xBB\xBF\xEF\xBB\xBF" "A", "\xEF\xBB\xBF" "A", Eol::Lf, false, true},
        DecodeCase{"mark only at the start", "A\xEF\xBB\xBF", "A\xEF\xBB\xBF", Eol::Lf, false, false},
        DecodeCase{"controls and nul", std::string("a\0\x01\tb", 5), std::string("a\0\x01\tb", 5), Eol::Lf, false, false},
        DecodeCase{"multibyte", "Ä€😀\n", "Ä€😀\n", Eol::Lf, false, false},
        DecodeCase{"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", Eol::Lf, false, false}),
    [](const auto& instance) { return "case" + std::to_string(instance.index); });

class NotUtf8Test : public ::testing::TestWithParam<std::string> {};

TEST_P(NotUtf8Test, IsRefusedWherever) {
    // Each bad sequence is tried alone, after valid text and before it. With the tail, the cut-off
    // E2 82 is followed by a space instead of the end of input, and must be refused there as well.
    for (const std::string& bytes : {GetParam(), "long ascii prefix " + GetParam(), GetParam() + " tail"}) {
        auto decoded = decode_text(bytes);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().kind, FileError::Kind::NotUtf8);
        EXPECT_EQ(decoded.error().text(), "файл не в кодировке UTF-8 — открыть его без порчи нельзя");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NotUtf8Test,
                         ::testing::Values(std::string("\xFF\xFE" "a\0", 4),  // UTF-16 with its mark
                                           "\xC0\x80",                        // overlong NUL
                                           "\xC1\xBF", "\xE0\x80\xAF",        // overlong forms
                                           "\xED\xA0\x80",                    // surrogate
                                           "\xF4\x90\x80\x80",                // above U+10FFFF
                                           "\x80", "\xF8\x88\x80\x80\x80",
                                           "\xE2\x82"),                       // cut off
                         [](const auto& instance) { return "case" + std::to_string(instance.index); });

// The first input has three of the four bytes of a character; the second has a lone lead byte
// straight after the mark. The check must not read past the end or accept the incomplete part.
TEST(DecodeTextTest, CutOffSequenceAtTheVeryEndIsRefused) {
    EXPECT_FALSE(decode_text("abc\xF0\x9F\x98").ok());
    EXPECT_FALSE(decode_text("\xEF\xBB\xBF\xC3").ok());
}

TEST(DecodeTextTest, LargeInputsFollowTheSameRules) {
    // Large inputs are checked on a helper thread beside the conversion.
    std::string body;
    while (body.size() < (3 << 20)) body += "строка\r\n";
    auto decoded = decode_text("\xEF\xBB\xBF" + body);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value().eol, Eol::Crlf);
    EXPECT_TRUE(decoded.value().bom);
    // Each line is 14 bytes, six two-byte letters and CRLF, and loses its CR, so the text is
    // shorter by one byte per line. The mark is not part of `body` and does not count.
    EXPECT_EQ(decoded.value().text.size(), body.size() - body.size() / 14);
    EXPECT_EQ(decoded.value().hash, fnv1a_hex(decoded.value().text));
    // FF is invalid in any position, so a bad byte at the start, in the middle or at the very end
    // must be noticed even when the check runs beside the conversion.
    for (std::size_t at : {std::size_t{0}, body.size() / 2, body.size() - 1}) {
        std::string broken = body;
        broken[at] = '\xFF';
        EXPECT_FALSE(decode_text(broken).ok()) << at;
    }
}

struct EncodeCase {
    const char* label;
    std::string text;
    Eol eol;
    bool bom;
    std::string bytes;
    friend void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.label; }
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTest, WritesTheStyleAndMark) {
    const auto& c = GetParam();
    EXPECT_EQ(encode_text(c.text, c.eol, c.bom), c.bytes) << c.label;
}

// Existing CRLF and lone CR count as one break each before the wanted style is written, so
// "a\r\nb" is not doubled to CR CR LF. A leading U+FEFF in the text survives only when the text
// has no CR; with one, it is dropped. The mark is written even for an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeTest,
    ::testing::Values(EncodeCase{"crlf with mark", "a\nb", Eol::Crlf, true, "\xEF\xBB\xBF" "a\r\nb"},
                      EncodeCase{"final break", "a\n", Eol::Crlf, false, "a\r\n"},
                      EncodeCase{"cr lf to lf", "a\r\nb", Eol::Lf, false, "a\nb"},
                      EncodeCase{"cr lf never doubled", "a\r\nb", Eol::Crlf, false, "a\r\nb"},
                      EncodeCase{"lone cr", "a\rb", Eol::Crlf, false, "a\r\nb"},
                      EncodeCase{"empty with mark", "", Eol::Lf, true, "\xEF\xBB\xBF"},
                      EncodeCase{"empty", "", Eol::Crlf, false, ""},
                      EncodeCase{"leading U+FEFF kept without cr", "\xEF\xBB\xBF" "a\nb", Eol::Lf, false,
                                 "\xEF\xBB\xBF" "a\nb"},
                      EncodeCase{"leading U+FEFF dropped with cr", "\xEF\xBB\xBF" "a\r\nb", Eol::Lf, false,
                                 "a\nb"},
                      EncodeCase{"breaks only", "\n\n", Eol::Crlf, false, "\r\n\r\n"}),
    [](const auto& instance) { return "case" + std::to_string(instance.index); });

class RoundTripTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTripTest, GivesBackTheFileByteForByte) {
    const std::string& bytes = GetParam();
    auto decoded = decode_text(bytes);
    ASSERT_TRUE(decoded.ok());
    // Only files with one break style can come back unchanged: "a\r\nb\n" decodes as Lf and would
    // be written as "a\nb\n".
    ASSERT_FALSE(decoded.value().mixed);
    EXPECT_EQ(encode_text(decoded.value().text, decoded.value().eol, decoded.value().bom), bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTripTest,
                         ::testing::Values("", "a", "a\nb\n", "a\r\nb\r\n", "\xEF\xBB\xBF# Заголовок\r\n\r\nтекст",
                                           "\xEF\xBB\xBF\xEF\xBB\xBF" "x\n", "no final break\r\nend",
                                           std::string("\0\n", 2)),
                         [](const auto& instance) { return "case" + std::to_string(instance.index); });

TEST(ContentHashTest, IsFnv1a64InLowerCaseHex) {
    EXPECT_EQ(fnv1a_hex(""), "cbf29ce484222325");
    EXPECT_EQ(fnv1a_hex("a"), "af63dc4c8601ec8c");
    EXPECT_EQ(fnv1a_hex("foobar"), "85944171f73967e8");
    // The hash does not normalise line breaks itself, so texts must be brought to LF before their
    // hashes are compared.
    EXPECT_NE(fnv1a_hex("a\nb"), fnv1a_hex("a\r\nb"));
}

}  // namespace
}  // namespace scriptory
