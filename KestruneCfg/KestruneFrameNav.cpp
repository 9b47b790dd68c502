/*
 * Records where the library view stands as pairs of mode and id, held in two parallel vectors with
 * a position into them. The constructor looks up the control pool and the OrganizeMode cell once,
 * while the tree and tag controllers are looked up at the time of a record. RecordLocation reads
 * mode and selection under the pool's lock, then cuts off the forward entries and appends; Move
 * only shifts the position. The position is -1 while the history is empty and a valid index
 * otherwise.
 */
#include "KestruneFrameNav.h"

#include <algorithm>

#include "IKestruneInfo.h"
#include "IKestruneTagController.h"
#include "IKestruneTreeController.h"
#include "QuorPublished.h"

namespace kcfg {
namespace {

// Holds the control pool's lock while the selection is read.
class PoolLock {
public:
  explicit PoolLock(IKestruneCtlPool* pool) : m_pool(pool) { if (m_pool) m_pool->Lock(); }
  ~PoolLock() { if (m_pool) m_pool->Unlock(); }
  PoolLock(const PoolLock&) = delete;
  PoolLock& operator=(const PoolLock&) = delete;

private:
  IKestruneCtlPool* m_pool;
};

int SelectedTreeNode() {
  IKestruneTreeController* tree = quor::Find<IKestruneTreeController>();
  int* selection = nullptr;
  if (!tree) return 0;
  // The controller hands out a pointer, so the number is copied here while RecordLocation still
  // holds the pool's lock.
  return SUCCEEDED(tree->GetSelection(1, &selection)) && selection ? *selection : 0;
}

int FirstSelectedTag() {
  IKestruneTagController* tags = quor::Find<IKestruneTagController>();
  const int* indexes = nullptr;
  int count = 0;
  if (!tags) return 0;
  return SUCCEEDED(tags->GetSelectedTagIndexes(1, &indexes, &count)) && count > 0 && indexes ? indexes[0] : 0;
}

}  // namespace

CKestruneFrameNav::CKestruneFrameNav() {
  m_pool = quor::Find<IKestruneCtlPool>();
  IKestruneInfo* info = quor::Find<IKestruneInfo>();
  int* cell = nullptr;
  if (info && SUCCEEDED(info->GetIntPtr(InfoIntOption::OrganizeMode, &cell))) {
    // Keeping the address lets later records see a changed mode without another lookup; it is good
    // only while the store lives.
    m_organizeMode = cell;
  }
}

bool CKestruneFrameNav::HasWindow(CtlKind kind, UINT id) const {
  HWND window = nullptr;
  return m_pool && SUCCEEDED(m_pool->GetControlWindow(kind, id, &window)) && window;
}

std::optional<int> CKestruneFrameNav::CurrentId(int mode) const {
  switch (mode) {
    case 0:
    case 1:
      if (!HasWindow(CTLKIND_TREE, IDC_TREE)) return std::nullopt;
      return SelectedTreeNode();
    case 2:
      if (!HasWindow(CTLKIND_TAG, IDC_TAG)) return std::nullopt;
      return FirstSelectedTag();
    default:
      return 0;
  }
}

HRESULT CKestruneFrameNav::RecordLocation() {
  // Without the options store the view's mode is unknown.
  if (!m_organizeMode) return S_OK;
  int mode = 0;
  std::optional<int> id;
  {
    PoolLock lock(m_pool);
    mode = *m_organizeMode;
    id = CurrentId(mode);
  }
  if (!id) return S_OK;
  // A repeat is skipped only at the end of the list; further back, a record still has to drop the
  // forward entries.
  const bool atEnd = Count() > 0 && m_position == Count() - 1;
  if (atEnd && m_modes.back() == mode && m_ids.back() == *id) return S_OK;
  // With ids 1, 2, 3 and position 0, a record of 4 shrinks both vectors to one entry and leaves 1,
  // 4 at position 1.
  if (m_position >= 0 && m_position < Count()) {
    m_modes.resize(static_cast<std::size_t>(m_position) + 1);
    m_ids.resize(static_cast<std::size_t>(m_position) + 1);
  }
  m_modes.push_back(mode);
  m_ids.push_back(*id);
  m_position = Count() - 1;
  return S_OK;
}

HRESULT CKestruneFrameNav::Move(int delta) {
  // Kept inside the list, so the entry at the position can always be read.
  if (Count() > 0) {
    // The wider type keeps the sum from overflowing int for a large delta.
    const long long moved = static_cast<long long>(m_position) + delta;
    m_position = static_cast<int>(std::clamp<long long>(moved, 0, Count() - 1));
  }
  return S_OK;
}

// An empty history leaves modes and ids unset, so callers check count first. The arrays stay owned
// by the history, and a later record or Clear can invalidate them.
HRESULT CKestruneFrameNav::GetHistory(int* count, int* position, const int** modes, const int** ids) {
  *count = Count();
  *position = m_position;
  if (Count() > 0) {
    *modes = m_modes.data();
    *ids = m_ids.data();
  }
  return S_OK;
}

HRESULT CKestruneFrameNav::Clear() {
  m_modes.clear();
  m_ids.clear();
  m_position = -1;
  return S_OK;
}

}  // namespace kcfg
