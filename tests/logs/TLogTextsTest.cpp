#include "logs/TLogTexts.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Records point into the store: every text must stay where it is while more are added across
// block ends and when the store moves.
TEST(TLogTexts, TextsStayPutAcrossBlocksAndMoves)
{
    TLogTexts texts;
    std::vector<std::string> want;
    std::vector<TLogText> got;
    for (int i = 0; i < 20000; ++i) {
        // Lengths 0 to 70 exercise every piece size of the copy.
        std::string s(size_t(i % 71), char('a' + i % 26));
        if (!s.empty())
            s.back() = char('0' + i % 10);
        want.push_back(s);
        got.push_back(texts.Add(s, 64));
    }
    const std::string huge(100000, 'x');
    const TLogText big = texts.Add(huge, huge.size());
    EXPECT_EQ(big.Len, TLogTexts::MaxLength) << "cut to what a text can hold";
    EXPECT_EQ(got[0].View(), "");
    EXPECT_NE(got[0].Data, nullptr);

    TLogTexts moved(std::move(texts));
    TLogTexts assigned;
    assigned = std::move(moved);
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i].View(), std::string_view(want[i]).substr(0, 64)) << i;
    EXPECT_EQ(big.View(), std::string_view(huge).substr(0, TLogTexts::MaxLength));

    // The moved-from store is empty and usable on its own.
    EXPECT_EQ(texts.Add("after", 255).View(), "after");
    EXPECT_EQ(got[1].View(), want[1]);

    // Cleared, the blocks are reused from the start.
    assigned.Clear();
    const TLogText again = assigned.Add("reused", 255);
    EXPECT_EQ(again.View(), "reused");
    EXPECT_EQ(again.Data, got[1].Data);
}
