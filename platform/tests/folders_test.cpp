#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/folders.h"
#include "platform/ini.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/unprivileged.h"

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

// A folder of this user's, mode 0700, reached by an absolute path.
void ExpectPrivate(const fs::path& folder) {
  ASSERT_TRUE(folder.is_absolute()) << folder;
  struct stat st{};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Folders, RuntimeFolderIgnoresAnXdgFolderOthersCanReach) {
  const fs::path own = home / "run";
  fs::create_directory(own);
  setenv("XDG_RUNTIME_DIR", own.c_str(), 1);
  chmod(own.c_str(), 0700);
  EXPECT_EQ(plat::RuntimeFolder(), own);
  chmod(own.c_str(), 0755);
  EXPECT_NE(plat::RuntimeFolder(), own);
  ExpectPrivate(plat::RuntimeFolder());
  setenv("XDG_RUNTIME_DIR", "run", 1);  // relative: not used either
  ExpectPrivate(plat::RuntimeFolder());
  setenv("TMPDIR", "tmp", 1);
  ExpectPrivate(plat::RuntimeFolder());
}

TEST_F(Folders, RuntimeFolderNameTakenByAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const fs::path squatted = home / ("kestrune-runtime-" + std::to_string(getuid()));
  // The temp folder is open to all, as /tmp is; the other user takes the name first.
  ASSERT_EQ(chmod(home.c_str(), 01777), 0);
  ASSERT_EQ(kestrune::testing::RunUnprivileged([&squatted] { return mkdir(squatted.c_str(), 0777) == 0 ? 0 : 1; }), 0);

  const fs::path runtime = plat::RuntimeFolder();
  EXPECT_NE(runtime, squatted);
  EXPECT_EQ(runtime.parent_path(), home);
  ExpectPrivate(runtime);
  // Every later call, in this process or the next start, finds the same folder.
  EXPECT_EQ(plat::RuntimeFolder(), runtime);
  // One that is gone or opened up is replaced.
  ASSERT_EQ(chmod(runtime.c_str(), 0755), 0);
  const fs::path replaced = plat::RuntimeFolder();
  EXPECT_NE(replaced, runtime);
  ExpectPrivate(replaced);
  // The other user cannot enter it.
  EXPECT_EQ(kestrune::testing::RunUnprivileged([&replaced] { return access(replaced.c_str(), X_OK) == 0 ? 1 : 0; }), 0);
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
