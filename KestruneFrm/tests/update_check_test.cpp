// The update check's pure parts: the version text sent, and reading the
// feed's newest version and comparing it with the installed one.
#include <gtest/gtest.h>

#include "FeedVersion.h"
#include "FileVersionInfo.h"

namespace kestrunefrm {
namespace {

TEST(UpdateCheck, VersionText) {
  struct Case {
    const char* version;
    bool valid;
    const char16_t* text;
  };
  const Case cases[] = {{"2.3.45.6", true, u"2.3.45"}, {"1.0.1015.0", true, u"1.0.1015"}, {"1.0", true, u"1.0.0"},
                        {"1.x.2", false, u"0.0.0"},    {"", false, u"0.0.0"},             {"1.70000.0", false, u"0.0.0"}};
  for (const Case& c : cases) {
    CFileVersionInfo info;
    EXPECT_EQ(info.Read(c.version), c.valid) << c.version;
    EXPECT_EQ(info.ProductVersionText(), c.text) << c.version;
  }
  CFileVersionInfo own;
  EXPECT_TRUE(own.ReadOwn());
}

TEST(UpdateCheck, FeedVersions) {
  const char* feed =
      "<rss><channel>"
      "<item><enclosure url='https://x/a.tar.gz' version='1.9.0'/></item>"
      "<item><enclosure url='https://x/b.tar.gz' version='1.10.2'/></item>"
      "<item><enclosure url='https://x/c.tar.gz' version='bad'/></item>"
      "</channel></rss>";
  EXPECT_EQ(quorzad::NewestFeedVersion(feed), "1.10.2");
  EXPECT_EQ(quorzad::NewestFeedVersion("<rss><channel/></rss>"), std::nullopt);
  EXPECT_EQ(quorzad::NewestFeedVersion("<rss><item>"), std::nullopt);
  EXPECT_TRUE(quorzad::IsNewerVersion("1.10.2", "1.9.9"));
  EXPECT_FALSE(quorzad::IsNewerVersion("1.2", "1.2.0"));
  EXPECT_FALSE(quorzad::IsNewerVersion("1.2.0", "1.10"));
  EXPECT_FALSE(quorzad::IsNewerVersion("2.", "1.0"));
  EXPECT_FALSE(quorzad::IsNewerVersion("2.0", "unknown"));
}

}  // namespace
}  // namespace kestrunefrm
