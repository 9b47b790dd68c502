#pragma once
// Engine calls of the SQLite store under its busy rule: a call answered
// SQLITE_BUSY is made again after 50 ms, three tries in all. Every failed
// call appends a line to the operation's error text. By default the
// operation goes on; a write stops at its first failure instead, because the
// engine may have rolled the whole transaction back already (SQLITE_FULL,
// SQLITE_IOERR, SQLITE_NOMEM, a busy lock) and any later statement would then
// be stored on its own in autocommit mode.
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace kestrunedl {

class SQLiteCalls {
public:
  enum class OnFailure { GoOn, Stop };
  explicit SQLiteCalls(sqlite3* db, OnFailure onFailure = OnFailure::GoOn) : db_(db), onFailure_(onFailure) {}

  int Exec(const char* sql);
  int Prepare(const char* sql, sqlite3_stmt** statement);
  int BindInt(sqlite3_stmt* statement, int index, std::int32_t value);
  int BindInt64(sqlite3_stmt* statement, int index, std::int64_t value);
  int BindDouble(sqlite3_stmt* statement, int index, double value);
  // The engine keeps its own copy of texts and blobs only when `copy` is set.
  int BindText16(sqlite3_stmt* statement, int index, const char16_t* text, bool copy);
  int BindBlob(sqlite3_stmt* statement, int index, const void* bytes, int size, bool copy);
  int BindNull(sqlite3_stmt* statement, int index);
  int Step(sqlite3_stmt* statement);
  // Made even after a failure under OnFailure::Stop: it releases the
  // statement and writes nothing.
  int Finalize(sqlite3_stmt* statement);

  sqlite3* Connection() const { return db_; }
  // True while the connection is outside any transaction: after a failed
  // write this tells that the engine has already rolled it back.
  bool Autocommit() const { return sqlite3_get_autocommit(db_) != 0; }
  // Lines of the calls that failed since construction (or ClearErrors).
  const std::string& Errors() const { return errors_; }
  bool Failed() const { return failures_ > 0; }
  int Failures() const { return failures_; }
  void ClearErrors() { errors_.clear(); failures_ = 0; }

private:
  template <class Call>
  int Run(const char* name, Call call);
  // Appends the error line of a failed answer; gives the answer back.
  int Report(const char* name, int rc);

  sqlite3* db_;
  OnFailure onFailure_;
  std::string errors_;
  int failures_ = 0;
};

// One prepared statement, finalized through the busy rule when it goes out
// of scope.
class SQLiteStatement {
public:
  SQLiteStatement(SQLiteCalls& calls, const char* sql) : calls_(calls) { calls_.Prepare(sql, &statement_); }
  SQLiteStatement(const SQLiteStatement&) = delete;
  SQLiteStatement& operator=(const SQLiteStatement&) = delete;
  ~SQLiteStatement() { calls_.Finalize(statement_); }

  sqlite3_stmt* get() const { return statement_; }
  int Step() { return calls_.Step(statement_); }

private:
  SQLiteCalls& calls_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace kestrunedl
