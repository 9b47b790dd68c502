#pragma once
// The library's item list: one model over the item-list controller and one
// view per mode family sharing one selection model (a grid for the
// thumbnail and shelf modes, a list for the list and row modes, a header
// tree for details). It starts loads on the controller, takes the loaded
// rows from its load polling and publishes the user's selection back to it.
#include <QStackedWidget>
#include <QTimer>

#include <cstdint>
#include <map>
#include <vector>

#include "IKestruneCtlPool.h"
#include "IKestruneDataLayerInfo.h"
#include "IKestruneInfo.h"
#include "IFxPainter.h"
#include "IImageListEx.h"
#include "IKestruneItemListController.h"
#include "IKestruneTreeController.h"
#include "IStarPainter.h"
#include "IStringUtil.h"
#include "ListDelegate.h"
#include "ListDim.h"
#include "ListLoad.h"
#include "ListZoom.h"
#include "ListModel.h"
#include "ListPictures.h"
#include "ListShelf.h"
#include "ListViews.h"
#include "PoolControl.h"
#include "QuorPtr.h"
#include "platform/ui/message.h"
#include "KestruneRes/ResourceIds.h"

class QAbstractItemView;
class QItemSelectionModel;
class QLabel;
class QMenu;
class QPushButton;

namespace kestruneui {

class CItemTooltip;

// Commands the list sends to the frame.
constexpr WORD ID_LIST_OPENITEM = 40030;
constexpr WORD ID_LIST_DELETE = 40031;

class CCtlList final : public plat::MessageWindow<QWidget> {
public:
  explicit CCtlList(QWidget* parent);
  ~CCtlList() override;

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  int ViewMode() const;
  QAbstractItemView* CurrentView() const;
  CListModel& Model() { return *m_model; }
  QItemSelectionModel& Selection() { return *m_selection; }
  // The selected display rows, ascending (the drag source reads them).
  const std::vector<int>& SelectedRows() const { return m_selectedRows; }
  CListPictures& Pictures() { return m_pictures; }
  // The alpha of unselected shelf thumbnails: 255 at rest, down to 25 while dimmed.
  int DimAlpha() const { return m_paint.dimAlpha; }
  // The label under a shelf row; empty when the shelf shows none.
  QString ShelfLabel(int shelfRow);
  // The medium row's detail line of a display row, built once per load.
  QString DetailText(int row);
  const ShelfTemplate& Template() const { return m_template; }
  bool Zooming() const { return m_paint.zooming; }
  // The button shown on an empty list (opens the add-items menu).
  QPushButton* EmptyButton() const { return m_emptyButton; }
  // The type-ahead tip; hidden two seconds after the last typed character.
  QLabel* TypeAheadTip() const { return m_typeTip; }
  // The item tooltip of the thumbnail and shelf modes.
  CItemTooltip* ItemTooltip() const { return m_tooltip; }
  // The picture a drag of the selected rows carries, and where the cursor
  // holds it; `at` is the drag's start in the current view's viewport.
  QPixmap DragPicture(QPoint at, QPoint* hotSpot);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SetViewMode(int mode);
  void ThemeChanged();
  void Reload(int count, const std::int64_t* ids, bool search);
  void RowsLoaded(int count);
  // The rows are those of an earlier load (true) or the library's (false).
  void MarkNotCurrent(bool notCurrent);
  void ItemsChanged(int count, const std::int64_t* ids);
  void SelectItems(const std::vector<std::int64_t>& ids);
  void SelectAll();
  void Clear();
  void UpdateColumns();
  void RebuildColumns();
  void ShowSortColumn();
  void SetModelColumns(std::vector<FieldId> fields, std::vector<QString> names);
  void PublishSelection();
  void DoubleClicked(const QModelIndex& index);
  void ColumnClicked(int section);
  void ReadTemplate();
  void SetThumbnailZoom(int size);
  void ApplyShelfSpacing();
  void BuildLabels();
  void MeasureListTitles();
  void FitListColumns();
  void ClearDetailCache();
  FieldId SortField() const;
  void ZoomBegin();
  void ZoomEnd();
  bool WheelZoom(int steps);
  void ShowEmptyState();
  bool ShowsSearchResults() const;
  bool PaintEmpty(QWidget* viewport);
  void ShowAddItemsMenu();
  void ShowHeaderMenu(QPoint global);
  void ShowItemMenu(QAbstractItemView* view, QPoint at);
  void AddQuickEditBar(QMenu& menu, int row);
  void StartDrag();
  void ShowTypeAhead(const QString& typed);
  bool TooltipsOn() const;
  void HoverStep(QPoint at);
  void HideTooltip();
  IKestruneTheme* Theme() const;
  QPoint PressPoint() const { return m_pressPoint; }

  void SendToFrame(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void SendToControl(CtlKind kind, UINT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  int Option(InfoIntOption id) const;

  IKestruneItemListController* m_controller = nullptr;
  IKestruneTreeController* m_tree = nullptr;
  IKestruneInfo* m_info = nullptr;
  quor::RootPtr<IKestruneDataLayerInfo> m_fields;
  quor::RootPtr<IStringUtil> m_strings;
  quor::RootPtr<IStarPainter> m_stars;
  quor::RootPtr<IImageListEx> m_glow;
  quor::RootPtr<IFxPainter> m_fx;
  CListModel* m_model = nullptr;
  CListPictures m_pictures;
  ListPaintState m_paint;
  ShelfTemplate m_template;
  std::map<int, QString> m_labels;  // shelf row labels made so far
  FieldId m_labelField{};            // the sort field the labels show; 0 for none
  std::map<int, QString> m_detailCache;  // guarded by the pool's lock
  QItemSelectionModel* m_selection = nullptr;
  QStackedWidget* m_stack = nullptr;
  CListGrid* m_grid = nullptr;
  CListRows* m_rows = nullptr;
  CListDetails* m_details = nullptr;
  QPushButton* m_emptyButton = nullptr;
  QLabel* m_notCurrent = nullptr;
  QLabel* m_typeTip = nullptr;
  CItemTooltip* m_tooltip = nullptr;
  QFont m_boldFont;
  QPoint m_pressPoint;
  CListLoad m_load{m_controller, [this](int count) { RowsLoaded(count); }, [this] { CurrentView()->viewport()->update(); }};
  CListDim m_dim{m_paint.dimAlpha, [this] { CurrentView()->viewport()->update(); }};
  CListZoom m_zoom{this, m_info, m_paint};
  QTimer m_tipHide;
  // The items selected over a load: the last published selection, or the
  // ids a reload or a change asked for.
  std::vector<std::int64_t> m_keepSelected;
  // Items changed since the last current load: their pictures are made anew
  // once the load has read them.
  std::vector<std::int64_t> m_changedPictures;
  std::vector<int> m_selectedRows;
  std::u16string m_searchText;
  bool m_searchPending = false;
  bool m_selecting = false;  // a programmatic selection publishes once at its end
  int m_textHeight = 16;
  int m_widestListItem = 0;  // list mode: the width the longest title needs
};

// The pool's object of kind CTLKIND_LIST: makes the list window.
class CListControl final : public CPoolControl {
protected:
  QWidget* CreateControlWindow(HWND parent, UINT id, const ControlClass& row) override;
};

}  // namespace kestruneui
