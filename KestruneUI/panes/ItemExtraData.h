#pragma once
// The item-extras pane's loader: reads the first selected item on its own
// thread and posts its completion to the pane.
#include <QString>

#include <cstdint>
#include <vector>

#include "IKestruneRecord.h"
#include "QuorPtr.h"
#include "StdThread.h"
#include "platform/ui/messages.h"

class IKestruneDataLayer;

namespace kestruneui::panes {

class CItemExtraDataThread : public CStdThreadImpl<CItemExtraDataThread> {
public:
  explicit CItemExtraDataThread(IKestruneDataLayer* layer) : m_layer(layer) {}
  ~CItemExtraDataThread() override { Stop(); }

  int Run();

  // Set by the pane before Start only.
  HWND m_target = nullptr;
  std::vector<std::int64_t> m_selection;
  std::uint64_t m_generation = 0;
  // Read by the pane after the completion only.
  QString m_group;
  QString m_notes;
  QString m_fileList;
  QString m_customStatus;
  int m_status = -1;
  // A copy of the loaded item without KFIELD_ID (null when none was loaded).
  quor::RootPtr<IKestruneRecord> m_item;

private:
  IKestruneDataLayer* m_layer;
};

}  // namespace kestruneui::panes
