#pragma once
// The field-set chooser: turns a checkable list and four buttons (up, down,
// show, hide) of its owner into an editor of a field set, which fields are
// shown and in which order. The owners (the detail-field dialog, the print
// and export field pages, the import pane's reload list) derive from it,
// create the list and the buttons under their ids, and store the set.
//
// A field set is kept as a pair of equal-length arrays (FieldSetPair): the
// field ids, and per display position k the index in the ids of the field
// shown there. The chooser reads the pair that way, so it opens on what the
// item list shows, and writes ids ascending.
#include <QListWidget>

#include <vector>

#include "IKestruneDataLayerInfo.h"
#include "QuorPtr.h"

namespace kestruneui::panes {

enum FieldSetKind : int {
  FIELDSETKIND_EXPORT = 0,   // print dialog, export wizard
  FIELDSETKIND_COLUMNS = 1,  // detail-field dialog
  FIELDSETKIND_RELOAD = 2,   // import pane, online reload
};

enum : int {
  IDC_FIELD_UP = 1074,
  IDC_FIELDLIST = 1106,
  IDC_FIELD_DOWN = 1107,
  IDC_FIELD_SHOW = 1108,
  IDC_FIELD_HIDE = 1109,
};

// The fields a kind offers besides the stored ones, ascending; none for an
// unknown kind.
std::vector<FieldId> FieldSetCandidates(int kind);

class CFieldsetUI {
public:
  CFieldsetUI();
  virtual ~CFieldsetUI() = default;
  CFieldsetUI(const CFieldsetUI&) = delete;
  CFieldsetUI& operator=(const CFieldsetUI&) = delete;

  // Fills the list: the stored fields first, checked, in their display
  // order; then the kind's other candidates, unchecked, alphabetically.
  // Fields the catalogue has no name for are left out. The four buttons are
  // the list window's children named by their ids.
  void InitFieldList(QListWidget* list, const std::vector<int>& ids, const std::vector<int>& orders, int kind);
  // The checked fields as a pair: ids ascending, orders by display position.
  int GetFieldSetAndOrder(std::vector<int>& ids, std::vector<int>& orders) const;
  // The checked fields' ids in display order.
  int GetCheckedFields(std::vector<int>& ids) const;
  // Runs one of the four buttons on the first selected item, then tells the
  // owner through OnFieldButton.
  LRESULT ButtonCommand(int id);
  // Swaps the list items at positions a and b, selection and check included.
  void MoveItem(int a, int b);

  QListWidget* FieldList() const { return m_list; }

protected:
  // The owner's reaction to a change of the list (selection or check state).
  virtual LRESULT OnFieldListChanged() = 0;
  // The owner's reaction after one of the four buttons was handled.
  virtual LRESULT OnFieldButton(int id) = 0;

private:
  quor::RootPtr<IKestruneDataLayerInfo> m_catalogue;
  QListWidget* m_list = nullptr;
  std::vector<QMetaObject::Connection> m_connections;
};

}  // namespace kestruneui::panes
