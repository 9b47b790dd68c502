// The installation's web-store settings file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "import/WebStoreSettings.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/unprivileged.h"

namespace kestruneui {
namespace {

using kestrune::testing::TempFolder;

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// mode changes. Setting the mode afterwards also makes it independent of the umask and allows
// modes without write permission.
std::filesystem::path WriteSettings(const TempFolder& folder, std::filesystem::perms mode) {
  const std::filesystem::path file = folder / "WebStore.ini";
  std::ofstream(file) << "[WebStore]\nAccessKeyId=AKIAKESTRUNE00000001\nSecretKey=ab+c/d=\n"
                         "[Locale3]\nHost=127.0.0.1:8080\nAssociateTag=tag3-21\n[FilmSite]\nHost=films.test\n";
  std::filesystem::permissions(file, mode);
  return file;
}

// The number in a section name is the index into locales, so [Locale3] fills locales[3] and locale
// 0 stays empty. The secret key's value ends in = and must keep it, so a line is split at its
// first = only.
TEST(WebStoreSettingsTest, OwnerOnlyFileIsRead) {
  TempFolder folder;
  WebStoreSettings settings;
  using std::filesystem::perms;
  ASSERT_EQ(LoadWebStoreSettings(WriteSettings(folder, perms::owner_read | perms::owner_write), &settings),
            SettingsStatus::Loaded);
  EXPECT_TRUE(settings.CanSign());
  EXPECT_EQ(settings.accessKeyId, u"AKIAKESTRUNE00000001");
  EXPECT_EQ(settings.secretKey, "ab+c/d=");
  EXPECT_EQ(settings.locales[3].host, u"127.0.0.1:8080");
  EXPECT_EQ(settings.locales[3].associateTag, u"tag3-21");
  EXPECT_TRUE(settings.locales[0].host.empty());
  EXPECT_EQ(settings.filmSiteHost, u"films.test");
}

TEST(WebStoreSettingsTest, ExposedOrMissingFileGivesNothing) {
  using std::filesystem::perms;
  // Each mode grants the group or others a single right, and one is enough to refuse the file,
  // even if it is only the right to write.
  for (perms mode : {perms::owner_read | perms::group_read, perms::owner_read | perms::others_read,
                     perms::owner_read | perms::others_write}) {
    // A new folder for each pass, because an ordinary user couldn't write again to the read-only
    // file of the pass before.
    TempFolder folder;
    WebStoreSettings settings;
    EXPECT_EQ(LoadWebStoreSettings(WriteSettings(folder, mode), &settings), SettingsStatus::Exposed);
    EXPECT_FALSE(settings.CanSign());
    EXPECT_TRUE(settings.secretKey.empty());
  }
  TempFolder folder;
  WebStoreSettings settings;
  // A missing file has a status of its own, so a caller can tell it from a refused one.
  EXPECT_EQ(LoadWebStoreSettings(folder / "none.ini", &settings), SettingsStatus::Missing);
  EXPECT_FALSE(settings.CanSign());
}

// A file only its owner can read, owned by someone else than the user who
// runs the program: another user could have put keys there.
TEST(WebStoreSettingsTest, FileOfAnotherOwnerIsExposed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to have a file owned by another user";
  TempFolder folder;
  using std::filesystem::perms;
  // Others need the execute right on the folder to reach a file in it. Without it the load would
  // fail on the path, before the owner of the file could matter.
  std::filesystem::permissions(folder.Path(), perms::owner_all | perms::others_exec);
  const std::filesystem::path file = WriteSettings(folder, perms::owner_read | perms::owner_write);
  // The callback reports through its return value, 0 for the expected outcome, and the assertion
  // is made outside it.
  const int result = kestrune::testing::RunUnprivileged([&] {
    WebStoreSettings settings;
    return LoadWebStoreSettings(file, &settings) == SettingsStatus::Exposed && !settings.CanSign() ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace kestruneui
