/*
 * Collects the contacts and the copies of the given items on the loader's thread, then posts the
 * load's generation to the page. Each record supplies the copy together with its check and
 * borrower fields, and the texts are stored in the row itself.
 */
#include "CopyManData.h"

#include "KestruneQueryIds.h"
#include "LendingStore.h"
#include "SheetPane.h"
#include "platform/ui/message.h"

namespace kestruneui::panes {
int CCopyManDataThread::Run() {
  m_contacts = LoadContacts(m_layer);
  // Emptied up front, so a run without items or without a worker delivers no copies from an
  // earlier load.
  m_rows.clear();
  {
    WorkerLease worker(m_layer);
    if (worker && !m_itemIds.empty()) {
      RecordSetLease set(worker.get(), QUERY_COPIES, m_itemIds);
      for (int index = 0; index < set.Count(); ++index) {
        IKestruneRecord* record = set.At(index);
        CopyRow row;
        std::u16string title;
        if (!ReadString(record, KFIELD_TITLE, title) || !ReadInt64(record, KFIELD_COPY_COPYINDEX, row.number) ||
            !ReadInt64(record, KFIELD_ID, row.itemId))
          continue;
        row.title = QString::fromStdU16String(title);
        row.status = ReadText(record, KFIELD_COPY_STATUS);
        // A missing status means available. The pane compares with this very word, so an empty
        // text would put the copy among the other statuses.
        if (row.status.isEmpty()) row.status = QStringLiteral("Available");
        row.checkOp = ReadText(record, KFIELD_CHECK_CHECKOP);
        row.borrower = ReadText(record, KFIELD_CONTACT_NAME);
        // The results are ignored on purpose: where a date is missing the row keeps 0, which the
        // pane treats as no date.
        ReadDouble(record, KFIELD_CHECK_CHECKTIME, row.checkTime);
        ReadDouble(record, KFIELD_CHECK_CHECKDUE, row.checkDue);
        row.checkNotes = ReadText(record, KFIELD_CHECK_NOTES);
        row.notes = ReadText(record, KFIELD_COPY_NOTES);
        row.description = ReadText(record, KFIELD_COPY_DESCRIPTION);
        // Only the check operation decides here; the pane later overrides the state of copies
        // whose status is not "Available".
        row.state = row.checkOp.compare(u"CheckOut", Qt::CaseInsensitive) == 0 ? COPYSTATE_CHECKEDOUT
                                                                               : COPYSTATE_AVAILABLE;
        m_rows.push_back(std::move(row));
      }
    }
  }
  // A stopped load stays silent, as its rows are no longer wanted.
  if (!IsStopRequested() && m_target)
    PostMessageW(m_target, WM_TIMER, TIMERID_SHEET_LOADED, static_cast<LPARAM>(m_generation));
  return 0;
}

}  // namespace kestruneui::panes
