// A long render request may carry only its change from a text the back end holds; the text it
// stands for must be byte for byte the one the whole request would have carried.
#include "main/held_texts.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/command_args.hpp"
#include "commands/utf8.hpp"

namespace scriptory {
namespace {

// UTF-16 text as the page holds it, turned into the bytes the page's request carries: a lone
// surrogate travels as U+FFFD.
std::string page_bytes(const std::u16string& text) {
    std::string out;
    // Appends one code point as UTF-8. For example ё, U+0451, takes the two-byte branch: 0x451 >>
    // 6 is 0x11 and the low six bits are 0x11, giving D1 91.
    auto put = [&](char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t i = 0; i < text.size(); i++) {
        char16_t u = text[i];
        bool high = u >= 0xD800 && u < 0xDC00;
        bool low = u >= 0xDC00 && u < 0xE000;
        // The bound is tested before text[i + 1] is read, so a high half at the very end counts as
        // a lone one.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // For the face, D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of
            // i then skips the low half, which would otherwise be written again as U+FFFD.
            put(0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            i++;
        } else {
            put(high || low ? 0xFFFD : u);
        }
    }
    return out;
}

// Pieces that matter at a cut: ASCII, two-, three- and four-byte characters, halves of a pair,
// line breaks of both kinds and a byte-order mark.
const std::vector<std::u16string> kPieces = {
    u"a", u"Zz ", u"\n", u"\r\n", u"\r", u"ё", u"Жжж", u"€", u"\uFEFF", u"😀", u"𝄞x",
    u"\xD83D", u"\xDE00", u"# h\n\n", u"0123456789abcdef", u"\x01", u"\u2028",
};

// Pieces are drawn independently, so a lone high half may land right before a lone low half and
// form a pair that neither piece had. Zero pieces give an empty text.
std::u16string random_text(std::mt19937& random, int pieces) {
    std::u16string text;
    std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
    for (int i = 0; i < pieces; i++) text += kPieces[pick(random)];
    return text;
}

bool is_high(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool is_low(char16_t u) { return u >= 0xDC00 && u < 0xE000; }

TEST(HeldTexts, RandomEditsStandForTheWholeTextByteForByte) {
    // The fixed seed repeats the same edits with a given standard library, so a failing step can
    // be run again.
    std::mt19937 random(20261220);
    HeldTexts held;
    std::u16string text = random_text(random, 3000);
    // Without a change the text sent is the whole text; it is held under t0 as the base for step
    // 1.
    ASSERT_EQ(held.take({"t0", std::nullopt}, page_bytes(text)), page_bytes(text));
    for (int step = 1; step <= 400; step++) {
        std::uniform_int_distribution<std::size_t> at(0, text.size());
        std::size_t from = at(random), to = at(random);
        if (from > to) std::swap(from, to);
        if (step % 3 == 0) to = from;  // a plain insertion, as typing makes
        // Zero to four pieces. With zero the step is a plain deletion, and on steps divisible by
        // 15 nothing changes at all, which must work too.
        std::u16string inserted = random_text(random, step % 5);
        std::u16string next = text.substr(0, from) + inserted + text.substr(to);
        // The page widens the change so that no pair of surrogates is cut.
        std::size_t head = from, tail = text.size() - to;
        // head and tail count kept units. If the last kept unit is a high half, its partner may
        // lie in the change, so the half moves into the change as well: keeping 3 units of "ab😀"
        // becomes keeping 2. The tail does the same with a low half at its start.
        if (head > 0 && is_high(next[head - 1])) head--;
        if (tail > 0 && is_low(next[next.size() - tail])) tail--;
        // Converting the middle on its own matches converting the whole text because no pair now
        // crosses either cut.
        std::string middle = page_bytes(next.substr(head, next.size() - head - tail));
        // Each step builds on the text held by the step before, so a wrong byte would carry on
        // into later steps.
        KeptText kept{"t" + std::to_string(step), KeptText::Change{"t" + std::to_string(step - 1), head, tail}};
        auto whole = held.take(kept, middle);
        // Stops the test here, since the next step needs this text as its base.
        ASSERT_TRUE(whole) << "step " << step;
        ASSERT_EQ(*whole, page_bytes(next)) << "step " << step << " from " << from << " to " << to;
        text = next;
    }
}

TEST(HeldTexts, ABaseNotHeldOrLengthsThatDoNotFitGiveNothing) {
    HeldTexts held;
    held.take({"base", std::nullopt}, "ab😀cd");  // 6 units: a b, two for the face, c d
    struct Case {
        const char* why;
        KeptText::Change change;
        std::optional<std::string> whole;
    };
    // Lengths are UTF-16 units. Head 4 covers a, b and both halves of the face, six bytes in all;
    // with tail 2 the whole base is kept and X goes between. Head 4 with tail 4 asks for 8 units
    // out of 6 and is refused.
    const Case cases[] = {
        {"unknown base", {"other", 1, 1}, std::nullopt},
        {"head within the pair", {"base", 3, 0}, std::nullopt},
        {"tail within the pair", {"base", 0, 3}, std::nullopt},
        {"head past the end", {"base", 7, 0}, std::nullopt},
        {"head and tail overlap", {"base", 4, 4}, std::nullopt},
        {"both whole", {"base", 4, 2}, "ab😀" "X" "cd"},
        {"all kept around nothing", {"base", 6, 0}, "ab😀cd" "X"},
        {"none kept", {"base", 0, 0}, "X"},
    };
    for (const Case& c : cases) {
        // Each case gets its own holder: a change that succeeds under the name "new" lets "base"
        // go, and the next case would not find it.
        HeldTexts fresh;
        fresh.take({"base", std::nullopt}, "ab😀cd");
        EXPECT_EQ(fresh.take({"new", c.change}, "X"), c.whole) << c.why;
    }
}

TEST(HeldTexts, AChangeWithoutANameIsReadButNotHeld) {
    HeldTexts held;
    held.take({"base", std::nullopt}, "один два");
    // Five units keep "один " with its space. The empty name means the result is returned but not
    // stored, so the base stays for the last check, where the tail of 3 keeps "два".
    EXPECT_EQ(held.take({"", KeptText::Change{"base", 5, 0}}, "три"), "один три");
    EXPECT_EQ(held.take({"x", KeptText::Change{"", 0, 0}}, "?"), std::nullopt) << "nothing held without a name";
    EXPECT_EQ(held.take({"", KeptText::Change{"base", 0, 3}}, "ноль "), "ноль два") << "the base is still held";
}

TEST(HeldTexts, OnlyTheNewestFewAreHeldAndANameHeldAgainIsTheNewText) {
    HeldTexts held;
    // Runs up to and including kHeld, one text more than can be held, so w0 has to go.
    for (std::size_t i = 0; i <= HeldTexts::kHeld; i++) held.take({"w" + std::to_string(i), std::nullopt}, "text " + std::to_string(i));
    EXPECT_EQ(held.take({"x", KeptText::Change{"w0", 0, 0}}, "y"), std::nullopt) << "the oldest is let go";
    EXPECT_EQ(held.take({"x", KeptText::Change{"w1", 5, 0}}, "!"), "text !");
    // The same name again replaces the text: five units now give the whole of "again", where the
    // old "text 2" would have given "text ?".
    held.take({"w2", std::nullopt}, "again");
    EXPECT_EQ(held.take({"z", KeptText::Change{"w2", 5, 0}}, "?"), "again?");
}

TEST(HeldTexts, AChangeHeldUnderANewNameLetsItsBaseGo) {
    HeldTexts held;
    held.take({"other", std::nullopt}, "другой");
    held.take({"t1", std::nullopt}, "один");
    // The result takes the place of its base, so a run of edits uses one place and does not push
    // out "other".
    EXPECT_EQ(held.take({"t2", KeptText::Change{"t1", 4, 0}}, " два"), "один два");
    EXPECT_EQ(held.take({"", KeptText::Change{"t1", 0, 0}}, "?"), std::nullopt) << "the base is let go";
    EXPECT_EQ(held.take({"", KeptText::Change{"t2", 8, 0}}, "!"), "один два!");
    EXPECT_EQ(held.take({"", KeptText::Change{"other", 6, 0}}, "!"), "другой!") << "other texts stay";
}

TEST(HeldTexts, TheKeptArgumentIsReadOrRefused) {
    struct Case {
        Json args;
        bool present;
        bool fails;
    };
    // present tells whether a value comes back, and fails whether ArgumentError is thrown. An
    // absent or null kept is simply no value. Either a name or a change is enough, but an empty
    // object has neither and is refused. A change needs both head and tail, and neither may be
    // negative.
    const Case cases[] = {
        {Json::object(), false, false},
        {Json{{"kept", nullptr}}, false, false},
        {Json{{"kept", {{"name", "a"}}}}, true, false},
        {Json{{"kept", {{"name", "a"}, {"from", "b"}, {"head", 3}, {"tail", 0}}}}, true, false},
        {Json{{"kept", "a"}}, false, true},
        {Json{{"kept", {{"from", "b"}, {"head", 3}, {"tail", 0}}}}, true, false},
        {Json{{"kept", Json::object()}}, false, true},
        {Json{{"kept", {{"name", "a"}, {"from", "b"}, {"head", -1}, {"tail", 0}}}}, false, true},
        {Json{{"kept", {{"name", "a"}, {"from", "b"}, {"head", 1}}}}, false, true},
        {Json{{"kept", {{"name", 5}}}}, false, true},
    };
    for (const Case& c : cases) {
        Args args("render", c.args);
        if (c.fails) {
            EXPECT_THROW(read_kept_text(args), ArgumentError) << c.args.dump();
            continue;
        }
        auto kept = read_kept_text(args);
        EXPECT_EQ(kept.has_value(), c.present) << c.args.dump();
    }
    auto kept = read_kept_text(Args("render", Json{{"kept", {{"name", "a"}, {"from", "b"}, {"head", 3}, {"tail", 2}}}}));
    ASSERT_TRUE(kept && kept->change);
    EXPECT_EQ(kept->name, "a");
    EXPECT_EQ(kept->change->from, "b");
    EXPECT_EQ(kept->change->head, 3u);
    EXPECT_EQ(kept->change->tail, 2u);
}

TEST(Utf16Units, CountedFromEitherEndAsThePageCounts) {
    const std::string text = "abcdefghij" "ё€😀" "klmnopqrstu";  // 10 + 1 + 1 + 2 + 11 units, 30 bytes
    struct Case {
        std::uint64_t units;
        std::optional<std::size_t> head, tail;  // the bytes of that many units from each end
    };
    // From the start, 11 units end after ё at 12 bytes, 12 after € at 15, and 13 would split the
    // face, so there is no answer; 14 pass it at 19. From the end the split falls at 12 units
    // instead, and 13 give 11 + 4 = 15 bytes. 26 units are more than the text has.
    const Case cases[] = {
        {0, 0, 0},   {10, 10, 10}, {11, 12, 11}, {12, 15, std::nullopt}, {13, std::nullopt, 15},
        {14, 19, 18}, {15, 20, 20}, {25, 30, 30}, {26, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bytes_of_utf16_units(text, c.units), c.head) << c.units;
        EXPECT_EQ(bytes_of_last_utf16_units(text, c.units), c.tail) << c.units;
    }
    // Going back past "a" meets continuation bytes with no lead before them; the count must give
    // up at the start of the text.
    EXPECT_EQ(bytes_of_last_utf16_units("\x80\x80" "a", 3), std::nullopt) << "no lead";
}

}  // namespace
}  // namespace scriptory
