#include "FrameCommands.h"

#include <QAction>
#include <QDesktopServices>
#include <QKeySequence>
#include <QMenu>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <array>

#include "HelpWindow.h"
#include "ItemCopies.h"
#include "platform/diag.h"
#include "platform/folders.h"
#include "platform/format.h"
#include "platform/oledate.h"
#include "platform/resource.h"
#include "platform/ui/commands.h"
#include "platform/ui/menu.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/ui/open_file.h"
#include "platform/ui/res_text.h"

namespace kestrunefrm {
namespace {

constexpr WriteGateRow kWriteGate[] = {
    {WM_COMMAND, ID_FLAG_CLEAR, ID_FLAG_DIALOG},                // flags of the selected items
    {WM_COMMAND, ID_CATEGORY_NEW, ID_ITEM_NEW},                 // categories; new, duplicate, move items; import
    {WM_COMMAND, ID_ITEM_DELETE, ID_ITEM_DELETE},
    {WM_COMMAND, ID_PANE_COMPACT, ID_PANE_COMPACT},
    {WM_COMMAND, ID_EDIT_UNDO, ID_EDIT_REDO},
    {WM_COMMAND, ID_CATEGORY_ICON_FIRST, ID_CATEGORY_ICON_LAST},
    {WM_FRAME_DROPONCATEGORY, WM_FRAME_DROPONCATEGORY, WM_FRAME_REMOVEIMAGE},  // drop, pictures
};

// The commands whose state the toolbars and menus show.
constexpr UINT kStateCommands[] = {ID_PANE_IMPORT,     ID_PANE_COMPACT, ID_ITEM_EDIT,  ID_ITEM_DELETE, ID_ITEM_DUPLICATE,
                                   ID_ITEM_MOVE,       ID_ITEM_MENU_A,  ID_PURCHASE,   ID_VIEW_THUMBNAILS,
                                   ID_VIEW_LIST,       ID_VIEW_MEDIUMTHUMBNAILS,      ID_VIEW_SHELF, ID_VIEW_DETAILS,
                                   ID_VIEW_SUBCATEGORYITEMS, ID_VIEW_FULLSCREEN, ID_EDIT_UNDO, ID_EDIT_REDO,
                                   ID_CATEGORY_NEW,    ID_CATEGORY_DELETE};

// ViewType 0 to 4 and their commands.
constexpr UINT kViewCommands[] = {ID_VIEW_THUMBNAILS, ID_VIEW_LIST, ID_VIEW_MEDIUMTHUMBNAILS, ID_VIEW_SHELF,
                                  ID_VIEW_DETAILS};

// The column commands 40116-40128 toggle these fields.
constexpr FieldId kColumnFields[] = {KFIELD_MEDIA,    KFIELD_RELEASEDATE, KFIELD_RATING,  KFIELD_STATUS,  KFIELD_NUMCOPIES,
                                     KFIELD_CATALOGNO, KFIELD_LOCATION,   KFIELD_SUBID,   KFIELD_ACTORS,  KFIELD_ARTISTS,
                                     KFIELD_AUTHORS,   KFIELD_DIRECTORS,  KFIELD_DATEADDED};

constexpr UINT kIdsDeleteItems = 3001;
constexpr UINT kIdsDuplicateItems = 3002;
constexpr UINT kIdsDeleteLentItems = 3090;
constexpr UINT kIdsIntegrity = 3032;
constexpr UINT kIdsTitle = 3901;
constexpr UINT kIdsNewItemValues = 510;
constexpr UINT kIdsReadOnlyRefused = 3054;
constexpr UINT kMenuDataUndo = 2;

bool IsCategoryNode(int node) { return node > 0; }  // special nodes are negative as signed numbers

bool Between(UINT id, UINT first, UINT last) { return id >= first && id <= last; }

}  // namespace

std::span<const WriteGateRow> WriteGate() { return kWriteGate; }

bool IsRefusedWhileReadOnly(UINT message, UINT id) {
  return std::ranges::any_of(kWriteGate, [&](const WriteGateRow& row) {
    return message == WM_COMMAND ? row.message == WM_COMMAND && Between(id, row.first, row.last)
                                 : row.message != WM_COMMAND && Between(message, row.first, row.last);
  });
}

CFrameCommands::CFrameCommands(FrameParts& parts, QWidget* frame)
    : m_parts(parts), m_frame(frame), m_undoMenu(new QMenu(frame)), m_redoMenu(new QMenu(frame)) {
  for (UINT id : kStateCommands) m_states[id] = State{};
}

CFrameCommands::~CFrameCommands() = default;

void CFrameCommands::AddStateActions(QWidget* toolbar) {
  if (!toolbar) return;
  for (QAction* action : toolbar->actions()) {
    const UINT id = plat::CommandId(action);
    if (m_states.count(id) == 0) continue;
    m_actions.emplace(id, action);
    ShowStates(id);
  }
}

void CFrameCommands::LoadAccelerators() {
  std::vector<ACCEL> table;
  if (!plat::LoadAcceleratorTable(m_parts.resources, MAKEINTRESOURCEW(129), &table)) return;
  for (const ACCEL& accel : table) {
    auto* action = new QAction(m_frame);
    action->setShortcut(QKeySequence(QString::fromStdU16String(plat::AcceleratorKeyText(accel))));
    action->setShortcutContext(Qt::WindowShortcut);
    plat::BindCommand(action, accel.cmd, m_frame);
    m_frame->addAction(action);
  }
}

void CFrameCommands::SetCheck(UINT id, bool checked) {
  auto it = m_states.find(id);
  if (it == m_states.end()) return;
  it->second.checked = checked;
  ShowStates(id);
}

void CFrameCommands::Enable(UINT id, bool enabled) {
  auto it = m_states.find(id);
  if (it == m_states.end()) return;
  it->second.enabled = enabled;
  ShowStates(id);
}

bool CFrameCommands::IsEnabled(UINT id) const {
  auto it = m_states.find(id);
  return it == m_states.end() || it->second.enabled;
}

bool CFrameCommands::IsChecked(UINT id) const {
  auto it = m_states.find(id);
  return it != m_states.end() && it->second.checked;
}

void CFrameCommands::ShowStates(UINT id) {
  const State state = m_states[id];
  auto range = m_actions.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) {
    it->second->setEnabled(state.enabled);
    if (state.checked) it->second->setCheckable(true);
    it->second->setChecked(state.checked);
  }
}

void CFrameCommands::OnInitMenuPopup(QMenu* menu) {
  const QList<QAction*> actions = menu->actions();
  if (actions.size() == 1 && plat::CommandId(actions.front()) == ID_CATEGORY_ICON_PLACEHOLDER) {
    for (UINT id = ID_CATEGORY_ICON_FIRST; id < ID_CATEGORY_ICON_FIRST + 13; ++id) {
      plat::SetCommandId(menu->addAction(QStringLiteral(" ")), static_cast<WORD>(id));
    }
  }
  for (QAction* action : menu->actions()) {
    const auto it = m_states.find(plat::CommandId(action));
    if (it == m_states.end()) continue;
    action->setEnabled(it->second.enabled);
    if (it->second.checked) action->setCheckable(true);
    action->setChecked(it->second.checked);
  }
}

bool CFrameCommands::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (IsRefusedWhileReadOnly(WM_COMMAND, id) && RefuseWhileReadOnly()) return true;
  Dispatch(id, wParam, lParam);
  return true;
}

bool CFrameCommands::RefuseWhileReadOnly() {
  if (*m_parts.cells.readOnly != 1) return false;
  MessageBoxW(m_frame, plat::LoadResString(m_parts.resources, kIdsReadOnlyRefused).c_str(),
              plat::LoadResString(m_parts.resources, kIdsTitle).c_str(), MB_OK | MB_ICONINFORMATION);
  return true;
}

int CFrameCommands::RunDialog(UINT dialogId, INT_PTR param) {
  int result = -1;
  if (m_parts.dialogs) m_parts.dialogs->DoModal(m_frame, dialogId, param, &result);
  return result;
}

void CFrameCommands::SendView(CtlKind kind, UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_parts.pool) m_parts.pool->SendControlMessage(kind, id, message, wParam, lParam);
}

void CFrameCommands::StopListWork() {
  if (!m_parts.listController) return;
  m_parts.listController->StopLoad();
  m_parts.listController->StopIconGeneration();
}

std::vector<std::int64_t> CFrameCommands::Selection() const {
  const std::int64_t* ids = nullptr;
  int count = 0;
  if (!m_parts.listController || FAILED(m_parts.listController->GetSelection(1, &ids, &count)) || !ids || count <= 0) {
    return {};
  }
  return std::vector<std::int64_t>(ids, ids + count);
}

int CFrameCommands::SelectedNode() const {
  int* selection = nullptr;
  if (!m_parts.treeController || FAILED(m_parts.treeController->GetSelection(1, &selection)) || !selection) return 0;
  return *selection;
}

std::u16string CFrameCommands::LoginUser() const {
  void* data = nullptr;
  int length = 0;
  if (FAILED(m_parts.info->GetBuffer(InfoBufferOption::LoginCredentials, &data, &length)) || !data) return {};
  const std::u16string login(static_cast<const char16_t*>(data), static_cast<std::size_t>(length));
  return login.substr(0, login.find(u'\t'));
}

void CFrameCommands::Dispatch(UINT id, WPARAM wParam, LPARAM lParam) {
  if (id == ID_FLAG_CLEAR) return (void)RunDialog(IDD_FLAG, -1);
  if (Between(id, ID_FLAG_STATUS_FIRST, ID_FLAG_STATUS_LAST)) return (void)RunDialog(IDD_FLAG, id - ID_FLAG_STATUS_FIRST);
  if (id == ID_FLAG_DIALOG) return (void)RunDialog(IDD_FLAG, -2);
  if (Between(id, ID_SORT_FIRST, ID_SORT_LAST)) return SortColumn(id);
  if (Between(id, ID_COLUMN_FIRST, ID_COLUMN_LAST)) {
    return (void)RunDialog(IDD_DETAILFIELD, static_cast<INT_PTR>(kColumnFields[id - ID_COLUMN_FIRST]));
  }
  if (Between(id, ID_CATEGORY_ICON_FIRST, ID_CATEGORY_ICON_LAST)) return CategoryIcon(id);
  if (std::ranges::find(kViewCommands, id) != std::end(kViewCommands)) return SetViewType(id);
  QWidget* client = nullptr;
  switch (id) {
    case ID_EXPORT:
      StopListWork();
      RunDialog(IDD_WIZARDEXPORT, 0);
      return;
    case ID_HELP_CONTENTS: {
      // The user guide is an HTML page of the program folder; one that
      // cannot be read is reported as any file that cannot be opened.
      const QString guide = QString::fromStdString((plat::ProgramFolder() / "Help" / "Kestrune_Help.html").string());
      if (!ShowHelpWindow(guide)) OpenAddress(guide);
      return;
    }
    case ID_FOCUS_SEARCH:
      if (m_searchEdit) m_searchEdit->setFocus(Qt::ShortcutFocusReason);
      return;
    case ID_OPTIONS:
      RunDialog(IDD_OPTIONS, 0);
      return;
    case ID_ORGANIZE_CATEGORY:
    case ID_ORGANIZE_TAG:
    case ID_ORGANIZE_STATUS:
    case ID_CLIENT_COMMAND:
      if (m_parts.client && SUCCEEDED(m_parts.client->GetWindow(&client)) && client) {
        SendMessageW(client, WM_COMMAND, wParam, lParam);
      }
      return;
    case ID_CATEGORY_NEW:
    case ID_CATEGORY_RENAME:
    case ID_CATEGORY_DELETE:
      SendView(CTLKIND_TREE, IDC_TREE,
               id == ID_CATEGORY_NEW      ? UWM_TREE_NEWCATEGORY
               : id == ID_CATEGORY_RENAME ? UWM_TREE_EDITCARETLABEL
                                          : UWM_TREE_DELETECATEGORY);
      ClearHistory();
      return;
    case ID_CATEGORY_MOVE:
      RunDialog(IDD_MOVECATEGORY, 0);
      ClearHistory();
      return;
    case ID_ITEM_DUPLICATE:
      return DuplicateItems();
    case ID_ITEM_MOVE:
      RunDialog(IDD_MOVEITEM, 0);
      return;
    case ID_PANE_IMPORT:
      return ImportPaneMode(1);
    case ID_PANE_COMPACT:
      return ImportPaneMode(2);
    case ID_ITEM_NEW:
      return NewItem();
    case ID_ITEM_EDIT:
      return SwitchEditMode();
    case ID_ITEM_DELETE:
      return DeleteItems();
    case ID_NAVIGATE_BACK:
      return HistoryStep(-1);
    case ID_NAVIGATE_FORWARD:
      return HistoryStep(1);
    case ID_COLUMNS_CHOOSE:
      RunDialog(IDD_DETAILFIELD, 0);
      return;
    case ID_PURCHASE:
      RunDialog(IDD_WIZARDBUY, 0);
      return;
    case ID_HELP_WEBSITE:
      OpenAddress(QString::fromUtf8(KESTRUNE_WEBSITE));
      return;
    case ID_VIEW_SUBCATEGORYITEMS:
      return ToggleItemsInSub();
    case ID_GOTO_PAGE_A:
    case ID_GOTO_PAGE_B:
      SendView(CTLKIND_TREE, IDC_TREE, UWM_TREE_SELECTNODE,
               static_cast<WPARAM>(static_cast<std::uint32_t>(id == ID_GOTO_PAGE_A ? NODE_PAGE_A : NODE_PAGE_B)));
      return;
    case ID_LIBRARY_CHECKINTEGRITY:
      return CheckIntegrity();
    case ID_LIBRARY_USERS:
      // Accounts are the administrator's; the dialog tells anyone else so.
      if (!RefuseWhileReadOnly()) RunDialog(IDD_USERADMIN, 0);
      return;
    case ID_LIBRARY_BACKUP:
      StopListWork();
      RunDialog(IDD_BACKUP, 0);
      return;
    case ID_LIBRARY_FIRSTSTEP:
      StopListWork();
      return;
    case ID_PRINT:
      StopListWork();
      RunDialog(IDD_PRINT, 0);
      return;
    case ID_EDIT_SELECT_ALL:
      SendView(CTLKIND_LIST, IDC_LIST, UWM_LIST_SELECTALLROWS);
      return;
    case ID_EDIT_UNDO:
      return UndoRedo(-1);
    case ID_EDIT_REDO:
      return UndoRedo(1);
    case ID_APP_ABOUT:
      RunDialog(IDD_ABOUT, 0);
      return;
    default:
      return;
  }
}

void CFrameCommands::OpenAddress(const QString& address) {
  const QUrl url(address);
  if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) {
    QDesktopServices::openUrl(url);
    return;
  }
  if (address.isEmpty()) return;  // no address configured
  if (plat::OpenLocalFile(address) != plat::OpenFileResult::Opened) {
    const std::u16string text = u"The file cannot be opened: " + address.toStdU16String();
    MessageBoxW(m_frame, text.c_str(), u"Kestrune", MB_OK | MB_ICONWARNING);
  }
}

// ---- Command states and the undo menus ---------------------------------------

void CFrameCommands::UpdateCommandStates() {
  const bool readOnly = *m_parts.cells.readOnly == 1;
  const int organizeMode = *m_parts.cells.organizeMode;
  const int node = SelectedNode();
  const bool any = !Selection().empty();
  Enable(ID_CATEGORY_NEW, !readOnly && organizeMode == 0 && node >= 0);
  Enable(ID_CATEGORY_DELETE, !readOnly && organizeMode == 0 && node > 0);
  for (UINT id : {ID_ITEM_EDIT, ID_ITEM_DELETE, ID_ITEM_DUPLICATE, ID_ITEM_MOVE, ID_ITEM_MENU_A, ID_PANE_COMPACT}) {
    Enable(id, !readOnly && any);
  }
  Enable(ID_PURCHASE, organizeMode == 0 && node == NODE_HOLDING && any);
}

void CFrameCommands::RebuildUndoMenus() {
  m_undoMenu->clear();
  m_redoMenu->clear();
  plat::SetMenuData(m_undoMenu, kMenuDataUndo);
  plat::SetMenuData(m_redoMenu, kMenuDataUndo);
  int undoCount = 0;
  int redoCount = 0;
  const char16_t** undoTexts = nullptr;
  const char16_t** redoTexts = nullptr;
  if (m_parts.history) m_parts.history->GetState(&undoCount, &undoTexts, &redoCount, &redoTexts);
  const auto fill = [](QMenu* menu, int count, const char16_t** texts) {
    for (int k = 1; k <= count && texts; ++k) {
      auto* action = new QAction(QString::fromUtf16(texts[k - 1]), menu);
      plat::SetCommandId(action, static_cast<WORD>(k));
      menu->insertAction(menu->actions().value(0), action);  // the last text inserted is the topmost
    }
  };
  fill(m_undoMenu, undoCount, undoTexts);
  fill(m_redoMenu, redoCount, redoTexts);
  Enable(ID_EDIT_UNDO, !m_undoMenu->isEmpty());
  Enable(ID_EDIT_REDO, !m_redoMenu->isEmpty());
}

void CFrameCommands::ClearHistory() {
  if (m_parts.history) m_parts.history->Clear();
  RebuildUndoMenus();
}

QMenu* CFrameCommands::OnDropDown(const NMTOOLBAR& notify) {
  const UINT id = static_cast<UINT>(notify.iItem);
  if (id == ID_EDIT_UNDO || id == ID_EDIT_REDO) {
    if (*m_parts.cells.readOnly == 1) return nullptr;
    QMenu* menu = id == ID_EDIT_UNDO ? m_undoMenu : m_redoMenu;
    QPoint corner(notify.rcButton.left, notify.rcButton.bottom);
    if (notify.hdr.hwndFrom) corner = notify.hdr.hwndFrom->mapToGlobal(corner);
    const int k = static_cast<int>(plat::TrackPopupMenu(menu, corner));
    if (k > 0) UndoRedo(id == ID_EDIT_UNDO ? -k : k);
    return nullptr;
  }
  // The menu bar's popups: 40027 the Item menu's Import, 40039 the first, 40040 the third.
  std::vector<int> path;
  if (id == ID_PANE_IMPORT) path = {3, 2};
  if (id == ID_MENU_LIBRARY) path = {0};
  if (id == ID_MENU_VIEW) path = {2};
  if (path.empty()) return nullptr;
  if (QMenu* kept = m_dropDowns[id]) return kept;
  plat::MenuDescription bar;
  const UINT menuId = *m_parts.cells.edition == 2 ? 0x81 : 0x80;
  if (!plat::LoadMenuDescription(m_parts.resources, MAKEINTRESOURCEW(menuId), &bar)) return nullptr;
  const std::vector<plat::MenuItem>* items = &bar.items;
  for (int index : path) {
    if (index >= static_cast<int>(items->size()) || !(*items)[static_cast<std::size_t>(index)].popup) return nullptr;
    items = &(*items)[static_cast<std::size_t>(index)].children;
  }
  return m_dropDowns[id] = plat::BuildMenu(*items, m_frame);
}

void CFrameCommands::UndoRedo(int steps) {
  const std::vector<std::int64_t> ids = Selection();
  if (m_parts.history) m_parts.history->UndoRedo(steps);
  RebuildUndoMenus();
  ItemsChanged(ids);
  SendView(CTLKIND_HTML, IDC_HTML, UWM_HTML_REFRESH);
}

void CFrameCommands::ItemsChanged(const std::vector<std::int64_t>& ids) {
  SendView(CTLKIND_LIST, IDC_LIST, UWM_LIST_ITEMSCHANGED, ids.size(),
           ids.empty() ? 0 : reinterpret_cast<LPARAM>(ids.data()));
}

// ---- Views --------------------------------------------------------------------

void CFrameCommands::SetViewMarks() {
  for (UINT id : kViewCommands) SetCheck(id, false);
  const int type = *m_parts.cells.viewType;
  if (type >= 0 && type < static_cast<int>(std::size(kViewCommands))) SetCheck(kViewCommands[type], true);
}

void CFrameCommands::ViewRefresh() {
  SetViewMarks();
  QWidget* client = nullptr;
  if (m_parts.client && SUCCEEDED(m_parts.client->GetWindow(&client)) && client) {
    SendMessageW(client, UWM_CLIENT_SETSEARCHMODE, 0, 0);
  }
  SendView(CTLKIND_LIST, IDC_LIST, UWM_LIST_SETVIEWMODE, 0);
}

void CFrameCommands::SetViewType(UINT id) {
  *m_parts.cells.viewType = static_cast<int>(std::ranges::find(kViewCommands, id) - std::begin(kViewCommands));
  ViewRefresh();
}

void CFrameCommands::ToggleItemsInSub() {
  int& show = *m_parts.cells.showItemsInSub;
  show = show == 1 ? 0 : 1;
  SetCheck(ID_VIEW_SUBCATEGORYITEMS, show == 1);
  SendView(CTLKIND_LIST, IDC_LIST, UWM_LIST_RELOAD);
  ViewRefresh();
}

void CFrameCommands::SwitchEditMode() {
  int& mode = *m_parts.cells.detailMode;
  static constexpr int kNext[] = {1, 0, 3, 2};
  if (mode >= 0 && mode <= 3) mode = kNext[mode];
  SetCheck(ID_ITEM_EDIT, mode == 1 || mode == 3);
  SendView(CTLKIND_HTML, IDC_HTML, UWM_HTML_SETVIEWMODE);
  RebuildUndoMenus();
}

void CFrameCommands::ImportPaneMode(int target) {
  if (SelectedNode() == 0) {
    SendView(CTLKIND_TREE, IDC_TREE, UWM_TREE_SELECTNODE, static_cast<WPARAM>(static_cast<std::uint32_t>(NODE_UNFILED)));
  }
  SendView(CTLKIND_TOOLBARHTML, IDC_TOOLBARHTML, WM_COMMAND, MAKEWPARAM(ID_CONTENT_ITEMPAGE, 0));
  int current = 0;
  SendView(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_GETMODE, 0, reinterpret_cast<LPARAM>(&current));
  const int mode = current == 0 ? target : 0;
  SetCheck(ID_PANE_IMPORT, mode == 1);
  SetCheck(ID_PANE_COMPACT, mode == 2);
  SendView(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_SETMODE, static_cast<WPARAM>(mode));
  QWidget* client = nullptr;
  if (m_parts.client && SUCCEEDED(m_parts.client->GetWindow(&client)) && client) {
    SendMessageW(client, UWM_CLIENT_TOGGLEBOTTOMPANE, 0, 0);
  }
}

void CFrameCommands::HistoryStep(int step) {
  if (!m_parts.navigation) return;
  int count = 0;
  int position = -1;
  const int* modes = nullptr;
  const int* ids = nullptr;
  if (FAILED(m_parts.navigation->GetHistory(&count, &position, &modes, &ids))) return;
  // Only within the history: Back from the first entry or Forward from the last does nothing.
  if (step < 0 ? position <= 0 : position < 0 || position >= count - 1) return;
  SendView(CTLKIND_LOCATIONBAND, IDC_LOCATIONBAND, UWM_LOCATION_SUPPRESSHISTORY, 1);
  m_parts.navigation->Move(step);
  if (SUCCEEDED(m_parts.navigation->GetHistory(&count, &position, &modes, &ids)) && modes && ids && position >= 0 &&
      position < count) {
    const auto node = static_cast<WPARAM>(static_cast<std::uint32_t>(ids[position]));
    switch (modes[position]) {
      case 0:
      case 1:
        SendMessageW(m_frame, WM_COMMAND, modes[position] == 0 ? ID_ORGANIZE_CATEGORY : ID_ORGANIZE_STATUS, 0);
        SendView(CTLKIND_TREE, IDC_TREE, UWM_TREE_SELECTNODE, node);
        break;
      case 2:
        SendMessageW(m_frame, WM_COMMAND, ID_ORGANIZE_TAG, 0);
        SendView(CTLKIND_TAG, IDC_TAG, UWM_TAG_SELECT, node);
        break;
      default:
        break;
    }
  }
  SendView(CTLKIND_LOCATIONBAND, IDC_LOCATIONBAND, UWM_LOCATION_SUPPRESSHISTORY, 0);
}

void CFrameCommands::SortColumn(UINT id) {
  int index = 0;
  if (!m_parts.fields || FAILED(m_parts.fields->GetIndexOfSortCommand(static_cast<int>(id), &index))) return;
  const int mode = *m_parts.cells.organizeMode;
  if (mode == 2) {
    *m_parts.cells.tagModeSort = index;
  } else if (mode == 1) {
    *m_parts.cells.statusModeSort = index;
  } else if (mode == 0) {
    const int node = SelectedNode();
    if (node == NODE_UNFILED || node == NODE_WITHSTATUS || node == NODE_FAVORITES || node == NODE_HOLDING) {
      *m_parts.cells.quickviewSort = index;
    } else {
      const char16_t* name = nullptr;
      TREENODEINFO* info = nullptr;
      if (m_parts.treeController && SUCCEEDED(m_parts.treeController->GetNode(TREEKIND_CATEGORY, node, &name, &info)) &&
          info) {
        info->sort = index;
        // Read-only: the choice stays in memory.
        if (*m_parts.cells.readOnly != 1) m_parts.treeController->SaveCategories(1, nullptr, nullptr, nullptr, nullptr, 0);
      }
    }
  }
  SendView(CTLKIND_LIST, IDC_LIST, UWM_LIST_UPDATECOLUMNS);
  int rows = 0;
  if (m_parts.listController && SUCCEEDED(m_parts.listController->GetItemCount(&rows)) && rows > 0) {
    SendView(CTLKIND_LIST, IDC_LIST, UWM_LIST_REDRAWROWS, 0, rows - 1);
  }
  SendView(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_REFRESH);
}

void CFrameCommands::CategoryIcon(UINT id) {
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  if (m_parts.treeController &&
      SUCCEEDED(m_parts.treeController->GetNode(TREEKIND_CATEGORY, SelectedNode(), &name, &info)) && info) {
    info->icon = static_cast<int>(id - ID_CATEGORY_ICON_FIRST);
  }
  if (m_parts.treeController) m_parts.treeController->SaveCategories(1, nullptr, nullptr, nullptr, nullptr, 0);
  SendView(CTLKIND_TREE, IDC_TREE, UWM_TREE_UPDATEITEM);
  SendView(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_REFRESH);
  ClearHistory();
}

void CFrameCommands::CheckIntegrity() {
  int ok = 0;
  const HRESULT hr = m_parts.layer ? m_parts.layer->CheckIntegrity(&ok) : E_FAIL;
  if (hr == E_NOTIMPL) {
    MessageBoxW(m_frame, u"The library check is not available for server libraries.", u"Kestrune",
                MB_OK | MB_ICONINFORMATION);
    return;
  }
  const QStringList fields = plat::ResParts(m_parts.resources, kIdsIntegrity);
  const QString text = fields.value(ok == 1 ? 0 : 1);
  MessageBoxW(m_frame, text.toStdU16String().c_str(), u"Kestrune", MB_OK | MB_ICONINFORMATION);
  if (ok != 1) OpenAddress(QString::fromUtf8(KESTRUNE_SUPPORT_PAGE));
}

// ---- Item commands ------------------------------------------------------------

void CFrameCommands::NewItem() {
  const QStringList values = plat::ResParts(m_parts.resources, kIdsNewItemValues);
  if (values.size() != 2) plat::DebugPrint(u"Warning: IDS_DEFAULTNEWITEMVALUES wrong number of values\n");
  auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  if (!record) return;
  record->SetType(RECORD_TYPE_ITEM);
  record->SetString(KFIELD_TITLE, values.value(0).toStdU16String().c_str());
  for (FieldId field : {KFIELD_MEDIA, KFIELD_PUBLISHER, KFIELD_DESCRIPTION}) {
    record->SetString(field, values.value(1).toStdU16String().c_str());
  }
  record->SetString(KFIELD_NUMMEDIA, u"1");
  SYSTEMTIME now{};
  DATE added = 0;
  GetLocalTime(&now);
  SystemTimeToVariantTime(&now, &added);
  record->SetDouble(KFIELD_DATEADDED, added);

  WorkerLease worker(m_parts.layer.get());
  if (!worker) return;
  const int mode = *m_parts.cells.organizeMode;
  if (mode == 0) {
    const int node = SelectedNode();
    if (IsCategoryNode(node)) {
      record->SetInt(KFIELD_SUBID, node);
    } else if (node == 0) {
      // The root shows the start page, not items: the new item is filed
      // nowhere and shown where such items are.
      SendView(CTLKIND_TREE, IDC_TREE, UWM_TREE_SELECTNODE,
               static_cast<WPARAM>(static_cast<std::uint32_t>(NODE_UNFILED)));
    } else if (node != NODE_UNFILED) {
      return;
    }
  } else if (mode == 2) {
    const int* selected = nullptr;
    int selectedCount = 0;
    const char16_t* const* names = nullptr;
    const int* counts = nullptr;
    int tagCount = 0;
    if (!m_parts.tagController) return;
    m_parts.tagController->GetSelectedTagIndexes(1, &selected, &selectedCount);
    m_parts.tagController->GetTags(1, &names, &counts, &tagCount);
    if (selectedCount <= 0 || !selected) return;
    if (selectedCount != 1 || selected[0] != 0) {
      std::u16string tags;
      for (int i = 0; i < selectedCount; ++i) {
        if (selected[i] < 0 || selected[i] >= tagCount || !names) continue;
        if (!tags.empty()) tags += u"\r\n";
        tags += names[selected[i]];
      }
      record->SetString(KFIELD_TAG, tags.c_str());
    }
  } else {
    return;
  }
  IKestruneRecord* records[] = {record.get()};
  if (FAILED(worker.get()->InsertRecords(records, 1))) return;
  std::int64_t id = 0;
  record->GetInt64(KFIELD_ID, &id);
  SendView(CTLKIND_LIST, IDC_LIST, UWM_LIST_ITEMSCHANGED, 1, reinterpret_cast<LPARAM>(&id));
  // The new item opens for editing: the switch would end an edit mode that is
  // already on, so then the page is only switched (and focused) again.
  const int detailMode = *m_parts.cells.detailMode;
  if (detailMode == 1 || detailMode == 3)
    SendView(CTLKIND_HTML, IDC_HTML, UWM_HTML_SETVIEWMODE);
  else
    SwitchEditMode();
}

std::u16string CFrameCommands::FormatRes(UINT textId, int count) const {
  std::u16string text;
  plat::Format(text, plat::LoadResString(m_parts.resources, textId), count);
  return text;
}

bool CFrameCommands::Confirm(UINT textId, std::size_t count, const std::u16string& note) {
  std::u16string text = FormatRes(textId, static_cast<int>(count));
  if (!note.empty()) text += u"\r\n\r\n" + note;
  return MessageBoxW(m_frame, text.c_str(), plat::LoadResString(m_parts.resources, kIdsTitle).c_str(),
                     MB_ICONQUESTION | MB_YESNO) == IDYES;
}

void CFrameCommands::DuplicateItems() {
  const std::vector<std::int64_t> ids = Selection();
  if (ids.empty() || !Confirm(kIdsDuplicateItems, ids.size())) return;
  {
    CItemCopies copies(m_parts.layer.get(), ids);
    for (const auto& copy : copies.Records()) copy->RemoveInt64(KFIELD_ID);
    copies.Insert();
  }
  ItemsChanged({});
  RebuildUndoMenus();
}

void CFrameCommands::DeleteItems() {
  const std::vector<std::int64_t> ids = Selection();
  if (ids.empty()) return;
  {
    WorkerLease worker(m_parts.layer.get());
    // Items on loan go with their copies: the question says how many.
    const int lent = CountItemsOnLoan(worker.get(), ids);
    const std::u16string note = lent > 0 ? FormatRes(kIdsDeleteLentItems, lent) : std::u16string();
    if (!Confirm(kIdsDeleteItems, ids.size(), note)) return;
    if (worker) worker.get()->RemoveRecords(RECORD_TYPE_ITEM, ids.data(), static_cast<int>(ids.size()));
  }
  ItemsChanged(ids);
  RebuildUndoMenus();
}

// ---- Frame messages -----------------------------------------------------------

bool CFrameCommands::OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message < WM_FRAME_FIRST || message > WM_FRAME_LAST) return false;
  if (*m_parts.cells.readOnly == 1 && IsRefusedWhileReadOnly(message, 0)) return true;
  switch (message) {
    case WM_FRAME_DROPONCATEGORY:
      DropOnCategory();
      return true;
    case WM_FRAME_REPLACEIMAGE:
      ReplacePicture(static_cast<int>(wParam),
                     std::u16string(plat::BstrView(reinterpret_cast<BSTR>(lParam))));
      return true;
    case WM_FRAME_IMPORTIMAGE:
      ImportPicture();
      return true;
    case WM_FRAME_REMOVEIMAGE:
      RemovePicture(static_cast<int>(wParam));
      return true;
    case WM_FRAME_SEARCH:
      Search();
      return true;
    case WM_FRAME_ITEMLINKMENU:
      ItemLinkMenu();
      return true;
    case WM_FRAME_DATACHANGED:
      DataChanged();
      return true;
    case WM_FRAME_HISTORYCHANGED:
      RebuildUndoMenus();
      return true;
    case WM_FRAME_UPDATECOMMANDS:
      UpdateCommandStates();
      return true;
    default:
      return false;
  }
}

void CFrameCommands::DropOnCategory() {
  const std::vector<std::int64_t> ids = Selection();
  int node = 0;
  bool highlighted = false;
  {
    int target = NODE_PLACEHOLDER;
    SendView(CTLKIND_TREE, IDC_TREE, UWM_TREE_GETDROPNODE, 0, reinterpret_cast<LPARAM>(&target));
    highlighted = target != NODE_PLACEHOLDER;
    node = target;
  }
  if (highlighted && IsCategoryNode(node)) {
    {
      CItemCopies copies(m_parts.layer.get(), ids);
      for (const auto& copy : copies.Records()) copy->SetInt(KFIELD_SUBID, node);
      copies.Modify();
    }
    ItemsChanged({});
  }
  RebuildUndoMenus();
}

void CFrameCommands::Search() {
  if (!m_searchEdit) return;
  const QVariant property = m_searchEdit->property("text");
  const std::u16string text = property.toString().trimmed().left(259).toStdU16String();
  QWidget* client = nullptr;
  if (m_parts.client && FAILED(m_parts.client->GetWindow(&client))) client = nullptr;
  if (text.empty()) {
    // A cleared box ends the search: the selected node's view comes back.
    if (!m_searching) return;
    m_searching = false;
    if (client) SendMessageW(client, UWM_CLIENT_SETSEARCHMODE, 0, 0);
    SendView(CTLKIND_LIST, IDC_LIST, UWM_LIST_RELOAD);
    return;
  }
  m_searching = true;
  if (client) SendMessageW(client, UWM_CLIENT_SETSEARCHMODE, 1, 0);
  SendView(CTLKIND_LIST, IDC_LIST, UWM_LIST_SEARCH, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CFrameCommands::DataChanged() {
  const std::vector<std::int64_t> ids = Selection();
  if (*m_parts.cells.organizeMode == 2) SendView(CTLKIND_TAG, IDC_TAG, UWM_TAG_RELOAD);
  ItemsChanged(ids);
  if (!ids.empty()) {
    SendView(CTLKIND_LIST, IDC_LIST, UWM_LIST_SELECTITEMS, ids.size(), reinterpret_cast<LPARAM>(ids.data()));
  }
  RebuildUndoMenus();
  if (*m_parts.cells.doubleClickBehavior == 1) SendMessageW(m_frame, WM_COMMAND, ID_ITEM_EDIT, 0);
}

}  // namespace kestrunefrm
