// The table of which patterns of a context may begin with each byte.
#include <gtest/gtest.h>

#include <vector>

#include "render/syntax_start_table.hpp"

namespace scriptory::syntax {
namespace {

TEST(StartTable, RowsAndTheirFilledWordsAgreeWithEachPatternsBytes) {
    // 300 patterns over five words: digits begin the patterns of the first word, letters those of
    // the third, pattern 250 may begin with anything; the other words stay empty for those bytes.
    ByteSet digits, letters;
    digits.add_range('0', '9');
    letters.add_range('a', 'z');
    ByteSet nothing;
    std::vector<const ByteSet*> starts(300, &nothing);
    for (std::size_t i = 0; i < 64; i += 3) starts[i] = &digits;
    for (std::size_t i = 128; i < 192; i += 5) starts[i] = &letters;
    starts[250] = nullptr;
    StartTable table(starts);
    ASSERT_EQ(table.words(), 5u);
    for (unsigned byte = 0; byte < 256; ++byte) {
        auto b = static_cast<unsigned char>(byte);
        const std::uint64_t* row = table.row(b);
        std::uint64_t filled = 0;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            bool may = !starts[i] || starts[i]->has(b);
            EXPECT_EQ(((row[i / 64] >> (i % 64)) & 1) != 0, may) << "pattern " << i << " byte " << byte;
            if (may) filled |= std::uint64_t{1} << (i / 64);
        }
        EXPECT_EQ(table.filled_words(b), filled) << "byte " << byte;
    }
    EXPECT_EQ(table.filled_words('5'), 0b01001u);
    EXPECT_EQ(table.filled_words('k'), 0b01100u);
    EXPECT_EQ(table.filled_words('#'), 0b01000u);
}

}  // namespace
}  // namespace scriptory::syntax
