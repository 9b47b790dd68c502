#pragma once
// The view of the thumbnail and shelf modes: equal cells filled row by row,
// as many per row as the width takes. A cell's place is computed from its
// row number, none is stored, so 100,000 items lay out in no time.
#include <QAbstractItemView>

#include <functional>

namespace kestruneui {

class CListGridView : public QAbstractItemView {
public:
  explicit CListGridView(QWidget* parent = nullptr);

  void SetCellSize(QSize size);
  QSize CellSize() const { return m_cell; }
  int Columns() const;
  // The height of all cell lines.
  int ContentHeight() const;
  // Paints behind the cells: the dirty rectangle and the vertical scroll offset.
  using BackgroundPainter = std::function<void(QPainter&, const QRect&, int)>;
  void SetBackgroundPainter(BackgroundPainter painter) { m_background = std::move(painter); }

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;

protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override { return 0; }
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The cell of row `row` in content coordinates.
  QRect CellRect(int row) const;
  int RowCount() const;

  QSize m_cell{96, 112};
  BackgroundPainter m_background;
};

}  // namespace kestruneui
