/*
 * Checks VariantChangeType under chosen default locales. A LocaleScope sets the locale the
 * conversion reads, VariantHolder objects own the texts that go in and come out, and the tests
 * compare the result's value, and in places its tag, as well as the returned code.
 */
#include <QLocale>

#include <gtest/gtest.h>

#include "platform/bstr.h"
#include "platform/ui/variant_convert.h"

namespace {

// Scopes do not nest: the destructor sets the C locale, whatever the default was before.
struct LocaleScope {
  explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
  ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

// Overwrites `v` without clearing it, so it must be handed an empty holder, which then frees the
// text.
plat::VariantHolder* Text(plat::VariantHolder& v, const char16_t* text) {
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return &v;
}

std::u16string TextOf(const VARIANT& v) { return v.vt == VT_BSTR ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : u"<not text>"; }

TEST(VariantChangeType, NumbersToTextFollowTheLocale) {
  struct Case { const char* locale; VARIANT value; std::u16string text; };
  VARIANT i4{}; i4.vt = VT_I4; i4.lVal = -42;
  VARIANT r8{}; r8.vt = VT_R8; r8.dblVal = 1234.5;
  VARIANT big{}; big.vt = VT_R8; big.dblVal = 1000000;
  VARIANT yes{}; yes.vt = VT_BOOL; yes.boolVal = VARIANT_TRUE;
  VARIANT empty{};
  const Case cases[] = {{"en_US", i4, u"-42"}, {"en_US", r8, u"1234.5"}, {"de_DE", r8, u"1234,5"},
                        {"en_US", big, u"1000000"}, {"en_US", yes, u"True"}, {"en_US", empty, u""}};
  for (const Case& c : cases) {
    LocaleScope locale(c.locale);
    plat::VariantHolder out;
    ASSERT_EQ(VariantChangeType(&out, &c.value, 0, VT_BSTR), S_OK);
    EXPECT_EQ(TextOf(out), c.text) << c.locale;
  }
}

TEST(VariantChangeType, TextToNumbersAndFailuresLeaveTheTarget) {
  LocaleScope locale("de_DE");
  plat::VariantHolder in, out;
  // German groups thousands with the dot and marks decimals with the comma, and the outer blanks
  // are trimmed, so this reads as 1234.5.
  ASSERT_EQ(VariantChangeType(&out, Text(in, u" 1.234,5 "), 0, VT_R8), S_OK);
  EXPECT_EQ(out.vt, VT_R8);
  EXPECT_DOUBLE_EQ(out.dblVal, 1234.5);

  plat::VariantHolder letters;
  EXPECT_EQ(VariantChangeType(&out, Text(letters, u"abc"), 0, VT_R8), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(out.vt, VT_R8);  // unchanged
  EXPECT_DOUBLE_EQ(out.dblVal, 1234.5);

  VARIANT huge{}; huge.vt = VT_R8; huge.dblVal = 1e10;
  EXPECT_EQ(VariantChangeType(&out, &huge, 0, VT_I4), DISP_E_OVERFLOW);
  VARIANT half{}; half.vt = VT_R8; half.dblVal = 2.5;
  ASSERT_EQ(VariantChangeType(&out, &half, 0, VT_I4), S_OK);
  EXPECT_EQ(out.lVal, 2);  // rounded to even
  VARIANT null{}; null.vt = VT_NULL;
  EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);

  plat::VariantHolder same;
  Text(same, u"7");
  ASSERT_EQ(VariantChangeType(&same, &same, 0, VT_I8), S_OK);  // in place
  EXPECT_EQ(same.vt, VT_I8);
  EXPECT_EQ(same.llVal, 7);
}

TEST(VariantChangeType, DatesRoundTripThroughText) {
  LocaleScope locale("en_US");
  VARIANT date{}; date.vt = VT_DATE; date.date = 45293.5;  // 2024-01-02 12:00
  plat::VariantHolder text, back;
  // Noon is not midnight, so the text carries both day and time, and the way back has to restore
  // the half day.
  ASSERT_EQ(VariantChangeType(&text, &date, 0, VT_BSTR), S_OK);
  ASSERT_EQ(VariantChangeType(&back, &text, 0, VT_DATE), S_OK) << QString::fromStdU16String(TextOf(text)).toStdString();
  EXPECT_DOUBLE_EQ(back.date, 45293.5);
  plat::VariantHolder day;
  // en_US puts the month first, so this is 2 January; without a time the fraction is zero.
  ASSERT_EQ(VariantChangeType(&back, Text(day, u"1/2/2024"), 0, VT_DATE), S_OK);
  EXPECT_DOUBLE_EQ(back.date, 45293.0);
}

}  // namespace
