/*
 * Shows the extras stored with the selected items and writes the user's edits back. A selection
 * change empties the pane, disables editing and restarts the loader; OnLoaded then takes over the
 * loader's results and enables what the library and the selection allow. Edits pass through
 * WriteSelection, which applies one change to the whole selection, and the frame or the item list
 * is told afterwards. The status flag takes another way: its menu command is sent to the frame,
 * and the pane then loads again. The enabled state of the Save button doubles as the mark for
 * unsaved notes.
 */
#include "CtlItemExtra.h"

#include <QBoxLayout>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

#include "IFramePainter.h"
#include "IKestruneFrame.h"
#include "ItemWrites.h"
#include "KestruneLinkedFiles.h"
#include "LendingStore.h"
#include "QuorPublished.h"
#include "controls/MiniHtml.h"
#include "controls/WrapLayout.h"
#include "PaneDialog.h"
#include "platform/ui/commands.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"
#include "platform/ui/open_file.h"

namespace kestruneui::panes {
namespace {

// The controls that edit; IDC_EXTRA_REFRESH only with one item selected.
constexpr int kEditing[] = {IDC_EXTRA_FLAG,  IDC_EXTRA_CLEARREVIEW, IDC_EXTRA_LINKFOLDER, IDC_EXTRA_LINKFILES,
                            IDC_EXTRA_NOTES, IDC_EXTRA_GROUP,       IDC_EXTRA_CLEARLINKS};

// Gives null when no frame is published; SendToFrame then drops its message.
HWND FrameWindow() {
  HWND window = nullptr;
  if (auto* frame = quor::Find<IKestruneFrame>()) frame->GetWindowHandle(&window);
  return window;
}

}  // namespace

// Builds the controls and names each one by its command id, because EnableEditing and OnCommand
// look controls up by that number. Nothing can be edited until OnLoaded has run for a selection.
CCtlItemExtra::CCtlItemExtra(QWidget* parent, IKestruneCtlPool* const* pool)
    : CSheetPane(parent, pool, quor::Find<IKestruneDataLayer>()) {
  const int t = MessageTextHeight();
  auto* layout = new QVBoxLayout(this);

  auto* top = new CWrapLayout;
  m_group = NameById(new CGroupCombo(m_painter, this), IDC_EXTRA_GROUP);
  // Sizes follow the message font: with a text height of 16 and a scroll bar 14 wide, a preview is
  // 10 * 16 - 14 = 146 by 5 * 16 = 80.
  m_painter.SetPreviewSize(10 * t - style()->pixelMetric(QStyle::PM_ScrollBarExtent), 5 * t);
  // Previews are loaded when the list drops down, not with each selection, and are made for the
  // item OnLoaded stored in m_item.
  m_group->onDropDown = [this] { m_painter.LoadPreviews(m_item.get()); };
  // The activated signal comes only from a choice by the user, so refilling the combo box while
  // loading does not write a template back into the items.
  connect(m_group, &QComboBox::activated, this, [this](int index) { OnPictureStyleChanged(index); });
  top->addWidget(m_group);
  m_flag = NameById(new QPushButton(tr("Status flag"), this), IDC_EXTRA_FLAG);
  connect(m_flag, &QPushButton::clicked, this, [this] { ShowFlagMenu(); });
  top->addWidget(m_flag);
  auto* clearReview = NameById(new QPushButton(tr("Clear review"), this), IDC_EXTRA_CLEARREVIEW);
  connect(clearReview, &QPushButton::clicked, this, [this] { OnCommand(IDC_EXTRA_CLEARREVIEW); });
  top->addWidget(clearReview);
  layout->addLayout(top);

  layout->addWidget(MakeMiniHtmlLabel(this, IDC_EXTRA_CAPTION, tr("<b>Linked files</b>")));
  m_tree = NameById(new QTreeWidget(this), IDC_EXTRA_FILETREE);
  m_tree->setHeaderHidden(true);
  m_tree->setSortingEnabled(false);
  // The root never collapses.
  connect(m_tree, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) { item->setExpanded(true); });
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { OnFileTreeDoubleClick(item); });
  layout->addWidget(m_tree, 1);
  auto* links = new CWrapLayout(Qt::AlignRight);
  const std::pair<int, QString> linkCommands[] = {{IDC_EXTRA_LINKFILES, tr("Link files...")},
                                                  {IDC_EXTRA_LINKFOLDER, tr("Link folder...")},
                                                  {IDC_EXTRA_REFRESH, tr("Refresh")},
                                                  {IDC_EXTRA_CLEARLINKS, tr("Remove links")}};
  for (const auto& [id, text] : linkCommands) {
    auto* button = NameById(new QPushButton(text, this), id);
    // The id is captured by value, since the table and the loop variable are gone when the button
    // is clicked.
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    links->addWidget(button);
  }
  layout->addLayout(links);

  m_notesState = MakeMiniHtmlLabel(this, IDC_EXTRA_NOTESSTATE, QString());
  ShowNotesState(0);
  layout->addWidget(m_notesState);
  m_notes = NameById(new QPlainTextEdit(this), IDC_EXTRA_NOTES);
  connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { OnNotesChanged(); });
  layout->addWidget(m_notes, 1);
  auto* saveRow = new QHBoxLayout;
  saveRow->addStretch(1);
  m_save = NameById(new QPushButton(tr("Save notes"), this), IDOK);
  connect(m_save, &QPushButton::clicked, this, [this] { OnCommand(IDOK); });
  saveRow->addWidget(m_save);
  layout->addLayout(saveRow);
  EnableEditing(false, false);
}

// The background comes from the published frame painter, looked up on each paint; without one the
// pane paints nothing of its own.
void CCtlItemExtra::paintEvent(QPaintEvent*) {
  auto* frame = quor::Find<IFramePainter>();
  if (!frame) return;
  QPainter painter(this);
  const FRAMESTATE state{1, 0};
  frame->Paint(u"ItemExtraBackground", &painter, 0, 0, width(), height(), &state);
}

// Switches the editing controls together, and Refresh by itself. Save is switched off whatever the
// arguments are: callers use this when the notes box holds no typed change, and only
// OnNotesChanged switches it on again. The file tree is not in the list, so links can still be
// opened when editing is off.
void CCtlItemExtra::EnableEditing(bool on, bool refresh) {
  for (int id : kEditing)
    if (auto* control = findChild<QWidget*>(QString::number(id))) control->setEnabled(on);
  findChild<QWidget*>(QString::number(IDC_EXTRA_REFRESH))->setEnabled(refresh);
  m_save->setEnabled(false);
}

// The caption over the notes says "not saved" only while there is a change
// to save, and "saved" after it was saved; the notes as they were loaded are
// simply the item's notes, the same as its page shows.
void CCtlItemExtra::ShowNotesState(UINT stateText) {
  m_notesState->SetWindowText(stateText ? ResString(stateText) : tr("<b>Notes</b>"));
}

// Drops what belongs to the former selection before the new load starts, so no command can write
// old contents into the newly selected items. m_selection has to be set before RestartLoading,
// because HandOver passes it to the loader.
void CCtlItemExtra::OnSelectionChanged() {
  ShowNotesState(0);
  m_tree->clear();
  m_folder.clear();
  m_status = -1;
  m_customStatus.clear();
  m_item = {};
  m_selection = ListSelection();
  EnableEditing(false, false);
  // Clearing the box would otherwise emit textChanged, and OnNotesChanged would mark the empty
  // text as an unsaved change.
  const QSignalBlocker blocker(m_notes);
  m_notes->clear();
  m_painter.Fill(nullptr);
  m_group->updateGeometry();
  RestartLoading();
}

void CCtlItemExtra::HandOver(CItemExtraDataThread& loader) { loader.m_selection = m_selection; }

// Takes the loader's results into the pane. With no selection or a read-only library the notes and
// the template stay empty and editing stays off, but the linked files are still shown. Refresh
// also needs exactly one selected item.
void CCtlItemExtra::OnLoaded() {
  m_status = m_loader.m_status;
  m_customStatus = m_loader.m_customStatus;
  // The record is moved out, so from here on the pane holds it and the loader does not.
  m_item = std::move(m_loader.m_item);
  const bool editable = !m_selection.empty() && !LibraryIsReadOnly();
  {
    // Loaded text is no change by the user: with signals on, it would enable Save and show the
    // caption for changed notes.
    const QSignalBlocker blocker(m_notes);
    m_notes->setPlainText(editable ? m_loader.m_notes : QString());
  }
  // A named copy keeps the text alive while Fill reads it through the bare pointer.
  const std::u16string group = m_loader.m_group.toStdU16String();
  m_painter.Fill(editable ? group.c_str() : nullptr);
  m_group->updateGeometry();  // the field's text changed
  FillFileTree(m_loader.m_fileList);
  EnableEditing(editable, editable && m_selection.size() == 1);
}

void CCtlItemExtra::OnNotesChanged() {
  // An enabled Save button means the change is already marked, so only the first keystroke after a
  // load or a save does any work.
  if (m_save->isEnabled()) return;
  ShowNotesState(IDS_NOTESCHANGED);
  m_save->setEnabled(true);
}

// SendMessageW returns after the frame has handled the message, which ShowFlagMenu relies on when
// it reloads right after its command.
void CCtlItemExtra::SendToFrame(UINT message, WPARAM wParam) {
  if (HWND frame = FrameWindow()) SendMessageW(frame, message, wParam, 0);
}

// Returns true only if the change was stored. A read-only library gives false without a message, a
// failed write gives false after a warning, so callers need not report it again.
bool CCtlItemExtra::WriteSelection(const std::function<void(IKestruneRecord*)>& change) {
  if (LibraryIsReadOnly()) return false;
  if (kestrune::ModifyItems(m_layer, m_selection, change)) return true;
  ShowWarning(this, IDS_CHANGENOTSTORED);
  return false;
}

// Stores a linked-file list for the selection; an empty list removes the field instead of storing
// an empty string. The tree and m_folder are refilled only after a successful write, so after a
// failure they keep showing the former list.
void CCtlItemExtra::WriteFileList(const QString& list) {
  const std::u16string text = list.toStdU16String();
  const bool written = WriteSelection([&](IKestruneRecord* item) {
    if (text.empty()) item->RemoveString(KFIELD_FILELIST);
    else item->SetString(KFIELD_FILELIST, text.c_str());
  });
  if (written) FillFileTree(list);
  SendToFrame(WM_FRAME_DATACHANGED);
}

void CCtlItemExtra::OnCommand(int id) {
  // A command whose control is disabled is ignored, so the rules set by EnableEditing also hold
  // for calls that do not come from a click, such as the save in ShowFlagMenu.
  if (auto* control = findChild<QWidget*>(QString::number(id)); control && !control->isEnabled()) return;
  switch (id) {
    case IDOK: {
      const std::u16string notes = m_notes->toPlainText().toStdU16String();
      // On failure Save stays enabled and the caption stays as it was, so the typed notes can be
      // saved again.
      if (!WriteSelection([&](IKestruneRecord* item) { item->SetString(KFIELD_NOTES, notes.c_str()); })) return;
      m_save->setEnabled(false);
      ShowNotesState(IDS_NOTESSAVED);
      SendToFrame(WM_FRAME_DATACHANGED);
      return;
    }
    case IDC_EXTRA_CLEARREVIEW:
      WriteSelection([](IKestruneRecord* item) {
        for (FieldId field : {KFIELD_CRCOMMENT, KFIELD_CRSUMMARY, KFIELD_CRRATING}) item->RemoveString(field);
      });
      SendToFrame(WM_FRAME_DATACHANGED);
      return;
    case IDC_EXTRA_LINKFILES: {
      const QStringList paths = plat::GetOpenFileNames(this, tr("Link files"), QStringLiteral("All Files (*.*)|*|"),
                                                       m_folder);
      // An empty result means nothing was chosen and must not reach WriteFileList, where an empty
      // list would remove the existing links.
      if (!paths.isEmpty()) WriteFileList(kestrune::BuildChosenFileList(paths));
      return;
    }
    case IDC_EXTRA_LINKFOLDER: {
      const QString folder = plat::GetFolderName(this, ResString(IDS_LINKFOLDERTITLE), m_folder);
      if (!folder.isEmpty()) WriteFileList(kestrune::BuildFolderFileList(folder));
      return;
    }
    case IDC_EXTRA_REFRESH:
      // Builds the list anew from the folder already linked, in the same way as linking a folder
      // but without asking for one.
      if (!m_folder.isEmpty()) WriteFileList(kestrune::BuildFolderFileList(m_folder));
      return;
    case IDC_EXTRA_CLEARLINKS:
      WriteFileList(QString());
      return;
    default:
      return;
  }
}

// Stores the chosen template name in the selection, then passes the number of items and a pointer
// to their ids to the item list. The array still belongs to this pane, and the next selection
// change replaces it.
void CCtlItemExtra::OnPictureStyleChanged(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_painter.Names().size()) return;
  const std::u16string name = m_painter.Names()[index].toStdU16String();
  WriteSelection([&](IKestruneRecord* item) { item->SetString(KFIELD_GROUP, name.c_str()); });
  if (m_pool)
    m_pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ITEMSCHANGED, m_selection.size(),
                               reinterpret_cast<LPARAM>(m_selection.data()));
}

// Shows a stored list as a root with the folder and one child for each file name. m_folder is set
// along with it, as Refresh, the dialogs and the double click work from it; a list without a
// folder leaves both empty.
void CCtlItemExtra::FillFileTree(const QString& list) {
  m_tree->clear();
  m_folder.clear();
  const kestrune::LinkedFiles files = kestrune::ReadLinkedFileList(list);
  if (files.folder.isEmpty()) return;
  m_folder = files.folder;
  auto* root = new QTreeWidgetItem(m_tree, QStringList{files.folder});
  root->setIcon(0, FileIcon(files.folder));
  for (const QString& name : files.names) {
    auto* child = new QTreeWidgetItem(root, QStringList{name});
    child->setIcon(0, FileIcon(kestrune::LinkedFilePath(files.folder, name)));
  }
  root->setExpanded(true);
}

// Looks icons up by lower-case suffix, so Cover.JPG and back.jpg share the entry "jpg" and the
// provider is asked once. Files without a suffix share the empty key. Folders use "/", which
// cannot be part of a file name and so never meets a suffix.
QIcon CCtlItemExtra::FileIcon(const QString& path) {
  const QFileInfo info(path);
  const QString key = info.isDir() ? QStringLiteral("/") : info.suffix().toLower();
  auto found = m_icons.find(key);
  if (found != m_icons.end()) return *found;
  static const QFileIconProvider provider;
  const QIcon icon = provider.icon(info);
  m_icons.insert(key, icon);
  return icon;
}

void CCtlItemExtra::OnFileTreeDoubleClick(QTreeWidgetItem* item) {
  if (!item || m_folder.isEmpty()) return;
  // The root opens the folder itself in the file manager. Stored lists come
  // from every user of a shared library: only existing folders and files
  // that are not programs are handed to the desktop.
  const QString path = item->parent() ? kestrune::LinkedFilePath(m_folder, item->text(0)) : m_folder;
  switch (plat::OpenLocalFile(path)) {
    case plat::OpenFileResult::Opened:
      return;
    case plat::OpenFileResult::Missing:
      ShowWarningText(this, FormatResString(IDS_LINKEDFILEMISSING, path.toStdU16String()));
      return;
    case plat::OpenFileResult::Refused:
      ShowWarningText(this, FormatResString(IDS_LINKEDFILEREFUSED, path.toStdU16String()));
      return;
  }
}

void CCtlItemExtra::ShowFlagMenu() {
  HMODULE resources = nullptr;
  QuorGetResource(&resources);
  std::unique_ptr<QMenu> menu(plat::LoadPopupMenu(resources, u"MENU_FLAG", 0, nullptr));
  if (!menu) return;
  // A custom status takes precedence over a numbered one, and -1 stands for no status. Status 2,
  // for example, gives 30003 + 2 = 30005.
  const UINT current = !m_customStatus.isEmpty() ? ID_FLAG_CUSTOM
                       : m_status >= 0          ? ID_FLAG_STATUS0 + static_cast<UINT>(m_status)
                                                : ID_FLAG_NONE;
  for (QAction* action : menu->actions()) {
    const WORD id = plat::CommandId(action);
    // Only the status commands, 30002 to 30011, get a check mark; separators and other entries are
    // left alone.
    if (id < ID_FLAG_NONE || id > ID_FLAG_CUSTOM) continue;
    action->setCheckable(true);
    action->setChecked(id == current);
  }
  const UINT command = plat::TrackPopupMenu(menu.get(), m_flag->mapToGlobal(m_flag->rect().bottomLeft()));
  // Zero means the menu was closed without a choice.
  if (command == 0) return;
  // The status dialog adds a line to the stored notes: notes typed here are
  // stored first, and the box reads the result afterwards, so neither the
  // typed text nor the dialog's line is lost by a later save.
  if (m_save->isEnabled()) OnCommand(IDOK);
  SendToFrame(WM_COMMAND, MAKEWPARAM(command, 0));
  SendToFrame(WM_FRAME_DATACHANGED);
  // Loads the same selection again, so that the pane shows the status and notes as the frame's
  // command left them.
  OnSelectionChanged();
}

}  // namespace kestruneui::panes
