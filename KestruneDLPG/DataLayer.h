#pragma once
// The data layer of the PostgreSQL store: reads the connection text, checks
// the server version and the login, creates a new library (importing an
// SQLite library into it when asked) and hands out data workers, each with a
// server connection of its own.
#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "LibraryConnection.h"
#include "WorkerList.h"
#include "platform/critsec.h"

namespace kestrunedlpg {

class CKestruneDataLayer : public IKestruneDataLayer, public CQuorObjectRoot {
public:
  CKestruneDataLayer();
  ~CKestruneDataLayer();
  CKestruneDataLayer(const CKestruneDataLayer&) = delete;
  CKestruneDataLayer& operator=(const CKestruneDataLayer&) = delete;

  HRESULT Open(const char16_t* connection, int* result) override;
  HRESULT Close() override;
  HRESULT GetConnectionString(const char16_t** connection) override;
  HRESULT SetUserData(std::uint64_t value) override;
  HRESULT GetUserData(std::uint64_t* value) override;
  HRESULT AcquireDataWorker(IKestruneDataWorker** worker) override;
  HRESULT ReleaseDataWorker(IKestruneDataWorker** worker) override;
  HRESULT CheckIntegrity(int* ok) override;
  HRESULT GetConnectionState(int* state) override;
  HRESULT Reconnect() override;

private:
  enum class Creation { Created, Exists, Failed };
  Creation CreateAndImport(PGconn* connection, const std::u16string& password, const std::u16string& importPath);
  bool CheckLogin(PGconn* connection, const std::u16string& user, const std::u16string& password);

  HMODULE m_resources = nullptr;
  std::u16string m_connection;
  // The open library's sessions, shared with the workers; none while closed.
  std::shared_ptr<LibraryConnection> m_library;
  std::uint64_t m_userData = 0;
  kstorecore::WorkerList m_workers;
};

}  // namespace kestrunedlpg
