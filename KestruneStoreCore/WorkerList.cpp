/*
 * Keeps one reference to each worker handed out until it is given back or the list closes. Release
 * finds a worker by its pointer and closes it before dropping the reference; CloseAll does the
 * same for those left, and the destructor relies on it.
 */
#include "WorkerList.h"

#include <algorithm>

#include "platform/diag.h"

namespace kstorecore {

WorkerList::~WorkerList() {
  if (!workers_.empty()) {
    plat::DebugPrint(u"Warning: CKestruneDataLayer destructing, there are still %d unreleased data workers\n",
                     static_cast<int>(workers_.size()));
  }
  CloseAll();
}

HRESULT WorkerList::Acquire(IKestruneDataWorker** worker, const std::function<IKestruneDataWorker*()>& open) {
  // The lock is held while `open` runs, so other calls on the list wait for it.
  CritSecLock lock(lock_);
  IKestruneDataWorker* created = open();
  if (!created) return E_FAIL;
  workers_.push_back(created);
  *worker = created;
  return S_OK;
}

HRESULT WorkerList::Release(IKestruneDataWorker** worker) {
  if (!worker) return S_OK;
  CritSecLock lock(lock_);
  const auto found = std::find(workers_.begin(), workers_.end(), *worker);
  if (found == workers_.end()) return S_OK;
  (*found)->Close();
  (*found)->Release();
  workers_.erase(found);
  *worker = nullptr;
  return S_OK;
}

void WorkerList::CloseAll() {
  CritSecLock lock(lock_);
  for (IKestruneDataWorker* worker : workers_) {
    worker->Close();
    worker->Release();
  }
  workers_.clear();
}

}  // namespace kstorecore
