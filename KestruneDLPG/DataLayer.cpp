/*
 * Opens a PostgreSQL library in one of two ways and then serves workers from it. Open makes a
 * short-lived connection for the version check, the probe, library creation and login. Without a
 * password it only probes and leaves a read-only library; with one it logs in, or first creates
 * the library in a single transaction. The resulting LibraryConnection is shared with the workers,
 * which open their own sessions through it. AcquireDataWorker therefore needs a preceding Open
 * that set m_library, and Close drops it again.
 */
#include "DataLayer.h"

#include "DataWorker.h"
#include "KestruneRes/ResourceIds.h"
#include "PgLogin.h"
#include "PgSchema.h"
#include "PgSupport.h"
#include "SQLiteImport.h"
#include "platform/diag.h"
#include "platform/resource.h"
#include "platform/text.h"

namespace kestrunedlpg {
namespace {

constexpr int kDefaultCategoryNamesMax = 260;  // 259 characters and the NUL
// Creators of a library on one server take turns on this advisory lock.
constexpr const char* kCreationLock = "SELECT pg_advisory_xact_lock(4919235847101);";

struct ConnectionFinish {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
using PgConnection = std::unique_ptr<PGconn, ConnectionFinish>;

// Splits the resource text at "|" and drops empty parts, so "A||B" yields A and B. A missing
// module or string gives an empty list rather than an error.
std::vector<std::string> DefaultCategoryNames(HMODULE resources) {
  char16_t names[kDefaultCategoryNamesMax] = {};
  if (!resources || LoadStringW(resources, IDS_DEFAULT_CATEGORIES, names, kDefaultCategoryNamesMax) <= 0) return {};
  std::vector<std::string> list;
  for (const std::u16string& name : plat::Split(names, u"|", plat::EmptyParts::Drop))
    list.push_back(plat::Utf16ToUtf8(name));
  return list;
}

// The one VALUE of the property `name`, or nothing unless exactly one row.
bool ReadProperty(PGconn* connection, const std::string& name, std::string* value) {
  PgParams params;
  params.AddText(name);
  std::string diagnostic;
  const PgResult result =
      PrepareAndExecute(connection, "SELECT VALUE FROM KESTRUNE_PROPERTIES WHERE NAME=$1;", params, 0, &diagnostic);
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1) return false;
  *value = PQgetvalue(result.get(), 0, 0);
  return true;
}

}  // namespace

CKestruneDataLayer::CKestruneDataLayer() { QuorGetResource(&m_resources); }

CKestruneDataLayer::~CKestruneDataLayer() { Close(); }

// Closes whatever was open first, so a failed Open leaves the layer closed. The result code is set
// ahead of each step that can fail, and an early return then reports the right stage.
HRESULT CKestruneDataLayer::Open(const char16_t* connection, int* result) {
  int ignored = 0;
  if (!result) result = &ignored;
  Close();
  const ConnectionParts parts = SplitConnectionText(connection);
  *result = OPEN_CONNECT_FAILED;
  if (!parts.any) return E_FAIL;
  const std::string conninfo = plat::Utf16ToUtf8(parts.conninfo);
  const PgConnection server(Connect(conninfo));
  if (!server) return E_FAIL;

  const std::u16string tooOld = ServerTooOldMessage(PQserverVersion(server.get()), m_resources);
  if (!tooOld.empty()) {
    MessageBoxW(nullptr, tooOld.c_str(), u"Kestrune Library", MB_OK | MB_ICONWARNING);
    *result = OPEN_SERVER_TOO_OLD;
    return E_FAIL;
  }

  // Both probe outcomes return S_OK, so the caller has to read the result code to learn whether a
  // library exists.
  if (parts.password.empty()) {
    // The probe: is there a library? Workers of this open may only read.
    *result = HasCollectionVersion(server.get()) ? OPEN_OK : OPEN_NOT_INITIALISED;
    m_connection = parts.conninfo;
    m_library = std::make_shared<LibraryConnection>(conninfo, true);
    return S_OK;
  }

  *result = OPEN_LOGIN_FAILED;
  // With no library present, the password supplied here becomes the admin password of the new one.
  if (!HasCollectionVersion(server.get())) {
    switch (CreateAndImport(server.get(), parts.password, parts.importPath)) {
      case Creation::Created:
        *result = OPEN_CREATED;
        return S_OK;
      case Creation::Failed:
        *result = OPEN_SCHEMA_FAILED;
        return E_FAIL;
      case Creation::Exists:
        break;  // another client made it meanwhile: log in to it
    }
  }
  if (!CheckLogin(server.get(), parts.user, parts.password)) return E_FAIL;
  // Runs only after a successful login, so the read-only probe path above never reaches it.
  EnsureCategoryOrderColumn(server.get());
  m_connection = parts.conninfo;
  m_library = std::make_shared<LibraryConnection>(conninfo, false);
  *result = OPEN_OK;
  return S_OK;
}

CKestruneDataLayer::Creation CKestruneDataLayer::CreateAndImport(PGconn* connection, const std::u16string& password,
                                                                 const std::u16string& importPath) {
  // One transaction: a failed step leaves the database as it was.
  if (!ExecOk(connection, "BEGIN TRANSACTION;")) return Creation::Failed;
  // The lock lasts until the transaction ends. A second creator waits here and, once the first has
  // committed, finds that library in the probe below; probing before the lock would let both go on
  // to create one.
  if (!ExecOk(connection, kCreationLock)) {
    ExecOk(connection, "ROLLBACK TRANSACTION;");
    return Creation::Failed;
  }
  // The probe statement fails on an empty database; the savepoint keeps the
  // transaction usable.
  ExecOk(connection, "SAVEPOINT probe;");
  if (HasCollectionVersion(connection)) {
    ExecOk(connection, "ROLLBACK TRANSACTION;");
    return Creation::Exists;
  }
  // After a failed statement PostgreSQL rejects everything else in the transaction until it is
  // rolled back to a savepoint.
  ExecOk(connection, "ROLLBACK TO SAVEPOINT probe;");

  const std::string adminHash = HashPassword(password);
  bool ok = !adminHash.empty() && CreateLibrary(connection, DefaultCategoryNames(m_resources), adminHash);
  if (ok && !importPath.empty()) {
    // The import writes through this same session, so its rows belong to the creation transaction.
    // An attached connection is not owned by the worker, which is why its Close leaves the session
    // open for the commit below.
    auto* target = static_cast<CKestruneDataWorker*>(
        static_cast<IKestruneDataWorker*>(QuorNewObject<CKestruneDataWorker, IKestruneDataWorker>()));
    target->AttachConnection(connection);
    target->JoinOpenTransaction();
    ok = ImportSQLiteLibrary(connection, target, importPath);
    target->Close();
    target->Release();
  }
  if (!ok) {
    ExecOk(connection, "ROLLBACK TRANSACTION;");
    return Creation::Failed;
  }
  return Commit(connection) ? Creation::Created : Creation::Failed;
}

// "admin" is matched against its own property row, in SQL. Other names are looked up in the
// AdminUsers list, where name and hash must match at the same position. The comparison is exact,
// so "Admin" goes to the list.
bool CKestruneDataLayer::CheckLogin(PGconn* connection, const std::u16string& user, const std::u16string& password) {
  const std::string hash = HashPassword(password);
  if (hash.empty()) return false;
  if (user == u"admin") {
    PgParams params;
    params.AddText("admin");
    params.AddText(hash);
    std::string diagnostic;
    const PgResult result = PrepareAndExecute(
        connection, "SELECT NAME FROM KESTRUNE_PROPERTIES WHERE NAME=$1 AND VALUE=$2;", params, 0, &diagnostic);
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) == 1;
  }
  std::string list;
  if (!ReadProperty(connection, "AdminUsers", &list)) return false;
  const std::u16string hash16 = plat::Utf8ToUtf16(hash);
  std::vector<std::u16string> names, hashes;
  kestrune::ParseUserList(plat::Utf8ToUtf16(list), names, hashes);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == user && hashes[i] == hash16) return true;
  }
  return false;
}

// Workers are closed before the layer gives up its share of the library. Open calls this too, so
// user data set before an Open is back to 0 afterwards.
HRESULT CKestruneDataLayer::Close() {
  m_workers.CloseAll();
  m_connection.clear();
  m_library.reset();
  m_userData = 0;
  return S_OK;
}

// The pointer refers to m_connection itself and holds only until the next Open or Close.
HRESULT CKestruneDataLayer::GetConnectionString(const char16_t** connection) {
  if (!connection || m_connection.empty()) return E_FAIL;
  *connection = m_connection.c_str();
  return S_OK;
}

HRESULT CKestruneDataLayer::SetUserData(std::uint64_t value) {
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
  if (!m_library) return E_FAIL;
  if (m_library->Lost()) return KESTRUNE_E_CONNECTION_LOST;
  const HRESULT hr = m_workers.Acquire(worker, [this]() -> IKestruneDataWorker* {
    auto* created = static_cast<CKestruneDataWorker*>(
        static_cast<IKestruneDataWorker*>(QuorNewObject<CKestruneDataWorker, IKestruneDataWorker>()));
    // Opens the worker's server session at once, so a connection failure shows up here and not at
    // its first query.
    if (FAILED(created->OpenSession(m_library))) {
      created->Close();
      created->Release();
      return nullptr;
    }
    return created;
  });
  // The connection may be found lost while the worker is being made; checking again turns the
  // general failure into the specific code.
  return FAILED(hr) && m_library->Lost() ? KESTRUNE_E_CONNECTION_LOST : hr;
}

HRESULT CKestruneDataLayer::ReleaseDataWorker(IKestruneDataWorker** worker) { return m_workers.Release(worker); }

HRESULT CKestruneDataLayer::CheckIntegrity(int*) { return E_NOTIMPL; }

// A closed layer also reports LIBRARY_CONNECTED, because a loss is known only through m_library.
HRESULT CKestruneDataLayer::GetConnectionState(int* state) {
  if (!state) return E_FAIL;
  *state = m_library && m_library->Lost() ? LIBRARY_CONNECTION_LOST : LIBRARY_CONNECTED;
  return S_OK;
}

// S_FALSE counts as success for SUCCEEDED, so callers must compare with S_OK.
HRESULT CKestruneDataLayer::Reconnect() { return m_library && m_library->RetryNow() ? S_OK : S_FALSE; }

}  // namespace kestrunedlpg
