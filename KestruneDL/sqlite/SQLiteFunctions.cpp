/*
 * Adds three SQL functions to a connection, one registration after the other. The two scalar
 * functions answer directly from their arguments. The aggregate collects a group's bytes in a heap
 * string, which the step function creates on the first row and the final function copies into the
 * result and deletes.
 */
#include "SQLiteFunctions.h"

#include <string>
#include <string_view>

namespace kestrunedl {
namespace {

void BlobSize(sqlite3_context* context, int, sqlite3_value** argv) {
  // The engine measures a number by its text form, so 123 gives 3.
  sqlite3_result_int(context, sqlite3_value_bytes(argv[0]));
}

// The aggregate's state lives in the engine's context memory; it holds a
// pointer to the joined bytes so they can grow.
void GroupConcatBStep(sqlite3_context* context, int, sqlite3_value** argv) {
  // The engine hands back the same zeroed memory for each row of a group, so a null pointer marks
  // the first row.
  auto** joined = static_cast<std::string**>(sqlite3_aggregate_context(context, sizeof(std::string*)));
  if (!joined) {
    sqlite3_result_error_nomem(context);
    return;
  }
  // Created before the NULL test, so a group holding only NULL values ends as an empty blob, while
  // a group without rows ends as NULL.
  if (!*joined) *joined = new std::string;
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  const int size = sqlite3_value_bytes(argv[0]);
  const void* bytes = sqlite3_value_blob(argv[0]);
  if (size > 0) (*joined)->append(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

void GroupConcatBFinal(sqlite3_context* context) {
  // Size 0 asks for the existing memory without allocating; it is null when no step ran.
  auto** joined = static_cast<std::string**>(sqlite3_aggregate_context(context, 0));
  if (!joined || !*joined) {
    sqlite3_result_null(context);
    return;
  }
  std::string* bytes = *joined;
  // SQLITE_TRANSIENT makes the engine copy the bytes, which the delete below requires.
  sqlite3_result_blob64(context, bytes->data(), bytes->size(), SQLITE_TRANSIENT);
  delete bytes;
}

std::size_t Utf8Characters(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    // Continuation bytes have the form 10xxxxxx; counting the others counts each character once.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

void StrPos(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(context);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const std::string_view haystack(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  const auto* sought = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const std::string_view needle(sought ? sought : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[1])));
  // The search compares bytes, so case matters. An empty needle is found at 0 and answers 1.
  const std::size_t at = haystack.find(needle);
  if (at == std::string_view::npos) {
    sqlite3_result_int(context, 0);
    return;
  }
  // Turns the byte offset into a character position: "l" in "héllo" lies at byte 3, the prefix
  // "hé" has two characters, and the answer is 3.
  sqlite3_result_int64(context, static_cast<sqlite3_int64>(Utf8Characters(haystack.substr(0, at)) + 1));
}

}  // namespace

int RegisterSQLiteFunctions(sqlite3* db) {
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  int rc = sqlite3_create_function_v2(db, "blobsize", 1, kFlags, nullptr, BlobSize, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_create_function_v2(db, "group_concatb", 1, kFlags, nullptr, nullptr, GroupConcatBStep,
                                    GroupConcatBFinal, nullptr);
  }
  if (rc == SQLITE_OK) {
    rc = sqlite3_create_function_v2(db, "strpos", 2, kFlags, nullptr, StrPos, nullptr, nullptr, nullptr);
  }
  return rc;
}

}  // namespace kestrunedl
