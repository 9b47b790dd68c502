// The login file of a start script: read only when it is the user's own
// regular file, closed to everybody else, holding a name and a password.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "LoginFile.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/unprivileged.h"

namespace kestrunefrm::test {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes, mode_t mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

TEST(LoginFileTest, OwnerAndModeDecideWhetherTheFileIsRead) {
  struct Case {
    mode_t mode;
    bool someoneElses;  // needs root to give the file away
    LoginFileStatus status;
  } const cases[] = {
      {0600, false, LoginFileStatus::Read},       {0400, false, LoginFileStatus::Read},
      {0700, false, LoginFileStatus::Read},       {0640, false, LoginFileStatus::NotPrivate},
      {0604, false, LoginFileStatus::NotPrivate}, {0620, false, LoginFileStatus::NotPrivate},
      {0602, false, LoginFileStatus::NotPrivate}, {0644, false, LoginFileStatus::NotPrivate},
      {0600, true, LoginFileStatus::NotPrivate},
  };
  kestrune::testing::TempFolder folder;
  for (const Case& c : cases) {
    if (c.someoneElses && ::geteuid() != 0) continue;
    const fs::path file = folder / "login";
    fs::remove(file);
    Write(file, "admin\nS3cret=|x\n", c.mode);
    if (c.someoneElses) {
      ASSERT_EQ(::chown(file.c_str(), kestrune::testing::kUnprivilegedId, 0), 0);
    }
    std::u16string login = u"stale";
    EXPECT_EQ(ReadLoginFile(file, login), c.status) << std::oct << c.mode << " " << c.someoneElses;
    EXPECT_EQ(login, c.status == LoginFileStatus::Read ? u"admin\tS3cret=|x" : u"") << std::oct << c.mode;
  }
}

TEST(LoginFileTest, ContentsAndKindsOfFile) {
  struct Case {
    const char* bytes;
    LoginFileStatus status;
    const char16_t* login;
  } const cases[] = {
      {"admin\npw", LoginFileStatus::Read, u"admin\tpw"},
      {"admin\r\npw\r\n", LoginFileStatus::Read, u"admin\tpw"},
      {"anna\npw\nthird line ignored\n", LoginFileStatus::Read, u"anna\tpw"},
      {"admin\n", LoginFileStatus::Malformed, u""},
      {"\npw\n", LoginFileStatus::Malformed, u""},
      {"", LoginFileStatus::Malformed, u""},
      {"ad\tmin\npw\n", LoginFileStatus::Malformed, u""},
      {"admin\np\tw\n", LoginFileStatus::Malformed, u""},
  };
  kestrune::testing::TempFolder folder;
  for (const Case& c : cases) {
    const fs::path file = folder / "login";
    fs::remove(file);
    Write(file, c.bytes, 0600);
    std::u16string login;
    EXPECT_EQ(ReadLoginFile(file, login), c.status) << c.bytes;
    EXPECT_EQ(login, c.login) << c.bytes;
  }

  std::u16string login;
  Write(folder / "big", "admin\n" + std::string(5000, 'p') + "\n", 0600);
  EXPECT_EQ(ReadLoginFile(folder / "big", login), LoginFileStatus::Malformed);
  EXPECT_EQ(ReadLoginFile(folder / "missing", login), LoginFileStatus::Unreadable);
  fs::create_directory(folder / "folder");
  ::chmod((folder / "folder").c_str(), 0700);
  EXPECT_EQ(ReadLoginFile(folder / "folder", login), LoginFileStatus::Unreadable);
  // A link is not followed, even to a private file.
  Write(folder / "target", "admin\npw\n", 0600);
  fs::create_symlink(folder / "target", folder / "link");
  EXPECT_EQ(ReadLoginFile(folder / "link", login), LoginFileStatus::Unreadable);
  EXPECT_TRUE(login.empty());
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A password change reaches the login file of the same user only; the
// rewritten file stays private, and files that are not read stay as they are.
TEST(LoginFileTest, APasswordChangeRewritesTheSameUsersFile) {
  struct Case {
    const char* name;
    const char* bytes;
    mode_t mode;
    LoginFileUpdate update;
    const char* after;
  } const cases[] = {
      {"same user", "admin\nold-pw\n", 0600, LoginFileUpdate::Updated, "admin\nNew \"pw\", 7!\\\n"},
      {"same user, read-only file", "admin\nold-pw\n", 0400, LoginFileUpdate::Updated, "admin\nNew \"pw\", 7!\\\n"},
      {"another user", "clerk\nold-pw\n", 0600, LoginFileUpdate::NotKept, "clerk\nold-pw\n"},
      {"open to others", "admin\nold-pw\n", 0644, LoginFileUpdate::NotKept, "admin\nold-pw\n"},
      {"malformed", "admin\n", 0600, LoginFileUpdate::NotKept, "admin\n"},
  };
  kestrune::testing::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder / "login";
    fs::remove(file);
    Write(file, c.bytes, c.mode);
    EXPECT_EQ(UpdateLoginFile(file, u"admin\tNew \"pw\", 7!\\"), c.update);
    EXPECT_EQ(Contents(file), c.after);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, c.update == LoginFileUpdate::Updated ? 0600u : c.mode);
    std::u16string login;
    if (c.update == LoginFileUpdate::Updated) {
      EXPECT_EQ(ReadLoginFile(file, login), LoginFileStatus::Read);
      EXPECT_EQ(login, u"admin\tNew \"pw\", 7!\\");
    }
  }
  EXPECT_EQ(UpdateLoginFile(folder / "missing", u"admin\tpw"), LoginFileUpdate::NotKept);
  EXPECT_FALSE(fs::exists(folder / "missing"));
  // Nothing but the login file is left in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

// A login file whose new copy cannot be made beside it (here its name leaves
// no room for the copy's suffix): the change is reported as not kept in the
// file, and the file stays whole.
TEST(LoginFileTest, AFileThatCannotBeRewrittenIsReported) {
  kestrune::testing::TempFolder folder;
  const fs::path file = folder / std::string(250, 'l');
  Write(file, "admin\nold-pw\n", 0600);
  EXPECT_EQ(UpdateLoginFile(file, u"admin\tnew"), LoginFileUpdate::Failed);
  EXPECT_EQ(Contents(file), "admin\nold-pw\n");
}

// Another user's private file cannot be opened at all.
TEST(LoginFileTest, AnotherUsersPrivateFileIsUnreadable) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  kestrune::testing::TempFolder folder;
  ::chmod(folder.Path().c_str(), 0755);
  Write(folder / "login", "admin\npw\n", 0600);
  const int answer = kestrune::testing::RunUnprivileged([&] {
    std::u16string login;
    return ReadLoginFile(folder / "login", login) == LoginFileStatus::Unreadable && login.empty() ? 0 : 1;
  });
  EXPECT_EQ(answer, 0);
}

}  // namespace
}  // namespace kestrunefrm::test
