#include "PgSupport.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>

#include "KestruneConnInfo.h"
#include "platform/diag.h"
#include "platform/text.h"

namespace kestrunedlpg {
namespace {

std::string BigEndian(std::uint64_t value, int bytes) {
  std::string out(static_cast<std::size_t>(bytes), '\0');
  for (int i = bytes - 1; i >= 0; --i, value >>= 8) out[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
  return out;
}

std::uint64_t ReadBigEndian(const char* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Walks the elements of a one-dimensional binary array: a header of five
// int32 (dimensions, null flag, element type, element count, lower bound),
// then a length (-1 for null) and the bytes of each element. `take` gets
// each element's position and bytes; null and empty elements are passed over.
template <class Take>
std::size_t WalkArray(const char* bytes, int length, Take take) {
  if (!bytes || length < 20 || ReadInt32(bytes) != 1) return 0;
  const std::int32_t count = ReadInt32(bytes + 12);
  if (count <= 0) return 0;
  int offset = 20;
  for (std::int32_t i = 0; i < count && offset + 4 <= length; ++i) {
    const std::int32_t size = ReadInt32(bytes + offset);
    offset += 4;
    if (size <= 0) continue;
    if (size > length - offset) break;
    take(static_cast<std::size_t>(i), bytes + offset, size);
    offset += size;
  }
  return static_cast<std::size_t>(count);
}

}  // namespace

void PgParams::Add(Oid type, std::string value, int format, bool null) {
  types_.push_back(type);
  lengths_.push_back(static_cast<int>(value.size()));
  values_.push_back(std::move(value));
  nulls_.push_back(null);
  formats_.push_back(format);
}

void PgParams::AddInt4(std::int32_t value) { Add(kOidInt4, BigEndian(static_cast<std::uint32_t>(value), 4), 1, false); }
void PgParams::AddInt8(std::int64_t value) { Add(kOidInt8, BigEndian(static_cast<std::uint64_t>(value), 8), 1, false); }
void PgParams::AddFloat8(double value) { Add(kOidFloat8, BigEndian(std::bit_cast<std::uint64_t>(value), 8), 1, false); }
void PgParams::AddText(std::string_view utf8) { Add(kOidText, std::string(utf8), 0, false); }
void PgParams::AddBytea(const void* bytes, int size) {
  Add(kOidBytea, std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size)), 1, false);
}
void PgParams::AddNull(Oid type) { Add(type, {}, 1, true); }

std::vector<const char*> PgParams::Values() const {
  std::vector<const char*> values;
  values.reserve(values_.size());
  for (std::size_t i = 0; i < values_.size(); ++i) values.push_back(nulls_[i] ? nullptr : values_[i].c_str());
  return values;
}

bool StatusOk(const PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  return result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}

std::string FailureText(const char* prefix, const PGresult* result) {
  return std::string(prefix) + " failed: (" + std::to_string(static_cast<int>(PQresultStatus(result))) + ") " +
         (result ? PQresultErrorMessage(result) : "no result") + "\r\n";
}

PgResult PrepareAndExecute(PGconn* connection, const char* sql, const PgParams& params, int resultFormat,
                           std::string* diagnostic) {
  if (!connection) {
    diagnostic->append("PQprepare failed: (7) no connection\r\n");
    return nullptr;
  }
  const PgResult prepared(PQprepare(connection, "", sql, params.Count(), params.Types()));
  if (!StatusOk(prepared.get())) diagnostic->append(FailureText("PQprepare", prepared.get()));
  const std::vector<const char*> values = params.Values();
  PgResult result(PQexecPrepared(connection, "", params.Count(), values.empty() ? nullptr : values.data(),
                                 params.Lengths(), params.Formats(), resultFormat));
  if (!StatusOk(result.get())) diagnostic->append(FailureText("PQexecPrepared", result.get()));
  return result;
}

void PreparedStatements::Use(PGconn* connection) {
  connection_ = connection;
  prepared_.clear();
}

std::string PreparedStatements::Prepare(const char* sql, const PgParams& params, std::string* diagnostic) {
  // The name stands for the text: a connection shared with another worker
  // that prepared it already holds the same statement.
  char name[32];
  std::snprintf(name, sizeof name, "kestrune_%016zx", std::hash<std::string_view>()(sql));
  if (!prepared_.count(name)) {
    const PgResult prepared(PQprepare(connection_, name, sql, params.Count(), params.Types()));
    const char* state = PQresultErrorField(prepared.get(), PG_DIAG_SQLSTATE);
    if (StatusOk(prepared.get()) || (state && std::string_view(state) == "42P05")) {
      prepared_.insert(name);
    } else {
      diagnostic->append(FailureText("PQprepare", prepared.get()));
    }
  }
  return name;
}

PgResult PreparedStatements::Execute(const char* sql, const PgParams& params, int resultFormat,
                                     std::string* diagnostic) {
  if (!connection_) return PrepareAndExecute(connection_, sql, params, resultFormat, diagnostic);
  const std::string name = Prepare(sql, params, diagnostic);
  const std::vector<const char*> values = params.Values();
  PgResult result(PQexecPrepared(connection_, name.c_str(), params.Count(), values.empty() ? nullptr : values.data(),
                                 params.Lengths(), params.Formats(), resultFormat));
  if (!StatusOk(result.get())) diagnostic->append(FailureText("PQexecPrepared", result.get()));
  return result;
}

std::vector<PgResult> PreparedStatements::ExecuteEach(const char* sql, const std::vector<PgParams>& params,
                                                      int resultFormat, std::string* diagnostic) {
  std::vector<PgResult> results;
  results.reserve(params.size());
  if (params.empty()) return results;
  const auto oneByOne = [&] {
    for (const PgParams& one : params) results.push_back(Execute(sql, one, resultFormat, diagnostic));
    return std::move(results);
  };
  if (!connection_ || params.size() == 1 || PQpipelineStatus(connection_) != PQ_PIPELINE_OFF) return oneByOne();
  // Prepared before the pipeline: a refused prepare there would abort the
  // executions queued behind it.
  const std::string name = Prepare(sql, params.front(), diagnostic);
  if (!PQenterPipelineMode(connection_)) return oneByOne();
  // Runs of executions, each read back before the next is sent: the answers
  // of one run stay well within the socket's buffers, so neither side waits
  // on the other to read.
  constexpr std::size_t kRun = 256;
  for (std::size_t first = 0; first < params.size(); first += kRun) {
    const std::size_t end = std::min(params.size(), first + kRun);
    std::size_t sent = first;
    for (; sent < end; ++sent) {
      const std::vector<const char*> values = params[sent].Values();
      if (!PQsendQueryPrepared(connection_, name.c_str(), params[sent].Count(),
                               values.empty() ? nullptr : values.data(), params[sent].Lengths(),
                               params[sent].Formats(), resultFormat)) {
        break;
      }
    }
    PQpipelineSync(connection_);
    for (std::size_t i = first; i < end; ++i) {
      PgResult result(i < sent ? PQgetResult(connection_) : nullptr);
      if (result) {
        while (PGresult* rest = PQgetResult(connection_)) PQclear(rest);  // the end of this execution's answer
      }
      if (!StatusOk(result.get())) diagnostic->append(FailureText("PQexecPrepared", result.get()));
      results.push_back(std::move(result));
    }
    // Up to the sync point.
    while (PGresult* rest = PQgetResult(connection_)) {
      const bool sync = PQresultStatus(rest) == PGRES_PIPELINE_SYNC;
      PQclear(rest);
      if (sync) break;
    }
  }
  PQexitPipelineMode(connection_);
  return results;
}

bool ConnectionFailed(PGconn* connection, const PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  return (connection && PQstatus(connection) == CONNECTION_BAD) || (state && std::strncmp(state, "08", 2) == 0);
}

StatementEnd ForEachRow(PGconn* connection, const char* sql, const PgParams& params, std::string* diagnostic,
                        const std::function<bool(const PGresult*)>& row) {
  if (!connection) {
    diagnostic->append("PQprepare failed: (7) no connection\r\n");
    return StatementEnd::Refused;
  }
  const PgResult prepared(PQprepare(connection, "", sql, params.Count(), params.Types()));
  if (!StatusOk(prepared.get())) diagnostic->append(FailureText("PQprepare", prepared.get()));
  const std::vector<const char*> values = params.Values();
  if (!PQsendQueryPrepared(connection, "", params.Count(), values.empty() ? nullptr : values.data(),
                           params.Lengths(), params.Formats(), 1)) {
    diagnostic->append(std::string("PQexecPrepared failed: (7) ") + PQerrorMessage(connection) + "\r\n");
    return ConnectionFailed(connection, prepared.get()) ? StatementEnd::ConnectionFailed : StatementEnd::Refused;
  }
  PQsetSingleRowMode(connection);
  bool wanted = true;
  StatementEnd end = StatementEnd::Refused;
  while (PGresult* next = PQgetResult(connection)) {
    const PgResult result(next);
    switch (PQresultStatus(next)) {
      case PGRES_SINGLE_TUPLE:
        if (wanted) wanted = row(next);
        break;
      case PGRES_TUPLES_OK:
        end = StatementEnd::Complete;
        break;
      default:
        diagnostic->append(FailureText("PQexecPrepared", next));
        if (ConnectionFailed(connection, next)) end = StatementEnd::ConnectionFailed;
        break;
    }
  }
  // A statement that never completed on a connection now broken was cut off.
  return end == StatementEnd::Refused && ConnectionFailed(connection, nullptr) ? StatementEnd::ConnectionFailed : end;
}

PgResult Exec(PGconn* connection, const char* sql, std::string* diagnostic) {
  PgResult result(connection ? PQexec(connection, sql) : nullptr);
  if (!StatusOk(result.get())) diagnostic->append(FailureText("PQexec", result.get()));
  return result;
}

bool ExecOk(PGconn* connection, const char* sql) {
  std::string ignored;
  return StatusOk(Exec(connection, sql, &ignored).get());
}

bool Commit(PGconn* connection) {
  std::string ignored;
  const PgResult result = Exec(connection, "COMMIT TRANSACTION;", &ignored);
  if (StatusOk(result.get()) && std::strcmp(PQcmdStatus(result.get()), "COMMIT") == 0) return true;
  ExecOk(connection, "ROLLBACK TRANSACTION;");
  return false;
}

std::int32_t ReadInt32(const char* bytes) { return static_cast<std::int32_t>(ReadBigEndian(bytes, 4)); }
std::int64_t ReadInt64(const char* bytes) { return static_cast<std::int64_t>(ReadBigEndian(bytes, 8)); }
double ReadFloat8(const char* bytes) { return std::bit_cast<double>(ReadBigEndian(bytes, 8)); }

std::vector<std::int32_t> DecodeInt4Array(const char* bytes, int length) {
  std::vector<std::int32_t> values;
  const std::size_t count = WalkArray(bytes, length, [&values](std::size_t i, const char* element, int size) {
    if (size != 4) return;
    if (values.size() <= i) values.resize(i + 1);
    values[i] = ReadInt32(element);
  });
  values.resize(count);
  return values;
}

std::vector<std::string> DecodeByteaArray(const char* bytes, int length) {
  std::vector<std::string> values;
  const std::size_t count = WalkArray(bytes, length, [&values](std::size_t i, const char* element, int size) {
    if (values.size() <= i) values.resize(i + 1);
    values[i].assign(element, static_cast<std::size_t>(size));
  });
  values.resize(count);
  return values;
}

void DebugOutput(const std::string& utf8) { OutputDebugStringW(plat::Utf8ToUtf16(utf8).c_str()); }

namespace {
constexpr const char* kConnectTimeoutSeconds = "10";
}  // namespace

PGconn* Connect(const std::string& conninfo, bool readOnly) {
  // The text is read into keywords and values by libpq's own parser and
  // handed over as such, never as text: every value reaches the server as it
  // was written, and none is read again as connection text (dbname is not
  // expanded).
  const std::optional<std::vector<kestrune::ConnInfoSetting>> settings = kestrune::ParseConnInfo(conninfo);
  if (!settings) return nullptr;
  std::vector<const char*> keywords, values;
  bool timeout = false;
  for (const kestrune::ConnInfoSetting& setting : *settings) {
    keywords.push_back(setting.keyword.c_str());
    values.push_back(setting.value.c_str());
    timeout = timeout || setting.keyword == "connect_timeout";
  }
  // A server that does not answer at all (a host gone from the network) is
  // given up after a while, unless the text says how long to wait.
  if (!timeout) {
    keywords.push_back("connect_timeout");
    values.push_back(kConnectTimeoutSeconds);
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* connection = PQconnectdbParams(keywords.data(), values.data(), 0);
  if (PQstatus(connection) != CONNECTION_OK) {
    PQfinish(connection);
    return nullptr;
  }
  // Notices ("... does not exist, skipping") are no failures: keep them quiet.
  PQsetNoticeProcessor(connection, [](void*, const char*) {}, nullptr);
  // Compiling the catalogue's large statements just in time costs more than
  // it saves; servers without JIT refuse the setting, which changes nothing.
  ExecOk(connection, "SET jit = off;");
  if (readOnly && !ExecOk(connection, "SET default_transaction_read_only = on;")) {
    PQfinish(connection);
    return nullptr;
  }
  return connection;
}

}  // namespace kestrunedlpg
