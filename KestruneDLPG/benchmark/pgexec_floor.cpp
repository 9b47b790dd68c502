// The floor of a list load: one statement run through bare libpq. Reads the
// statement from standard input, connects with the connection text of its
// first argument, turns JIT off as the store's sessions do, then runs the
// statement with PQexec as many times as the second argument says (3 when
// not given), each time until the whole result is fetched, and discards it.
// Prints the median time in milliseconds on standard output, and the rows
// and value bytes of one result on standard error.
//
//   kestrune-pgexec-floor "dbname=library" 3 < statement.sql
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool Succeeded(const PGresult* result) {
  const ExecStatusType status = PQresultStatus(result);
  return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CONNECTION [RUNS] < STATEMENT\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string sql(std::istreambuf_iterator<char>(std::cin), {});
  PGconn* connection = PQconnectdb(argv[1]);
  if (PQstatus(connection) != CONNECTION_OK) {
    std::fprintf(stderr, "%s", PQerrorMessage(connection));
    PQfinish(connection);
    return 1;
  }
  PQclear(PQexec(connection, "SET jit = off;"));
  std::vector<double> milliseconds;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    PGresult* result = PQexec(connection, sql.c_str());
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    const bool ok = Succeeded(result);
    if (!ok) std::fprintf(stderr, "%s", PQresultErrorMessage(result));
    if (ok && run == 0) {
      std::size_t bytes = 0;
      for (int row = 0; row < PQntuples(result); ++row) {
        for (int column = 0; column < PQnfields(result); ++column)
          bytes += static_cast<std::size_t>(PQgetlength(result, row, column));
      }
      std::fprintf(stderr, "%d rows of %d columns, %zu bytes of values\n", PQntuples(result), PQnfields(result),
                   bytes);
    }
    PQclear(result);
    if (!ok) {
      PQfinish(connection);
      return 1;
    }
  }
  PQfinish(connection);
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf("%.0f\n", milliseconds[milliseconds.size() / 2]);
  return 0;
}
