#pragma once
// The browse bar (mode 0 of the import pane): the view's icon, its name as
// a link to the node picker and its sort field as a link to the sort menu,
// the sort direction button, the list's summary and, in the shelf view, the
// zoom slider.
#include <QImage>

#include <string>
#include <vector>

#include "IKestruneDataLayerInfo.h"
#include "IKestruneTagController.h"
#include "import/PaneKit.h"

namespace kestruneui {

class CBrowseBar {
public:
  explicit CBrowseBar(PaneKit& kit);

  // Once the pool made its controls: the item list's window.
  void Init();
  void Paint(HDC dc);
  void OnClick(QPoint point);
  // Follows a drag of the zoom thumb; false when none runs.
  bool OnDrag(QPoint point);
  void EndDrag();
  // Moves the thumb to the zoom option.
  void OnZoomChanged();
  // The sort field index and direction of the current view (-1 when none).
  void GetSortState(int* index, int* direction);
  void ToggleSortDirection(int direction);
  // The title and summary as last painted.
  const std::vector<std::u16string>& Texts() const { return m_texts; }

private:
  struct SortCells {
    int* index = nullptr;
    int* direction = nullptr;
    bool category = false;  // the cells belong to a category node, saved with the tree
  };
  SortCells CurrentSortCells();
  int NodeOrZero() const;
  bool SliderShown() const;
  void SetZoom(int zoom);
  void ShowSortMenu(int index, QPoint screen);

  PaneKit& m_kit;
  const PaneOptions& m_options;
  IKestruneTagController* m_tags;
  quor::RootPtr<IKestruneDataLayerInfo> m_fields;
  HWND m_listWindow = nullptr;
  std::vector<QImage> m_treeIcons, m_tagIcons;  // 32 x 32: tree and status nodes; tag mode
  std::vector<std::u16string> m_editionNames;
  std::vector<std::u16string> m_texts;
  int m_sliderLength = 130;
  int m_thumb = 0;
  bool m_sliderShown = false;
  bool m_dragging = false;
};

}  // namespace kestruneui
