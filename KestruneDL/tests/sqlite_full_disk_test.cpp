// Writes of the SQLite store that run out of space: whatever the write and
// however the space runs out, a failed write leaves nothing of itself in the
// library, and the next write after space is freed is stored.
//
// Each case runs in a forked child, so the file size limit and the private
// mount of a small file system end with it. The child reports its
// expectations as usual; its exit status tells the parent whether any failed.
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <tuple>

#include "IStringUtil.h"
#include "platform/taskmem.h"
#include "platform/text.h"
#include "sqlite_support.h"

namespace sqlitetest {
namespace {
namespace fs = std::filesystem;

enum class Limit { FileSize, FullFileSystem };
enum class Write { ManyInserts, ModifyWithAttachments, ManagedTransaction };

constexpr int kCannotLimit = 77;               // child exit: this machine cannot impose the limit
constexpr std::uintmax_t kRoomLeft = 256 * 1024;  // what the limit leaves beyond the library as it is
constexpr int kBaseItems = 10;
constexpr std::size_t kLargeAttachment = 25 * 1024;

std::vector<BYTE> Content(int seed, std::size_t size) {
  std::vector<BYTE> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>((i * 31 + static_cast<std::size_t>(seed) * 7) % 251);
  return bytes;
}

std::string Md5Hex(const void* bytes, int size) {
  IStringUtil* util = nullptr;
  if (QuorCreate(u"QuorRTU", u"IStringUtil", &util) != S_OK) return "<no MD5>";
  BYTE* digest = nullptr;
  int length = 0;
  util->MD5(static_cast<const BYTE*>(bytes), size, &digest, &length);
  std::string hex;
  char pair[3];
  for (int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  CoTaskMemFree(digest);
  util->Release();
  return hex;
}

// Every item row in full and every attachment with the MD5 of its content.
// The connection may write: an I/O error can leave a hot journal, which the
// next connection plays back before it reads, as a user's would.
std::vector<std::string> Snapshot(const fs::path& file) {
  Db db(file);
  std::string columns;
  for (const std::string& name : db.Column("SELECT name FROM pragma_table_info('KESTRUNE_RECORDS');")) {
    columns += (columns.empty() ? "" : "||'|'||") + ("quote([" + name + "])");
  }
  std::vector<std::string> rows = db.Column("SELECT " + columns + " FROM KESTRUNE_RECORDS ORDER BY ID;");
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db.get(),
                     "SELECT ID, RECORDID, TYPE, hex(CHECKSUM), CONTENT FROM KESTRUNE_ATTACHMENTS ORDER BY RECORDID, ID;",
                     -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row = "attachment";
    for (int column = 0; column < 4; ++column) {
      row += " " + std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    }
    rows.push_back(row + " " + Md5Hex(sqlite3_column_blob(statement, 4), sqlite3_column_bytes(statement, 4)));
  }
  sqlite3_finalize(statement);
  return rows;
}

class SQLiteFullDiskTest : public SQLiteStoreTest, public ::testing::WithParamInterface<std::tuple<Limit, Write>> {
protected:
  void TearDown() override {
    for (IKestruneRecord* record : made_) record->Release();
    made_.clear();
    SQLiteStoreTest::TearDown();
  }

  IKestruneRecord* NewItem(int seed, int attachments, std::size_t size) {
    IKestruneRecord* item = nullptr;
    EXPECT_EQ(QuorCreate(u"KestruneDL", u"IKestruneRecord", &item), S_OK);
    item->SetType(RECORD_TYPE_ITEM);
    item->SetString(KFIELD_TITLE, plat::Utf8ToUtf16("item " + std::to_string(seed)).c_str());
    std::vector<std::vector<BYTE>> contents;
    for (int i = 0; i < attachments; ++i) contents.push_back(Content(seed * 10 + i, size));
    SetAttachments(item, contents);
    made_.push_back(item);
    return item;
  }
  std::vector<IKestruneRecord*> NewItems(int first, int count, int attachments, std::size_t size) {
    std::vector<IKestruneRecord*> items;
    for (int i = 0; i < count; ++i) items.push_back(NewItem(first + i, attachments, size));
    return items;
  }

  // Makes the library in `folder`: kBaseItems items with three small attachments each.
  fs::path MakeBaseLibrary(const fs::path& folder) {
    const fs::path file = folder / "full.kestrune";
    OpenLayer(u'N', file);
    std::vector<IKestruneRecord*> base = NewItems(1, kBaseItems, 3, 1024);
    EXPECT_EQ(Worker()->InsertRecords(base.data(), kBaseItems), S_OK);
    for (IKestruneRecord* item : base) baseIds_.push_back(IdOf(item));
    return file;
  }

  // Leaves kRoomLeft bytes to grow into; false when that cannot be done here.
  bool ImposeLimit(Limit limit, const fs::path& file) {
    if (limit == Limit::FileSize) {
      // Past the limit a write answers EFBIG instead of ending the process.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit size{static_cast<rlim_t>(fs::file_size(file) + kRoomLeft), RLIM_INFINITY};
      return setrlimit(RLIMIT_FSIZE, &size) == 0;
    }
    struct statvfs space{};
    if (statvfs(file.parent_path().c_str(), &space) != 0) return false;
    const std::uintmax_t available = static_cast<std::uintmax_t>(space.f_bavail) * space.f_frsize;
    if (available <= kRoomLeft) return true;
    std::ofstream filler(Filler(file), std::ios::binary);
    const std::string block(64 * 1024, 'f');
    for (std::uintmax_t left = available - kRoomLeft; left > 0 && filler;) {
      const std::uintmax_t part = std::min<std::uintmax_t>(left, block.size());
      filler.write(block.data(), static_cast<std::streamsize>(part));
      left -= part;
    }
    return true;
  }
  void LiftLimit(Limit limit, const fs::path& file) {
    if (limit == Limit::FileSize) {
      const rlimit size{RLIM_INFINITY, RLIM_INFINITY};
      EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &size), 0);
    } else {
      fs::remove(Filler(file));
    }
  }
  static fs::path Filler(const fs::path& file) { return file.parent_path() / "filler"; }

  // The write under test; it must answer E_FAIL.
  void RunFailingWrite(Write write) {
    switch (write) {
      case Write::ManyInserts: {
        std::vector<IKestruneRecord*> items = NewItems(100, 60, 2, kLargeAttachment);
        EXPECT_EQ(Worker()->InsertRecords(items.data(), 60), E_FAIL);
        for (IKestruneRecord* item : items) EXPECT_EQ(IdOf(item), -1) << "a failed insert takes its ids back";
        break;
      }
      case Write::ModifyWithAttachments: {
        std::vector<IKestruneRecord*> items = NewItems(200, kBaseItems, 3, 4 * kLargeAttachment);
        for (std::size_t i = 0; i < items.size(); ++i) items[i]->SetInt64(KFIELD_ID, baseIds_[i]);
        EXPECT_EQ(Worker()->ModifyRecords(items.data(), kBaseItems), E_FAIL);
        break;
      }
      case Write::ManagedTransaction: {
        // Inserts one by one, with a change of an item's attachments and a
        // removal among them: once one fails, every later one is refused.
        ASSERT_EQ(Worker()->BeginManagedTransaction(), S_OK);
        std::vector<HRESULT> results;
        for (IKestruneRecord* item : NewItems(300, 60, 2, kLargeAttachment)) {
          results.push_back(Worker()->InsertRecords(&item, 1));
          if (results.size() == 20) {
            IKestruneRecord* changed = NewItem(400, 3, kLargeAttachment);
            changed->SetInt64(KFIELD_ID, baseIds_[0]);
            results.push_back(Worker()->ModifyRecords(&changed, 1));
          }
          if (results.size() == 30) {
            results.push_back(Worker()->RemoveRecords(RECORD_TYPE_ITEM, &baseIds_[1], 1));
          }
        }
        const auto firstFailure = std::find(results.begin(), results.end(), E_FAIL);
        EXPECT_EQ(std::count(firstFailure, results.end(), S_OK), 0) << "no write succeeds after the first failure";
        EXPECT_EQ(Worker()->EndManagedTransaction(), E_FAIL);
        break;
      }
    }
  }

  void Run(Limit limit, Write write) {
    const fs::path folder = folder_ / "limited";
    fs::create_directory(folder);
    if (limit == Limit::FullFileSystem) {
      // A private mount, gone with the child.
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16m") != 0) {
        _exit(kCannotLimit);
      }
    }
    const fs::path file = MakeBaseLibrary(folder);
    const std::vector<std::string> before = Snapshot(file);
    ASSERT_EQ(before.size(), static_cast<std::size_t>(kBaseItems * 4));
    if (!ImposeLimit(limit, file)) _exit(kCannotLimit);

    RunFailingWrite(write);
    const std::vector<std::string> after = Snapshot(file);
    const auto differ = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
    EXPECT_TRUE(after == before) << "the failed write left part of itself: " << before.size() << " rows before, "
                                 << after.size() << " after; first difference before: "
                                 << (differ.first == before.end() ? "<end>" : *differ.first)
                                 << "\nafter: " << (differ.second == after.end() ? "<end>" : *differ.second);
    EXPECT_EQ(Db(file).Scalar("PRAGMA integrity_check;"), "ok");

    LiftLimit(limit, file);
    IKestruneRecord* next = NewItem(500, 2, kLargeAttachment);
    EXPECT_EQ(Worker()->InsertRecords(&next, 1), S_OK);
    layer_->ReleaseDataWorker(&worker_);
    layer_->Close();
    OpenLayer(u'O', file);
    EXPECT_EQ(Db(file).Scalar("SELECT count(*) FROM KESTRUNE_RECORDS;"), std::to_string(kBaseItems + 1));
    EXPECT_EQ(Db(file).Scalar("SELECT count(*) FROM KESTRUNE_ATTACHMENTS;"), std::to_string(kBaseItems * 3 + 2));
  }

  std::vector<IKestruneRecord*> made_;
  std::vector<std::int64_t> baseIds_;
};

TEST_P(SQLiteFullDiskTest, FailedWriteStoresNothing) {
  const auto [limit, write] = GetParam();
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Run(limit, write);
    std::fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == kCannotLimit) GTEST_SKIP() << "this machine cannot impose the limit";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's failures are printed above";
}

using Case = std::tuple<Limit, Write>;

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  const char* limits[] = {"FileSizeLimit", "FullFileSystem"};
  const char* writes[] = {"ManyInserts", "ModifyWithAttachments", "ManagedTransaction"};
  return std::string(limits[static_cast<int>(std::get<0>(info.param))]) + "_" +
         writes[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Cases, SQLiteFullDiskTest,
                         ::testing::Combine(::testing::Values(Limit::FileSize, Limit::FullFileSystem),
                                            ::testing::Values(Write::ManyInserts, Write::ModifyWithAttachments,
                                                              Write::ManagedTransaction)),
                         CaseName);

}  // namespace
}  // namespace sqlitetest
