#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/folders.h"
#include "platform/ini.h"
#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class Folders : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("HOME", home.c_str(), 1);
    for (const char* v : {"XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) unsetenv(v);
    setenv("TMPDIR", home.c_str(), 1);
  }
  void TearDown() override { unsetenv("TMPDIR"); }
  kestrune::testing::TempFolder folder;
  fs::path home = folder.Path();
};

TEST_F(Folders, FollowTheXdgSettings) {
  EXPECT_EQ(plat::DocumentsFolder(), home / "Documents");
  EXPECT_EQ(plat::ConfigFolder(), home / ".config");
  EXPECT_EQ(plat::DataFolder(), home / ".local/share");
  fs::create_directories(home / ".config");
  std::ofstream(home / ".config/user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  EXPECT_EQ(plat::DocumentsFolder(), home / "Dokumente");
  setenv("XDG_DATA_HOME", "/elsewhere", 1);
  EXPECT_EQ(plat::DataFolder(), fs::path("/elsewhere"));
  unsetenv("XDG_DATA_HOME");
}

TEST_F(Folders, RuntimeFolderIsPrivate) {
  const fs::path runtime = plat::RuntimeFolder();
  ASSERT_FALSE(runtime.empty());
  struct stat st{};
  ASSERT_EQ(stat(runtime.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Folders, IniIntegers) {
  const fs::path ini = home / "a.ini";
  std::ofstream(ini) << "[Other]\nLevel=3\n[debug]\r\n Debug = 1 \nLevel=x\nNeg=-4\n";
  EXPECT_EQ(plat::ReadIniInt(ini, "Debug", "Debug", 0), 1);
  EXPECT_EQ(plat::ReadIniInt(ini, "Debug", "Level", 10), 10);
  EXPECT_EQ(plat::ReadIniInt(ini, "Debug", "Neg", 0), -4);
  EXPECT_EQ(plat::ReadIniInt(ini, "Debug", "Missing", 7), 7);
  EXPECT_EQ(plat::ReadIniInt(home / "none.ini", "Debug", "Debug", 9), 9);
}

}  // namespace
