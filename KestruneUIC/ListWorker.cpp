/*
 * Runs one load of the item list and gives access to its result. Run takes a data worker on first
 * use, then either refreshes the records named in m_ids or queries a new set, and hands the
 * outcome to ProcessRecords. Readers go through m_order for a display position and m_rowById for
 * an id, so both must match m_set. Attach and ResetLoaded drop the loaded state, and the icon
 * worker is started and stopped under its own mutex.
 */
#include "ListWorker.h"

#include <algorithm>
#include <utility>

#include "StoreCalls.h"

namespace kestruneuic {

namespace {
// The cell stays null without an info object, and ListOptions::Read then gives 0 for that option.
int* OptionCell(IKestruneInfo* info, InfoIntOption id) {
  int* cell = nullptr;
  if (info) info->GetIntPtr(id, &cell);
  return cell;
}
}  // namespace

ListOptions::ListOptions(IKestruneInfo* info)
    : viewType(OptionCell(info, InfoIntOption::ViewType)),
      organizeMode(OptionCell(info, InfoIntOption::OrganizeMode)),
      tagSort(OptionCell(info, InfoIntOption::TagModeSort)),
      tagSortDir(OptionCell(info, InfoIntOption::TagModeSortDir)),
      statusSort(OptionCell(info, InfoIntOption::StatusModeSort)),
      statusSortDir(OptionCell(info, InfoIntOption::StatusModeSortDir)),
      quickSort(OptionCell(info, InfoIntOption::QuickviewSort)),
      quickSortDir(OptionCell(info, InfoIntOption::QuickviewSortDir)),
      collation(OptionCell(info, InfoIntOption::CollationOption)),
      showItemsInSub(OptionCell(info, InfoIntOption::ShowItemsInSub)) {}

CKestruneItemListControllerWT::CKestruneItemListControllerWT(IKestruneInfo* info, IKestruneTheme* theme)
    : m_options(info),
      m_strings(quor::CreateObject<IStringUtil>(u"QuorRTU", u"IStringUtil")),
      m_collation(quor::CreateObject<IStringCollation>(u"QuorRTU", u"IStringCollation")),
      m_parser(quor::CreateObject<IKestruneParser>(u"KestruneDL", u"IKestruneParser")),
      m_fields(quor::CreateObject<IKestruneDataLayerInfo>(u"KestruneDL", u"IKestruneDataLayerInfo")) {
  m_icons.SetSources(nullptr, theme);
}

CKestruneItemListControllerWT::~CKestruneItemListControllerWT() {
  // The list thread ends first because it can start icon work itself; in the other order icons
  // could be running again after their stop.
  Stop();
  StopIconGeneration();
}

void CKestruneItemListControllerWT::Attach(const LibraryReferences& references) {
  // The worker goes back to the layer it came from, so this must happen before m_refs is
  // overwritten.
  if (m_worker && m_refs.layer) m_refs.layer->ReleaseDataWorker(&m_worker);
  m_worker = nullptr;
  m_set = nullptr;
  m_emptyList = false;
  m_notCurrent = false;
  m_refs = references;
  m_icons.SetSources(m_refs.layer, m_icons.Theme());
}

int CKestruneItemListControllerWT::Run() {
  if (!m_refs.layer || !m_refs.sql) return 0;
  // The data worker, and with it the library connection it opens, is taken
  // by the first load on this thread: the user-interface thread attaches the
  // list without waiting for a connection to the server.
  if (!m_worker && FAILED(m_refs.layer->AcquireDataWorker(&m_worker))) m_worker = nullptr;
  if (!m_worker) return 0;
  StopIconGeneration();
  m_answer = S_OK;
  // With ids set, the present set is refreshed in place and processed again, even when the
  // connection was lost; no new query is made.
  if (!m_ids.empty()) {
    if (m_set) m_answer = m_worker->RefreshRecordSet(m_set, m_ids.data(), static_cast<int>(m_ids.size()));
    m_notCurrent = m_answer == KESTRUNE_E_CONNECTION_LOST;
    ProcessRecords();
    return 0;
  }
  // The list shown so far stays until the new one is there: without the
  // library's connection it is all there is to show.
  IKestruneRecordSet* shown = std::exchange(m_set, nullptr);
  if (m_searchText.empty()) {
    LoadView();
  } else {
    LoadSearch();
  }
  m_notCurrent = m_answer == KESTRUNE_E_CONNECTION_LOST;
  // The old set is put back without ProcessRecords, so the order and id index built for it still
  // fit.
  if (m_notCurrent) {
    m_set = shown;
    return 0;
  }
  if (shown) m_worker->ReleaseRecordSet(&shown);
  // Keeps HasList true for a load without a set, so LoadedCount answers 0 instead of -1.
  m_emptyList = m_set == nullptr;
  ProcessRecords();
  return 0;
}

void CKestruneItemListControllerWT::ResetLoaded() {
  if (m_set && m_worker) m_worker->ReleaseRecordSet(&m_set);
  m_set = nullptr;
  m_emptyList = false;
  m_notCurrent = false;
  // Without ids the next Run makes a full load; the search text is kept, so a search is repeated.
  m_ids.clear();
  m_statusCount = 0;
  m_order.clear();
  m_rowById.clear();
  m_media.clear();
  m_groupNames.clear();
  m_groupCounts.clear();
}

int CKestruneItemListControllerWT::LoadedCount() const {
  int count = 0;
  if (!m_set) return HasList() ? 0 : -1;
  if (FAILED(m_set->GetCount(&count))) return -1;
  return count;
}

IKestruneRecord* CKestruneItemListControllerWT::RecordAt(int position) const {
  const int count = LoadedCount();
  // The size check turns away reads while m_order does not match the set, for example after it was
  // cleared. A count of -1 fails the range check for whatever position is asked.
  if (position < 0 || position >= count || static_cast<int>(m_order.size()) != count) return nullptr;
  IKestruneRecord* record = nullptr;
  if (FAILED(m_set->GetRecord(m_order[static_cast<std::size_t>(position)], &record))) return nullptr;
  return record;
}

IKestruneRecord* CKestruneItemListControllerWT::RecordById(std::int64_t id) const {
  // The binary search relies on m_rowById being ascending by id; a missing id lands on the next
  // larger one, hence the comparison below.
  const auto found = std::lower_bound(m_rowById.begin(), m_rowById.end(), id,
                                      [](const auto& entry, std::int64_t wanted) { return entry.first < wanted; });
  if (!m_set || found == m_rowById.end() || found->first != id) return nullptr;
  IKestruneRecord* record = nullptr;
  if (FAILED(m_set->GetRecord(found->second, &record))) return nullptr;
  return record;
}

void CKestruneItemListControllerWT::StopIconGeneration() {
  std::lock_guard lock(m_iconControl);
  m_icons.Stop();
}

void CKestruneItemListControllerWT::StartIconGeneration() {
  std::lock_guard lock(m_iconControl);
  const int count = LoadedCount();
  if (count <= 0 || !m_icons.Theme()) return;
  std::vector<std::int64_t> missing;
  for (int position = 0; position < count; ++position) {
    IKestruneRecord* record = RecordAt(position);
    int index = 0;
    // Just E_FAIL marks an icon as missing; another result, even another failure code, leaves the
    // record out of the queue. Walking by position queues the ids in display order.
    if (!record || m_icons.Theme()->GenerateItemIcon(record, 0, 1, &index) != E_FAIL) continue;
    if (const auto id = Int64Field(record, KFIELD_ID)) missing.push_back(*id);
  }
  if (missing.empty()) return;
  // Calls the icon worker directly: StopIconGeneration would lock m_iconControl again, and
  // std::mutex is not recursive.
  m_icons.Stop();
  m_icons.SetQueue(std::move(missing));
  m_icons.Start();
}

}  // namespace kestruneuic
