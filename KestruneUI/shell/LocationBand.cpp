/*
 * Rebuilds a toolbar of location buttons whenever the band gets UWM_LOCATION_UPDATE and turns
 * clicks into commands. ReadLocation copies the selection out of the tree or tag controller,
 * LocationButtons turns that copy into a plain list, and Update makes the widgets from it. Clicks
 * and pickers change nothing here: they send a message to the tree or tag control, or a menu
 * command to the parent. The organise mode is read through a pointer each time, so a change shows
 * at the next update.
 */
#include "LocationBand.h"

#include <QMenu>
#include <QPainter>
#include <QToolBar>

#include <memory>

#include "IKestruneFrameNav.h"
#include "IKestruneTagController.h"
#include "IKestruneTreeController.h"
#include "Pickers.h"
#include "QuorPublished.h"
#include "ToolbarKit.h"
#include "platform/ui/menu.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

constexpr BYTE kPathStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT | BTNS_DROPDOWN;
constexpr BYTE kLastStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT;
constexpr UINT ID_ORGANIZE_CATEGORY = 40016;
constexpr UINT ID_ORGANIZE_STATUS = 40018;

// The popup of the menu that holds the organise-mode commands.
const plat::MenuItem* FindOrganizePopup(const std::vector<plat::MenuItem>& items) {
  for (const plat::MenuItem& item : items) {
    if (!item.popup) continue;
    // The ids from 40016 to 40018 count, both ends included. A popup's direct children are tested
    // before the search goes deeper, so the answer is the popup that holds the command itself, not
    // a menu further out.
    const bool holds = std::ranges::any_of(item.children, [](const plat::MenuItem& c) {
      return c.id >= ID_ORGANIZE_CATEGORY && c.id <= ID_ORGANIZE_STATUS;
    });
    if (holds) return &item;
    if (const plat::MenuItem* found = FindOrganizePopup(item.children)) return found;
  }
  return nullptr;
}

// Fills only the part that belongs to the mode: path, ids and hasChildren for 0 and 1, tag names
// for 2. Any other mode, a controller that is not found or a failed call answers a state with
// empty lists, from which LocationButtons makes just the root button.
LocationState ReadLocation(int mode) {
  LocationState state;
  state.organizeMode = mode;
  if (mode == 0 || mode == 1) {
    auto* tree = quor::Find<IKestruneTreeController>();
    int* selection = nullptr;
    if (!tree || FAILED(tree->GetSelection(1, &selection)) || !selection) return state;
    const int node = *selection;
    // Fixed nodes have ids from 0xA0000001 up, which are negative as int, so the comparison is
    // made unsigned. In mode 0 a node id of 5 is a category, while 0xA0000001 is a fixed node.
    const TREEKIND kind = mode == 1 ? TREEKIND_STATUS
                                    : (static_cast<std::uint32_t>(node) >= 0xA0000001u ? TREEKIND_FIXED : TREEKIND_CATEGORY);
    const char16_t* const* names = nullptr;
    const int* ids = nullptr;
    int nameCount = 0, idCount = 0;
    // Both arrays must have been read before either is copied, so a failure in the second call
    // cannot leave names without ids.
    if (FAILED(tree->GetNodeNamePath(kind, node, NODEARRAY_NAMEPATH, &names, &nameCount)) ||
        FAILED(tree->GetNodeArray(kind, node, NODEARRAY_ANCESTORS, &ids, &idCount)) || !names || !ids)
      return state;
    for (int i = 0; i < nameCount; ++i) state.namePath.push_back(QString::fromUtf16(names[i]));
    state.ancestors.assign(ids, ids + idCount);
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    state.hasChildren = SUCCEEDED(tree->GetNode(kind, node, &name, &info)) && info && info->hasChildren;
  } else if (mode == 2) {
    auto* tags = quor::Find<IKestruneTagController>();
    const int* indexes = nullptr;
    const char16_t* const* names = nullptr;
    const int* counts = nullptr;
    int selected = 0, all = 0;
    if (!tags || FAILED(tags->GetSelectedTagIndexes(1, &indexes, &selected)) ||
        FAILED(tags->GetTags(1, &names, &counts, &all)) || !indexes || !names)
      return state;
    // Indexes outside the tag array are skipped: with 3 tags, -1 and 3 add no name.
    for (int i = 0; i < selected; ++i)
      if (indexes[i] >= 0 && indexes[i] < all) state.selectedTags.push_back(QString::fromUtf16(names[indexes[i]]));
  }
  return state;
}

class CAeroLocationBand final : public plat::MessageWindow<QWidget> {
public:
  explicit CAeroLocationBand(QWidget* parent);
  ~CAeroLocationBand() override;
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  void paintEvent(QPaintEvent*) override;
  // Update takes the toolbar's geometry and the button height from the band's size, so a resize
  // needs the whole update and not just a new layout.
  void resizeEvent(QResizeEvent*) override { SendMessageW(this, UWM_LOCATION_UPDATE, 0, 0); }

private:
  void Update();
  void OnClick(UINT command, QWidget* button);
  void OnDropDown(const NMTOOLBAR& notify);
  int Pick(int mode, int current, QPoint at);
  void SendToPool(CtlKind kind, UINT id, UINT message, WPARAM wParam);

  ShellServices m_services;
  QToolBar* m_toolbar;
  std::vector<QImage> m_icons;
  int* m_organizeMode;
  bool m_recordHistory = true;
};

CAeroLocationBand::CAeroLocationBand(QWidget* parent)
    : MessageWindow(parent),
      m_toolbar(new QToolBar(this)),
      m_icons(LoadImageStrip(m_services.resources, u"TOOLBARSUB1")),
      m_organizeMode(m_services.IntOption(InfoIntOption::OrganizeMode)) {
  setObjectName(QStringLiteral("LocationBand"));
  m_toolbar->setIconSize({16, 16});
  m_toolbar->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"));
  // Published as a QWidget pointer, the type the destructor reads it back as; a void pointer
  // cannot carry the difference.
  QuorRegisterReference(u"AeroLocationBand", static_cast<QWidget*>(this));
}

CAeroLocationBand::~CAeroLocationBand() {
  // The name is removed only while it still refers to this band. If another band has been
  // registered under it since, that registration must outlive this one.
  QWidget* published = nullptr;
  if (SUCCEEDED(QuorGetReference(u"AeroLocationBand", reinterpret_cast<void**>(&published))) && published == this)
    QuorRemoveReference(u"AeroLocationBand");
}

bool CAeroLocationBand::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case UWM_LOCATION_UPDATE:
      Update();
      return true;
    // A nonzero wParam stops the recording of locations, and it stays off until the message comes
    // again with 0.
    case UWM_LOCATION_SUPPRESSHISTORY:
      m_recordHistory = wParam == 0;
      return true;
    case WM_NOTIFY:
      // Only the drop-down notification is consumed; other notifications are reported as not
      // handled.
      if (const auto* notify = reinterpret_cast<const NMTOOLBAR*>(lParam); notify && notify->hdr.code == TBN_DROPDOWN) {
        OnDropDown(*notify);
        return true;
      }
      return false;
    default:
      return false;
  }
}

void CAeroLocationBand::Update() {
  // A third of the text height, so 5 at a height of 15. It is taken off the button height below: a
  // band 30 high gets buttons of 23.
  const int m = m_services.textHeight * 5 / 15;
  m_toolbar->setGeometry(1, 1, width() - 2, height() - 2);
  if (m_recordHistory)
    if (auto* nav = quor::Find<IKestruneFrameNav>()) nav->RecordLocation();
  // The old buttons go once the event that led here is done: a click or a
  // drop-down in one of them may still be running.
  for (QAction* action : m_toolbar->actions()) {
    // These are the actions addWidget made. Each owns its button, and the button owns the action
    // with its text and icon, so deleting the outer one frees all three.
    m_toolbar->removeAction(action);
    action->deleteLater();
  }
  const int mode = *m_organizeMode;
  for (const LocationButton& entry : LocationButtons(ReadLocation(mode))) {
    const bool root = entry.command == ID_LOCATION_ROOT;
    // The root gets neither text style nor arrow, a node with an arrow gets kPathStyle, and one
    // without gets kLastStyle.
    const ToolbarButton row{entry.command, 0, entry.dropDown ? kPathStyle : (root ? BTNS_AUTOSIZE : kLastStyle)};
    auto* button = new CToolbarButton(m_toolbar, row, this, 0);
    auto* action = new QAction(button);
    action->setText(entry.text);
    // The strip holds one picture per mode, indexed by the mode number; a mode beyond its end
    // leaves the root button without an icon.
    if (root && mode >= 0 && static_cast<std::size_t>(mode) < m_icons.size())
      action->setIcon(QIcon(QPixmap::fromImage(m_icons[static_cast<std::size_t>(mode)])));
    const UINT command = entry.command;
    connect(action, &QAction::triggered, this, [this, command, button] { OnClick(command, button); });
    button->setDefaultAction(action);
    button->setFixedHeight(std::max(height() - m - 2, 1));
    m_toolbar->addWidget(button);
  }
  if (parentWidget()) SendMessageW(parentWidget(), WM_FRAME_UPDATENAVBUTTONS, 0, 0);
}

void CAeroLocationBand::SendToPool(CtlKind kind, UINT id, UINT message, WPARAM wParam) {
  if (auto* pool = quor::Find<IKestruneCtlPool>()) pool->SendControlMessage(kind, id, message, wParam, 0);
}

void CAeroLocationBand::OnClick(UINT command, QWidget* button) {
  // Any button but the root carries its node id as its command, so the id goes straight to the
  // tree control. The root instead opens the organise popup taken from menu 128 and passes the
  // choice to the parent as an ordinary WM_COMMAND.
  if (command != ID_LOCATION_ROOT) {
    SendToPool(CTLKIND_TREE, IDC_TREE, UWM_TREE_SELECTNODE, command);
    return;
  }
  plat::MenuDescription menu;
  if (!plat::LoadMenuDescription(m_services.resources, MAKEINTRESOURCEW(128), &menu)) return;
  const plat::MenuItem* organize = FindOrganizePopup(menu.items);
  if (!organize) return;
  std::unique_ptr<QMenu> popup(plat::BuildMenu(organize->children, nullptr));
  // Opens at the button's lower left corner. An answer of 0 means nothing was chosen, and no
  // command is sent.
  const UINT chosen = plat::TrackPopupMenu(popup.get(), button->mapToGlobal(QPoint(0, button->height())));
  if (chosen && parentWidget()) SendMessageW(parentWidget(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}

void CAeroLocationBand::OnDropDown(const NMTOOLBAR& notify) {
  const QPoint at = notify.hdr.hwndFrom->mapToGlobal(QPoint(notify.rcButton.left, notify.rcButton.bottom));
  const int mode = *m_organizeMode;
  // In mode 0 the picker opens on the item named by the notification, that is the button whose
  // arrow was pressed. Mode 1 replaces it with the tree's selection, and mode 2 with the index of
  // the first selected tag, or 0 when there is none.
  int current = notify.iItem;
  if (mode == 1) {
    auto* pool = quor::Find<IKestruneCtlPool>();
    auto* tree = quor::Find<IKestruneTreeController>();
    // Held only while the selection is copied out, and released before the picker starts its own
    // event loop.
    if (pool) pool->Lock();
    int* selection = nullptr;
    if (tree && SUCCEEDED(tree->GetSelection(1, &selection)) && selection) current = *selection;
    if (pool) pool->Unlock();
  } else if (mode == 2) {
    current = 0;
    const int* indexes = nullptr;
    int count = 0;
    auto* tags = quor::Find<IKestruneTagController>();
    if (tags && SUCCEEDED(tags->GetSelectedTagIndexes(1, &indexes, &count)) && indexes && count > 0) current = indexes[0];
  }
  const int chosen = Pick(mode, current, at);
  // Covers both a picker that was left and a choice of the entry already current; neither sends a
  // message.
  if (chosen == current) return;
  // A tag choice is an index, a tree choice a node id. Going through uint32_t keeps a fixed node's
  // id at 0xA0000001; a negative int cast straight to a 64-bit WPARAM would become
  // 0xFFFFFFFFA0000001.
  if (mode == 2)
    SendToPool(CTLKIND_TAG, IDC_TAG, UWM_TAG_SELECT, static_cast<WPARAM>(chosen));
  else
    SendToPool(CTLKIND_TREE, IDC_TREE, UWM_TREE_SELECTNODE, static_cast<WPARAM>(static_cast<std::uint32_t>(chosen)));
}

// The picker of the organise mode, opened on `current`; answers the choice,
// `current` when the user left it.
int CAeroLocationBand::Pick(int mode, int current, QPoint at) {
  // A mode other than 0, 1 or 2 makes no picker and answers `current`, which OnDropDown treats as
  // no change.
  std::unique_ptr<CPopupListBox> picker;
  if (mode == 0) picker = std::make_unique<CCtlCategoryPicker>(0);
  if (mode == 1) picker = std::make_unique<CCtlFlagPicker>();
  if (mode == 2) picker = std::make_unique<CCtlTagPicker>();
  return picker ? picker->TrackPopup(this, at, current) : current;
}

void CAeroLocationBand::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  m_services.PaintPart(painter, u"WindowFrameEditBackground", 0, rect());
}

}  // namespace

std::vector<LocationButton> LocationButtons(const LocationState& state) {
  std::vector<LocationButton> buttons{{ID_LOCATION_ROOT, QStringLiteral("   "), false}};
  if (state.organizeMode == 0 || state.organizeMode == 1) {
    const std::size_t count = state.namePath.size();
    // The loop indexes both lists with one counter, so they must be of equal length.
    if (count == 0 || count != state.ancestors.size()) return buttons;
    for (std::size_t i = 0; i < count; ++i) {
      const bool last = i + 1 == count;
      // Each node above the last has the next one as a child, so it always gets an arrow; the last
      // gets one only if it has children. Names A and B with ids 3 and 7 and no children give the
      // root, A with an arrow and B without.
      buttons.push_back({static_cast<UINT>(state.ancestors[i]), state.namePath[i], !last || state.hasChildren});
    }
  } else if (state.organizeMode == 2 && !state.selectedTags.empty()) {
    QStringList names(state.selectedTags.begin(), state.selectedTags.end());
    // All selected tags share one button: "red" and "blue" read "red+blue".
    buttons.push_back({0, names.join(u'+'), true});
  }
  return buttons;
}

QWidget* MakeLocationBand(QWidget* parent) {
  auto* band = new CAeroLocationBand(parent);
  band->show();
  return band;
}

}  // namespace kestruneui
