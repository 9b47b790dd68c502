#pragma once
// The pickers over the view controllers: the category picker (the fixed
// library nodes, then the categories in tree order), the tag picker (every
// tag entry with its count) and the flag picker (the status nodes as the
// status tree shows them).
#include "PopupListBox.h"

class IKestruneTagController;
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

// The tag controller's entries (all items, untagged, the tags), "name (count)";
// the id of an entry is its index. Fills when the popup opens.
class CCtlTagPicker final : public CPopupListBox {
public:
  CCtlTagPicker();

protected:
  void Fill() override;
  QIcon EntryIcon(int image) const override;

private:
  IKestruneTagController* m_controller;
  std::vector<QIcon> m_icons;  // the tag toolbar's strip
};

}  // namespace kestruneui
