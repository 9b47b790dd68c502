#include <gtest/gtest.h>

#include <clocale>

#include "platform/format.h"
#include "platform/text.h"

namespace {

TEST(Format, Conversions) {
  std::u16string out;
  struct Case {
    bool ok;
    std::u16string got, want;
  };
  auto run = [&](auto... args) {
    std::u16string s;
    bool ok = plat::Format(s, args...);
    return std::make_pair(ok, s);
  };
  const std::pair<std::pair<bool, std::u16string>, std::u16string> cases[] = {
      {run(u"plain"), u"plain"},
      {run(u"100%%"), u"100%"},
      {run(u"%d items", 42), u"42 items"},
      {run(u"%5d|%-5d|%05d", 7, 7, 7), u"    7|7    |00007"},
      {run(u"%u %x %X %o", -1, 255, 255, 8), u"4294967295 ff FF 10"},
      {run(u"%I64d %lld", std::int64_t{1} << 40, -5LL), u"1099511627776 -5"},
      {run(u"%s and %s", u"t\u00e9xt", std::u16string(u"more")), u"t\u00e9xt and more"},
      {run(u"%ls|%10s|%-4s|%.2s", u"w", u"right", u"l", u"abcd"), u"w|     right|l   |ab"},
      {run(u"%S %hs", "narrow", "\xe9"), u"narrow \u00e9"},
      {run(u"%c%c", u'A', 0x263A), u"A\u263A"},
      {run(u"%f %.2f %e %g", 3.5, 2.125, 1e10, 0.0001), u"3.500000 2.12 1.000000e+10 0.0001"},
      {run(u"%*d|%.*f", 4, 3, 1, 2.25), u"   3|2.2"},
      {run(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)"},
  };
  for (const auto& [result, want] : cases) {
    EXPECT_TRUE(result.first) << plat::Utf16ToUtf8(want);
    EXPECT_EQ(result.second, want);
  }
}

TEST(Format, MismatchesFailCleanly) {
  std::u16string out = u"untouched";
  struct Case {
    const char16_t* format;
    bool (*call)(std::u16string&, const char16_t*);
  };
  const Case cases[] = {
      {u"%d", [](std::u16string& o, const char16_t* f) { return plat::Format(o, f); }},            // too few
      {u"x", [](std::u16string& o, const char16_t* f) { return plat::Format(o, f, 1); }},         // too many
      {u"%d", [](std::u16string& o, const char16_t* f) { return plat::Format(o, f, u"text"); }},  // text for int
      {u"%s", [](std::u16string& o, const char16_t* f) { return plat::Format(o, f, 5); }},        // int for text
      {u"%f", [](std::u16string& o, const char16_t* f) { return plat::Format(o, f, 5); }},        // int for double
      {u"%d", [](std::u16string& o, const char16_t* f) { return plat::Format(o, f, 2.5); }},      // double for int
      {u"abc%", [](std::u16string& o, const char16_t* f) { return plat::Format(o, f); }},         // dangling %
      {u"%q", [](std::u16string& o, const char16_t* f) { return plat::Format(o, f, 1); }},        // unknown
      {u"%99999d", [](std::u16string& o, const char16_t* f) { return plat::Format(o, f, 1); }},   // absurd width
  };
  for (const Case& c : cases) {
    std::u16string o = u"before";
    EXPECT_FALSE(c.call(o, c.format)) << plat::Utf16ToUtf8(c.format);
    EXPECT_TRUE(o.empty());
  }
}

TEST(Format, NumbersIgnoreTheProcessLocale) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  std::u16string out;
  EXPECT_TRUE(plat::Format(out, u"%.1f", 3.5));
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(out, u"3.5");
}

TEST(Format, UserTextIsNeverAFormat) {
  std::u16string out;
  EXPECT_TRUE(plat::Format(out, u"Title: %s", u"100% %s %d"));
  EXPECT_EQ(out, u"Title: 100% %s %d");
}

}  // namespace
