#pragma once
// The list's load polling. A reload, a search or a change starts a load on
// the item-list controller's worker and the list watches it here: every
// 100 ms the busy bits are read, and once no load runs the loaded rows are
// handed to the list and the icon worker starts again. While the icon worker
// makes thumbnails the list is repainted every 150 ms, so that they appear as
// they come, until the worker is done. A new load, a change or a clear stops
// both polls first.
#include <QTimer>

#include <functional>

#include "IKestruneItemListController.h"

namespace kestruneui {

class CListLoad {
public:
  // `loaded` hands the loaded rows to the list, given the item count (-1
  // when the controller cannot tell it); `repaint` shows the thumbnails made
  // so far.
  CListLoad(IKestruneItemListController* controller, std::function<void(int count)> loaded,
            std::function<void()> repaint);

  // The controller started a load: poll until the worker has loaded the rows.
  void Watch();
  // The icon worker starts again: repaint until it has made the thumbnails.
  void RestartIcons();
  void Stop();
  // Whether a load is under way: its rows are not there yet.
  bool Loading() const { return m_acquire.isActive(); }

private:
  int BusyBits() const;
  void AcquireTick();
  void RefreshTick();

  IKestruneItemListController* m_controller;
  std::function<void(int count)> m_loaded;
  std::function<void()> m_repaint;
  QTimer m_acquire;
  QTimer m_refresh;
};

}  // namespace kestruneui
