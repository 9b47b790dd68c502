/*
 * Opens or creates a library file and hands out workers for it. Open splits the connection text
 * into mode and path, then checks or builds the file over a short-lived engine connection. The
 * text and path are recorded only after success, and the other methods depend on them:
 * AcquireDataWorker refuses while the text is empty and otherwise opens new workers with it, and
 * CheckIntegrity opens the path anew. Open runs Close first, so a failed Open leaves no earlier
 * library behind.
 */
#include "DataLayer.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "FileInUse.h"
#include "KestruneRes/ResourceIds.h"
#include "LibraryLocation.h"
#include "ModuleResource.h"
#include "SQLiteCalls.h"
#include "SQLiteSchema.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace kestrunedl {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kDefaultCategoryNamesMax = 259;

// An engine connection closed when it goes out of scope.
class Connection {
public:
  Connection(const std::string& path, int flags) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      // The engine can hand back a handle even when the open fails, and that one has to be closed
      // as well.
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { sqlite3_close(db_); }
  sqlite3* get() const { return db_; }

private:
  sqlite3* db_ = nullptr;
};

std::vector<std::u16string> DefaultCategoryNames() {
  std::u16string names = LoadModuleString(IDS_DEFAULT_CATEGORIES);
  // The cut comes before the split, so a name that crosses the limit is kept in shortened form.
  if (names.size() > kDefaultCategoryNamesMax) names.resize(kDefaultCategoryNamesMax);
  return plat::Split(names, u"|", plat::EmptyParts::Drop);
}

}  // namespace

CKestruneDataLayer::CKestruneDataLayer() { AdoptResourceHandle(); }

CKestruneDataLayer::~CKestruneDataLayer() = default;

HRESULT CKestruneDataLayer::Open(const char16_t* connection, int* result) {
  Close();
  const LibraryLocation location = ParseLibraryLocation(connection);
  const bool open = plat::EqualsNoCaseAscii(location.mode, u"O");
  if (!open && !plat::EqualsNoCaseAscii(location.mode, u"N")) return E_FAIL;
  const int code = open ? OpenExisting(location.enginePath) : CreateNew(location.enginePath);
  // The caller gets the code on failure too, except for a mode other than O or N, which has
  // returned before this.
  if (result) *result = code;
  if (code != OPEN_OK) {
    m_userData = 0;
    return E_FAIL;
  }
  m_connection = connection;
  m_enginePath = location.enginePath;
  return S_OK;
}

int CKestruneDataLayer::OpenExisting(const std::string& enginePath) {
  std::error_code ec;
  // Tested apart so that a missing file has its own code; without SQLITE_OPEN_CREATE the open
  // below would fail too, but as OPEN_OPEN_FAILED.
  if (!fs::exists(fs::path(enginePath), ec)) return OPEN_FILE_MISSING;
  Connection db(enginePath, SQLITE_OPEN_READWRITE);
  if (!db.get()) return OPEN_OPEN_FAILED;
  SQLiteCalls calls(db.get());
  bool readOnly = false;
  if (!CheckAndUpgradeLibrary(calls, &readOnly)) return OPEN_CHECK_FAILED;
  if (readOnly) m_userData |= LIBRARY_USERDATA_READONLY;
  return OPEN_OK;
}

int CKestruneDataLayer::CreateNew(const std::string& enginePath) {
  const fs::path file = fs::path(enginePath);
  std::error_code ec;
  // An old file has to go first, since opening it would keep the tables it already holds.
  if (fs::exists(file, ec)) {
    // A file another process holds open stays where it is, and so does a
    // folder of that name.
    if (fs::is_directory(file, ec) || FileInUse(file) || !fs::remove(file, ec) || ec) return OPEN_DELETE_FAILED;
  }
  Connection db(enginePath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!db.get()) return OPEN_CREATE_FAILED;
  SQLiteCalls calls(db.get());
  if (!CreateLibrary(calls, DefaultCategoryNames())) return OPEN_SCHEMA_FAILED;
  return OPEN_OK;
}

HRESULT CKestruneDataLayer::Close() {
  m_workers.CloseAll();
  m_connection.clear();
  m_enginePath.clear();
  m_userData = 0;
  return S_OK;
}

HRESULT CKestruneDataLayer::GetConnectionString(const char16_t** connection) {
  // The pointer leads into m_connection, so it holds only until the next Open or Close.
  if (!connection || m_connection.empty()) return E_FAIL;
  *connection = m_connection.c_str();
  return S_OK;
}

HRESULT CKestruneDataLayer::SetUserData(std::uint64_t value) {
  // Replaces every bit, so a caller that changes one has to start from GetUserData to keep
  // LIBRARY_USERDATA_READONLY.
  m_userData = value;
  return S_OK;
}

HRESULT CKestruneDataLayer::GetUserData(std::uint64_t* value) {
  if (!value) return E_FAIL;
  *value = m_userData;
  return S_OK;
}

HRESULT CKestruneDataLayer::AcquireDataWorker(IKestruneDataWorker** worker) {
  if (!worker) return E_FAIL;
  *worker = nullptr;
  if (m_connection.empty()) {
    plat::DebugPrint(
        u"Warning: CKestruneDataLayer::AcquireDataWorker failed because m_szConnectionString(%s) is empty.\n",
        m_connection);
    return E_FAIL;
  }
  return m_workers.Acquire(worker, [this]() -> IKestruneDataWorker* {
    IKestruneDataWorker* created = nullptr;
    if (FAILED(QuorCreate(u"KestruneDL", u"IKestruneDataWorker", &created)) || !created) return nullptr;
    if (FAILED(created->Open(m_connection.c_str()))) {
      // The list gets null for a worker that cannot open, so its reference has to be given back
      // here.
      created->Close();
      created->Release();
      return nullptr;
    }
    return created;
  });
}

HRESULT CKestruneDataLayer::ReleaseDataWorker(IKestruneDataWorker** worker) { return m_workers.Release(worker); }

HRESULT CKestruneDataLayer::CheckIntegrity(int* ok) {
  // Failures answer S_OK as well: the result is in *ok, which stays 0 unless the check ran and
  // passed.
  if (!ok) return S_OK;
  *ok = 0;
  if (m_enginePath.empty()) return S_OK;
  Connection db(m_enginePath, SQLITE_OPEN_READONLY);
  if (!db.get()) return S_OK;
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db.get(), "pragma integrity_check;", -1, &check, nullptr) == SQLITE_OK &&
      sqlite3_step(check) == SQLITE_ROW) {
    const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    *ok = answer && sqlite3_stricmp(answer, "ok") == 0 ? 1 : 0;
  }
  sqlite3_finalize(check);
  return S_OK;
}

HRESULT CKestruneDataLayer::GetConnectionState(int* state) {
  if (!state) return E_FAIL;
  *state = LIBRARY_CONNECTED;
  return S_OK;
}

}  // namespace kestrunedl
