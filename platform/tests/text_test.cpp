/*
 * Checks the text helpers against tables of input and expected output: UTF-8 and Windows-1252
 * conversion, ASCII-only case folding, splitting, joining and trimming. Well-formed UTF-8 pairs
 * run in both directions, while malformed input is tested one way, since a replacement character
 * cannot lead back to the original bytes.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

TEST(Text, Utf8RoundTripsAndRepairs) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00e9"},
      {"\xE2\x82\xAC", u"\u20ac"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(plat::Utf16ToUtf8(c.utf16), c.utf8);
  }
  // The literal is split because a hex escape takes in the hex digits that follow it, and b is
  // one. Only the bad byte is replaced; decoding resumes at the next.
  EXPECT_EQ(plat::Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(plat::Utf8ToUtf16("\xC0\x80"), u"\uFFFD");  // overlong
  // Two bytes give one replacement character: the lead and the continuation that did arrive are
  // consumed together.
  EXPECT_EQ(plat::Utf8ToUtf16("\xE2\x82"), u"\uFFFD");  // truncated
  // A high surrogate with no partner becomes U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_EQ(plat::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, Windows1252) {
  // 0x81 has no assigned character and comes through as the control U+0081.
  EXPECT_EQ(plat::Cp1252ToUtf16("\x80\x93\xE9\x81"), u"\u20ac\u201c\u00e9\u0081");
  EXPECT_EQ(plat::Utf16ToCp1252(u"\u20ac\u201c\u00e9\u4e00"), "\x80\x93\xE9?");
}

TEST(Text, AsciiCaseFolding) {
  EXPECT_TRUE(plat::EqualsNoCaseAscii(u"MAIN.XML", u"main.xml"));
  EXPECT_FALSE(plat::EqualsNoCaseAscii(u"\u00c9", u"\u00e9"));
  EXPECT_FALSE(plat::EqualsNoCaseAscii(u"ab", u"abc"));
  EXPECT_TRUE(plat::EqualsNoCaseAscii("Content-LENGTH", "content-length"));
  EXPECT_FALSE(plat::EqualsNoCaseAscii("\xC9", "\xE9"));
  EXPECT_TRUE(plat::StartsWithNoCaseAscii("CONTENT-length: 5", "content-length:"));
  EXPECT_TRUE(plat::StartsWithNoCaseAscii(u"Http://x", u"http:"));
  EXPECT_FALSE(plat::StartsWithNoCaseAscii("Content", "content-length"));
}

TEST(Text, SplitKeepsOrDropsEmptyParts) {
  using plat::EmptyParts;
  struct Case {
    std::u16string_view text, separator;
    EmptyParts empty;
    std::vector<std::u16string> parts;
  };
  // The last rows tell the modes apart: an empty text stays one part under DropUnlessUnsplit, but
  // "||" contains the separator, so its three empty parts are dropped.
  const Case cases[] = {
      {u"a|b|c", u"|", EmptyParts::Drop, {u"a", u"b", u"c"}},
      {u"|a||b|", u"|", EmptyParts::Drop, {u"a", u"b"}},
      {u"|a||b|", u"|", EmptyParts::Keep, {u"", u"a", u"", u"b", u""}},
      {u"", u"|", EmptyParts::Drop, {}},
      {u"", u"|", EmptyParts::Keep, {u""}},
      {u"a\r\nb\r\n", u"\r\n", EmptyParts::Drop, {u"a", u"b"}},
      {u"a|b", u"", EmptyParts::Drop, {u"a|b"}},
      {u"", u"|", EmptyParts::DropUnlessUnsplit, {u""}},
      {u"", u"", EmptyParts::DropUnlessUnsplit, {u""}},
      {u"|a||b|", u"|", EmptyParts::DropUnlessUnsplit, {u"a", u"b"}},
      {u"||", u"|", EmptyParts::DropUnlessUnsplit, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::Split(c.text, c.separator, c.empty), c.parts) << std::u16string(c.text).size();
  EXPECT_EQ(plat::Split("k=v=w", "=", EmptyParts::Keep), (std::vector<std::string>{"k", "v", "w"}));
}

TEST(Text, JoinAndTrim) {
  EXPECT_EQ(plat::Join({u"a", u"b", u"c"}, u" / "), u"a / b / c");
  EXPECT_EQ(plat::Join(std::vector<std::string>{}, ","), "");
  EXPECT_EQ(plat::Join({"one"}, ","), "one");
  EXPECT_EQ(plat::Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(plat::Trim(u"  \r "), u"");
  EXPECT_EQ(plat::Trim("\t x \t", "\t"), " x ");
}

}  // namespace
