#pragma once
// The copy manager pane: the copies of the selected items grouped by lending
// state, and the lending work: check-out, return, add, change and delete.
#include <QWidget>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "CopyManData.h"
#include "IKestruneCtlPool.h"
#include "IStringUtil.h"
#include "ITimeUtil.h"
#include "QuorPtr.h"
#include "SheetPane.h"
#include "KestruneRes/ResourceIds.h"

class QTreeWidget;
class QPushButton;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace kestruneui {
class OptionalDateEdit;
}

namespace kestruneui::panes {

class CPickOrTypeCombo;

enum : int {
  IDD_COPYMAN = 193,
  IDC_COPYMAN_LIST = 1055,
  IDC_COPYMAN_ADD = 1003,
  IDC_COPYMAN_CHANGE = 1056,
  IDC_COPYMAN_DELETE = 1057,
  IDC_COPYMAN_RETURN = 1058,
  IDC_COPYMAN_CHECKOUT = 1059,
  IDC_COPYMAN_CHECKDATE = 1028,
  IDC_COPYMAN_DUEBYDATE = 1033,
  IDC_COPYMAN_DUEBYPERIOD = 1034,
  IDC_COPYMAN_DUEDATE = 1032,
  IDC_COPYMAN_PERIOD = 1029,  // the edit and its up-down (1030) are one spin box
  IDC_COPYMAN_UNIT = 1031,
  IDC_COPYMAN_BORROWER = 1035,
  IDC_COPYMAN_CONTACTS = 1061,
  IDC_COPYMAN_NOTES = 1011,
  IDC_COPYMAN_CHECKOUTAREA = 1020,
};

class CCtlCopyMan : public CSheetPane<CCopyManDataThread> {
public:
  // pool: where the pool writes its own pointer for the control of this pane.
  CCtlCopyMan(QWidget* parent, IKestruneCtlPool* const* pool);

  void OnSelectionChanged() override;
  void OnCommand(int id);
  void UpdateControls();
  const std::vector<CopyRow>& Rows() const { return m_rows; }

protected:
  void OnLoaded() override;
  void HandOver(CCopyManDataThread& loader) override;

private:
  void FillCopyList();
  // Selects again the copies an open check-out form was for.
  void SelectKeptCopies();
  void FillContactCombo();
  void OnItemChanged();
  QString InfoTip(const CopyRow& row) const;
  // The item id and copy number the commands work on.
  void CurrentCopy(std::int64_t copy[2]) const;
  // Empties the check-out form: today's date, the default due date.
  void ResetCheckOutForm();
  bool CheckOut();
  bool Return();
  void NotifyList();
  std::vector<int> SelectedRows() const;

  quor::RootPtr<IStringUtil> m_strings;
  quor::RootPtr<ITimeUtil> m_timeUtil;
  std::vector<std::int64_t> m_itemIds;
  std::vector<CopyRow> m_rows;
  std::vector<ContactRow> m_contacts;
  bool m_checkOutMode = false;
  bool m_refilling = false;  // the list changes by itself, not by the user
  std::vector<std::pair<std::int64_t, std::int64_t>> m_keptCopies;  // (item id, copy number) to select again

  QTreeWidget* m_list;
  QWidget* m_checkOutArea;
  OptionalDateEdit* m_checkDate;
  OptionalDateEdit* m_dueDate;
  QRadioButton* m_dueByDate;
  QRadioButton* m_dueByPeriod;
  QSpinBox* m_period;
  QComboBox* m_unit;
  CPickOrTypeCombo* m_borrower;
  QLineEdit* m_notes;
};

}  // namespace kestruneui::panes
