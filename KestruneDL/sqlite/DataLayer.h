#pragma once
// The data layer of the SQLite store: opens or creates a library file, tests
// and upgrades it, and hands out data workers that each hold a connection.
#include <cstdint>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "WorkerList.h"
#include "platform/critsec.h"

namespace kestrunedl {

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
  // A library file has no connection to lose.
  HRESULT GetConnectionState(int* state) override;
  HRESULT Reconnect() override { return S_FALSE; }

private:
  int OpenExisting(const std::string& enginePath);
  int CreateNew(const std::string& enginePath);

  std::u16string m_connection;  // the whole text of the last successful Open
  std::string m_enginePath;     // its path in UTF-8
  std::uint64_t m_userData = 0;
  kstorecore::WorkerList m_workers;
};

}  // namespace kestrunedl
