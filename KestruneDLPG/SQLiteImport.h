#pragma once
// Copies an SQLite library into a library being created on the server.
#include <libpq-fe.h>

#include <string>

#include "IKestruneDataWorker.h"

namespace kestrunedlpg {

// Replaces the default categories with the SQLite library's categories and
// writes its items with their attachments through `target`, a worker inside
// the creation's transaction on `connection`. The SQLite file is read from a
// copy in the temp folder, so the user's file is never written to. False when
// the library could not be read or a write failed.
bool ImportSQLiteLibrary(PGconn* connection, IKestruneDataWorker* target, const std::u16string& path);

}  // namespace kestrunedlpg
