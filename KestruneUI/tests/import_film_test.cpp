// Reading the film site's search and title pages.
#include <gtest/gtest.h>

#include <QString>
#include <clocale>

#include "import/FilmSite.h"

namespace kestruneui {
namespace {

// The values differ in what surrounds them: line breaks or spaces before the text, a nested tag,
// and an end marked by a tag in some and by a line break in others.
const char kTitlePage[] =
    "<html><div class=\"info\"><h5>User Rating:</h5>\n<div class=\"meta\"><b>8.1/10</b> 12,345 votes</div>\n"
    "<h5>Genre:</h5>\n<a href=\"/Sections/Genres/Drama/\">\r\nDrama</a> | <a href=\"/Sections/Genres/War/\">War</a>\n"
    "<h5>Plot:</h5>\n  A soldier walks home through a long winter. <a href=\"plot\">full summary</a>\n"
    "<h5>Awards:</h5> Won 2 awards\r\n"
    "<h5>Sound Mix:</h5>\n<a href=\"/List?sound-mix=Dolby\">Dolby</a>\n"
    "<h5>Filming Locations:</h5>\n<a href=\"/List?locations=Prague\">Prague, Czech Republic</a>\n</div></html>";

TEST(FilmPageTest, TitlePageWithEveryMarker) {
  FilmPage page;
  page.SetText(kTitlePage);
  const FilmTitleFields fields = page.TitleFields();
  EXPECT_EQ(fields.rating, u"8.1/10");
  // Only the first of the two genre links is taken, and the line break in front of its text is
  // dropped.
  EXPECT_EQ(fields.genre, u"Drama");
  // The plot ends where the next tag begins. White space before it is skipped, but the blank
  // before the link stays part of the value.
  EXPECT_EQ(fields.plot, u"A soldier walks home through a long winter. ");
  EXPECT_EQ(fields.awards, u"Won 2 awards");
  EXPECT_EQ(fields.soundMix, u"Dolby");
  EXPECT_EQ(fields.locations, u"Prague, Czech Republic");
}

TEST(FilmPageTest, BytesAreWidenedOneByOne) {
  FilmPage page;
  // The byte E9 becomes the character U+00E9 directly. Read as UTF-8 it would not be a valid
  // character here.
  page.SetText("<h5>Awards:</h5> Caf\xe9 prize\n");
  EXPECT_EQ(page.TitleFields().awards, u"Caf\u00e9 prize");
}

TEST(FilmPageTest, MarkersAtTheVeryEnd) {
  // Each page stops at a point where a search for the next piece of text could run past the end. A
  // value whose end mark is missing counts as empty, even if text is there.
  const struct {
    const char* page;
    const char* why;
  } cases[] = {
      {"<h5>Plot:</h5>", "marker is the last text"},
      {"<h5>Plot:</h5> ", "only the skipped byte follows"},
      {"<h5>Plot:</h5> the plot runs to the end", "no line break or tag ends the value"},
      {"<h5>Plot:</h5> \r\n\t ", "only white space follows"},
      {"<h5>Genre:</h5>", "start text missing"},
      {"<h5>Genre:</h5><a href=\"/x/\">Drama", "end text missing"},
      {"<h5>User Rating:</h5><b>", "rating start text at the end"},
  };
  for (const auto& c : cases) {
    FilmPage page;
    page.SetText(c.page);
    const FilmTitleFields fields = page.TitleFields();
    EXPECT_TRUE(fields.plot.empty() && fields.genre.empty() && fields.rating.empty()) << c.why;
  }
}

TEST(FilmPageTest, RatingReadsWithoutTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // A later setlocale call may overwrite the text this pointer refers to, so the name is copied
  // before the locale changes.
  const std::string saved = previous ? previous : "C";
  // German writes the decimal sign as a comma. A locale-dependent reading would stop at the point
  // in "8.1" and give 80 instead of 81.
  const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  const struct {
    const char16_t* text;
    // Ten times the rating: "10/10" gives 100 and a plain "6" gives 60. Text without a leading
    // number gives 0, and "9.9e99" gives 99 because the exponent is not read.
    int tenths;
  } cases[] = {{u"8.1/10", 81}, {u"7.5/10", 75}, {u"10/10", 100}, {u"6", 60},
               {u"n/a", 0},     {u"/10", 0},     {u"", 0},       {u"9.9e99", 99}};
  for (const auto& c : cases)
    EXPECT_EQ(FilmRatingTenths(c.text), c.tenths) << QString::fromStdU16String(c.text).toStdString();
  std::setlocale(LC_NUMERIC, saved.c_str());
  // The cases have already run and the locale is restored by now; the skip only reports that the
  // comma was not tested.
  if (!german) GTEST_SKIP() << "de_DE.UTF-8 is not installed; read under the C locale only";
}

TEST(FilmPageTest, FirstTitleOfASection) {
  // The id is what follows "/title/" up to the closing quote, so it keeps its last slash:
  // "tt0012345/".
  const std::string entry =
      "<table><tr><td>1.</td><td valign=\"top\"><a href=\"/title/tt0012345/\" onclick=\"x\">Alien</a> (1979)</td>";
  const struct {
    std::string page;
    // Section 0 is the list of exact matches and 1 the popular titles. An entry counts only under
    // the heading asked for, so the same popular entry is found with 1 and not with 0.
    int section;
    const char16_t* id;  // null: no entry
  } cases[] = {
      {"<p>Titles (Exact Matches)</p>" + entry, 0, u"tt0012345/"},
      {"<p>Popular Titles</p>" + entry, 0, nullptr},
      {"<p>Popular Titles</p>" + entry, 1, u"tt0012345/"},
      {"<p>Titles (Exact Matches)</p><td valign=\"top\"><a href=\"/title/tt1/\">no close", 0, nullptr},
      {"<p>Titles (Exact Matches)</p></td><td valign=\"top\"><a href=\"/title/tt1\">A</a> (1979", 0, nullptr},
      {"<p>Titles (Exact Matches)</p></td><td valign=\"top\"><a href=\"/title/tt1", 0, nullptr},
      {"<h5>Plot:</h5> a title page", 0, nullptr},
  };
  for (const auto& c : cases) {
    FilmPage page;
    page.SetText(c.page);
    const auto id = page.FirstTitleId(c.section);
    if (c.id) {
      // Stops the test here, because the next line reads the value and must not do so when there
      // is none.
      ASSERT_TRUE(id.has_value()) << c.page;
      EXPECT_EQ(*id, c.id);
    } else {
      EXPECT_FALSE(id.has_value()) << c.page;
    }
  }
}

TEST(FilmPageTest, MissingFileIsAnEmptyPage) {
  FilmPage page;
  // Text is set first, so the test would notice if a failed load left the previous page in place.
  page.SetText("<h5>Awards:</h5> old\n");
  page.Load("/nonexistent/imdbt-0-0.html");
  EXPECT_TRUE(page.TitleFields().awards.empty());
}

TEST(FilmSearchTextTest, TitlesBecomeSearchTexts) {
  // A bracket after a blank cuts the title there, so "Heat [DVD]" becomes "Heat" and " (x)"
  // becomes empty. A bracket at the very start is kept and encoded. Blanks inside become +, and
  // other characters are encoded by their UTF-8 bytes, so é gives %C3%A9.
  const struct {
    const char16_t* title;
    const char16_t* text;
  } cases[] = {
      {u"Alien (Director's Cut) [Blu-ray]", u"Alien"},
      {u"The Big Sleep", u"The+Big+Sleep"},
      {u"  Heat [DVD]  ", u"Heat"},
      {u"(1999) Matrix", u"%281999%29+Matrix"},
      {u"[Box] Set", u"%5BBox%5D+Set"},
      {u"Am\u00e9lie & Co", u"Am%C3%A9lie+%26+Co"},
      {u" (x)", u""},
      {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FilmSearchText(c.title), c.text) << QString::fromStdU16String(c.title).toStdString();
}

}  // namespace
}  // namespace kestruneui
