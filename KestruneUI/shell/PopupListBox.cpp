/*
 * Shows a list in a popup frame and waits in a nested event loop until the user chooses or leaves.
 * TrackPopup calls the derived class's Fill, copies the entries into list items in the same order,
 * and runs a Tracker that filters the events of frame, list and viewport. The tracker only notes
 * whether a choice was made; TrackPopup then turns the list's current row back into an entry id.
 */
#include "PopupListBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/AlphaMemDC.h"
#include "TreeIconSet.h"

namespace kestruneui {
namespace {

constexpr int kSlideMs = 200;
constexpr int kLevelRole = Qt::UserRole + 1;

// Icon and text of an entry, indented by its level.
class EntryDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    const int level = index.data(kLevelRole).toInt();
    const QRect icon(option.rect.left() + level * kTreeIconSize, option.rect.top(), kTreeIconSize, kTreeIconSize);
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, icon, Qt::AlignCenter,
                                                        selected ? QIcon::Selected : QIcon::Normal);
    QRect text = option.rect;
    // At level 0 the icon stands at the left edge and the text starts one icon width and a sixth
    // further in; each level moves both by one more icon width.
    text.setLeft(option.rect.left() + kTreeIconSize / 6 + (level + 1) * kTreeIconSize);
    painter->setFont(option.font);
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // A row is never lower than the icon, which paint draws at full size from the top of the row.
    return {QStyledItemDelegate::sizeHint(option, index).width(),
            std::max(option.fontMetrics.height(), kTreeIconSize)};
  }
};

// Runs one popup: the selection follows the mouse, Enter or a release on an
// entry chooses, Escape, a press outside or the popup closing abandons. A
// press on the list outside the entries selects the current entry again.
class Tracker final : public QObject {
public:
  Tracker(QFrame* frame, QListWidget* list, int currentRow) : m_frame(frame), m_list(list), m_currentRow(currentRow) {}

  bool chosen = false;
  void Run() {
    // The popup may be finished before the loop starts, for instance if it is hidden while being
    // shown. Quitting a loop that is not running has no effect, so without this test exec would
    // wait with nothing left to end it.
    if (m_done) return;
    m_loop.exec();
  }
  void Finish() {
    m_done = true;
    m_loop.quit();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Once finished, events pass through untouched, among them the hide event raised when the
    // frame is deleted.
    if (m_done) return false;
    switch (event->type()) {
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return Choose();
        if (key == Qt::Key_Escape) return Abandon();
        // Other keys go on to the list, so the arrow keys move the current row that Enter then
        // chooses.
        return false;
      }
      case QEvent::MouseMove:
        if (watched == m_list->viewport()) SelectAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        if (watched != m_list->viewport()) return false;
        if (!SelectAt(static_cast<QMouseEvent*>(event)->position().toPoint())) m_list->setCurrentRow(m_currentRow);
        // Presses in the viewport are consumed, so the list does not apply its own selection
        // handling on top.
        return true;
      case QEvent::MouseButtonRelease:
        if (watched != m_list->viewport()) return false;
        // A release beside the entries is swallowed and the popup stays open.
        return m_list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid() ? Choose() : true;
      case QEvent::Hide:
      case QEvent::Close:
        if (watched == m_frame) Abandon();
        return false;
      default:
        return false;
    }
  }

private:
  bool SelectAt(QPoint point) {
    const QModelIndex index = m_list->indexAt(point);
    if (index.isValid()) m_list->setCurrentIndex(index);
    return index.isValid();
  }
  bool Choose() {
    chosen = true;
    Finish();
    return true;
  }
  bool Abandon() {
    Finish();
    return true;
  }

  QFrame* m_frame;
  QListWidget* m_list;
  int m_currentRow;
  bool m_done = false;
  QEventLoop m_loop;
};

}  // namespace

QRect PickerGeometry(QPoint at, const QRect& work, int t) {
  const int right = work.x() + work.width();
  // Computed from position and size because QRect's bottom() and right() lie one less than the
  // true edge.
  const int bottom = work.y() + work.height();
  int x = std::max(at.x(), work.left());
  const int y = std::min(std::max(at.y(), work.top()), bottom - 16 * t);
  // With t = 16 and a work area of 1920 by 1040 at the origin, a popup asked for at (1700, 900)
  // moves up to y = 1040 - 256 = 784 and, as 1700 is past 1920 - 336 = 1584, left to x = 1364. Its
  // size is 320 by 240.
  if (x > right - 21 * t) x -= 21 * t;
  return {x, y, 20 * t, 15 * t};
}

// Takes the screen under the point, then the owner's, then the primary one; an empty rectangle
// means there is no screen.
QRect PickerWorkArea(QPoint at, const QWidget* owner) {
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen && owner) screen = owner->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

int CPopupListBox::TrackPopup(QWidget* owner, QPoint at, int currentId) {
  QFont font;
  GetStatusLogFont(&font);
  const QRect geometry = PickerGeometry(at, PickerWorkArea(at, owner), QFontMetrics(QApplication::font()).height());

  // The nested loop can outlive the frame, since destroying the owner destroys it too. The guarded
  // pointer shows this afterwards; `list` is a child of the frame and may be touched only while
  // the frame exists.
  QPointer<QFrame> frame = new QFrame(owner, Qt::Popup);
  frame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* list = new QListWidget(frame);
  layout->addWidget(list);
  list->setFont(font);
  list->setFrameShape(QFrame::NoFrame);
  list->setItemDelegate(new EntryDelegate(list));
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without tracking, move events arrive only while a button is held, and the selection would not
  // follow the mouse.
  list->viewport()->setMouseTracking(true);

  // Run at every opening. Row i of the list must stay entry i of m_entries, because the answer is
  // looked up by row.
  Fill();
  for (const PickerEntry& entry : m_entries) {
    auto* item = new QListWidgetItem(entry.text, list);
    item->setData(kLevelRole, entry.level);
    item->setData(Qt::DecorationRole, EntryIcon(entry.image));
  }
  // FindIndexById answers 0 for an unknown id, so the first entry is selected then. An empty list
  // needs -1, as it has no row 0.
  const int currentRow = m_entries.empty() ? -1 : FindIndexById(currentId);
  list->setCurrentRow(currentRow);

  Tracker tracker(frame, list, currentRow);
  for (QObject* watched : {static_cast<QObject*>(frame.data()), static_cast<QObject*>(list),
                           static_cast<QObject*>(list->viewport())})
    watched->installEventFilter(&tracker);
  // The popup goes with its owner.
  QObject::connect(frame, &QObject::destroyed, &tracker, &Tracker::Finish);

  // Slides open downwards from its top edge.
  auto* slide = new QPropertyAnimation(frame, "geometry", frame);
  slide->setDuration(kSlideMs);
  slide->setStartValue(QRect(geometry.topLeft(), QSize(geometry.width(), 1)));
  slide->setEndValue(geometry);
  // Set before the frame is shown, so that it appears one pixel high and grows from there. The
  // slide itself runs inside the tracker's loop.
  frame->setGeometry(slide->startValue().toRect());
  frame->show();
  list->setFocus();
  slide->start();
  tracker.Run();

  // Stays the answer when the popup is left, destroyed or has no current row, so callers cannot
  // tell these from choosing the same entry again.
  int answer = currentId;
  if (frame) {
    const int row = list->currentRow();
    if (tracker.chosen && row >= 0 && row < static_cast<int>(m_entries.size()))
      answer = m_entries[static_cast<std::size_t>(row)].id;
    delete frame;
  }
  return answer;
}

QString CPopupListBox::GetItemTextById(int id) const {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(), [id](const PickerEntry& e) { return e.id == id; });
  return found == m_entries.end() ? QStringLiteral("N/A") : found->text;
}

int CPopupListBox::FindIndexById(int id) const {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(), [id](const PickerEntry& e) { return e.id == id; });
  return found == m_entries.end() ? 0 : static_cast<int>(found - m_entries.begin());
}

QIcon CPopupListBox::EntryIcon(int image) const { return TreeIcon(image); }

}  // namespace kestruneui
