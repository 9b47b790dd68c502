/*
 * Keeps child controls in one map per kind, so callers name a control by kind and id and need not
 * hold its object. Creating and attaching both go through Obtain, which reuses an object whose
 * window lives and otherwise puts a new one in its slot. Lookup, sending and broadcasting read the
 * maps and create nothing.
 */
#include "CtlPool.h"

#include "ControlTable.h"
#include "PoolControl.h"
#include "QuorPublished.h"

namespace kestruneui {
namespace {

constexpr bool IsIgnoredKind(CtlKind kind) { return kind == 9 || kind == 10; }
// Kinds whose objects carry the shared control base.
constexpr bool HasSharedBase(CtlKind kind) { return (kind >= 1 && kind <= 8) || kind == 11 || kind == 12; }

// The order in which a broadcast reaches the kinds.
constexpr CtlKind kBroadcastOrder[] = {CTLKIND_LIST,  CTLKIND_BOTTOMPANE, CTLKIND_TREE,
                                       CTLKIND_TOOLBAR, CTLKIND_TOOLBARTREE, CTLKIND_HTML,
                                       CTLKIND_TAG,   CTLKIND_ITEMEXTRA,  CTLKIND_COPYMAN};

}  // namespace

const ControlClass* FindControlClass(std::span<const ControlClass> table, CtlKind kind) {
  for (const ControlClass& row : table)
    if (row.kind == kind) return &row;
  return nullptr;
}

// The span copies nothing, so the table behind it must outlive the pool.
CKestruneCtlPool::CKestruneCtlPool(std::span<const ControlClass> classes) : m_classes(classes) {
  quor::Publish<IKestruneCtlPool>(this);
}

// Defaulted here because the header only forward-declares CPoolControl, and destroying the
// unique_ptrs in the maps needs the full type.
CKestruneCtlPool::~CKestruneCtlPool() = default;

// Packs the kinds into twelve slots without gaps: 1 gives 0, 2 and 3 both give 1, 8 gives 6, 11
// gives 7 and 15 gives 11.
CKestruneCtlPool::ControlMap* CKestruneCtlPool::MapOf(CtlKind kind) {
  if (kind >= 1 && kind <= 8) return &m_maps[static_cast<std::size_t>(kind <= 2 ? kind - 1 : kind - 2)];
  if (kind >= 11 && kind <= 15) return &m_maps[static_cast<std::size_t>(kind - 4)];
  return nullptr;
}

// The caller must first make sure that the kind has a map, because the result of MapOf is
// dereferenced here.
CPoolControl& CKestruneCtlPool::Obtain(const ControlClass& row, UINT id, bool* hasLiveWindow) {
  const CtlKind kind = row.kind;
  std::unique_ptr<CPoolControl>& slot = (*MapOf(kind))[id];
  *hasLiveWindow = slot && slot->IsWindow();
  // The assignment destroys the object whose window is gone, so a reference kept from an earlier
  // call ends here.
  if (!*hasLiveWindow) slot = row.make();
  if (HasSharedBase(kind)) {
    slot->m_shared.m_kind = kind;
    slot->m_shared.m_pool = this;
  }
  return *slot;
}

HRESULT CKestruneCtlPool::CreateControl(HWND parent, CtlKind kind, UINT id) {
  if (IsIgnoredKind(kind)) return S_OK;
  const ControlClass* row = FindControlClass(m_classes, kind);
  if (!row || !MapOf(kind)) return E_FAIL;
  bool alive = false;
  CPoolControl& control = Obtain(*row, id, &alive);
  // A control whose window lives keeps it: one object never owns two windows.
  if (alive) return S_OK;
  if (kind == CTLKIND_ITEMEXTRA || kind == CTLKIND_COPYMAN) control.m_shared.m_sheetParent = parent;
  control.Create(parent, id, *row);
  return S_OK;
}

HRESULT CKestruneCtlPool::AttachControl(HWND existing, CtlKind kind, UINT id, int value) {
  if (IsIgnoredKind(kind)) return S_OK;
  const ControlClass* row = FindControlClass(m_classes, kind);
  if (kind < 1 || kind > 8 || !row) return E_FAIL;
  bool alive = false;
  CPoolControl& control = Obtain(*row, id, &alive);
  control.m_shared.m_value = value;
  if (!alive) control.Attach(existing);
  return S_OK;
}

HRESULT CKestruneCtlPool::GetControlWindow(CtlKind kind, UINT id, HWND* window) {
  ControlMap* map = MapOf(kind);
  if (!map || !window) return E_FAIL;
  const auto found = map->find(id);
  if (found == map->end()) return E_FAIL;
  *window = found->second->Window();
  return S_OK;
}

HRESULT CKestruneCtlPool::SendControlMessage(CtlKind kind, UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsIgnoredKind(kind)) return S_OK;
  ControlMap* map = MapOf(kind);
  if (!map) return E_FAIL;
  const auto found = map->find(id);
  // A message for an id without a control is dropped and still reports S_OK; the result of the
  // message is not handed back.
  if (found != map->end()) SendMessageW(found->second->Window(), msg, wParam, lParam);
  return S_OK;
}

HRESULT CKestruneCtlPool::BroadcastMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  for (CtlKind kind : kBroadcastOrder)
    for (const auto& [id, control] : *MapOf(kind)) SendMessageW(control->Window(), msg, wParam, lParam);
  return S_OK;
}

// The lock stays held after the return, until Unlock; the calls above do not take it themselves.
HRESULT CKestruneCtlPool::Lock() {
  m_lock.lock();
  return S_OK;
}

HRESULT CKestruneCtlPool::Unlock() {
  m_lock.unlock();
  return S_OK;
}

}  // namespace kestruneui
