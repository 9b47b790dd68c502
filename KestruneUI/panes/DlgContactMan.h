#pragma once
// IDD_CONTACTMAN: the borrowers of the library, one editable grid row per
// contact. Nothing is written until OK, which updates the edited contacts,
// inserts the new ones and deletes the removed ones in one transaction.
#include <QStringList>

#include <cstdint>
#include <set>

#include "ContactData.h"
#include "controls/GridCtrl.h"
#include "PaneDialog.h"
#include "KestruneRes/ResourceIds.h"

class IKestruneRecord;

namespace kestruneui::panes {

enum : int {
  IDC_CONTACTS_FRAME = 1093,
  IDC_CONTACTS_CAPTION = 1038,
  IDC_CONTACTS_NEW = 1003,
  IDC_CONTACTS_DELETE = 1005,
  IDC_CONTACTS_LINE = 1095,
};

class CDlgContactMan : public CPaneDialog, public CGridCtrl::CListener {
public:
  explicit CDlgContactMan(QWidget* parent);
  ~CDlgContactMan() override;

  void OnInitDialog();
  CGridCtrl& Grid() const { return *m_grid; }

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  void OnRowChanged(UINT ctrlId, int row) override;
  void OnEditStarted(UINT ctrlId, int row) override;
  bool OnRowDeleting(UINT ctrlId, int row) override;
  // Marks the empty name cells of the rows that OK refused.
  COLORREF GetCellBackColor(UINT ctrlId, int row, const char16_t* column) override;

protected:
  void OnCommand(int id) override;

private:
  void OnTimer();
  void EnableButtons();
  int AppendRow();
  // The stored contact id of the row, or -1 for a new row.
  std::int64_t RowContact(int row) const;
  // A new row, or a stored one opened for editing: written on OK.
  bool IsWritten(int row) const;
  bool HasName(int row) const;
  bool SaveChanges();
  void RowToRecord(int row, IKestruneRecord* record) const;

  CGridCtrl* m_grid;
  QStringList m_captions;  // [0] not shown, [1..8] the column captions
  CContactDataThread m_loader;
  bool m_loaded = false;
  bool m_markNameless = false;
  int m_currentRow = -1;
  std::set<std::int64_t> m_modified;
  std::set<std::int64_t> m_deleted;
};

}  // namespace kestruneui::panes
