#pragma once
// The pickers over the tree controller: the category picker (the fixed
// library nodes, then the categories in tree order) and the flag picker (the
// status nodes as the status tree shows them).
#include "PopupListBox.h"

class IKestruneTreeController;

namespace kestruneui {

class CCtlCategoryPicker final : public CPopupListBox {
public:
  // shortList 1 offers only the nodes that can hold items: Unfiled, Holding
  // and the categories. Fills at once, so GetItemTextById works before the
  // popup opens.
  explicit CCtlCategoryPicker(int shortList);

protected:
  void Fill() override;

private:
  IKestruneTreeController* m_controller;
  bool m_shortList;
};

class CCtlFlagPicker final : public CPopupListBox {
public:
  CCtlFlagPicker();

protected:
  // Only while the status tree is shown (OrganizeMode 1); otherwise empty.
  void Fill() override;

private:
  IKestruneTreeController* m_controller;
  int* m_organizeMode = nullptr;
};

}  // namespace kestruneui
