#pragma once
// Small helpers over libpq: results freed at scope end, statement parameters
// in the binary format, big-endian numbers and the binary array format.
#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kestrunedlpg {

// Type OIDs of the parameters the store sends.
constexpr Oid kOidBytea = 17;
constexpr Oid kOidInt8 = 20;
constexpr Oid kOidInt4 = 23;
constexpr Oid kOidText = 25;
constexpr Oid kOidFloat8 = 701;

struct ResultFree {
  void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, ResultFree>;

// Statement parameters with their types, values, lengths and formats, laid
// out as PQprepare and PQexecPrepared take them.
class PgParams {
public:
  void AddInt4(std::int32_t value);
  void AddInt8(std::int64_t value);
  void AddFloat8(double value);
  void AddText(std::string_view utf8);  // text format
  void AddBytea(const void* bytes, int size);
  void AddNull(Oid type);

  int Count() const { return static_cast<int>(types_.size()); }
  const Oid* Types() const { return types_.empty() ? nullptr : types_.data(); }
  // Pointers into the stored values; valid until the next Add.
  std::vector<const char*> Values() const;
  const int* Lengths() const { return lengths_.empty() ? nullptr : lengths_.data(); }
  const int* Formats() const { return formats_.empty() ? nullptr : formats_.data(); }

private:
  void Add(Oid type, std::string value, int format, bool null);
  std::vector<Oid> types_;
  std::vector<std::string> values_;
  std::vector<bool> nulls_;
  std::vector<int> lengths_;
  std::vector<int> formats_;
};

bool StatusOk(const PGresult* result);
// "<prefix> failed: (<status>) <server message>\r\n".
std::string FailureText(const char* prefix, const PGresult* result);

// Prepares `sql` as the unnamed statement and runs it with `params`; failures
// are appended to `diagnostic`. Null when nothing could be sent.
PgResult PrepareAndExecute(PGconn* connection, const char* sql, const PgParams& params, int resultFormat,
                           std::string* diagnostic);
// The statements a worker runs on its connection, each prepared once under a
// name taken from its text and run by that name afterwards: a repeated write
// costs one round trip instead of two. Failures read as with
// PrepareAndExecute.
class PreparedStatements {
public:
  // The connection the statements run on from now; forgets what was prepared.
  void Use(PGconn* connection);
  PgResult Execute(const char* sql, const PgParams& params, int resultFormat, std::string* diagnostic);
  // Runs the statement once for each parameter list, sent in pipeline mode
  // and read back in order: one round trip for many executions. One result
  // per list, in the same order.
  std::vector<PgResult> ExecuteEach(const char* sql, const std::vector<PgParams>& params, int resultFormat,
                                    std::string* diagnostic);

private:
  // The name `sql` is prepared under on the connection.
  std::string Prepare(const char* sql, const PgParams& params, std::string* diagnostic);

  PGconn* connection_ = nullptr;
  std::unordered_set<std::string> prepared_;  // names prepared on connection_
};

// Whether a failure means the session is gone: libpq found the connection
// broken, or the server answered with an error of class 08 (connection
// exception). `result` may be null.
bool ConnectionFailed(PGconn* connection, const PGresult* result);

// How a statement ended.
enum class StatementEnd { Complete, Refused, ConnectionFailed };

// Prepares `sql` as the unnamed statement and runs it with binary results,
// handing them over a row at a time (each a result of one row, so a large
// answer is never held whole); `row` answers false to skip the rest.
// Complete when the statement ran to its end; failures are appended to
// `diagnostic`.
StatementEnd ForEachRow(PGconn* connection, const char* sql, const PgParams& params, std::string* diagnostic,
                        const std::function<bool(const PGresult*)>& row);
// Sends `sql` with PQexec; failures are appended to `diagnostic`.
PgResult Exec(PGconn* connection, const char* sql, std::string* diagnostic);
// True when `sql` ran and answered OK.
bool ExecOk(PGconn* connection, const char* sql);
// "COMMIT TRANSACTION;", checked by its command tag: a transaction the server
// had already aborted answers "ROLLBACK", which is no success.
bool Commit(PGconn* connection);

std::int32_t ReadInt32(const char* bytes);
std::int64_t ReadInt64(const char* bytes);
double ReadFloat8(const char* bytes);

// The elements of a one-dimensional binary array (int4[] or bytea[]). A null
// or empty element is skipped and decoding goes on with the next one.
std::vector<std::int32_t> DecodeInt4Array(const char* bytes, int length);
std::vector<std::string> DecodeByteaArray(const char* bytes, int length);

// Writes UTF-8 text to the debugger output.
void DebugOutput(const std::string& utf8);

// Opens a server connection from a keyword/value connection text (or URI),
// passed to the server as keywords and values: the one place where the store
// opens connections. Null (the connection finished) when the text cannot be
// read or the connection is not established. A read-only connection runs its
// transactions read-only. Without a "connect_timeout" of the text it waits 10
// seconds at most for a server that does not answer.
PGconn* Connect(const std::string& conninfo, bool readOnly = false);

}  // namespace kestrunedlpg
