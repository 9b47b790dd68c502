/*
 * Carries out the main frame's commands and its private window messages. OnCommand and
 * OnFrameMessage first ask the write gate whether the request would change a library that is
 * read-only or disconnected, and Run then finds the table row whose id range holds the request and
 * calls its handler. Handlers work on the cells and controllers shared through m_parts and tell
 * the views by message, or pass the work on to m_items, m_undo, m_states or a dialog. A cell is
 * written before the views are told, because they are asked to refresh from the new state.
 * Handlers that change the category tree directly also clear the undo history.
 */
#include "FrameCommands.h"

#include <QAction>
#include <QDesktopServices>
#include <QKeySequence>
#include <QMenu>
#include <QUrl>
#include <QWidget>

#include <algorithm>

#include "FrameViews.h"
#include "HelpWindow.h"
#include "KestruneRes/ResourceIds.h"
#include "platform/folders.h"
#include "platform/resource.h"
#include "platform/ui/commands.h"
#include "platform/ui/menu.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/ui/open_file.h"
#include "platform/ui/res_text.h"

namespace kestrunefrm {
namespace {

// Ranges include both ends and come from two number spaces: in WM_COMMAND rows they are command
// ids, in the last row they are frame message numbers, whose first column only has to differ from
// WM_COMMAND. A new command that writes to the library must fall into one of these ranges, or
// OnCommand runs it on a read-only library without asking.
constexpr WriteGateRow kWriteGate[] = {
    {WM_COMMAND, ID_FLAG_CLEAR, ID_FLAG_DIALOG},                // flags of the selected items
    {WM_COMMAND, ID_CATEGORY_NEW, ID_ITEM_NEW},                 // categories; new, duplicate, move items; import
    {WM_COMMAND, ID_ITEM_DELETE, ID_ITEM_DELETE},
    {WM_COMMAND, ID_PANE_COMPACT, ID_PANE_COMPACT},
    {WM_COMMAND, ID_EDIT_UNDO, ID_EDIT_REDO},
    {WM_COMMAND, ID_CATEGORY_ICON_FIRST, ID_CATEGORY_ICON_LAST},
    {WM_FRAME_DROPONCATEGORY, WM_FRAME_DROPONCATEGORY, WM_FRAME_REMOVEIMAGE},  // drop, pictures
};

// ViewType 0 to 4 and their commands.
constexpr UINT kViewCommands[] = {ID_VIEW_THUMBNAILS, ID_VIEW_LIST, ID_VIEW_MEDIUMTHUMBNAILS, ID_VIEW_SHELF,
                                  ID_VIEW_DETAILS};

// The column commands 40116-40128 toggle these fields.
constexpr FieldId kColumnFields[] = {KFIELD_MEDIA,    KFIELD_RELEASEDATE, KFIELD_RATING,  KFIELD_STATUS,  KFIELD_NUMCOPIES,
                                     KFIELD_CATALOGNO, KFIELD_LOCATION,   KFIELD_SUBID,   KFIELD_ACTORS,  KFIELD_ARTISTS,
                                     KFIELD_AUTHORS,   KFIELD_DIRECTORS,  KFIELD_DATEADDED};

constexpr bool Between(UINT id, UINT first, UINT last) { return id >= first && id <= last; }

// True when no id has two rows in the table.
template <class Rows>
constexpr bool Disjoint(const Rows& rows) {
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    for (std::size_t j = i + 1; j < std::size(rows); ++j) {
      // Two inclusive ranges overlap when each starts no later than the other ends: 10-12 and
      // 12-15 clash because 10 <= 15 and 12 <= 12, while 10-12 and 13-15 do not because 13 > 12.
      if (rows[i].first <= rows[j].last && rows[j].first <= rows[i].last) return false;
    }
  }
  return true;
}

}  // namespace

std::span<const WriteGateRow> WriteGate() { return kWriteGate; }

// For WM_COMMAND the id decides; for any other message its own number decides and id is ignored,
// which is why OnFrameMessage passes 0.
bool IsRefusedWhileReadOnly(UINT message, UINT id) {
  return std::ranges::any_of(kWriteGate, [&](const WriteGateRow& row) {
    return message == WM_COMMAND ? row.message == WM_COMMAND && Between(id, row.first, row.last)
                                 : row.message != WM_COMMAND && Between(message, row.first, row.last);
  });
}

// ---- The tables -----------------------------------------------------------------

std::span<const CFrameCommands::Row> CFrameCommands::CommandTable() {
  using Self = CFrameCommands;
  // The handlers capture nothing and receive the object as f, so one constant table serves every
  // instance. The order of the rows carries no meaning, since no two ranges may overlap.
  static constexpr Row kRows[] = {
      {ID_FLAG_CLEAR, [](Self& f, const Command&) { f.RunDialog(IDD_FLAG, -1); }},
      {ID_FLAG_STATUS_FIRST, ID_FLAG_STATUS_LAST,
       [](Self& f, const Command& c) { f.RunDialog(IDD_FLAG, c.id - ID_FLAG_STATUS_FIRST); }},
      {ID_FLAG_DIALOG, [](Self& f, const Command&) { f.RunDialog(IDD_FLAG, -2); }},
      {ID_SORT_FIRST, ID_SORT_LAST, [](Self& f, const Command& c) { f.SortColumn(c.id); }},
      {ID_COLUMN_FIRST, ID_COLUMN_LAST,
       [](Self& f, const Command& c) {
         // The id's distance from the first column command indexes kColumnFields: 40118 - 40116 =
         // 2 gives KFIELD_RATING. The row's range and the array must grow together, or the index
         // runs past the array's end.
         f.RunDialog(IDD_DETAILFIELD, static_cast<INT_PTR>(kColumnFields[c.id - ID_COLUMN_FIRST]));
       }},
      {ID_COLUMNS_CHOOSE, [](Self& f, const Command&) { f.RunDialog(IDD_DETAILFIELD, 0); }},
      {ID_CATEGORY_ICON_FIRST, ID_CATEGORY_ICON_LAST, [](Self& f, const Command& c) { f.CategoryIcon(c.id); }},
      {ID_VIEW_THUMBNAILS, ID_VIEW_DETAILS, [](Self& f, const Command& c) { f.SetViewType(c.id); }},
      {ID_VIEW_MEDIUMTHUMBNAILS, [](Self& f, const Command& c) { f.SetViewType(c.id); }},
      {ID_VIEW_SUBCATEGORYITEMS, [](Self& f, const Command&) { f.ToggleItemsInSub(); }},
      {ID_EXPORT,
       [](Self& f, const Command&) {
         f.StopListWork();
         f.RunDialog(IDD_WIZARDEXPORT, 0);
       }},
      {ID_HELP_CONTENTS, [](Self& f, const Command&) { f.HelpContents(); }},
      {ID_FOCUS_SEARCH,
       [](Self& f, const Command&) {
         if (f.m_searchEdit) f.m_searchEdit->setFocus(Qt::ShortcutFocusReason);
       }},
      {ID_OPTIONS, [](Self& f, const Command&) { f.RunDialog(IDD_OPTIONS, 0); }},
      {ID_ORGANIZE_CATEGORY, ID_ORGANIZE_STATUS, [](Self& f, const Command& c) { f.ToClient(c); }},
      {ID_CLIENT_COMMAND, [](Self& f, const Command& c) { f.ToClient(c); }},
      {ID_CATEGORY_NEW, [](Self& f, const Command&) { f.TreeCommand(UWM_TREE_NEWCATEGORY); }},
      {ID_CATEGORY_RENAME, [](Self& f, const Command&) { f.TreeCommand(UWM_TREE_EDITCARETLABEL); }},
      {ID_CATEGORY_DELETE, [](Self& f, const Command&) { f.TreeCommand(UWM_TREE_DELETECATEGORY); }},
      {ID_CATEGORY_MOVE,
       [](Self& f, const Command&) {
         f.RunDialog(IDD_MOVECATEGORY, 0);
         // Cleared once the dialog has returned, whatever its result was, so a cancelled move
         // drops the undo steps too.
         f.m_undo.Clear();
       }},
      {ID_ITEM_NEW, [](Self& f, const Command&) { f.m_items.NewItem(); }},
      {ID_ITEM_EDIT, [](Self& f, const Command&) { f.m_items.SwitchEditMode(); }},
      {ID_ITEM_DUPLICATE, [](Self& f, const Command&) { f.m_items.DuplicateItems(); }},
      {ID_ITEM_MOVE, [](Self& f, const Command&) { f.RunDialog(IDD_MOVEITEM, 0); }},
      {ID_ITEM_DELETE, [](Self& f, const Command&) { f.m_items.DeleteItems(); }},
      {ID_PANE_IMPORT, [](Self& f, const Command&) { f.ImportPaneMode(1); }},
      {ID_PANE_COMPACT, [](Self& f, const Command&) { f.ImportPaneMode(2); }},
      {ID_NAVIGATE_BACK, [](Self& f, const Command&) { f.HistoryStep(-1); }},
      {ID_NAVIGATE_FORWARD, [](Self& f, const Command&) { f.HistoryStep(1); }},
      {ID_GOTO_PAGE_A, ID_GOTO_PAGE_B,
       [](Self& f, const Command& c) {
         // The cast through a 32-bit unsigned value keeps a negative node id from being
         // sign-extended into a 64-bit WPARAM: -2 travels as 0xFFFFFFFE. The other node selections
         // in this code use the same form.
         SendView(f.m_parts, CTLKIND_TREE, IDC_TREE, UWM_TREE_SELECTNODE,
                  static_cast<WPARAM>(static_cast<std::uint32_t>(c.id == ID_GOTO_PAGE_A ? NODE_PAGE_A : NODE_PAGE_B)));
       }},
      {ID_PURCHASE, [](Self& f, const Command&) { f.RunDialog(IDD_WIZARDBUY, 0); }},
      {ID_HELP_WEBSITE, [](Self& f, const Command&) { f.OpenAddress(QString::fromUtf8(KESTRUNE_WEBSITE)); }},
      {ID_LIBRARY_CHECKINTEGRITY, [](Self& f, const Command&) { f.CheckIntegrity(); }},
      {ID_LIBRARY_USERS,
       [](Self& f, const Command&) {
         // Accounts are the administrator's; the dialog tells anyone else so.
         if (!f.RefuseWrite()) f.RunDialog(IDD_USERADMIN, 0);
       }},
      {ID_LIBRARY_BACKUP,
       [](Self& f, const Command&) {
         f.StopListWork();
         f.RunDialog(IDD_BACKUP, 0);
       }},
      {ID_LIBRARY_FIRSTSTEP, [](Self& f, const Command&) { f.StopListWork(); }},
      {ID_PRINT,
       [](Self& f, const Command&) {
         f.StopListWork();
         f.RunDialog(IDD_PRINT, 0);
       }},
      {ID_EDIT_SELECT_ALL,
       [](Self& f, const Command&) { SendView(f.m_parts, CTLKIND_LIST, IDC_LIST, UWM_LIST_SELECTALLROWS); }},
      {ID_EDIT_UNDO, [](Self& f, const Command&) { f.m_undo.Step(-1); }},
      {ID_EDIT_REDO, [](Self& f, const Command&) { f.m_undo.Step(1); }},
      {ID_APP_ABOUT, [](Self& f, const Command&) { f.RunDialog(IDD_ABOUT, 0); }},
  };
  // Run stops at the first row that matches, so a second row for the same id would silently never
  // run; this turns that mistake into a build error.
  static_assert(Disjoint(kRows), "a command id has two rows");
  return kRows;
}

// Here the rows' ranges are message numbers, not command ids, and Command::id carries the message.
std::span<const CFrameCommands::Row> CFrameCommands::MessageTable() {
  using Self = CFrameCommands;
  static constexpr Row kRows[] = {
      {WM_FRAME_DROPONCATEGORY, [](Self& f, const Command&) { f.m_items.DropOnCategory(); }},
      {WM_FRAME_REPLACEIMAGE,
       [](Self& f, const Command& c) {
         // wParam is the picture's number and lParam a BSTR with the text. The text is copied into
         // a string of its own for the call; the BSTR is not freed here.
         f.m_items.ReplacePicture(static_cast<int>(c.wParam),
                                  std::u16string(plat::BstrView(reinterpret_cast<BSTR>(c.lParam))));
       }},
      {WM_FRAME_IMPORTIMAGE, [](Self& f, const Command&) { f.m_items.ImportPicture(); }},
      {WM_FRAME_REMOVEIMAGE, [](Self& f, const Command& c) { f.m_items.RemovePicture(static_cast<int>(c.wParam)); }},
      {WM_FRAME_SEARCH, [](Self& f, const Command&) { f.Search(); }},
      {WM_FRAME_ITEMLINKMENU, [](Self& f, const Command&) { f.m_items.ItemLinkMenu(); }},
      {WM_FRAME_DATACHANGED, [](Self& f, const Command&) { f.DataChanged(); }},
      {WM_FRAME_HISTORYCHANGED, [](Self& f, const Command&) { f.m_undo.Rebuild(); }},
      {WM_FRAME_UPDATECOMMANDS, [](Self& f, const Command&) { f.m_states.Update(); }},
  };
  static_assert(Disjoint(kRows), "a frame message has two rows");
  return kRows;
}

// False means only that no row holds the id. A handler's own success or failure is not reported,
// as handlers return nothing.
bool CFrameCommands::Run(std::span<const Row> table, const Command& command) {
  const auto row =
      std::ranges::find_if(table, [&](const Row& candidate) { return Between(command.id, candidate.first, candidate.last); });
  if (row == table.end()) return false;
  row->run(*this, command);
  return true;
}

// ---- The frame's side -------------------------------------------------------------

CFrameCommands::CFrameCommands(FrameParts& parts, QWidget* frame)
    : m_parts(parts),
      m_frame(frame),
      m_states(parts),
      m_undo(parts, frame, m_states),
      m_items(parts, frame, m_states, m_undo) {}

CFrameCommands::~CFrameCommands() = default;

// Turns each entry of the accelerator resource into an invisible action of the frame that triggers
// the entry's command. If the table cannot be loaded, the frame simply has no shortcuts from it.
void CFrameCommands::LoadAccelerators() {
  std::vector<ACCEL> table;
  if (!plat::LoadAcceleratorTable(m_parts.resources, MAKEINTRESOURCEW(129), &table)) return;
  for (const ACCEL& accel : table) {
    auto* action = new QAction(m_frame);
    action->setShortcut(QKeySequence(QString::fromStdU16String(plat::AcceleratorKeyText(accel))));
    // The shortcut works wherever the focus is inside the frame's window. A text field there can
    // still claim its editing keys first, through CFieldKeyGuard.
    action->setShortcutContext(Qt::WindowShortcut);
    plat::BindCommand(action, accel.cmd, m_frame);
    m_frame->addAction(action);
  }
}

void CFrameCommands::OnInitMenuPopup(QMenu* menu) {
  const QList<QAction*> actions = menu->actions();
  // A popup holding nothing but the placeholder gets its 13 icon entries on first opening. The
  // placeholder stays in the menu, so the next opening counts 14 actions and adds nothing again.
  if (actions.size() == 1 && plat::CommandId(actions.front()) == ID_CATEGORY_ICON_PLACEHOLDER) {
    for (UINT id = ID_CATEGORY_ICON_FIRST; id < ID_CATEGORY_ICON_FIRST + 13; ++id) {
      plat::SetCommandId(menu->addAction(QStringLiteral(" ")), static_cast<WORD>(id));
    }
  }
  // Popup entries are not registered with the state table as toolbar actions are, so they have to
  // take their states anew at every opening.
  m_states.ShowOn(menu);
}

// Answers true for every id, including one without a row, so the caller cannot tell an unknown
// command from one that ran.
bool CFrameCommands::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // The order of the two tests matters: RefuseWrite shows a message box, so it may be asked only
  // once the command is known to write. Swapped, even a change of view would bring up the refusal
  // on a read-only library.
  if (IsRefusedWhileReadOnly(WM_COMMAND, id) && RefuseWrite()) return true;
  Run(CommandTable(), Command{id, wParam, lParam});
  return true;
}

// Messages outside the frame's own range are left to the caller.
bool CFrameCommands::OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message < WM_FRAME_FIRST || message > WM_FRAME_LAST) return false;
  // A refused message is dropped without the message box that a refused command shows, and still
  // counts as handled.
  if ((*m_parts.cells.readOnly == 1 || ConnectionLost(m_parts)) && IsRefusedWhileReadOnly(message, 0)) return true;
  return Run(MessageTable(), Command{message, wParam, lParam});
}

// Tells the user why nothing can be changed and answers true, or answers false without a word when
// writing is possible. When the library is both read-only and disconnected, the read-only reason
// is the one given.
bool CFrameCommands::RefuseWrite() {
  UINT why = 0;
  if (*m_parts.cells.readOnly == 1)
    why = IDS_READONLY_REFUSED;
  else if (ConnectionLost(m_parts))
    why = IDS_CONNECTION_REFUSED;
  if (!why) return false;
  MessageBoxW(m_frame, plat::LoadResString(m_parts.resources, why).c_str(),
              plat::LoadResString(m_parts.resources, IDS_FRAME_TITLE).c_str(), MB_OK | MB_ICONINFORMATION);
  return true;
}

std::u16string CFrameCommands::LoginUser() const {
  void* data = nullptr;
  int length = 0;
  if (FAILED(m_parts.info->GetBuffer(InfoBufferOption::LoginCredentials, &data, &length)) || !data) return {};
  const std::u16string login(static_cast<const char16_t*>(data), static_cast<std::size_t>(length));
  // The name ends at the first tab: "user", a tab and further text give "user". Without a tab,
  // find answers npos and the whole text is the name.
  return login.substr(0, login.find(u'\t'));
}

// Null means there is no menu for the caller to show: m_undo has dealt with the button, the id has
// no popup, or the menu resource does not have the expected shape.
QMenu* CFrameCommands::OnDropDown(const NMTOOLBAR& notify) {
  if (m_undo.OnDropDown(notify)) return nullptr;
  // The menu bar's popups: 40027 the Item menu's Import, 40039 the first, 40040 the third.
  const UINT id = static_cast<UINT>(notify.iItem);
  std::vector<int> path;
  // Each number is a zero-based position one level further down: {3, 2} is the fourth popup of the
  // menu bar and the third entry inside it. Reordering the menu resource therefore means changing
  // these paths.
  if (id == ID_PANE_IMPORT) path = {3, 2};
  if (id == ID_MENU_LIBRARY) path = {0};
  if (id == ID_MENU_VIEW) path = {2};
  if (path.empty()) return nullptr;
  // A menu is built once for each id and then reused, so the edition cell has no effect on a popup
  // that already exists. A failed attempt leaves a null entry, and the next click tries again.
  if (QMenu* kept = m_dropDowns[id]) return kept;
  plat::MenuDescription bar;
  const UINT menuId = *m_parts.cells.edition == 2 ? 0x81 : 0x80;
  if (!plat::LoadMenuDescription(m_parts.resources, MAKEINTRESOURCEW(menuId), &bar)) return nullptr;
  const std::vector<plat::MenuItem>* items = &bar.items;
  for (int index : path) {
    // Each step must land on an existing entry that is itself a popup; otherwise no menu is built.
    if (index >= static_cast<int>(items->size()) || !(*items)[static_cast<std::size_t>(index)].popup) return nullptr;
    items = &(*items)[static_cast<std::size_t>(index)].children;
  }
  return m_dropDowns[id] = plat::BuildMenu(*items, m_frame);
}

// ---- Commands of the dispatcher ---------------------------------------------------

int CFrameCommands::RunDialog(UINT dialogId, INT_PTR param) {
  // Stays -1 when there is no dialog service.
  int result = -1;
  if (m_parts.dialogs) m_parts.dialogs->DoModal(m_frame, dialogId, param, &result);
  return result;
}

// Called before the export, backup and print dialogs open, so that the list's loading and icon
// generation are told to stop first.
void CFrameCommands::StopListWork() {
  if (!m_parts.listController) return;
  m_parts.listController->StopLoad();
  m_parts.listController->StopIconGeneration();
}

void CFrameCommands::ToClient(const Command& command) {
  SendClient(m_parts, WM_COMMAND, command.wParam, command.lParam);
}

void CFrameCommands::TreeCommand(UINT message) {
  SendView(m_parts, CTLKIND_TREE, IDC_TREE, message);
  // Done after every tree command, even one that ended up changing nothing.
  m_undo.Clear();
}

void CFrameCommands::HelpContents() {
  // The user guide is an HTML page of the program folder; one that
  // cannot be read is reported as any file that cannot be opened.
  const QString guide = QString::fromStdString((plat::ProgramFolder() / "Help" / "Kestrune_Help.html").string());
  // The fallback receives a plain file path, which OpenAddress treats as a local file and reports
  // with a warning if it does not open.
  if (!ShowHelpWindow(guide)) OpenAddress(guide);
}

void CFrameCommands::OpenAddress(const QString& address) {
  const QUrl url(address);
  // Only http and https go to the desktop's browser. Everything else is taken as a local file
  // path, including a drive path, whose letter QUrl would read as the scheme.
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

// ---- Views --------------------------------------------------------------------

void CFrameCommands::SetViewMarks() {
  // All marks are cleared first because only the new type is known here, not the previous one. A
  // viewType of 2 then marks ID_VIEW_MEDIUMTHUMBNAILS; a value outside 0 to 4 leaves no mark at
  // all.
  for (UINT id : kViewCommands) SetCheck(id, false);
  const int type = *m_parts.cells.viewType;
  if (type >= 0 && type < static_cast<int>(std::size(kViewCommands))) SetCheck(kViewCommands[type], true);
}

// The viewType cell must already hold the new value, as the marks are worked out from it.
void CFrameCommands::ViewRefresh() {
  SetViewMarks();
  SendClient(m_parts, UWM_CLIENT_SETSEARCHMODE);
  SendView(m_parts, CTLKIND_LIST, IDC_LIST, UWM_LIST_SETVIEWMODE, 0);
}

// The command's position in kViewCommands is the value stored, so ID_VIEW_SHELF stores 3.
// Reordering that array would change the meaning of the values held in the cell.
void CFrameCommands::SetViewType(UINT id) {
  *m_parts.cells.viewType = static_cast<int>(std::ranges::find(kViewCommands, id) - std::begin(kViewCommands));
  ViewRefresh();
}

void CFrameCommands::ToggleItemsInSub() {
  int& show = *m_parts.cells.showItemsInSub;
  // Any value other than 1 counts as off and becomes 1. The reference writes straight into the
  // shared cell, which has to happen before the list is told to reload.
  show = show == 1 ? 0 : 1;
  SetCheck(ID_VIEW_SUBCATEGORYITEMS, show == 1);
  SendView(m_parts, CTLKIND_LIST, IDC_LIST, UWM_LIST_RELOAD);
  ViewRefresh();
}

// Opens the bottom pane in the target mode, or closes it when it is open in whatever mode. With
// node 0 selected, the selection first moves to the unfiled node.
void CFrameCommands::ImportPaneMode(int target) {
  if (SelectedNode(m_parts) == 0) {
    SendView(m_parts, CTLKIND_TREE, IDC_TREE, UWM_TREE_SELECTNODE,
             static_cast<WPARAM>(static_cast<std::uint32_t>(NODE_UNFILED)));
  }
  SendView(m_parts, CTLKIND_TOOLBARHTML, IDC_TOOLBARHTML, WM_COMMAND, MAKEWPARAM(ID_CONTENT_ITEMPAGE, 0));
  // Stays 0, which counts as closed, if the pane does not fill it in.
  int current = 0;
  SendView(m_parts, CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_GETMODE, 0, reinterpret_cast<LPARAM>(&current));
  // Either command closes an open pane instead of switching its mode: target 2 while the pane is
  // in mode 1 gives 0, and only a second call gives 2. Both marks follow from this value, so at
  // most one of them is set.
  const int mode = current == 0 ? target : 0;
  SetCheck(ID_PANE_IMPORT, mode == 1);
  SetCheck(ID_PANE_COMPACT, mode == 2);
  SendView(m_parts, CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_SETMODE, static_cast<WPARAM>(mode));
  SendClient(m_parts, UWM_CLIENT_TOGGLEBOTTOMPANE);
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
  // The replay below selects nodes just as a user would, so the location band is told not to
  // record them as new history entries. Nothing between here and the closing call may return
  // early, or recording would stay switched off.
  SendView(m_parts, CTLKIND_LOCATIONBAND, IDC_LOCATIONBAND, UWM_LOCATION_SUPPRESSHISTORY, 1);
  m_parts.navigation->Move(step);
  // The history is read a second time because Move has changed the position; the first answer
  // describes the entry being left.
  if (SUCCEEDED(m_parts.navigation->GetHistory(&count, &position, &modes, &ids)) && modes && ids && position >= 0 &&
      position < count) {
    const auto node = static_cast<WPARAM>(static_cast<std::uint32_t>(ids[position]));
    switch (modes[position]) {
      case 0:
      case 1:
        // The organize mode is switched before the node is selected, because the stored id belongs
        // to that mode. Modes 0 and 1 both select in the tree, mode 2 in the tag view.
        SendMessageW(m_frame, WM_COMMAND, modes[position] == 0 ? ID_ORGANIZE_CATEGORY : ID_ORGANIZE_STATUS, 0);
        SendView(m_parts, CTLKIND_TREE, IDC_TREE, UWM_TREE_SELECTNODE, node);
        break;
      case 2:
        SendMessageW(m_frame, WM_COMMAND, ID_ORGANIZE_TAG, 0);
        SendView(m_parts, CTLKIND_TAG, IDC_TAG, UWM_TAG_SELECT, node);
        break;
      default:
        break;
    }
  }
  SendView(m_parts, CTLKIND_LOCATIONBAND, IDC_LOCATIONBAND, UWM_LOCATION_SUPPRESSHISTORY, 0);
}

// Stores the chosen sort where the current view keeps it: one cell for the tag mode, one for the
// status mode, one shared by four fixed nodes, and otherwise the category's own record. An id that
// is no sort command changes nothing.
void CFrameCommands::SortColumn(UINT id) {
  int index = 0;
  if (!m_parts.fields || FAILED(m_parts.fields->GetIndexOfSortCommand(static_cast<int>(id), &index))) return;
  const int mode = *m_parts.cells.organizeMode;
  if (mode == 2) {
    *m_parts.cells.tagModeSort = index;
  } else if (mode == 1) {
    *m_parts.cells.statusModeSort = index;
  } else if (mode == 0) {
    const int node = SelectedNode(m_parts);
    if (node == NODE_UNFILED || node == NODE_WITHSTATUS || node == NODE_FAVORITES || node == NODE_HOLDING) {
      *m_parts.cells.quickviewSort = index;
    } else {
      const char16_t* name = nullptr;
      TREENODEINFO* info = nullptr;
      if (m_parts.treeController && SUCCEEDED(m_parts.treeController->GetNode(TREEKIND_CATEGORY, node, &name, &info)) &&
          info) {
        // Written through the pointer the controller handed out, so the choice takes effect there
        // even when it is not saved.
        info->sort = index;
        // Read-only: the choice stays in memory.
        if (*m_parts.cells.readOnly != 1) m_parts.treeController->SaveCategories(1, nullptr, nullptr, nullptr, nullptr, 0);
      }
    }
  }
  SendView(m_parts, CTLKIND_LIST, IDC_LIST, UWM_LIST_UPDATECOLUMNS);
  int rows = 0;
  // The redraw message takes the first and last row: 10 rows give 0 to 9. An empty list is
  // skipped, since its last row would be -1.
  if (m_parts.listController && SUCCEEDED(m_parts.listController->GetItemCount(&rows)) && rows > 0) {
    SendView(m_parts, CTLKIND_LIST, IDC_LIST, UWM_LIST_REDRAWROWS, 0, rows - 1);
  }
  SendView(m_parts, CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_REFRESH);
}

// Needs no read-only test of its own, unlike SortColumn, because the icon commands are in the
// write gate and OnCommand has already refused them.
void CFrameCommands::CategoryIcon(UINT id) {
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  if (m_parts.treeController &&
      SUCCEEDED(m_parts.treeController->GetNode(TREEKIND_CATEGORY, SelectedNode(m_parts), &name, &info)) && info) {
    // The first icon command stands for icon 0, the next for icon 1 and so on.
    info->icon = static_cast<int>(id - ID_CATEGORY_ICON_FIRST);
  }
  if (m_parts.treeController) m_parts.treeController->SaveCategories(1, nullptr, nullptr, nullptr, nullptr, 0);
  SendView(m_parts, CTLKIND_TREE, IDC_TREE, UWM_TREE_UPDATEITEM);
  SendView(m_parts, CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_REFRESH);
  m_undo.Clear();
}

void CFrameCommands::CheckIntegrity() {
  int ok = 0;
  // Only E_NOTIMPL is told apart. Any other failure, including a missing layer, leaves ok at 0 and
  // is reported like a check that did not pass.
  const HRESULT hr = m_parts.layer ? m_parts.layer->CheckIntegrity(&ok) : E_FAIL;
  if (hr == E_NOTIMPL) {
    MessageBoxW(m_frame, u"The library check is not available for server libraries.", u"Kestrune",
                MB_OK | MB_ICONINFORMATION);
    return;
  }
  const QStringList fields = plat::ResParts(m_parts.resources, IDS_LIBRARY_CHECKED);
  // The resource text has two parts: the first for a library that passed, the second for one that
  // did not. A missing part reads as an empty text.
  const QString text = fields.value(ok == 1 ? 0 : 1);
  MessageBoxW(m_frame, text.toStdU16String().c_str(), u"Kestrune", MB_OK | MB_ICONINFORMATION);
  if (ok != 1) OpenAddress(QString::fromUtf8(KESTRUNE_SUPPORT_PAGE));
}

// ---- Frame messages -----------------------------------------------------------

void CFrameCommands::Search() {
  if (!m_searchEdit) return;
  const QVariant property = m_searchEdit->property("text");
  // Trimmed before it is cut, so leading blanks do not use up the 259 UTF-16 units. A box with
  // only blanks counts as cleared.
  const std::u16string text = property.toString().trimmed().left(259).toStdU16String();
  if (text.empty()) {
    // A cleared box ends the search: the selected node's view comes back.
    if (!m_searching) return;
    m_searching = false;
    SendClient(m_parts, UWM_CLIENT_SETSEARCHMODE, 0);
    SendView(m_parts, CTLKIND_LIST, IDC_LIST, UWM_LIST_RELOAD);
    return;
  }
  // Remembered so that clearing the box later restores the view once, while clearing it without a
  // search running does nothing.
  m_searching = true;
  SendClient(m_parts, UWM_CLIENT_SETSEARCHMODE, 1);
  // The pointer is good only until this function returns, so the list has to copy the text if it
  // needs it longer.
  SendView(m_parts, CTLKIND_LIST, IDC_LIST, UWM_LIST_SEARCH, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CFrameCommands::DataChanged() {
  // The selection is copied before any view reloads, since a reload may lose it; the copy is then
  // used to select the same items again.
  const std::vector<std::int64_t> ids = Selection(m_parts);
  if (*m_parts.cells.organizeMode == 2) SendView(m_parts, CTLKIND_TAG, IDC_TAG, UWM_TAG_RELOAD);
  ItemsChanged(m_parts, ids);
  if (!ids.empty()) {
    // The count goes in wParam and the address of the ids in lParam; the array lives only as long
    // as this call of DataChanged.
    SendView(m_parts, CTLKIND_LIST, IDC_LIST, UWM_LIST_SELECTITEMS, ids.size(), reinterpret_cast<LPARAM>(ids.data()));
  }
  m_undo.Rebuild();
  if (*m_parts.cells.doubleClickBehavior == 1) SendMessageW(m_frame, WM_COMMAND, ID_ITEM_EDIT, 0);
}

}  // namespace kestrunefrm
