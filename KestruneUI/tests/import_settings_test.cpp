// The installation's web-store settings file.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "WebStoreSettings.h"

namespace kestruneui {
namespace {

std::filesystem::path WriteSettings(const QTemporaryDir& dir, std::filesystem::perms mode) {
  const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "WebStore.ini";
  std::ofstream(file) << "[WebStore]\nAccessKeyId=AKIAKESTRUNE00000001\nSecretKey=ab+c/d=\n"
                         "[Locale3]\nHost=127.0.0.1:8080\nAssociateTag=tag3-21\n[FilmSite]\nHost=films.test\n";
  std::filesystem::permissions(file, mode);
  return file;
}

TEST(WebStoreSettingsTest, OwnerOnlyFileIsRead) {
  QTemporaryDir dir;
  WebStoreSettings settings;
  using std::filesystem::perms;
  ASSERT_EQ(LoadWebStoreSettings(WriteSettings(dir, perms::owner_read | perms::owner_write), &settings),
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
  for (perms mode : {perms::owner_read | perms::group_read, perms::owner_read | perms::others_read,
                     perms::owner_read | perms::others_write}) {
    QTemporaryDir dir;
    WebStoreSettings settings;
    EXPECT_EQ(LoadWebStoreSettings(WriteSettings(dir, mode), &settings), SettingsStatus::Exposed);
    EXPECT_FALSE(settings.CanSign());
    EXPECT_TRUE(settings.secretKey.empty());
  }
  QTemporaryDir dir;
  WebStoreSettings settings;
  EXPECT_EQ(LoadWebStoreSettings(std::filesystem::path(dir.path().toStdString()) / "none.ini", &settings),
            SettingsStatus::Missing);
  EXPECT_FALSE(settings.CanSign());
}

}  // namespace
}  // namespace kestruneui
