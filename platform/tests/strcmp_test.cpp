#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "platform/strcmp.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(StrCmp, IgnoresCaseWithoutTheLocale) {
  EXPECT_EQ(StrCmpIW(u"Kestrune", u"kESTRUNE"), 0);
  EXPECT_EQ(StrCmpIW(u"\u00C9t\u00E9", u"\u00E9T\u00C9"), 0);  // beyond ASCII too
  EXPECT_LT(StrCmpIW(u"abc", u"ABD"), 0);
  EXPECT_LT(StrCmpIW(u"ab", u"abc"), 0);
}

// ASCII folds without the Unicode tables: every pair of ASCII characters
// compares as the tables' case folding compares it.
TEST(StrCmp, AsciiComparesAsUnicodeCaseFolding) {
  for (char16_t x = 0; x < 0x80; ++x) {
    for (char16_t y = 0; y < 0x80; ++y) {
      const int expected = Sign(u_foldCase(x, U_FOLD_CASE_DEFAULT) - u_foldCase(y, U_FOLD_CASE_DEFAULT));
      ASSERT_EQ(Sign(StrCmpIW(std::u16string(1, x), std::u16string(1, y))), expected) << int(x) << " " << int(y);
    }
  }
}

TEST(StrCmp, LogicalOrderComparesDigitRunsByValue) {
  struct Case { const char16_t* a; const char16_t* b; int sign; };
  const Case cases[] = {{u"file9", u"file10", -1}, {u"File10", u"file010", 0}, {u"a2b", u"a10", -1},
                        {u"x", u"x1", -1}, {u"abc", u"ABC", 0}, {u"0", u"a", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(StrCmpLogicalW(c.a, c.b)), c.sign);
    EXPECT_EQ(Sign(StrCmpLogicalW(c.b, c.a)), -c.sign);
  }
  // A strict weak ordering: sorting is stable under any starting order.
  std::vector<std::u16string> names = {u"Vol 10", u"vol 2", u"Vol 1", u"vol 02", u"Vol", u"Vol 1a"};
  std::sort(names.begin(), names.end(), [](const auto& x, const auto& y) { return StrCmpLogicalW(x, y) < 0; });
  EXPECT_EQ(names.front(), u"Vol");
  EXPECT_EQ(names.back(), u"Vol 10");
}

// The key form orders every pair of awkward texts as the comparison does:
// digit runs with leading zeros, of other lengths and very long, case, a
// digit run against the characters around '0', letters beyond ASCII and
// surrogate halves.
TEST(StrCmp, LogicalSortKeysOrderAsTheComparison) {
  const std::u16string longRun(300, u'7');
  const std::vector<std::u16string> texts = {
      u"", u" ", u"/", u"0", u"00", u"000", u"1", u"01", u"9", u"10", u"010", u"a", u"A", u"a0", u"a00b", u"a0b",
      u"a1", u"a01", u"a001b", u"a9", u"a10", u"a 9", u"a9a", u"a9 ", u"a\u00e9", u"A\u00c9", u"a\u00e91", u"\u00df",
      u"\u0130", u"\u0131", u"\uff10", u"\uff11", u"\u4e00", u"\U0001F600", u"\U0001F601", u"\uffff",
      u"x9", u"x" + longRun, u"x" + longRun + u"1", u"x0" + longRun, u"x" + longRun.substr(1) + u"8",
      u"Vol 10", u"vol 2"};
  std::vector<std::string> keys;
  for (const std::u16string& text : texts) {
    std::string key;
    AppendLogicalSortKey(text, key);
    keys.push_back(key);
  }
  for (std::size_t a = 0; a < texts.size(); ++a) {
    for (std::size_t b = 0; b < texts.size(); ++b) {
      ASSERT_EQ(Sign(keys[a].compare(keys[b])), Sign(StrCmpLogicalW(texts[a], texts[b]))) << a << " " << b;
    }
  }
}

}  // namespace
