/*
 * Replaces the contents of a PostgreSQL library with those of an SQLite file. A temporary copy of
 * the file is opened through the SQLite data layer, the old categories, records and attachments
 * are deleted over the connection, and the source worker's records go to the target worker. A
 * failed open, delete, query or insert ends the import with false. No transaction is begun or
 * rolled back here, so undoing the deletes is up to the caller.
 */
#include "SQLiteImport.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "IKestruneDataLayer.h"
#include "IKestruneRecordSet.h"
#include "KestruneQueryIds.h"
#include "PgSupport.h"
#include "SingleParameter.h"
#include "platform/text.h"

namespace kestrunedlpg {
namespace fs = std::filesystem;
namespace {

// A copy of the user's file in the temp folder, removed with its journal
// files at scope end. Opening a library writes to it (write test, upgrade).
class TempCopy {
public:
  explicit TempCopy(const fs::path& source) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "kestrune-import-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    close(fd);
    // Stored before the copy is tried, so the destructor also removes the file when copying fails.
    path_ = pattern;
    // mkstemp has already created the file, so the copy must be allowed to overwrite it.
    if (!fs::copy_file(source, path_, fs::copy_options::overwrite_existing, ec)) ok_ = false;
    else ok_ = !ec;
  }
  TempCopy(const TempCopy&) = delete;
  TempCopy& operator=(const TempCopy&) = delete;
  ~TempCopy() {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
      if (!path_.empty()) fs::remove(path_.string() + suffix, ec);
    }
  }
  bool ok() const { return ok_; }
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
  bool ok_ = false;
};

// Worker records of one query, taken from the set for one insert call.
std::vector<IKestruneRecord*> Records(IKestruneRecordSet* set) {
  std::vector<IKestruneRecord*> records;
  int count = 0;
  set->GetCount(&count);
  for (int i = 0; i < count; ++i) {
    IKestruneRecord* record = nullptr;
    if (SUCCEEDED(set->GetRecord(i, &record))) records.push_back(record);
  }
  return records;
}

// An empty list counts as success without a call, so a category without items does not end the
// import.
HRESULT Insert(IKestruneDataWorker* target, std::vector<IKestruneRecord*>& records) {
  return records.empty() ? S_OK : target->InsertRecords(records.data(), static_cast<int>(records.size()));
}

// Categories first (they keep their ids), then the items of each category
// with their attachments but without the status fields.
bool CopyLibrary(IKestruneDataWorker* source, IKestruneDataWorker* target) {
  IKestruneRecordSet* categories = nullptr;
  if (FAILED(source->AcquireRecordSet(&categories, QUERY_CATEGORIES, nullptr, nullptr))) return false;
  std::vector<std::int32_t> ids;
  std::vector<IKestruneRecord*> taken;
  for (IKestruneRecord* category : Records(categories)) {
    std::int32_t id = 0;
    // A category whose id cannot be read is left out, and its items with it, since the ids drive
    // the second loop.
    if (FAILED(category->GetInt(KFIELD_CAT_ID, &id))) continue;
    ids.push_back(id);
    taken.push_back(category);
  }
  // Inserted before the set is released, because the pointers in the list come from that set.
  bool ok = SUCCEEDED(Insert(target, taken));
  source->ReleaseRecordSet(&categories);

  for (std::size_t i = 0; ok && i < ids.size(); ++i) {
    IKestruneRecordSet* items = nullptr;
    if (FAILED(source->AcquireRecordSet(&items, QUERY_CATEGORY_ITEMS_ATTACHMENTS, nullptr,
                                        kstorecore::SingleParameter(VT_INT, ids[i])))) {
      ok = false;
      break;
    }
    std::vector<IKestruneRecord*> records = Records(items);
    for (IKestruneRecord* item : records) {
      item->RemoveString(KFIELD_CUSTOMSTATUS);
      item->RemoveString(KFIELD_STATUSTARGET);
      item->RemoveInt(KFIELD_STATUS);
      item->RemoveDouble(KFIELD_STATUSBEGINDATE);
      item->RemoveDouble(KFIELD_STATUSENDDATE);
    }
    ok = SUCCEEDED(Insert(target, records));
    source->ReleaseRecordSet(&items);
  }
  return ok;
}

}  // namespace

bool ImportSQLiteLibrary(PGconn* connection, IKestruneDataWorker* target, const std::u16string& path) {
  const TempCopy copy(fs::path(plat::Utf16ToUtf8(path)));
  if (!copy.ok()) return false;
  IKestruneDataLayer* sqlite = nullptr;
  if (FAILED(QuorCreate(u"KestruneDL", u"IKestruneDataLayer", &sqlite)) || !sqlite) return false;
  int result = 0;
  const std::u16string connectionText = u"O|" + plat::Utf8ToUtf16(copy.path().string());
  IKestruneDataWorker* source = nullptr;
  // If Open fails, source stays null, which the release below tests for.
  bool ok = SUCCEEDED(sqlite->Open(connectionText.c_str(), &result)) &&
            SUCCEEDED(sqlite->AcquireDataWorker(&source)) && source;
  // The imported categories replace the default ones.
  for (const char* sql : {"delete from KESTRUNE_CATEGORIES;", "delete from KESTRUNE_RECORDS;",
                          "delete from KESTRUNE_ATTACHMENTS;"}) {
    // Once ok is false no delete is sent, so a file that cannot be opened leaves the present rows
    // alone.
    ok = ok && ExecOk(connection, sql);
  }
  ok = ok && CopyLibrary(source, target);
  // The worker goes back before its layer is closed; the temp copy is removed afterwards, when the
  // function returns.
  if (source) sqlite->ReleaseDataWorker(&source);
  sqlite->Close();
  sqlite->Release();
  return ok;
}

}  // namespace kestrunedlpg
