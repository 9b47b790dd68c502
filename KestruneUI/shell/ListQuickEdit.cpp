/*
 * Shows the clicked item's rating, style and status, and applies a choice to the whole selection.
 * SetRecord must run first: it reads the stored values and keeps the selected ids that later
 * writes use. Stars and style write to the store and then go through Changed, which notifies the
 * list and calls onDone. A flag choice writes nothing here and only passes a command to onCommand.
 * m_stored holds the item's rating, while m_shown follows the pointer and falls back to m_stored.
 */
#include "ListQuickEdit.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "IKestruneCtlPool.h"
#include "KestruneStoreClient.h"
#include "ListDelegate.h"
#include "QuorPtr.h"
#include "QuorPublished.h"
#include "TreeIconSet.h"
#include "platform/resource.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

constexpr int kStarBoxWidth = 88;  // five 16-pixel stars, 2 apart
constexpr int kStarSize = 16;
// Statuses 0-7 use images 7-14, so the custom and empty images follow directly after them.
constexpr int kNoStatusIcon = 16;
constexpr int kCustomStatusIcon = 15;
constexpr int kStatusIconBase = 7;

}  // namespace

int StarRatingAt(int x, int left) {
  // Each half star is 8.8 pixels wide and the switch lies in its middle: 4 pixels from the left
  // gives 84 / 88 = 0, 5 pixels gives 94 / 88 = 1, a rating of 5. At 44 pixels the result is 5
  // halves, a rating of 25.
  const int halves = ((x - left) * 10 + kStarBoxWidth / 2) / kStarBoxWidth;  // rounded half up
  return std::clamp(halves, 0, 10) * 5;
}

CQuickEditBar::CQuickEditBar(IStarPainter* stars, HMODULE resources, int textHeight, QWidget* parent)
    : QWidget(parent), m_stars(stars), m_resources(resources) {
  // Without tracking, move events arrive only while a button is held, and hovering would not
  // preview a rating.
  setMouseTracking(true);
  setFixedSize(20 * textHeight, 2 * textHeight);
  m_styles = new QComboBox(this);
  m_styles->setFocusPolicy(Qt::NoFocus);
  m_flag = new QToolButton(this);
  m_flag->setFocusPolicy(Qt::NoFocus);
  m_flag->setAutoRaise(true);
  // `activated` fires only on a user's choice, so the setCurrentIndex call in SetRecord does not
  // write a style to the store.
  connect(m_styles, &QComboBox::activated, this, &CQuickEditBar::ApplyStyle);
  connect(m_flag, &QToolButton::clicked, this, &CQuickEditBar::ShowFlagMenu);
}

QRect CQuickEditBar::StarBox() const {
  const int e = (height() - kStarSize) / 2;
  return QRect(e, e, kStarBoxWidth, kStarSize);
}

void CQuickEditBar::SetRecord(IKestruneRecord* record, std::vector<std::int64_t> selection, const QStringList& styles) {
  m_selection = std::move(selection);
  // Everything is reset before the read, so an item without an id, or one whose fields cannot be
  // read, does not show the previous item's values.
  m_status = -1;
  m_customStatus.clear();
  m_stored = 0;
  QString style;
  std::int64_t id = 0;
  // The passed record supplies only the id; the values shown come from the record that VisitItem
  // hands to the callback.
  if (record && SUCCEEDED(record->GetInt64(KFIELD_ID, &id))) {
    const kestrune::WorkerLease worker(quor::Find<IKestruneDataLayer>());
    kestrune::VisitItem(worker.get(), id, [&](IKestruneRecord* stored) {
      std::int32_t value = 0;
      if (SUCCEEDED(stored->GetInt(KFIELD_RATING, &value)) && value > 0) m_stored = value;
      if (SUCCEEDED(stored->GetInt(KFIELD_STATUS, &value))) m_status = value;
      const char16_t* text = nullptr;
      if (SUCCEEDED(stored->GetString(KFIELD_CUSTOMSTATUS, &text)) && text) m_customStatus = QString::fromUtf16(text);
      if (SUCCEEDED(stored->GetString(KFIELD_GROUP, &text)) && text) style = QString::fromUtf16(text);
    });
  }
  m_shown = m_stored;
  m_styles->clear();
  m_styles->addItems(styles);
  // The item's own style, found ignoring case; an item without one shows no
  // style rather than the first of the theme's.
  const auto match = std::find_if(styles.begin(), styles.end(),
                                  [&](const QString& name) { return name.compare(style, Qt::CaseInsensitive) == 0; });
  m_styles->setCurrentIndex(style.isEmpty() || match == styles.end() ? -1 : int(match - styles.begin()));
  // Status 3 gives image 10. Outside 0-7 the custom text decides between the custom image and the
  // empty one.
  const int icon = m_status >= 0 && m_status <= 7 ? m_status + kStatusIconBase
                   : m_customStatus.isEmpty()     ? kNoStatusIcon
                                                  : kCustomStatusIcon;
  m_flag->setIcon(TreeIcon(icon));
  update();
}

void CQuickEditBar::resizeEvent(QResizeEvent*) {
  // With a 400x40 bar and a combo box 24 high, y is 8: the combo box covers x 128 to 312 and the
  // flag button 336 to 392, which leaves a margin of 8 at the right. On a narrow bar the button
  // keeps at least a width of cy.
  const int w = width();
  const int cy = m_styles->sizeHint().height();
  const int y = std::max(0, (height() - cy) / 2);
  m_styles->setGeometry(5 * y + kStarBoxWidth, y, w / 2 - 2 * y, cy);
  m_flag->setGeometry(w / 2 + 6 * y + kStarBoxWidth, y, std::max(cy, w - w / 2 - 7 * y - kStarBoxWidth), cy);
}

void CQuickEditBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const int e = (height() - kStarSize) / 2;
  PaintStars(m_stars, painter, QRect(e, e, width() - e, kStarSize), 2, std::max(m_shown, 0));
  if (m_shown == 0 && m_stars) {  // all five empty
    const RECT box{e, e, width(), e + kStarSize};
    m_stars->Paint(&painter, &box, 2, 0.0f, 5.0f);
  }
}

void CQuickEditBar::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // Only the preview changes here. m_stored stays as read, so leaving the stars brings the item's
  // own rating back.
  m_shown = StarBox().contains(at) ? StarRatingAt(at.x(), StarBox().left()) : m_stored;
  update(StarBox());
}

void CQuickEditBar::leaveEvent(QEvent*) {
  m_shown = m_stored;
  update(StarBox());
}

void CQuickEditBar::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && StarBox().contains(at)) ApplyRating(StarRatingAt(at.x(), StarBox().left()));
}

// A failed write is not reported here or by a style choice: the list's
// refresh shows the stored state.
void CQuickEditBar::ApplyRating(int rating) {
  kestrune::ModifyItems(quor::Find<IKestruneDataLayer>(), m_selection,
                        [&](IKestruneRecord* copy) { copy->SetInt(KFIELD_RATING, rating); });
  Changed();
}

void CQuickEditBar::ApplyStyle(int index) {
  if (index >= 0 && index < m_styles->count()) {
    // This copy must outlive the ModifyItems call, because the callback passes a pointer into it.
    const std::u16string style = m_styles->itemText(index).toStdU16String();
    kestrune::ModifyItems(quor::Find<IKestruneDataLayer>(), m_selection,
                          [&](IKestruneRecord* copy) { copy->SetString(KFIELD_GROUP, style.c_str()); });
    Changed();
    return;
  }
  if (onDone) onDone();
}

// Tells the list its items changed, then closes.
void CQuickEditBar::Changed() {
  // The message carries the number of ids and a pointer into m_selection, not a copy, so the
  // vector must stay unchanged while the message is handled. It is sent before onDone closes the
  // menu.
  if (auto* pool = quor::Find<IKestruneCtlPool>())
    pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ITEMSCHANGED, m_selection.size(),
                             reinterpret_cast<LPARAM>(m_selection.data()));
  if (onDone) onDone();
}

// The flag menu: no status, the eight statuses, a custom status; the
// clicked item's one is checked.
void CQuickEditBar::ShowFlagMenu() {
  const char16_t* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and returns
  // its length. That text need not end in a null, so the length has to go along to fromUtf16.
  const int length = m_resources ? LoadStringW(m_resources, IDS_STATUS_NAMES, reinterpret_cast<char16_t*>(&text), 0) : 0;
  const QStringList names = QString::fromUtf16(text, std::max(length, 0)).split(QLatin1Char('|'));
  // Positions 0-7 name the statuses, 8 the custom status and 9 no status. A failed load splits
  // into one empty name and ends here, before any index is used.
  if (names.size() < 10) return;
  QMenu menu;
  const UINT checked = !m_customStatus.isEmpty() ? ID_FLAG_CUSTOM
                       : m_status >= 0 && m_status <= 7 ? ID_FLAG_STATUS0 + static_cast<UINT>(m_status)
                                                        : ID_FLAG_NONE;
  auto add = [&](const QString& name, UINT command, int icon) {
    QAction* action = menu.addAction(TreeIcon(icon), name);
    plat::SetCommandId(action, static_cast<WORD>(command));
    action->setCheckable(true);
    action->setChecked(command == checked);
  };
  add(names[9], ID_FLAG_NONE, kNoStatusIcon);
  for (int status = 0; status < 8; ++status)
    add(names[status], ID_FLAG_STATUS0 + static_cast<UINT>(status), status + kStatusIconBase);
  add(names[8], ID_FLAG_CUSTOM, kCustomStatusIcon);
  // A result of 0 means nothing was chosen: no command is sent, but onDone still runs.
  const UINT chosen = plat::TrackPopupMenu(&menu, m_flag->mapToGlobal(m_flag->rect().bottomLeft()));
  if (chosen && onCommand) onCommand(chosen);
  if (onDone) onDone();
}

}  // namespace kestruneui
