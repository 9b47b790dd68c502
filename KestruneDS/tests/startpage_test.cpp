// The library's start page as the views load it: its variables filled from
// the SQLite library, and library text kept inside the page's strings.
#include <gtest/gtest.h>

#include "ds_environment.h"
#include "platform/folders.h"
#include "platform/oledate.h"
#include "platform/text.h"
#include "server_fixture.h"

namespace dstest {
namespace {

// The added items are removed after a test because the expected values below are exact counts,
// such as 31 comics, which a leftover item would change.
class StartPageTest : public ServerTest {
protected:
  void TearDown() override {
    RemoveExtraItems();
    ServerTest::TearDown();
  }
};

double Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  DATE today = 0;
  SystemTimeToVariantTime(&now, &today);
  return today;
}

// The raw content of the page's string `key: "..."`.
std::string RawValue(const std::string& page, const std::string& key) {
  // The value begins three characters after the key, past the colon, the space and the opening
  // quote. A key that is not on the page gives a marker, which can't be taken for an empty string.
  const std::size_t start = page.find(key + ": \"");
  if (start == std::string::npos) return "<missing>";
  std::string raw;
  for (std::size_t i = start + key.size() + 3; i < page.size() && page[i] != '"'; ++i) {
    raw += page[i];
    // The character after a backslash is copied without being looked at, so an escaped quote
    // doesn't end the value.
    if (page[i] == '\\') raw += page[++i];
  }
  return raw;
}

// What the script reads from the string.
std::string Decoded(const std::string& raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      text += raw[i];
      continue;
    }
    // Here i moves onto the letter after the backslash. For \x3C the two digits after it give the
    // code of the less-than sign, and i += 2 stops on the C, from where the loop steps on.
    const char c = raw[++i];
    if (c == 'n') text += '\n';
    else if (c == 'r') text += '\r';
    else if (c == 'x') text += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16)), i += 2;
    else if (c == 'u') text += raw.substr(i + 1, 4) == "2028" ? "\xE2\x80\xA8" : "\xE2\x80\xA9", i += 4;
    else text += c;
  }
  return text;
}

std::string Variable(const std::string& page, const std::string& key) { return Decoded(RawValue(page, key)); }

std::string StartPage() {
  const Reply reply = Get("retrieve/res/index-l.html");
  EXPECT_EQ(reply.type, "text/html");
  return reply.body;
}

TEST_F(StartPageTest, VariablesFromTheLibrary) {
  const double today = Today();
  // Each line of the actors field is one name. The blanks around Bob, his quotes and the empty
  // line are gone from the expected list, and Ann is counted once for each of her two films.
  const std::int64_t due = AddItem({{KFIELD_TITLE, u"Due soon"}, {KFIELD_MEDIA, u"Film"},
                                    {KFIELD_ACTORS, u"Ann Actor\r\n Bob \"Bo\" Actor \r\n\r\n"}},
                                   {{KFIELD_STATUSBEGINDATE, today - 5}, {KFIELD_STATUSENDDATE, today + 2}});
  AddItem({{KFIELD_TITLE, u"Later"}, {KFIELD_MEDIA, u"Film"}, {KFIELD_ACTORS, u"Ann Actor"}},
          {{KFIELD_STATUSBEGINDATE, today + 20}, {KFIELD_STATUSENDDATE, today + 30}});
  AddItem({{KFIELD_TITLE, u"Unsorted"}, {KFIELD_DIRECTORS, u"Nobody"}});
  ASSERT_EQ(Post("update/?recordtype=collectionnotes", "<notes>Our notes</notes>").body,
            "<Operation>Successful</Operation>");

  const std::string page = StartPage();
  const struct {
    const char* key;
    std::string value;
  } cases[] = {
      {"allMedia", "5\t1\tBook\t3\tFilm\t2"},
      {"actors", "Film\t2\t0\tAnn Actor\t2\tBob Bo Actor\t1\n"},
      {"authors", ""},  // no media has a named author
      {"directors", ""},  // the director's item has no media
      {"producers", ""},
      {"dueIds", std::to_string(due) + "\r\n"},
      {"dueTitles", "Due soon\r\n"},
      {"collectionFile", ""},
      {"notes", "Our notes"},
      {"applicationPath", plat::ProgramFolder().string()},
  };
  for (const auto& c : cases) EXPECT_EQ(Variable(page, c.key), c.value) << c.key;
  // Together the two checks say that dueFlags is exactly one line, for the one due item, without
  // fixing its content.
  EXPECT_TRUE(Variable(page, "dueFlags").ends_with("\r\n"));
  EXPECT_EQ(Variable(page, "dueFlags").find("\r\n"), Variable(page, "dueFlags").size() - 2);
  EXPECT_NE(page.find("readOnly: \"false\""), std::string::npos);
}

TEST_F(StartPageTest, ReadOnlyLibraryIsMarked) {
  // The option must hold while the page is fetched. It goes back to 0 at once, so the teardown
  // doesn't meet a read-only library.
  IntOption(InfoIntOption::ReadOnly) = 1;
  const std::string page = StartPage();
  IntOption(InfoIntOption::ReadOnly) = 0;
  EXPECT_NE(page.find("readOnly: \"true\""), std::string::npos);
  EXPECT_EQ(Variable(page, "collectionFile"), " (read-only)");
}

TEST_F(StartPageTest, RankedListKeepsTheTwentyFiveMostFrequent) {
  // The added zero makes the names equally long, so their order as text is their order by number.
  const auto author = [](int i) { return std::string(i < 10 ? "Author 0" : "Author ") + std::to_string(i); };
  for (int i = 1; i <= 30; ++i) AddItem({{KFIELD_MEDIA, u"Comic"}, {KFIELD_AUTHORS, plat::Utf8ToUtf16(author(i))}});
  AddItem({{KFIELD_MEDIA, u"Comic"}, {KFIELD_AUTHORS, u"Author 30"}});
  // Author 30 has two comics and leads. The other 29 tie at one and are taken by name, so 24 of
  // them fill the list up to 25 and Author 25 to Author 29 drop out. The 31 counts the comics.
  std::string expected = "Comic\t31\t0\tAuthor 30\t2";
  for (int i = 1; i <= 24; ++i) expected += "\t" + author(i) + "\t1";
  EXPECT_EQ(Variable(StartPage(), "authors"), expected + "\n");
}

TEST_F(StartPageTest, LibraryTextStaysInsideThePageStrings) {
  const std::string title = "</script><script>alert('x')</script> & \"Day\"\\ \xE2\x80\xA8 end";
  const std::u16string title16 =
      u"</script><script>alert('x')</script> & \"Day\"\\ \u2028 end";
  const double today = Today();
  AddItem({{KFIELD_TITLE, title16}, {KFIELD_MEDIA, u"Film"}},
          {{KFIELD_STATUSBEGINDATE, today - 1}, {KFIELD_STATUSENDDATE, today + 1}});
  ASSERT_EQ(Post("update/?recordtype=collectionnotes", "<notes>line one\nline &lt;two&gt;</notes>").body,
            "<Operation>Successful</Operation>");
  const std::string page = StartPage();
  // The first alert on the page must be the escaped one. With no alert at all both searches give
  // npos and agree, so it is the dueTitles check below that proves the title is there.
  EXPECT_EQ(page.find("alert("), page.find("alert(\\'x\\')"));
  EXPECT_EQ(page.find("</script><script>"), std::string::npos);
  EXPECT_EQ(page.find("\xE2\x80\xA8"), std::string::npos);
  EXPECT_EQ(Variable(page, "dueTitles"), title + "\r\n");
  EXPECT_EQ(Variable(page, "notes"), "line one\nline <two>");
  EXPECT_EQ(RawValue(page, "notes"), "line one\\nline \\x3Ctwo\\x3E");
}

}  // namespace
}  // namespace dstest
