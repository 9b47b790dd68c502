#pragma once
// The item list's views with the list's own hooks: a drag starts the list's
// drag of the selected items (never Qt's item drag), and the type-ahead
// search reports the text typed so far.
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTreeView>

#include <functional>

#include "ListGridView.h"

namespace kestruneui {

template <class View>
class CListViewOf final : public View {
public:
  using View::View;

  std::function<void()> onDragStart;
  std::function<void(const QString&)> onTypeAhead;

  void keyboardSearch(const QString& search) override {
    if (!m_typed.isValid() || m_typed.elapsed() > QApplication::keyboardInputInterval()) m_text.clear();
    m_typed.start();
    m_text += search;
    View::keyboardSearch(search);
    if (onTypeAhead && !search.isEmpty()) onTypeAhead(m_text);
  }

protected:
  void startDrag(Qt::DropActions) override {
    if (onDragStart) onDragStart();
  }

  // The views share one selection model, so the ones the list does not show
  // follow the current row too. Hidden, a view has nothing to repaint for
  // it: the tree view, showing focus on whole rows, would lay out every row
  // of the list to find the rows to repaint.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    if (this->isVisible()) {
      View::currentChanged(current, previous);
    } else {
      this->QAbstractItemView::currentChanged(current, previous);
    }
  }

private:
  QElapsedTimer m_typed;
  QString m_text;
};

using CListGrid = CListViewOf<CListGridView>;
using CListRows = CListViewOf<QListView>;
using CListDetails = CListViewOf<QTreeView>;

}  // namespace kestruneui
