#pragma once
// The rows of the copy manager and the loader that reads them on its own
// thread.
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "ContactData.h"
#include "StdThread.h"
#include "platform/ui/messages.h"

class IKestruneDataLayer;

namespace kestruneui::panes {

using CopyState = std::int64_t;
constexpr CopyState COPYSTATE_OTHERSTATUS = 1;
constexpr CopyState COPYSTATE_CHECKEDOUT = 2;
constexpr CopyState COPYSTATE_AVAILABLE = 3;

// Timer ids of the page: the loader's completion (posted as WM_TIMER with the
// load's generation in lParam) and the restart poll.
constexpr UINT_PTR TIMERID_COPY_LOADED = 100;
constexpr UINT_PTR TIMERID_COPY_RESTART = 101;

struct CopyRow {
  std::int64_t itemId = 0;
  std::int64_t number = 0;
  CopyState state = COPYSTATE_AVAILABLE;
  QString title;
  QString status;
  QString checkOp;
  QString borrower;
  double checkTime = 0;
  double checkDue = 0;
  QString checkNotes;
  QString notes;
  QString description;
};

class CCopyManDataThread : public CStdThreadImpl<CCopyManDataThread> {
public:
  explicit CCopyManDataThread(IKestruneDataLayer* layer) : m_layer(layer) {}
  ~CCopyManDataThread() override { Stop(); }

  int Run();

  // Set by the page before Start only.
  HWND m_target = nullptr;  // posting to a window that is gone does nothing
  std::vector<std::int64_t> m_itemIds;
  std::uint64_t m_generation = 0;
  // Read by the page after the completion only.
  std::vector<CopyRow> m_rows;
  std::vector<ContactRow> m_contacts;

private:
  IKestruneDataLayer* m_layer;
};

}  // namespace kestruneui::panes
