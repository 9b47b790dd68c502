// Text rules of the exporter: file names, the rating text and the stars.
#include <gtest/gtest.h>

#include <clocale>

#include "ExportText.h"
#include "ExporterHtml.h"
#include "platform/text.h"

namespace {

using kestrunesp::MakeSafeFileName;
using kestrunesp::RatingText;

TEST(ExportText, SafeFileNames) {
  struct Case {
    const char16_t* title;
    bool forHtml;
    const char16_t* name;
  };
  const Case cases[] = {
      {u"Die Hard: 2", false, u"Die Hard_ 2"},
      {u"Die Hard: 2", true, u"Die20Hard5F202"},
      {u"AC/DC", false, u"AC_DC"},
      {u"\\/:*?\"<>|", false, u"_________"},
      {u"K\u00e4se f\u00fcr S\u00f6hne und Stra\u00dfe", false, u"Kaese fuer Soehne und Strasse"},
      {u"\u00c4rger", false, u"\u00c4rger"},
      {u"\u00c4 v1.0", true, u"C38420v12E0"},
      {u" . ", false, u" . "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::Utf16ToUtf8(MakeSafeFileName(c.title, c.forHtml)), plat::Utf16ToUtf8(c.name))
        << plat::Utf16ToUtf8(c.title);
}

TEST(ExportText, RatingTexts) {
  // Ratings are in tenths, so 35 reads 3.5; zero and negative values give empty text.
  const std::pair<int, const char16_t*> cases[] = {{0, u""}, {-5, u""}, {5, u"0.5"}, {35, u"3.5"}, {50, u"5.0"}};
  for (const auto& [rating, text] : cases) EXPECT_EQ(RatingText(rating), text) << rating;
}

TEST(ExportText, RatingTextIgnoresAGermanLocale) {
  // German writes a decimal comma, which would break both the text and its parsing into stars. The
  // locale must be installed, or the test stops here.
  ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8"));
  EXPECT_EQ(RatingText(35), u"3.5");
  EXPECT_NE(kestrunesp::CExporterHtml::MakeStars(u"3.5", u"images").find(u"rating-halfstar"), std::u16string::npos);
  // The locale belongs to the whole process, so later tests would inherit the German one without
  // this reset.
  std::setlocale(LC_ALL, "C");
}

TEST(ExportText, MultiValueJoin) {
  EXPECT_EQ(kestrunesp::JoinMultiValue(u"A\r\n\r\nB\r\n"), u"A / B");
  EXPECT_EQ(kestrunesp::JoinMultiValue(u""), u"");
}

TEST(ExportText, HtmlLinesKeepTheirBreaks) {
  // A \r\n pair counts as one break, a lone \r or \n as one too. The text is escaped, but the
  // inserted tags are not.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"one", u"one"},
      {u"one\r\ntwo", u"one<br />two"},
      {u"a\nb\rc", u"a<br />b<br />c"},
      {u"\r\n\r\n", u"<br /><br />"},
      {u"x < y\r\n& z", u"x &lt; y<br />&amp; z"},
      {u"", u""},
  };
  for (const auto& [text, html] : cases) EXPECT_EQ(kestrunesp::EscapeHtmlLines(text), html);
}

TEST(ExportText, Stars) {
  using kestrunesp::CExporterHtml;
  const auto star = [](const char* kind, const char* alt) {
    return std::string("<img align=\"absmiddle\" alt=\"") + alt + "\" src=\"images/rating-" + kind + "star.gif\">";
  };
  EXPECT_EQ(plat::Utf16ToUtf8(CExporterHtml::MakeStars(u"3.5", u"images")),
            star("full", "3.5") + star("full", "3.5") + star("full", "3.5") + star("half", "3.5") +
                star("empty", "3.5"));
  std::string empty;
  for (int i = 0; i < 5; ++i) empty += star("empty", "");
  EXPECT_EQ(plat::Utf16ToUtf8(CExporterHtml::MakeStars(u"", u"images")), empty);
  // Text that is no number gives no stars, while empty text gives five empty ones.
  EXPECT_EQ(CExporterHtml::MakeStars(u"good", u"images"), u"");
  EXPECT_EQ(CExporterHtml::MakeClassName(u"Don't Stop. Me, \"Now\": Ok; AB"), u"dont-stop-me-now-ok-ab");
}

}  // namespace
