/*
 * Shows the tags as an HTML page of links and turns clicks, drops and held keys into calls on the
 * tag controller. Drags, drops and the key watcher send UWM_TAG_ messages to the view itself,
 * which ProcessWindowMessage hands to the private methods, so other windows can drive the same
 * steps. The controller holds the tags and the selection; the view keeps just the drop mark and
 * the check marks of quick tagging. After a change to either side BuildPage renders the whole page
 * again, and the item list and location band are told by message.
 */
#include "CtlTag.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <map>
#include <string>

#include "ComponentState.h"
#include "ControlTable.h"
#include "CtlDrag.h"
#include "IKestruneFrame.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestruneTagController.h"
#include "QuorPtr.h"
#include "QuorPublished.h"

namespace kestruneui {
namespace {

constexpr char kCheckScheme[] = "check";
constexpr int kCheckSize = 16;

// Copies the controller's arrays into a list of its own. A failed call, a null name array or a
// count of zero gives an empty list; a single null name becomes an empty text and a missing count
// array gives counts of 0. The callers use kind 1 for the entries of the page, 2 for related tags
// and 3 for the tags of the selected items.
std::vector<TagEntry> ReadTags(IKestruneTagController* tags, int kind) {
  const char16_t* const* names = nullptr;
  const int* counts = nullptr;
  int count = 0;
  std::vector<TagEntry> entries;
  if (!tags || FAILED(tags->GetTags(kind, &names, &counts, &count)) || count <= 0 || !names) return entries;
  for (int i = 0; i < count; ++i)
    entries.push_back({QString::fromUtf16(names[i] ? names[i] : u""), counts ? counts[i] : 0});
  return entries;
}

std::vector<int> SelectedTags(IKestruneTagController* tags) {
  const int* indexes = nullptr;
  int count = 0;
  if (!tags || FAILED(tags->GetSelectedTagIndexes(1, &indexes, &count)) || !indexes || count <= 0) return {};
  return std::vector<int>(indexes, indexes + count);
}

}  // namespace

bool CtrlAltDownAfter(const QKeyEvent& key) {
  Qt::KeyboardModifiers keys = key.modifiers();
  const bool pressed = key.type() == QEvent::KeyPress;
  // The modifiers of a key event need not yet include the key that caused it, so that key is
  // applied by hand. Pressing Alt while Ctrl is held sets the Alt flag and gives true; releasing
  // Ctrl clears its flag and gives false.
  const auto follow = [&](Qt::Key which, Qt::KeyboardModifier modifier) {
    if (key.key() == which) keys.setFlag(modifier, pressed);
  };
  follow(Qt::Key_Control, Qt::ControlModifier);
  follow(Qt::Key_Alt, Qt::AltModifier);
  return keys.testFlag(Qt::ControlModifier) && keys.testFlag(Qt::AltModifier);
}

// Watches every key event of the application: Ctrl+Alt going down begins
// quick tagging, either key coming up ends it.
class CCtlTag::KeyWatch final : public QObject {
public:
  explicit KeyWatch(CCtlTag& view) : m_view(view) { qApp->installEventFilter(this); }
  ~KeyWatch() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const bool down = CtrlAltDownAfter(*static_cast<QKeyEvent*>(event));
    // Only a change of state sends a message. Auto-repeat, other keys pressed meanwhile and the
    // same event passing through several objects leave m_pressed as it is.
    if (down && !m_pressed) {
      m_pressed = true;
      SendMessageW(&m_view, UWM_TAG_QUICKTAGBEGIN, 0, 0);
    } else if (!down && m_pressed) {
      m_pressed = false;
      SendMessageW(&m_view, UWM_TAG_QUICKTAGEND, 0, 0);
    }
    // The watcher consumes nothing, so the keys still reach the widget they were meant for.
    return false;
  }

private:
  CCtlTag& m_view;
  bool m_pressed = false;
};

CCtlTag::CCtlTag(QWidget* parent, IKestruneCtlPool* pool) : MessageWindow(parent), m_pool(pool) {
  // The links are commands for LinkClicked; without this the browser would try to load their
  // targets as pages.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  connect(this, &QTextBrowser::anchorClicked, this, &CCtlTag::LinkClicked);
  m_texts = LoadTagPageTexts(ResourceInstance());
  m_tags = quor::Find<IKestruneTagController>();
  m_items = quor::Find<IKestruneItemListController>();
  m_locationBand = quor::FindReference<QWidget>(u"AeroLocationBand");
  // These calls fill in pointers to the option cells. Option reads a cell at each use, so a later
  // change of mode is seen at once, and a null pointer reads as 0.
  if (auto* info = quor::Find<IKestruneInfo>()) {
    info->GetIntPtr(InfoIntOption::OrganizeMode, &m_organizeMode);
    info->GetIntPtr(InfoIntOption::ReadOnly, &m_readOnly);
  }
  m_keys = new KeyWatch(*this);
  if (m_tags) m_tags->AttachLibrary();
}

// The watcher has no Qt parent, so it is deleted here; left alive, its filter would go on sending
// messages to a destroyed view.
CCtlTag::~CCtlTag() { delete m_keys; }

bool CCtlTag::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case UWM_TAG_RELOAD: Reload(); return true;
    case UWM_TAG_SELECT: Select(static_cast<int>(wParam)); return true;
    case UWM_TAG_DRAGOVER:
      if (lParam) DragOver(*reinterpret_cast<const QPoint*>(lParam));
      return true;
    case UWM_TAG_APPLY: Apply(); return true;
    case UWM_TAG_QUICKTAGBEGIN: BeginQuickTagging(); return true;
    // The key watcher sends 0, which writes the marks; the cancel link sends 1, which drops them.
    case UWM_TAG_QUICKTAGEND: EndQuickTagging(wParam != 0); return true;
    default: return false;
  }
}

void CCtlTag::Reload() {
  // The load comes first because BuildPage and the location band's update are meant to show the
  // new tags.
  if (m_tags) m_tags->Load();
  BuildPage();
  SendToLocationBand(UWM_LOCATION_UPDATE);
  if (m_locationBand && m_locationBand->parentWidget())
    SendMessageW(m_locationBand->parentWidget(), WM_FRAME_HISTORYCHANGED, 0, 0);
}

void CCtlTag::BuildPage() {
  TagPageState state;
  state.entries = ReadTags(m_tags, 1);
  state.selected = SelectedTags(m_tags);
  state.dropIndex = m_dropIndex;
  for (const TagEntry& entry : ReadTags(m_tags, 2)) state.related.push_back(entry.name);
  state.quick = m_quick;
  m_page = BuildTagPage(m_texts, state);
  // setHtml goes back to the top of the page, so the scroll position is saved and restored around
  // it.
  const int scrolled = verticalScrollBar()->value();
  setHtml(m_page);
  verticalScrollBar()->setValue(scrolled);
}

QVariant CCtlTag::loadResource(int type, const QUrl& name) {
  if (type != QTextDocument::ImageResource || name.scheme() != QLatin1String(kCheckScheme)) return {};
  QPixmap box(kCheckSize, kCheckSize);
  box.fill(Qt::transparent);
  QPainter painter(&box);
  QStyleOptionButton option;
  option.initFrom(this);
  option.rect = box.rect();
  // The check box state is the path of the URL: "check:checked" draws a ticked box, and another
  // path an empty one.
  option.state = QStyle::State_Enabled | (name.path() == QLatin1String("checked") ? QStyle::State_On : QStyle::State_Off);
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
  return box;
}

void CCtlTag::LinkClicked(const QUrl& url) {
  const QString href = url.toString();
  // While quick tagging, a click can only cancel or toggle a check; links that select tags are
  // ignored.
  if (m_quick) {
    if (href == QLatin1String(kQuickCancelHref))
      SendMessageW(this, UWM_TAG_QUICKTAGEND, 1, 0);
    else if (const std::optional<int> check = QuickCheckOfHref(href))
      ToggleCheck(*check);
    return;
  }
  const TagLink link = ParseTagHref(href);
  if (link.kind == TagLink::Entry) Select(link.index);
  if (link.kind == TagLink::Related) SelectRelated(link.index);
}

void CCtlTag::Select(int index) {
  // The message carries just the index, so Ctrl is read from the keyboard when the message is
  // handled.
  const bool ctrl = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
  const std::vector<int> next = NextTagSelection(SelectedTags(m_tags), index, ctrl);
  if (m_tags) m_tags->SelectTags(1, next.data(), static_cast<int>(next.size()));
  SelectionChanged();
}

void CCtlTag::SelectRelated(int index) {
  const std::vector<TagEntry> related = ReadTags(m_tags, 2);
  if (index >= 0 && index < static_cast<int>(related.size())) {
    const std::vector<TagEntry> entries = ReadTags(m_tags, 1);
    // A related index counts in list 2, but SelectTags takes indexes of list 1, so the tag is
    // looked up by name. If related tag 0 stands at entry 4 and entry 2 is selected, the new
    // selection is 2 and 4.
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const TagEntry& entry) {
      return entry.name == related[static_cast<std::size_t>(index)].name;
    });
    if (found != entries.end()) {
      std::vector<int> next = SelectedTags(m_tags);
      next.push_back(static_cast<int>(found - entries.begin()));
      m_tags->SelectTags(1, next.data(), static_cast<int>(next.size()));
    }
  }
  SelectionChanged();
}

void CCtlTag::SelectionChanged() {
  BuildPage();
  SendToList(UWM_LIST_RELOAD, 0, 0);
  SendToLocationBand(UWM_LOCATION_UPDATE);
}

void CCtlTag::DragOver(QPoint at) {
  const int before = m_dropIndex;
  m_dropIndex = DropIndexOfHref(anchorAt(at)).value_or(-1);
  // Drag moves arrive in quick succession, so the page is rebuilt only when the marked tag
  // changes. A point off the tags gives -1, which removes the mark.
  if (m_dropIndex != before) BuildPage();
}

void CCtlTag::Apply() {
  if (m_dropIndex >= 0 && Option(m_readOnly) == 0 && m_tags) m_tags->AddTagToSelectedItems(m_dropIndex);
  // Cleared before the reload, so that the rebuilt page no longer shows the mark.
  m_dropIndex = -1;
  SendMessageW(this, UWM_TAG_RELOAD, 0, 0);
  // The list gets a pointer into this vector, which is valid only until SendToList returns.
  const std::vector<std::int64_t> ids = SelectedItems();
  SendToList(UWM_LIST_ITEMSCHANGED, ids.size(), ids.empty() ? 0 : reinterpret_cast<LPARAM>(ids.data()));
}

bool CCtlTag::AcceptsDrop(const QMimeData* mime) const {
  if (Option(m_readOnly) != 0) return false;
  const std::optional<CtlDragData> data = AcceptedCtlDrop(mime, m_pool);
  return data && data->sourceKind == CTLDRAG_FROM_LIST;
}

void CCtlTag::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void CCtlTag::dragMoveEvent(QDragMoveEvent* event) {
  const bool accepted = AcceptsDrop(event->mimeData());
  if (accepted) {
    const QPoint at = event->position().toPoint();
    SendMessageW(this, UWM_TAG_DRAGOVER, 0, reinterpret_cast<LPARAM>(&at));
  }
  AnswerCtlDragOver(*event, accepted);
}

// The mark stays on the last tag until the next drag over the view or apply.
void CCtlTag::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void CCtlTag::dropEvent(QDropEvent* event) {
  const bool accepted = AcceptsDrop(event->mimeData());
  // Apply uses the tag marked by the last drag move, not the position of the drop.
  if (accepted && CtlDropEffect(accepted, event->modifiers(), event->possibleActions()) != Qt::IgnoreAction)
    SendMessageW(this, UWM_TAG_APPLY, 0, 0);
  // The source of the drag is told that no action took place, so it has no move to complete by
  // removing items.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

std::vector<std::int64_t> CCtlTag::SelectedItems() const {
  const std::int64_t* ids = nullptr;
  int count = 0;
  if (!m_items || FAILED(m_items->GetSelection(1, &ids, &count)) || !ids || count <= 0) return {};
  return std::vector<std::int64_t>(ids, ids + count);
}

void CCtlTag::BeginQuickTagging() {
  // Quick tagging needs organize mode 2 and writable items, and a second begin must not overwrite
  // marks already being edited.
  if (Option(m_readOnly) != 0 || Option(m_organizeMode) != 2 || m_quick || !m_tags) return;
  const int selected = static_cast<int>(SelectedItems().size());
  std::map<QString, int> carried;
  for (const TagEntry& tag : ReadTags(m_tags, 3)) carried[tag.name] = tag.count;
  if (carried.empty()) return;
  const std::vector<TagEntry> entries = ReadTags(m_tags, 1);
  std::vector<QuickMark> marks(entries.size());
  const auto carrying = [&](const QString& name) {
    const auto found = carried.find(name);
    return found == carried.end() ? 0 : found->second;
  };
  // Entry 0 gets no mark, entry 1 is the untagged entry and tags start at 2. With 3 items
  // selected, a tag on 3 of them gets {true, true}, on 1 of them {true, false}, and on none
  // {false, false}. Entry 1 is checked when the empty name is counted for the whole selection.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const int count = i == 1 && carrying(QString()) == selected ? selected : carrying(entries[i].name);
    marks[i] = {count > 0, count == selected};
  }
  m_quick = std::move(marks);
  m_changed = false;
  BuildPage();
  SendToList(UWM_LIST_DIMITEMS);
}

void CCtlTag::ToggleCheck(int index) {
  std::vector<QuickMark>& marks = *m_quick;
  if (index < 1 || index >= static_cast<int>(marks.size())) return;
  // Set by a toggle even if a second one restores the old mark, so the tags are then written
  // again.
  m_changed = true;
  const bool checked = !marks[static_cast<std::size_t>(index)].checked;
  marks[static_cast<std::size_t>(index)].checked = checked;
  // The untagged entry and the tags exclude each other.
  if (index != 1) {
    marks[1].checked = false;
  } else if (checked) {
    for (std::size_t i = 2; i < marks.size(); ++i) marks[i].checked = false;
  }
  BuildPage();
}

void CCtlTag::EndQuickTagging(bool cancel) {
  if (Option(m_organizeMode) != 2 || !m_quick) return;
  std::vector<std::int64_t> ids;
  const bool write = m_changed && !cancel && Option(m_readOnly) == 0 && m_tags;
  if (write) {
    ids = SelectedItems();
    const std::vector<TagEntry> entries = ReadTags(m_tags, 1);
    QStringList checked;
    // Element 1 exists here: m_changed is set only after ToggleCheck found an index of at least 1
    // in range. With the untagged entry checked the list stays empty, and an empty text is sent.
    if (!(*m_quick)[1].checked) {
      // The entries were read afresh and may be fewer than the marks, so both sizes bound the
      // loop.
      for (std::size_t i = 2; i < m_quick->size() && i < entries.size(); ++i)
        if ((*m_quick)[i].checked) checked.push_back(entries[i].name);
    }
    const std::u16string text = checked.join(QStringLiteral("\r\n")).toStdU16String();
    m_tags->SetSelectedItemsTags(ids.data(), static_cast<int>(ids.size()), text.c_str());
    m_tags->Load();
  }
  // Must precede BuildPage, which draws the check list for as long as m_quick is present.
  m_quick.reset();
  m_changed = false;
  BuildPage();
  SendToList(UWM_LIST_UNDIMITEMS);
  if (write) {
    SendToList(UWM_LIST_RELOAD, ids.size(), ids.empty() ? 0 : reinterpret_cast<LPARAM>(ids.data()));
    SendToLocationBand(UWM_LOCATION_UPDATE);
  }
}

void CCtlTag::SendToList(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pool) m_pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, message, wParam, lParam);
}

void CCtlTag::SendToLocationBand(UINT message) {
  if (m_locationBand) SendMessageW(m_locationBand, message, 0, 0);
}

QWidget* CTagControl::CreateControlWindow(HWND parent, UINT, const ControlClass& row) {
  // The view takes its pool from m_shared, which has to be filled in before the window is created;
  // with a null pool, SendToList sends nothing.
  auto* view = new CCtlTag(parent, m_shared.m_pool);
  view->setVisible((row.style & WS_VISIBLE) != 0);
  return view;
}

}  // namespace kestruneui
