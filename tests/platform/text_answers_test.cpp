/*
 * Covers sending a large text as a change from the text the page already holds. A change is a
 * shared head and tail with the new middle between them. Cuts are made in UTF-8 bytes on the
 * program's side but reported in UTF-16 units, which the page counts in, so the tests rebuild the
 * new text as the page would and compare. The later tests follow a conversation: an answer carries
 * a number, the page names that number in its next call, and only a match with the text kept for
 * that command allows a change to be sent.
 */
#include "platform/text_answers.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/bridge_request.hpp"

namespace scriptory {
namespace {

// Valid UTF-8 as UTF-16, as the page's decoder gives it.
std::u16string utf16(std::string_view utf8) {
    // There are no checks for malformed input: a sequence cut short at the end would be read past
    // the end of the view.
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three bytes to follow. For "д", bytes D0 B4, that gives 0x10, and the next byte makes it
        // 0x434.
        char32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
        for (int k = 1; k <= extra; k++) code = (code << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(extra) + 1;
        // Code points above 0xFFFF take two units. For U+1F600 the rest is 0xF600, which gives
        // D83D and DE00.
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

// What the page makes of a change: the head and tail of its text (UTF-16) around the body.
std::u16string rebuilt(std::string_view before, std::string_view body, std::size_t head, std::size_t tail) {
    // Head and tail are in UTF-16 units, not bytes. Counts larger than the held text make substr
    // throw, which fails the test.
    std::u16string held = utf16(before);
    return held.substr(0, head) + utf16(body) + held.substr(held.size() - tail);
}

// A missing header gives a readable marker, so results can be compared as plain strings. Passing
// that marker to stoull throws.
std::string header(const SchemeAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.headers)
        if (key == name) return value;
    return "(none)";
}

TEST(TextChange, NeverSplitsASequenceAndCountsWhatThePageCounts) {
    struct Case {
        std::string before, after;
        // The expected values are head and tail in bytes, then head and tail in UTF-16 units.
        TextChange expected;
    };
    // In the first case "<p>ab" and "c</p>" are shared, five letters each. Equal texts are all
    // head with no tail. From "aaaa" to "aaaaa" the head takes all four old letters, so nothing is
    // left for a tail.
    const Case cases[] = {
        {"<p>abc</p>", "<p>abXc</p>", {5, 5, 5, 5}},
        {"same", "same", {4, 0, 4, 0}},
        // "д" and "Ж" share their first byte: the head stops before it.
        {"xд", "xЖ", {1, 0, 1, 0}},
        // ...and "ад" and "аЖ"... share a last byte with other letters: the tail starts a letter.
        {"\xD0\xB0y", "\xD1\x80y", {0, 1, 0, 1}},
        // An emoji is four bytes and two UTF-16 units.
        {"😀a😀", "😀b😀", {4, 4, 2, 2}},
        {"", "new", {0, 0, 0, 0}},
        {"old", "", {0, 0, 0, 0}},
        // Repeated text: head and tail never overlap in either text.
        {"aaaa", "aaaaa", {4, 0, 4, 0}},
        {"aaaaa", "aaaa", {4, 0, 4, 0}},
    };
    for (const Case& c : cases) {
        TextChange change = text_change(c.before, c.after);
        EXPECT_EQ(change, c.expected) << c.before << " -> " << c.after;
        // The body is cut from the new text by the byte counts, while the rebuilding below uses
        // the unit counts, so a mistake in either pair shows.
        std::string_view body = std::string_view(c.after).substr(change.head_bytes, c.after.size() - change.head_bytes - change.tail_bytes);
        EXPECT_EQ(rebuilt(c.before, body, change.head_units, change.tail_units), utf16(c.after)) << c.after;
    }
}

TEST(TextChange, AnyEditOfMixedTextIsRebuiltExactly) {
    const std::string letters[] = {"a", "<", "\n", "д", "Ж", "€", "中", "😀", "𝄞", "\xEF\xBB\xBF"};
    // The fixed seed repeats the same edits on each run. The standard defines the numbers mt19937
    // gives, and taking remainders avoids distributions, which differ between libraries.
    std::mt19937 random(17);
    auto piece = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; i++) s += letters[random() % std::size(letters)];
        return s;
    };
    for (int round = 0; round < 2000; round++) {
        std::string before = piece(random() % 40);
        // An edit replaces a few letters anywhere with a few others.
        auto boundary = [&](std::size_t at) {
            while (at < before.size() && (static_cast<unsigned char>(before[at]) & 0xC0) == 0x80) at++;
            return at;
        };
        // Both ends are moved forward to the start of a letter, so the edited text stays valid
        // UTF-8. Since from is already such a place, to cannot fall before it.
        std::size_t from = boundary(random() % (before.size() + 1));
        std::size_t to = boundary(std::min(before.size(), from + random() % 6));
        std::string after = before.substr(0, from) + piece(random() % 4) + before.substr(to);
        TextChange change = text_change(before, after);
        std::string_view body = std::string_view(after).substr(change.head_bytes, after.size() - change.head_bytes - change.tail_bytes);
        ASSERT_EQ(rebuilt(before, body, change.head_units, change.tail_units), utf16(after)) << before << " -> " << after;
    }
}

TEST(TextChange, EditsOfLongTextsAreFoundAndCountedExactly) {
    // Texts of several compared blocks and many counted words: edits near the start, the end, on
    // and beside block edges, anywhere, and texts of the same bytes but for one letter.
    const std::string letters[] = {"a", "<", "д", "€", "😀", "𝄞", "\xEF\xBB\xBF"};
    std::mt19937 random(29);
    auto piece = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; i++) s += letters[random() % std::size(letters)];
        return s;
    };
    // Each letter takes at least one byte, so the text has at least 9000. That puts 8192 inside it
    // and keeps the subtraction of 4096 below from wrapping.
    const std::string before = piece(9000);
    auto boundary = [&](std::size_t at) {
        at = std::min(at, before.size());
        while (at < before.size() && (static_cast<unsigned char>(before[at]) & 0xC0) == 0x80) at++;
        return at;
    };
    std::vector<std::size_t> places = {0, 1, 4095, 4096, 4097, 8192, before.size() - 4096, before.size() - 1, before.size()};
    for (int i = 0; i < 300; i++) places.push_back(random() % (before.size() + 1));
    for (std::size_t place : places) {
        // A chosen place may fall inside a letter and is then moved to the next one, so an edit
        // can land a few bytes past the block edge.
        std::size_t from = boundary(place);
        std::size_t to = boundary(from + random() % 9);
        const std::string inserted = piece(random() % 3);
        std::string after = before.substr(0, from) + inserted + before.substr(to);
        TextChange change = text_change(before, after);
        std::string_view body = std::string_view(after).substr(change.head_bytes, after.size() - change.head_bytes - change.tail_bytes);
        // Only what was put in goes: the rest is found unchanged.
        ASSERT_LE(body.size(), inserted.size()) << place;
        ASSERT_EQ(rebuilt(before, body, change.head_units, change.tail_units), utf16(after)) << place;
    }
}

TEST(TextAnswers, ALargeTextGoesAsItsChangeFromTheTextThePageHolds) {
    TextAnswers answers;
    const std::string first = std::string(100000, 'a') + "<p>д</p>" + std::string(100000, 'b');
    const std::string second = std::string(100000, 'a') + "<p>дЖ</p>" + std::string(100000, 'b');
    SchemeAnswer whole = answers.reply("render", std::nullopt, Answer::success(Json(first)));
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.content_type, "text/plain; charset=utf-8");
    EXPECT_EQ(whole.body, first);
    EXPECT_EQ(header(whole, "X-Scriptory-Change"), "(none)");
    EXPECT_EQ(header(whole, "Access-Control-Allow-Origin"), "app://localhost");
    // Script on a page of another origin can read custom response headers only if they are exposed
    // by name.
    EXPECT_EQ(header(whole, "Access-Control-Expose-Headers"), "X-Scriptory-Text, X-Scriptory-Change");
    const std::string number = header(whole, "X-Scriptory-Text");
    // Without this check a missing number would reach stoull below as "(none)" and throw.
    ASSERT_NE(number, "(none)");

    SchemeAnswer change = answers.reply("render", std::stoull(number), Answer::success(Json(second)));
    EXPECT_EQ(change.body, "Ж");
    // Counted in units, the head is 100000 letters plus the four of "<p>д", and the tail is the
    // four of "</p>" plus 100000. In bytes the head would be 100005.
    EXPECT_EQ(header(change, "X-Scriptory-Change"), "100004 100004");
    EXPECT_NE(header(change, "X-Scriptory-Text"), number);
    EXPECT_EQ(rebuilt(first, change.body, 100004, 100004), utf16(second));

    // A page that names an older text, or none, gets the whole text again.
    for (std::optional<std::uint64_t> held : {std::optional<std::uint64_t>(std::stoull(number)), std::optional<std::uint64_t>()}) {
        SchemeAnswer again = answers.reply("render", held, Answer::success(Json(second)));
        EXPECT_EQ(again.body, second);
        EXPECT_EQ(header(again, "X-Scriptory-Change"), "(none)");
    }
}

TEST(TextAnswers, EachCommandKeepsItsOwnText) {
    TextAnswers answers;
    // A text of exactly this size is still kept; a later test shows that one byte less is not.
    const std::string text(kKeptTextBytes, 'x');
    SchemeAnswer a = answers.reply("render", std::nullopt, Answer::success(Json(text)));
    // The number is valid, but it belongs to another command, so the whole text is sent.
    SchemeAnswer b = answers.reply("other", std::stoull(header(a, "X-Scriptory-Text")), Answer::success(Json(text)));
    EXPECT_EQ(b.body, text);
    SchemeAnswer c = answers.reply("render", std::stoull(header(a, "X-Scriptory-Text")), Answer::success(Json(text)));
    EXPECT_EQ(c.body, "");
    // An unchanged text is all head, so the body is empty and the tail is 0. It also shows that
    // the answer to the other command did not displace this one's kept text.
    EXPECT_EQ(header(c, "X-Scriptory-Change"), std::to_string(kKeptTextBytes) + " 0");
}

TEST(TextAnswers, AnAnswerNotKeptLeavesNothingKept) {
    TextAnswers answers;
    const std::string text(kKeptTextBytes, 'x');
    SchemeAnswer a = answers.reply("render", std::nullopt, Answer::success(Json(text)));
    // A short answer is not kept, and it also drops the earlier text. The number from the first
    // answer must therefore fail to match afterwards, though the text is the same.
    answers.reply("render", std::stoull(header(a, "X-Scriptory-Text")), Answer::success(Json("small")));
    SchemeAnswer again = answers.reply("render", std::stoull(header(a, "X-Scriptory-Text")), Answer::success(Json(text)));
    EXPECT_EQ(again.body, text);
    EXPECT_EQ(header(again, "X-Scriptory-Change"), "(none)");
}

TEST(TextAnswers, AChangeWithAnInvalidByteTravelsPlainAndIsNotKept) {
    TextAnswers answers;
    // At twice the size, the wrong byte sits in the middle with valid text on both sides, so the
    // first answer is kept and the fault lies within the change itself.
    const std::string text(2 * kKeptTextBytes, 'x');
    std::string invalid = text;
    invalid[kKeptTextBytes] = '\xFF';
    SchemeAnswer a = answers.reply("render", std::nullopt, Answer::success(Json(text)));
    const std::uint64_t number = std::stoull(header(a, "X-Scriptory-Text"));
    SchemeAnswer out = answers.reply("render", number, Answer::success(Json(invalid)));
    // The plain bridge answer is the reference, so this test does not fix how a text with an
    // invalid byte is sent.
    SchemeAnswer plain = bridge_answer(Answer::success(Json(invalid)));
    EXPECT_EQ(out.content_type, plain.content_type);
    EXPECT_EQ(out.body, plain.body);
    EXPECT_EQ(out.headers, plain.headers);
    // The failed change also dropped the kept text, so the earlier number gets the whole text
    // again.
    SchemeAnswer again = answers.reply("render", number, Answer::success(Json(text)));
    EXPECT_EQ(again.body, text);
    EXPECT_EQ(header(again, "X-Scriptory-Change"), "(none)");
}

TEST(TextAnswers, EverythingElseIsTheBridgesPlainAnswer) {
    TextAnswers answers;
    std::string invalid(kKeptTextBytes, 'x');
    invalid[10] = '\xFF';
    // Each case misses one condition for being kept: one byte too short, an invalid byte, a
    // failure however long, and an object that merely contains a long text.
    const Answer cases[] = {Answer::success(Json(std::string(kKeptTextBytes - 1, 'x'))),
                            Answer::success(Json(invalid)), Answer::failure(std::string(kKeptTextBytes, 'e')),
                            Answer::success(Json{{"text", std::string(kKeptTextBytes, 'x')}})};
    for (const Answer& answer : cases) {
        SchemeAnswer plain = bridge_answer(answer);
        // A number is passed although nothing was kept, which must make no difference. Comparing
        // all headers also shows that no text number is given out.
        SchemeAnswer out = answers.reply("render", 1, answer);
        EXPECT_EQ(out.status, plain.status);
        EXPECT_EQ(out.content_type, plain.content_type);
        EXPECT_EQ(out.body, plain.body);
        EXPECT_EQ(out.headers, plain.headers);
    }
}

}  // namespace
}  // namespace scriptory
