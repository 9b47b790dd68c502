#pragma once
// Scenarios that run the same way against either real store: the writer is
// a data worker of the store under test, the controllers are wired to it.
#include "controllers.h"

namespace uictest {

// Inserts one item; answers its new id.
std::int64_t AddItem(IKestruneDataWorker* writer, const Row& row);
// How many stored items carry that id (0 or 1).
int StoredItems(IKestruneDataWorker* writer, std::int64_t id);

// Items tagged "a\r\nb", "b" and none, loaded in tag mode for several tag
// selections.
void CheckTagModeLoads(Controllers& c, IKestruneDataWorker* writer);
// Another user adds a category after this client loaded the table; saving
// the table keeps it, and only the items of the category this user deleted
// become orphans.
void CheckCategoryTableSave(Controllers& c, IKestruneDataWorker* writer);
// A category written inside an aborted managed transaction is not stored.
void CheckAbortedTransaction(Controllers& c, IKestruneDataWorker* writer);

}  // namespace uictest
