#pragma once
// Skips the calling test when no PostgreSQL server is at hand: the tests that
// need one run through scripts/with-postgres.sh, which starts a throwaway
// server and exports PGHOST. Use where GTEST_SKIP may stand (a test body or
// SetUp).
#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrune::testing {

// PGHOST is set and not empty.
inline bool HasPostgres() {
  const char* host = std::getenv("PGHOST");
  return host && *host;
}

}  // namespace kestrune::testing

#define KESTRUNE_SKIP_WITHOUT_POSTGRES()     \
  if (!::kestrune::testing::HasPostgres()) \
  GTEST_SKIP() << "no PostgreSQL server (run the tests through scripts/with-postgres.sh)"
