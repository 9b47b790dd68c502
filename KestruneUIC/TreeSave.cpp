// Category writes and the removal of orphaned items and attachments.
#include <algorithm>

#include "KestruneRecordType.h"
#include "QuorPtr.h"
#include "StoreCalls.h"
#include "TreeController.h"

namespace kestruneuic {

namespace {
// Returns null when the record cannot be created, which makes WriteAll fail without calling the
// store.
quor::RootPtr<IKestruneRecord> CategoryRecord(const TreeNode& node) {
  quor::RootPtr<IKestruneRecord> record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  if (!record) return record;
  record->SetType(RECORD_TYPE_CATEGORY);
  record->SetInt(KFIELD_CAT_ICON, node.info.icon);
  record->SetInt(KFIELD_CAT_ID, node.info.id);
  record->SetString(KFIELD_CAT_NAME, node.name.c_str());
  record->SetInt(KFIELD_CAT_SORT, node.info.sort);
  record->SetInt(KFIELD_CAT_SORTDIRECTION, node.info.direction);
  record->SetInt(KFIELD_CAT_PARENTID, node.info.parent);
  // The length is in bytes, 4 for each entry: four columns give 16.
  record->SetBlob(KFIELD_CAT_DVFIELDIDS, node.fieldIds.data(), static_cast<int>(node.fieldIds.size() * 4));
  record->SetBlob(KFIELD_CAT_DVFIELDORDERS, node.fieldOrder.data(), static_cast<int>(node.fieldOrder.size() * 4));
  return record;
}

// Both savers run this before CategoryRecord, so the two column blobs of a record have equal
// lengths.
void UseDefaultColumnsIfUnusable(TreeNode& node) {
  if (node.fieldIds.empty() || node.fieldIds.size() != node.fieldOrder.size()) {
    node.fieldIds = DefaultColumnFields();
    node.fieldOrder = DefaultColumnOrder();
  }
}

// Writes the records with one call; an empty list is no write.
bool WriteAll(std::vector<quor::RootPtr<IKestruneRecord>>& records,
              HRESULT (IKestruneDataWorker::*write)(IKestruneRecord**, int), IKestruneDataWorker* worker) {
  if (records.empty()) return true;
  // The store call takes plain pointers; `records` keeps the references until it returns.
  std::vector<IKestruneRecord*> raw;
  for (auto& record : records) {
    if (!record) return false;
    raw.push_back(record.get());
  }
  return SUCCEEDED((worker->*write)(raw.data(), static_cast<int>(raw.size())));
}
}  // namespace

HRESULT CKestruneTreeController::SaveCategories(int type, const char16_t* const* names, const int* ids,
                                                const int* parents, const int* icons, int count) {
  // In read-only mode nothing is written or reloaded, so edits made in memory stay, and the caller
  // sees success.
  if (Option(m_readOnly) != 0) return S_OK;
  // Stays true without a worker or for another type, so such a call reports S_OK.
  bool saved = true;
  {
    // The inner block ends this lease before Load takes its own.
    WorkerLease worker(m_layer);
    if (worker && type == 1) saved = SaveSelectedCategory(worker.get());
    if (worker && type == 2) saved = SaveCategoryTable(worker.get(), names, ids, parents, icons, count);
  }
  // Runs after a failed save too: in category mode the edits SaveCategoryTable made in memory then
  // give way to what the store holds.
  Load(0, 0, nullptr);
  return saved ? S_OK : E_FAIL;
}

bool CKestruneTreeController::SaveSelectedCategory(IKestruneDataWorker* worker) {
  TreeNode* node = m_categories.Find(m_selection);
  // A selection that is no category, such as a fixed node, has nothing to save and counts as
  // success.
  if (!node) return true;
  UseDefaultColumnsIfUnusable(*node);
  std::vector<quor::RootPtr<IKestruneRecord>> records;
  records.push_back(CategoryRecord(*node));
  return WriteAll(records, &IKestruneDataWorker::ModifyRecords, worker);
}

// Writes the table by difference against what this client loaded, so that
// categories other users added meanwhile survive: changed ids are updated,
// new ids inserted, and only the loaded ids missing from the table deleted.
bool CKestruneTreeController::SaveCategoryTable(IKestruneDataWorker* worker, const char16_t* const* names,
                                                const int* ids, const int* parents, const int* icons, int count) {
  // An empty table means nothing to save, not that all categories are to be deleted.
  if (count <= 0) return true;
  if (!names || !ids || !parents || !icons) return false;
  std::vector<quor::RootPtr<IKestruneRecord>> changed, added;
  std::set<int> kept;
  for (int i = 0; i < count; ++i) {
    // Unchanged rows must be entered as well, because the removal below goes by absence from this
    // set.
    kept.insert(ids[i]);
    TreeNode* node = m_categories.Find(ids[i]);
    const std::u16string name = names[i] ? names[i] : u"";
    if (node && node->name == name && node->info.parent == parents[i] && node->info.icon == icons[i]) continue;
    const bool isNew = node == nullptr;
    // The new node joins the set before the store is written. Its id is already in `kept`, so the
    // loop below does not take it for a removed one.
    if (isNew) node = &m_categories.Add({name, {icons[i], ids[i], parents[i], 0, 0, 0, 0}, {}, {}});
    node->name = name;
    node->info.parent = parents[i];
    node->info.icon = icons[i];
    UseDefaultColumnsIfUnusable(*node);
    (isNew ? added : changed).push_back(CategoryRecord(*node));
  }
  std::vector<std::int64_t> removed;
  // With 1, 2, 3 loaded and a table of 1, 3, 4, the set now holds 4 as well, and 2 alone is
  // missing from `kept` and gets removed.
  for (int id : m_categories.Order()) {
    if (!kept.count(id)) removed.push_back(id);
  }

  // Removal, updates and inserts stand or fall together: the first failure skips the remaining
  // writes and aborts the transaction.
  if (FAILED(worker->BeginManagedTransaction())) return false;
  const bool written =
      (removed.empty() ||
       SUCCEEDED(worker->RemoveRecords(RECORD_TYPE_CATEGORY, removed.data(), static_cast<int>(removed.size())))) &&
      WriteAll(changed, &IKestruneDataWorker::ModifyRecords, worker) &&
      WriteAll(added, &IKestruneDataWorker::InsertRecords, worker);
  if (!written) {
    worker->AbortManagedTransaction();
    return false;
  }
  if (FAILED(worker->EndManagedTransaction())) return false;
  // Entered after the commit succeeded, because DeleteOrphans deletes the items of these ids.
  m_deletedCategories.insert(removed.begin(), removed.end());
  return true;
}

HRESULT CKestruneTreeController::DeleteOrphans(int kind, int, int) {
  if (kind != 1) return E_FAIL;
  WorkerLease worker(m_layer);
  // Without a worker the ids stay in m_deletedCategories for a later call.
  if (!worker) return S_OK;
  if (!m_deletedCategories.empty()) {
    std::string ids;
    // Ids 4 and 9 give "4,9".
    for (int id : m_deletedCategories) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    // The last condition spares the items of an id that is present in the category table again.
    const std::string items = "delete from KESTRUNE_RECORDS where SUBID NOTNULL AND SUBID IN (" + ids +
                              ") AND SUBID NOT IN (select ID from KESTRUNE_CATEGORIES);";
    // The ids are forgotten once the delete has succeeded; after a failure the next call tries
    // them again.
    if (SUCCEEDED(worker.get()->ExecuteRawSQL(items.c_str()))) m_deletedCategories.clear();
  }
  // Follows the item delete, so that attachments of the items just removed go in the same call.
  // The results of this and the next statement do not affect the return value.
  worker.get()->ExecuteRawSQL(
      "delete from KESTRUNE_ATTACHMENTS where RECORDID NOTNULL AND RECORDID NOT IN (select ID from KESTRUNE_RECORDS);");
  // A server library's copies go with their items (a file library has none).
  worker.get()->ExecuteRawSQL(
      "delete from KESTRUNE_COPYINFO where RECORDID NOT IN (select ID from KESTRUNE_RECORDS);");
  return S_OK;
}

}  // namespace kestruneuic
