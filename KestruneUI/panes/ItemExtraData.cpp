/*
 * Loads the first selected item on a worker thread and leaves its texts, status and record in
 * members. The owner sets the inputs before the start and reads the results after the posted
 * message.
 */
#include "ItemExtraData.h"

#include "ItemWrites.h"
#include "KestruneQueryIds.h"
#include "LendingStore.h"
#include "SheetPane.h"
#include "platform/ui/message.h"

namespace kestruneui::panes {
int CItemExtraDataThread::Run() {
  m_group.clear();
  m_notes.clear();
  m_fileList.clear();
  m_customStatus.clear();
  m_status = -1;
  m_item = {};
  {
    WorkerLease worker(m_layer);
    auto item = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
    // An empty selection becomes -1, which matches no item, so the results keep their reset
    // values.
    const std::int64_t first = m_selection.empty() ? -1 : m_selection.front();
    if (worker && item && LoadItemWhere(worker.get(), QUERY_ITEMS_ATTACHMENTS_WHERE, first, item.get())) {
      item->RemoveInt64(KFIELD_ID);
      m_group = ReadText(item.get(), KFIELD_GROUP);
      m_notes = ReadText(item.get(), KFIELD_NOTES);
      m_fileList = ReadText(item.get(), KFIELD_FILELIST);
      m_customStatus = ReadText(item.get(), KFIELD_CUSTOMSTATUS);
      int status = -1;
      if (SUCCEEDED(item->GetInt(KFIELD_STATUS, &status))) m_status = status;
      m_item = std::move(item);
    }
  }
  // The lease has ended by now, and the generation tells the receiver which run finished.
  if (!IsStopRequested() && m_target)
    PostMessageW(m_target, WM_TIMER, TIMERID_SHEET_LOADED, static_cast<LPARAM>(m_generation));
  return 0;
}

}  // namespace kestruneui::panes
