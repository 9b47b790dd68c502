#pragma once
// The data workers a data layer has handed out and owns until they are given
// back or the layer closes. Every operation takes the list's lock: workers
// may be acquired and given back on any thread.
#include <functional>
#include <vector>

#include "IKestruneDataWorker.h"
#include "platform/critsec.h"

namespace kstorecore {

class WorkerList {
public:
  WorkerList() = default;
  // Warns of workers never given back, then closes them.
  ~WorkerList();
  WorkerList(const WorkerList&) = delete;
  WorkerList& operator=(const WorkerList&) = delete;

  // Keeps the worker `open` makes (one reference, opened; null when it could
  // not be made or opened) and hands it out.
  HRESULT Acquire(IKestruneDataWorker** worker, const std::function<IKestruneDataWorker*()>& open);
  // Closes and releases a worker of the list; S_OK also for one it does not hold.
  HRESULT Release(IKestruneDataWorker** worker);
  void CloseAll();

private:
  CRITICAL_SECTION lock_;
  std::vector<IKestruneDataWorker*> workers_;
};

}  // namespace kstorecore
