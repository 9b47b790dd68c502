#pragma once
// The detail-field dialog: which item fields the item list's details view
// shows as columns, and in which order. The column set is kept per view: per
// category, for the quick views, for the status mode and for the tag mode.
// Without its window the class toggles one column for the frame's column
// commands and reads the current set for the list's column menu.
#include <vector>

#include "FieldsetUI.h"
#include "IKestruneCtlPool.h"
#include "IKestruneTreeController.h"
#include "PaneDialog.h"

namespace kestruneui::panes {

class CDlgDetailField : public CPaneDialog, public CFieldsetUI {
public:
  explicit CDlgDetailField(QWidget* parent);

  // The column set of the current view; empty where the view keeps none.
  void LoadFieldSet(std::vector<int>& ids, std::vector<int>& orders);
  // Stores the set where the view keeps it; nothing for arrays of unequal
  // length.
  void SaveFieldSet(const std::vector<int>& ids, const std::vector<int>& orders);
  // Hides the field when shown, else shows it as the last column; saves and
  // tells the list.
  void ToggleField(int field);
  void OnInitDialog();

protected:
  void OnCommand(int id) override;
  LRESULT OnFieldListChanged() override;
  LRESULT OnFieldButton(int id) override;

private:
  void UpdateButtons();
  void ReloadList();
  // Where the set lives: an option pair, a category node, or nowhere.
  enum class Place { None, Options, Category };
  Place CurrentPlace(InfoBufferOption& idsOption, InfoBufferOption& ordersOption, int& node) const;

  IKestruneInfo* m_options;
  int* m_organizeMode = nullptr;
  IKestruneCtlPool* m_pool;
  IKestruneTreeController* m_tree;
  QListWidget* m_list;
};

}  // namespace kestruneui::panes
