#pragma once
// The library's item list: one model over the item-list controller and one
// view per mode family sharing one selection model (a grid for the
// thumbnail and shelf modes, a list for the list and row modes, a header
// tree for details). It starts loads on the controller, polls its busy bits
// on timers and publishes the user's selection back to it.
#include <QStackedWidget>
#include <QTimer>

#include <cstdint>
#include <vector>

#include "IKestruneCtlPool.h"
#include "IKestruneDataLayerInfo.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "ListModel.h"
#include "ListPictures.h"
#include "PoolControl.h"
#include "QuorPtr.h"
#include "platform/ui/message.h"

class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QTreeView;

namespace kestruneui {

class CListGridView;

// Commands the list sends to the frame.
constexpr WORD ID_LIST_OPENITEM = 40030;
constexpr WORD ID_LIST_DELETE = 40031;
// Resource strings: the loading text and the type-ahead format.
constexpr UINT IDS_LIST_LOADING = 3050;
constexpr UINT IDS_LIST_TYPEAHEAD = 3033;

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
  int DimAlpha() const { return m_dimAlpha; }
  // The thumbnail of a row at the mode's size; null when its icon is not made yet.
  QPixmap Thumbnail(int row, QSize size);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SetViewMode(int mode);
  void ThemeChanged();
  void Reload(int count, const std::int64_t* ids, bool search);
  void AcquireTick();
  void RefreshTick();
  void ItemsChanged(int count, const std::int64_t* ids);
  void SelectItems(const std::vector<std::int64_t>& ids);
  void SelectAll();
  void Clear();
  void UpdateColumns();
  void RebuildColumns();
  void PublishSelection();
  void StopTimers();
  void StartDim(int step);
  void DimTick();
  void EndDim();
  void DoubleClicked(const QModelIndex& index);
  void ColumnClicked(int section);

  void SendToFrame(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void SendToControl(CtlKind kind, UINT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  int Option(InfoIntOption id) const;

  IKestruneItemListController* m_controller = nullptr;
  IKestruneInfo* m_info = nullptr;
  quor::RootPtr<IKestruneDataLayerInfo> m_fields;
  CListModel* m_model = nullptr;
  CListPictures m_pictures;
  QItemSelectionModel* m_selection = nullptr;
  QStackedWidget* m_stack = nullptr;
  CListGridView* m_grid = nullptr;
  QListView* m_rows = nullptr;
  QTreeView* m_details = nullptr;
  QTimer m_acquire;
  QTimer m_refresh;
  QTimer m_dim;
  int m_dimAlpha = 255;
  int m_dimStep = 0;
  std::vector<std::int64_t> m_keepSelected;
  std::vector<int> m_selectedRows;
  std::u16string m_searchText;
  bool m_searchPending = false;
  bool m_selecting = false;  // a programmatic selection publishes once at its end
  int m_textHeight = 16;
};

// The pool's object of kind CTLKIND_LIST: makes the list window.
class CListControl final : public CPoolControl {
protected:
  QWidget* CreateControlWindow(HWND parent, UINT id, const ControlClass& row) override;
};

}  // namespace kestruneui
