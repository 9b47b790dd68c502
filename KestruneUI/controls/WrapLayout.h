#pragma once
// A row of widgets (a pane's buttons) that wraps onto further rows when the
// width is too small for all of them, so that every widget keeps at least the
// width its text needs instead of being squeezed and cut.
#include <QLayout>

#include <vector>

namespace kestruneui {

class CWrapLayout : public QLayout {
 public:
  // Rows stand on the right edge (as a dialog's buttons) or on the left.
  explicit CWrapLayout(Qt::Alignment rowAlignment = Qt::AlignLeft, QWidget* parent = nullptr);
  ~CWrapLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Lays the items out in the rectangle (only measures when place is false);
  // answers the height used.
  int Arrange(const QRect& rect, bool place) const;

  std::vector<QLayoutItem*> m_items;
  Qt::Alignment m_rowAlignment;
};

}  // namespace kestruneui
