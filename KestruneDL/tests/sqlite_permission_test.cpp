// The SQLite store where the user may not write: a read-only library file
// and a file in a folder that keeps it. CI runs as root, whom permissions do
// not bind, so the store works from a child running as another user.
#include <sys/stat.h>

#include <fstream>

#include "platform/testing/unprivileged.h"
#include "sqlite_support.h"

namespace sqlitetest {
namespace {
namespace fs = std::filesystem;

using kestrune::testing::RunUnprivileged;

class SQLitePermissionTest : public SQLiteStoreTest {
protected:
  void SetUp() override {
    SQLiteStoreTest::SetUp();
    // The other user reaches the files, and may write nothing here.
    fs::permissions(folder_.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  }
};

constexpr fs::perms kReadAndEnter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

TEST_F(SQLitePermissionTest, ReadOnlyLibraryOpensWithoutUpgrade) {
  const fs::path file = File("readonly.kestrune");
  {
    Db db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.Exec(ReadTextFile(FixturePath("version0.sql")));
  }
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const int result = RunUnprivileged([&] {
    int opened = -1;
    if (layer_->Open(Connection(u'O', file).c_str(), &opened) != S_OK || opened != OPEN_OK) return 1;
    std::uint64_t userData = 0;
    layer_->GetUserData(&userData);
    if ((userData & LIBRARY_USERDATA_READONLY) != 1u) return 2;
    layer_->Close();
    layer_->GetUserData(&userData);
    return userData == 0u ? 0 : 3;
  });
  EXPECT_EQ(result, 0);
  Db db(file, SQLITE_OPEN_READONLY);
  EXPECT_EQ(db.Scalar("SELECT count(*) FROM pragma_table_info('KESTRUNE_RECORDS');"), "75") << "not upgraded";
}

TEST_F(SQLitePermissionTest, NewModeLeavesAFileThatCannotBeDeleted) {
  const fs::path locked = folder_ / "locked";
  fs::create_directory(locked);
  const fs::path file = locked / "kept.kestrune";
  { std::ofstream(file) << "keep"; }
  fs::permissions(locked, kReadAndEnter);
  const int result = RunUnprivileged([&] {
    int opened = -1;
    if (layer_->Open(Connection(u'N', file).c_str(), &opened) != E_FAIL) return 1;
    return opened == OPEN_DELETE_FAILED ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(fs::exists(file));
  fs::permissions(locked, fs::perms::owner_all);  // so the temp folder can go
}

}  // namespace
}  // namespace sqlitetest
