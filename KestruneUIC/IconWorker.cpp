/*
 * Has the theme make an icon for each queued item id from the item's picture record. Sources are
 * set without a lock, so they must be in place before the thread starts.
 */
#include "IconWorker.h"

#include "KestruneQueryIds.h"
#include "StoreCalls.h"

namespace kestruneuic {

void CIconGenWT::SetSources(IKestruneDataLayer* layer, IKestruneTheme* theme) {
  m_layer = layer;
  m_theme = theme;
}

void CIconGenWT::SetQueue(std::vector<std::int64_t> ids) {
  std::lock_guard lock(m_queueLock);
  m_queue = std::move(ids);
}

bool CIconGenWT::QueuedId(std::size_t position, std::int64_t* id) {
  std::lock_guard lock(m_queueLock);
  if (position >= m_queue.size()) return false;
  *id = m_queue[position];
  return true;
}

void CIconGenWT::MakeIcon(IKestruneDataWorker* worker, std::int64_t id) {
  RecordSetLease set(worker, QUERY_ITEM_PICTURES, nullptr, IdParameter(id));
  // A stop requested during the read is noticed here, before the icon is made.
  if (!set || set.Count() != 1 || IsStopRequested()) return;
  int iconIndex = 0;
  if (IKestruneRecord* record = set.At(0); record && m_theme) m_theme->GenerateItemIcon(record, 0, 0, &iconIndex);
}

int CIconGenWT::Run() {
  const WorkerLease worker(m_layer);
  if (!worker) return 0;
  std::int64_t id = 0;
  // Each id is fetched under a short lock, so the lock is not held while an icon is made.
  for (std::size_t i = 0; !IsStopRequested() && QueuedId(i, &id); ++i) MakeIcon(worker.get(), id);
  return 0;
}

}  // namespace kestruneuic
