/*
 * Puts the engine calls behind one retry and error rule. Each wrapper passes Run a lambda, so a
 * retry repeats the whole engine call with the same arguments, and Run hands the last answer to
 * Report. Finalize goes straight to Report. Error text and failure count build up in the object,
 * and under OnFailure::Stop that count also blocks later calls through Run.
 */
#include "SQLiteCalls.h"

#include <chrono>
#include <thread>

namespace kestrunedl {
namespace {
constexpr int kTries = 3;
constexpr auto kBusyPause = std::chrono::milliseconds(50);

// ROW and DONE are the normal answers of a step; counted as failures, they would end a stopping
// operation at its first row.
bool Succeeded(int rc) { return rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE; }
}  // namespace

template <class Call>
int SQLiteCalls::Run(const char* name, Call call) {
  // A stopped operation makes no further call and adds no further line.
  if (onFailure_ == OnFailure::Stop && Failed()) return SQLITE_ABORT;
  int rc = call();
  // A call that stays busy is made three times with two pauses, so the thread blocks about 100 ms
  // before the single error line is added.
  for (int tried = 1; rc == SQLITE_BUSY && tried < kTries; ++tried) {
    std::this_thread::sleep_for(kBusyPause);
    rc = call();
  }
  return Report(name, rc);
}

int SQLiteCalls::Report(const char* name, int rc) {
  if (Succeeded(rc)) return rc;
  ++failures_;
  errors_ += name;
  if (rc == SQLITE_BUSY) {
    errors_ += " failed because the database is busy.\n";
  } else {
    // The engine's message describes its latest call on this connection, so it has to be read
    // before another call is made.
    errors_ += " failed: (" + std::to_string(rc) + ") " + (db_ ? sqlite3_errmsg(db_) : "no connection") + "\n";
  }
  return rc;
}

int SQLiteCalls::Exec(const char* sql) {
  // No message pointer is passed: Report takes the text from the connection, and nothing has to be
  // freed.
  return Run("sqlite3_exec", [&] { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); });
}

int SQLiteCalls::Prepare(const char* sql, sqlite3_stmt** statement) {
  return Run("sqlite3_prepare", [&] {
    *statement = nullptr;
    return sqlite3_prepare_v2(db_, sql, -1, statement, nullptr);
  });
}

int SQLiteCalls::BindInt(sqlite3_stmt* statement, int index, std::int32_t value) {
  return Run("sqlite3_bind_int", [&] { return sqlite3_bind_int(statement, index, value); });
}

int SQLiteCalls::BindInt64(sqlite3_stmt* statement, int index, std::int64_t value) {
  return Run("sqlite3_bind_int64", [&] { return sqlite3_bind_int64(statement, index, value); });
}

int SQLiteCalls::BindDouble(sqlite3_stmt* statement, int index, double value) {
  return Run("sqlite3_bind_double", [&] { return sqlite3_bind_double(statement, index, value); });
}

int SQLiteCalls::BindText16(sqlite3_stmt* statement, int index, const char16_t* text, bool copy) {
  return Run("sqlite3_bind_text16", [&] {
    // The length -1 makes the engine read up to the terminating zero. Without a copy, the text
    // must stay unchanged until the parameter is bound anew or the statement finalized.
    return sqlite3_bind_text16(statement, index, text, -1, copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
  });
}

int SQLiteCalls::BindBlob(sqlite3_stmt* statement, int index, const void* bytes, int size, bool copy) {
  return Run("sqlite3_bind_blob", [&] {
    // A zero-length blob is still a blob, not NULL.
    if (size == 0) return sqlite3_bind_zeroblob(statement, index, 0);
    return sqlite3_bind_blob(statement, index, bytes, size, copy ? SQLITE_TRANSIENT : SQLITE_STATIC);
  });
}

int SQLiteCalls::BindNull(sqlite3_stmt* statement, int index) {
  return Run("sqlite3_bind_null", [&] { return sqlite3_bind_null(statement, index); });
}

int SQLiteCalls::Step(sqlite3_stmt* statement) {
  return Run("sqlite3_step", [&] { return sqlite3_step(statement); });
}

int SQLiteCalls::Finalize(sqlite3_stmt* statement) {
  // Made once: the statement is gone after the call, whatever it answers (a
  // busy answer repeats the last step's).
  return Report("sqlite3_finalize", sqlite3_finalize(statement));
}

}  // namespace kestrunedl
