// The password hash and the user list as the store and the dialogs share them.
#include <gtest/gtest.h>

#include "KestrunePassword.h"

namespace kestrune {
namespace {

TEST(Password, HashMatchesTheKnownVectors) {
  EXPECT_EQ(HashPassword(u"admin"), u"e1c2fe6c191e59dddc853b917b180983");
  EXPECT_EQ(HashPassword(u"secret"), u"814bef4d234091a32d1bb81623cb5f34");
  EXPECT_EQ(HashPassword(u""), u"c2484afd245d1aa29ae79879f8c7e1ef");
}

TEST(Password, UserListReadsOnlyCompleteLines) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> names, hashes;
  };
  const Case cases[] = {
      {"empty", u"", {}, {}},
      {"one user", u"anna\th1", {u"anna"}, {u"h1"}},
      {"second line without a TAB", u"anna\th1\nbroken", {u"anna"}, {u"h1"}},
      {"line starting with a TAB", u"\th0\nbob\th2", {u"bob"}, {u"h2"}},
      {"line ending after its TAB", u"carl\t\nbob\th2", {u"bob"}, {u"h2"}},
      {"empty lines and a trailing line feed", u"\n\nanna\th1\n\nbob\th2\n", {u"anna", u"bob"}, {u"h1", u"h2"}},
      {"hash keeps later TABs", u"anna\th1\tx", {u"anna"}, {u"h1\tx"}},
      {"duplicates kept in order", u"anna\th1\nanna\th2", {u"anna", u"anna"}, {u"h1", u"h2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::u16string> names{u"stale"}, hashes{u"stale"};
    ParseUserList(c.text, names, hashes);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(hashes, c.hashes);
  }
}

TEST(Password, UserListWritesLinesWithoutATrailingLineFeed) {
  EXPECT_EQ(FormatUserList({u"anna", u"bob"}, {u"h1", u"h2"}), u"anna\th1\nbob\th2");
  EXPECT_EQ(FormatUserList({u"anna"}, {u"h1"}), u"anna\th1");
  EXPECT_EQ(FormatUserList({}, {}), u"");
  EXPECT_EQ(FormatUserList({u"anna", u"bob"}, {u"h1"}), u"");
  // A second line without a TAB is dropped by the next write.
  std::vector<std::u16string> names, hashes;
  ParseUserList(u"anna\th1\nbroken", names, hashes);
  EXPECT_EQ(FormatUserList(names, hashes), u"anna\th1");
}

}  // namespace
}  // namespace kestrune
