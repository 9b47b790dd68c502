#pragma once
// The icon worker: makes the missing item icons of the loaded list in the
// background, in display order, each from the item's picture read through a
// data worker of its own.
#include <cstdint>
#include <mutex>
#include <vector>

#include "IKestruneDataLayer.h"
#include "ItemIconSource.h"
#include "StdThread.h"

namespace kestruneuic {

class CIconGenWT : public CStdThreadImpl<CIconGenWT> {
public:
  ~CIconGenWT() override { Stop(); }

  void SetSources(IKestruneDataLayer* layer, ItemIconSource* icons);
  ItemIconSource* Icons() const { return m_icons; }
  // Replaces the queue as a whole; the worker is stopped when this runs.
  void SetQueue(std::vector<std::int64_t> ids);
  int Run();

private:
  bool QueuedId(std::size_t position, std::int64_t* id);
  void MakeIcon(IKestruneDataWorker* worker, std::int64_t id);

  IKestruneDataLayer* m_layer = nullptr;
  ItemIconSource* m_icons = nullptr;
  std::mutex m_queueLock;
  std::vector<std::int64_t> m_queue;
};

}  // namespace kestruneuic
