// Writing and reading keyword/value connection text.
#include <gtest/gtest.h>

#include "KestruneConnInfo.h"

namespace kestrune {
namespace {

TEST(ConnInfo, PiecesAreQuotedWithTheirBlank) {
  std::u16string text;
  AppendConnInfoPiece(text, u"host", u"/run/user/7/kestrune-pg");
  AppendConnInfoPiece(text, u"port", u"5432");
  EXPECT_EQ(text, u"host='/run/user/7/kestrune-pg' port='5432' ");
  EXPECT_EQ(QuoteConnInfoValue(u"a'b\\c"), u"'a\\'b\\\\c'");
  EXPECT_EQ(QuoteConnInfoValue(u""), u"''");
}

TEST(ConnInfo, ReadsAKeyAsLibpqDoes) {
  struct Case {
    const char* name;
    std::u16string text;
    const char16_t* key;
    std::optional<std::u16string> value;
  };
  const Case cases[] = {
      {"plain", u"host='h' port='1' ", u"port", u"1"},
      {"missing", u"host='h' ", u"port", std::nullopt},
      {"empty value", u"host='' port='1' ", u"host", u""},
      {"the last setting counts, as libpq connects with it", u"dbname='a' port='1' dbname='b' ", u"dbname", u"b"},
      {"among foreign pairs", u"sslmode='disable' user='u' connect_timeout='3'", u"user", u"u"},
      {"escaped apostrophe and backslash", u"password='a\\'b\\\\c' ", u"password", u"a'b\\c"},
      {"login after a TAB", u"user='u' \tadmin\tpw", u"user", u"u"},
      {"unquoted value", u"port=5432 ", u"port", u"5432"},
      {"a URI", u"postgresql://u@h:5/d", u"user", u"u"},
      {"an unknown keyword makes the text unreadable", u"host='h' colour='red' ", u"host", std::nullopt},
      {"an unclosed quote makes the text unreadable", u"host='h", u"host", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadConnInfoValue(c.text, c.key), c.value);
  }
}

TEST(ConnInfo, WrittenValuesReadBackUnchanged) {
  for (const std::u16string value : {u"plain", u"it's", u"C:\\x\\", u"'", u"\\"}) {
    std::u16string text = u"connect_timeout='5' ";
    AppendConnInfoPiece(text, u"password", value);
    AppendConnInfoPiece(text, u"dbname", u"d");
    EXPECT_EQ(ReadConnInfoValue(text, u"password"), value);
    EXPECT_EQ(ReadConnInfoValue(text, u"dbname"), u"d");
  }
}

TEST(ConnInfo, ReadsTheServerAsCaptionAndStartPageShowIt) {
  struct Case {
    const char* name;
    std::u16string text;
    std::u16string host;
  };
  const Case cases[] = {
      {"quoted piece", u"host='db.example' port='5432' ", u"db.example"},
      {"quoted with a blank", u"host='my server' dbname='lib' ", u"my server"},
      {"quoted with an escaped apostrophe", u"host='it\\'s' ", u"it's"},
      {"unquoted at the start, up to the blank", u"host=/run/pg dbname=lib", u"/run/pg"},
      {"unquoted with stray apostrophes", u"host='/run/pg dbname=lib", u"/run/pg"},
      {"unquoted, cut at 259 characters", u"host=" + std::u16string(300, u'x'), std::u16string(259, u'x')},
      {"unquoted and not at the start", u"port=1 host=h", u"h"},
      {"unreadable and not at the start", u"port=1 host='h", u""},
      {"no host", u"dbname='lib' ", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadConnInfoHost(c.text), c.host);
  }
}

}  // namespace
}  // namespace kestrune
