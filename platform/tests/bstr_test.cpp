#include <gtest/gtest.h>

#include "platform/bstr.h"

namespace {

TEST(Bstr, LengthsCountEmbeddedNuls) {
  const char16_t text[] = u"ab\0cd";
  BSTR b = SysAllocStringLen(text, 5);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 5u);
  EXPECT_EQ(SysStringByteLen(b), 10u);
  EXPECT_EQ(b[2], u'\0');
  EXPECT_EQ(b[4], u'd');
  EXPECT_EQ(b[5], u'\0');  // always terminated
  EXPECT_EQ(plat::StrLen16(b), 2u);
  SysFreeString(b);
}

TEST(Bstr, AllocationTable) {
  struct Case {
    BSTR value;
    UINT chars;
    UINT bytes;
  };
  const Case cases[] = {
      {SysAllocString(u"hello"), 5, 10},
      {SysAllocString(u""), 0, 0},
      {SysAllocStringLen(nullptr, 3), 3, 6},        // zeroed buffer of three characters
      {SysAllocStringByteLen("abc", 3), 1, 3},      // odd byte length: one whole character
      {SysAllocStringByteLen(nullptr, 0), 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.value, nullptr);
    EXPECT_EQ(SysStringLen(c.value), c.chars);
    EXPECT_EQ(SysStringByteLen(c.value), c.bytes);
    SysFreeString(c.value);
  }
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Bstr, ReallocAndHolder) {
  BSTR b = SysAllocString(u"old");
  EXPECT_TRUE(SysReAllocString(&b, u"longer text"));
  EXPECT_EQ(plat::BstrView(b), u"longer text");
  EXPECT_TRUE(SysReAllocStringLen(&b, u"xyz", 2));
  EXPECT_EQ(plat::BstrView(b), u"xy");
  plat::BstrHolder holder(b);
  EXPECT_EQ(holder.view(), u"xy");
  *holder.out() = SysAllocString(u"new");
  EXPECT_EQ(holder.view(), u"new");
}

}  // namespace
