/*
 * Answers the item list's calls on top of a worker that loads, sorts and groups the records and
 * also runs the icon generation. A load first stops both threads, then hands over ids or a search
 * text, and only then starts the worker. Calls for records, the item count, sorting and groups
 * fail while a load is running, so callers do not see a half-processed list. The selection is
 * separate state behind its own lock, and the column layout is worked out from the options and the
 * tree's selected node.
 */
#include "ItemListController.h"

#include <cstring>

#include "QuorPublished.h"
#include "TextTools.h"
#include "platform/taskmem.h"

namespace kestruneuic {

namespace {
IKestruneInfo* PublishedInfo() { return quor::Find<IKestruneInfo>(); }

// The block comes from the task allocator, so whoever receives it frees it with CoTaskMemFree.
// Null stands for an empty list as well as for a failed allocation. T must be trivially copyable
// because the bytes are copied with memcpy.
template <class T>
T* TaskCopy(const std::vector<T>& values) {
  if (values.empty()) return nullptr;
  auto* block = static_cast<T*>(CoTaskMemAlloc(values.size() * sizeof(T)));
  if (block) std::memcpy(block, values.data(), values.size() * sizeof(T));
  return block;
}
}  // namespace

CKestruneItemListController::CKestruneItemListController()
    : CKestruneItemListController(PublishedInfo(), quor::Find<IKestruneTheme>()) {}

CKestruneItemListController::CKestruneItemListController(IKestruneInfo* info, IKestruneTheme* theme)
    : m_info(info), m_worker(info, theme) {
  AdoptResourceModule();
  // Keeps a pointer into the options store instead of the value, so ColumnOptions reads the mode
  // afresh at each call. Without a store it stays null.
  if (m_info) m_info->GetIntPtr(InfoIntOption::OrganizeMode, &m_organizeMode);
}

CKestruneItemListController::~CKestruneItemListController() {
  // Both threads have to end before the members they work with are destroyed.
  m_worker.Stop();
  m_worker.StopIconGeneration();
}

HRESULT CKestruneItemListController::AttachLibrary() {
  AttachReferences({quor::Find<IKestruneDataLayer>(),
                    quor::Find<IKestruneSQL>(),
                    quor::Find<IKestruneTreeController>(),
                    quor::Find<IKestruneTagController>()});
  return S_OK;
}

void CKestruneItemListController::AttachReferences(const LibraryReferences& references) {
  // A running load still uses the old references, so it ends before they are replaced. Nothing is
  // started again here.
  StopLoad();
  m_worker.Attach(references);
}

HRESULT CKestruneItemListController::Load() {
  StopLoad();
  // The worker keeps ids and search text from one load to the next, so both are cleared to drop
  // what LoadSelection or Search set.
  m_worker.SetIds({});
  m_worker.SetSearchText({});
  m_worker.Start();
  return S_OK;
}

HRESULT CKestruneItemListController::LoadSelection() {
  StopLoad();
  {
    // The lock covers only the hand-over of the ids and is released before the worker starts.
    std::lock_guard lock(m_selectionLock);
    m_worker.SetIds(m_selection);
  }
  m_worker.SetSearchText({});
  m_worker.Start();
  return S_OK;
}

HRESULT CKestruneItemListController::Search(int mode, const char16_t* text) {
  StopLoad();
  // Mode 1 sets a new text, with null taken as empty. Any other mode leaves ids and text as the
  // previous load set them and runs the worker again.
  if (mode == 1) {
    m_worker.SetIds({});
    m_worker.SetSearchText(text ? text : u"");
  }
  m_worker.Start();
  return S_OK;
}

// The list worker goes first: a sort that is just finishing would otherwise
// start the icons again after they were stopped.
HRESULT CKestruneItemListController::StopLoad() {
  m_worker.Stop();
  m_worker.StopIconGeneration();
  return S_OK;
}

HRESULT CKestruneItemListController::RestartIconGeneration() {
  m_worker.StopIconGeneration();
  // While a load runs the icons stay stopped, since the list they would be made for is still
  // changing.
  if (!Busy()) m_worker.StartIconGeneration();
  return S_OK;
}

HRESULT CKestruneItemListController::StopIconGeneration() {
  m_worker.StopIconGeneration();
  return S_OK;
}

HRESULT CKestruneItemListController::GetBusyState(int* bits, int*) {
  if (!bits) return E_FAIL;
  // The bits are collected independently, so several can be set at once; 0 means that neither
  // thread is busy or stopping.
  int state = 0;
  if (m_worker.IsBusy()) state |= ILC_BUSY_LOADING;
  if (m_worker.IsStopping()) state |= ILC_BUSY_STOPPING;
  if (m_worker.IconsBusy()) state |= ILC_BUSY_ICONS;
  if (m_worker.IconsStopping()) state |= ILC_BUSY_ICONS_STOPPING;
  *bits = state;
  return S_OK;
}

HRESULT CKestruneItemListController::GetItemCount(int* count) {
  if (!count) return E_FAIL;
  *count = -1;
  // The count is already -1 here, so a caller that ignores the result cannot mistake a failure for
  // an empty list. An empty list gives 0 and S_OK.
  if (Busy() || !m_worker.HasList()) return E_FAIL;
  *count = m_worker.LoadedCount();
  return *count >= 0 ? S_OK : E_FAIL;
}

HRESULT CKestruneItemListController::GetRecordAt(int index, IKestruneRecord** record) {
  if (!record) return E_FAIL;
  *record = Busy() ? nullptr : m_worker.RecordAt(index);
  return *record ? S_OK : E_FAIL;
}

HRESULT CKestruneItemListController::GetRecordById(std::int64_t id, IKestruneRecord** record) {
  if (!record) return E_FAIL;
  *record = Busy() ? nullptr : m_worker.RecordById(id);
  return *record ? S_OK : E_FAIL;
}

HRESULT CKestruneItemListController::Sort() {
  // The processing pass calls the same Sort near its end, so a sort from outside has to wait until
  // the worker is idle.
  if (Busy() || !m_worker.HasList()) return E_FAIL;
  m_worker.Sort();
  return S_OK;
}

HRESULT CKestruneItemListController::GetInfo(int what, int* value) {
  if (!value) return E_FAIL;
  switch (what) {
    case ILC_INFO_STATUSCOUNT: *value = m_worker.StatusCount(); return S_OK;
    case ILC_INFO_SORTCOLUMN: *value = m_worker.LastSort().column; return S_OK;
    case ILC_INFO_SORTFIELD: *value = static_cast<int>(m_worker.LastSort().field); return S_OK;
    // Reports only 1 or 0; a stored direction other than 1 comes out as 0.
    case ILC_INFO_SORTDIRECTION: *value = m_worker.LastSort().direction == 1 ? 1 : 0; return S_OK;
    case ILC_INFO_SEARCHING: *value = m_worker.SearchText().empty() ? 0 : 1; return S_OK;
    case ILC_INFO_NOTCURRENT: *value = m_worker.NotCurrent() ? 1 : 0; return S_OK;
    default: return E_FAIL;
  }
}

HRESULT CKestruneItemListController::Reserved() { return E_NOTIMPL; }

HRESULT CKestruneItemListController::GetSelection(int kind, const std::int64_t** ids, int* count) {
  if (kind != 1 || !ids || !count) return E_FAIL;
  // Hands out the controller's own buffer, which the caller must not free. The lock ends with this
  // call, so the pointer holds only until the selection is next changed; other threads use
  // CopySelection.
  std::lock_guard lock(m_selectionLock);
  *ids = m_selection.empty() ? nullptr : m_selection.data();
  *count = static_cast<int>(m_selection.size());
  return S_OK;
}

HRESULT CKestruneItemListController::SetSelection(int kind, const std::int64_t* ids, int count) {
  // A null pointer is accepted with count 0, which empties the selection.
  if (kind != 1 || count < 0 || (count > 0 && !ids)) return E_FAIL;
  std::lock_guard lock(m_selectionLock);
  m_selection.assign(ids, ids + count);
  return S_OK;
}

// The copy belongs to the caller. If the allocation fails, the count is 0 as well, so pointer and
// count agree.
HRESULT CKestruneItemListController::CopySelection(int kind, std::int64_t** ids, int* count) {
  if (kind != 1 || !ids || !count) return E_FAIL;
  std::lock_guard lock(m_selectionLock);
  *ids = TaskCopy(m_selection);
  *count = *ids ? static_cast<int>(m_selection.size()) : 0;
  return S_OK;
}

bool CKestruneItemListController::ColumnOptions(std::vector<int>* fieldIds, std::vector<int>* order) const {
  // Leaves the vector untouched when the option is missing or empty, so the size check at the end
  // of ColumnOptions turns that into a failure.
  auto readOption = [this](InfoBufferOption id, std::vector<int>* out) {
    void* data = nullptr;
    int count = 0;
    if (m_info && SUCCEEDED(m_info->GetBuffer(id, &data, &count)) && data && count > 0) {
      const int* values = static_cast<const int*>(data);
      out->assign(values, values + count);
    }
  };
  IKestruneTreeController* tree = m_worker.Tree();
  int* selection = nullptr;
  // A selected tree node is required in every mode, although only mode 0 looks at its value.
  if (!tree || FAILED(tree->GetSelection(1, &selection)) || !selection) return false;
  const int mode = m_organizeMode ? *m_organizeMode : -1;
  if (mode == 1) {
    readOption(InfoBufferOption::StatusModeDVFieldSet, fieldIds);
    readOption(InfoBufferOption::StatusModeDVFieldSetOrder, order);
  } else if (mode == 2) {
    readOption(InfoBufferOption::TagModeDVFieldSet, fieldIds);
    readOption(InfoBufferOption::TagModeDVFieldSetOrder, order);
  } else if (mode == 0 && IsQuickViewNode(*selection)) {
    readOption(InfoBufferOption::QuickviewDVFieldSet, fieldIds);
    readOption(InfoBufferOption::QuickviewDVFieldSetOrder, order);
  } else if (mode == 0) {
    // An ordinary category node carries its own field set and order; both arrays are fetched by
    // the same steps.
    for (auto [what, out] : {std::pair{NODEARRAY_FIELDSET, fieldIds}, std::pair{NODEARRAY_FIELDORDER, order}}) {
      const int* values = nullptr;
      int count = 0;
      if (SUCCEEDED(tree->GetNodeArray(TREEKIND_CATEGORY, *selection, what, &values, &count)) && values && count > 0) {
        out->assign(values, values + count);
      }
    }
  }
  // The two lists are parallel: five field ids with four positions are rejected, as is an empty
  // set. GetColumns relies on this to return one count for both arrays.
  return !fieldIds->empty() && fieldIds->size() == order->size();
}

HRESULT CKestruneItemListController::GetColumns(int** fieldIds, int** order, int* count) {
  if (!fieldIds || !order || !count) return E_FAIL;
  std::vector<int> ids, positions;
  if (!ColumnOptions(&ids, &positions)) return E_FAIL;
  *fieldIds = TaskCopy(ids);
  *order = TaskCopy(positions);
  *count = static_cast<int>(ids.size());
  return S_OK;
}

HRESULT CKestruneItemListController::GetGroupCounts(int kind, const char16_t* const** names, const int** counts,
                                                    int* count) {
  if (kind != 3 || !count) return E_FAIL;
  if (Busy()) {
    *count = 0;
    return E_FAIL;
  }
  *count = static_cast<int>(m_worker.GroupNames().size());
  // The pointers lead into the worker's own vectors, which the next processing pass clears, so
  // callers copy what they want to keep. With no groups, names and counts are left unwritten.
  if (*count > 0) {
    if (names) *names = m_worker.GroupNames().data();
    if (counts) *counts = m_worker.GroupCounts().data();
  }
  return S_OK;
}

HRESULT CKestruneItemListController::Reset() {
  {
    std::lock_guard lock(m_selectionLock);
    m_selection.clear();
  }
  // The load must have ended before the loaded list is dropped, or the pass would still be working
  // on it.
  StopLoad();
  m_worker.ResetLoaded();
  return S_OK;
}

}  // namespace kestruneuic
