#pragma once
// The data layer of a library store: opens a library by its connection text
// and hands out data workers, each with its own connection. Implemented by the
// SQLite store (KestruneDL) and the PostgreSQL store (KestruneDLPG).
#include <cstdint>

#include "QuorCom.h"

class IKestruneDataWorker;

// LibraryOpenResult: the result codes of IKestruneDataLayer::Open.
enum : int {
  OPEN_OK = 0,
  // SQLite store
  OPEN_CREATE_FAILED = 1,
  OPEN_DELETE_FAILED = 2,
  OPEN_SCHEMA_FAILED = 3,
  OPEN_OPEN_FAILED = 4,
  OPEN_FILE_MISSING = 5,
  OPEN_CHECK_FAILED = 6,
  // PostgreSQL store
  OPEN_CONNECT_FAILED = 7,
  OPEN_LOGIN_FAILED = 8,
  OPEN_NOT_INITIALISED = 10,
  OPEN_CREATED = 12,
  OPEN_SERVER_TOO_OLD = 13,
};

// Bit 0 of the layer's user data: the SQLite library file is read-only.
constexpr std::uint64_t LIBRARY_USERDATA_READONLY = 1;

// GetConnectionState: the library answers (or none is open), or the
// connection to its server is lost and the layer is trying to connect again.
enum : int {
  LIBRARY_CONNECTED = 0,
  LIBRARY_CONNECTION_LOST = 1,
};

class IKestruneDataLayer : public IRoot {
public:
  // Opens (or creates) the library the connection text names; `result`
  // receives a LibraryOpenResult code.
  virtual HRESULT Open(const char16_t* connection, int* result) = 0;
  // Closes and releases every worker still out; forgets the library.
  virtual HRESULT Close() = 0;
  // Points `connection` at the stored text (valid until the next Open/Close).
  virtual HRESULT GetConnectionString(const char16_t** connection) = 0;
  virtual HRESULT SetUserData(std::uint64_t value) = 0;
  virtual HRESULT GetUserData(std::uint64_t* value) = 0;
  // The worker stays owned by the layer: give it back with ReleaseDataWorker,
  // never Release it.
  virtual HRESULT AcquireDataWorker(IKestruneDataWorker** worker) = 0;
  virtual HRESULT ReleaseDataWorker(IKestruneDataWorker** worker) = 0;
  // `ok` is 1 when the library passes the engine's integrity check, else 0.
  virtual HRESULT CheckIntegrity(int* ok) = 0;
  // Whether the open library's server answers: LIBRARY_CONNECTED, or
  // LIBRARY_CONNECTION_LOST from the moment a worker finds its connection
  // broken until the layer has connected again. Any thread may ask.
  virtual HRESULT GetConnectionState(int* state) = 0;
  // While the connection is lost, tries to connect again at once instead of
  // after the next wait (the attempt runs on the layer's own thread); S_FALSE
  // when nothing is lost.
  virtual HRESULT Reconnect() = 0;

protected:
  ~IKestruneDataLayer() = default;
};
