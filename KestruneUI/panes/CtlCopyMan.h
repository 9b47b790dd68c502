#pragma once
// The copy manager pane: the copies of the selected items grouped by lending
// state, and the lending work: check-out, return, add, change and delete.
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "CopyManData.h"
#include "IKestruneCtlPool.h"
#include "IStringUtil.h"
#include "ITimeUtil.h"
#include "QuorPtr.h"
#include "platform/ui/message.h"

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

constexpr UINT IDS_DEFAULTDAYWEEKMONTH = 512;
constexpr UINT IDS_COPYCOLUMNS = 515;
constexpr UINT IDS_COPYCHECKTEXTS = 518;
constexpr UINT IDS_COPYSTATUSTEXTS = 527;
constexpr UINT IDS_COPYLENDFAILED = 529;
constexpr UINT IDS_COPYLOANTIP = 530;
constexpr UINT IDS_DELETECOPY = 3019;
constexpr UINT IDS_DELETECOPYCAPTION = 3904;

class CCtlCopyMan : public plat::MessageWindow<QWidget> {
public:
  // pool: where the pool writes its own pointer for the control of this pane.
  CCtlCopyMan(QWidget* parent, IKestruneCtlPool* const* pool);
  ~CCtlCopyMan() override;

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  void OnSelectionChanged();
  void OnCommand(int id);
  void UpdateControls();
  const std::vector<CopyRow>& Rows() const { return m_rows; }

private:
  void OnLoaded(std::uint64_t generation);
  void OnRestartTick();
  void FillCopyList();
  void FillContactCombo();
  void OnItemChanged();
  QString InfoTip(const CopyRow& row) const;
  bool IsWritable() const;
  // The item id and copy number the commands work on.
  void CurrentCopy(std::int64_t copy[2]) const;
  bool CheckOut();
  bool Return();
  void NotifyList();
  std::vector<int> SelectedRows() const;

  IKestruneCtlPool* const* m_poolSlot;
  IKestruneCtlPool* m_pool = nullptr;
  IKestruneDataLayer* m_layer;
  CCopyManDataThread m_loader;
  quor::RootPtr<IStringUtil> m_strings;
  quor::RootPtr<ITimeUtil> m_timeUtil;
  std::uint64_t m_generation = 0;
  std::vector<std::int64_t> m_itemIds;
  std::vector<CopyRow> m_rows;
  std::vector<ContactRow> m_contacts;
  bool m_checkOutMode = false;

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
