/*
 * Checks which switches the command line parser finds and what values it gives them. Each row of a
 * table is parsed by a fresh parser and looked up through GetVal, HasKey and HasVal, which must
 * agree with one another; a separate test covers a switch that starts in the middle of a word.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CmdLineParser.h"

namespace {

using quorzad::CCmdLineParser;

// An empty value and no value differ: "/Package:" gives u"", while a switch that is not there
// gives a null pointer from GetVal.
struct ParseCase {
  const char16_t* text;
  const char16_t* key;
  std::optional<std::u16string> value;  // nothing: the key is not given
};

class CmdLineParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CmdLineParseTest, FindsTheValue) {
  const ParseCase& c = GetParam();
  CCmdLineParser parser;
  parser.Parse(c.text);
  const char16_t* value = parser.GetVal(c.key);
  ASSERT_EQ(value != nullptr, c.value.has_value()) << std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key));
  if (c.value) {
    EXPECT_EQ(std::u16string(value), *c.value);
  }
  EXPECT_EQ(parser.HasKey(c.key), c.value.has_value());
  // HasVal is stricter than HasKey: a switch given without a value has the key but no value.
  EXPECT_EQ(parser.HasVal(c.key), c.value && !c.value->empty());
}

// The rows fix these rules: keys ignore case, the first of two equal switches wins, quotes keep
// blanks, and an unclosed quote runs to the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Grammar, CmdLineParseTest,
    ::testing::Values(
        ParseCase{u"/package:a.tar.gz /waitfor:b", u"Package", u"a.tar.gz"},
        ParseCase{u"/PACKAGE:a.tar.gz /WAITFOR:b", u"WaitFor", u"b"},
        ParseCase{u"/Package:\"/home/my user/Kestrune 2.tar.gz\" /WaitFor:/opt/k/Kestrune", u"Package",
                  u"/home/my user/Kestrune 2.tar.gz"},
        ParseCase{u"/Package:\"/home/my user/Kestrune 2.tar.gz\" /WaitFor:/opt/k/Kestrune", u"WaitFor",
                  u"/opt/k/Kestrune"},
        ParseCase{u"/Package:\"/tmp/a-b/c\" -WaitFor:/usr/lib/kestrune-1/Kestrune", u"WaitFor",
                  u"/usr/lib/kestrune-1/Kestrune"},
        ParseCase{u"/Package: /WaitFor:/opt/k/Kestrune", u"Package", u""},
        ParseCase{u"/Package: /WaitFor:/opt/k/Kestrune", u"WaitFor", u"/opt/k/Kestrune"},
        ParseCase{u"/Package:", u"Package", u""},
        ParseCase{u"/Package:first /Package:second", u"Package", u"first"},
        ParseCase{u"/Package:a -LaunchAfterSetup", u"LaunchAfterSetup", u""},
        ParseCase{u"/Package:a /LaunchAfterSetup:0", u"launchaftersetup", u"0"},
        ParseCase{u"/Package:\"unclosed value", u"Package", u"unclosed value"},
        ParseCase{u"no switches here", u"here", std::nullopt},
        ParseCase{u"/Package:a", u"WaitFor", std::nullopt},
        ParseCase{u"", u"Package", std::nullopt}));

// The "-" in "stray-WaitFor:b" starts a switch because "stray" belongs to no value; inside a
// value, as in "/usr/lib/kestrune-1/Kestrune", it stays part of the text.
TEST(CmdLineParser, AnIntroducerInsideAnUnquotedStretchStartsASwitch) {
  CCmdLineParser parser;
  parser.Parse(u"/Package:a stray-WaitFor:b");
  std::u16string value;
  EXPECT_TRUE(parser.GetVal(u"waitfor", value));
  EXPECT_EQ(value, u"b");
  EXPECT_FALSE(parser.GetVal(u"Feed", value));
}

}  // namespace
