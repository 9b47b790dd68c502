/*
 * Runs the commands on the items selected in the frame, and the popup menus for an item's pictures
 * and links. A command takes the selected ids, asks a question or shows a menu where it needs one,
 * changes records through a leased data worker or CItemCopies, and then has the views brought up
 * to date with ItemsChanged. Pictures from a file or the clipboard meet in StorePicture, which
 * encodes them and attaches them to the copies. Edit mode is not kept in this class: it is the
 * shared detailMode cell of FrameParts.
 */
#include "ItemCommands.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>

#include <memory>

#include "FrameCommandIds.h"
#include "FrameViews.h"
#include "IKestruneRecordHelper.h"
#include "ItemCopies.h"
#include "ItemLinks.h"
#include "ItemPictures.h"
#include "KestruneLinkedFiles.h"
#include "KestruneRes/ResourceIds.h"
#include "platform/diag.h"
#include "platform/format.h"
#include "platform/oledate.h"
#include "platform/resource.h"
#include "platform/ui/commands.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"
#include "platform/ui/res_text.h"

namespace kestrunefrm {
namespace {

// Larger files are refused before they are read: a picture this big is far
// beyond the picture budget and would only cost memory to scale down.
constexpr int kMaxPictureFileMb = 32;

// Searches depth first and returns the first match, or null. An action that opens a submenu is
// only descended into; its own id is not compared.
QAction* FindAction(QMenu* menu, UINT id) {
  for (QAction* action : menu->actions()) {
    if (action->menu()) {
      if (QAction* found = FindAction(action->menu(), id)) return found;
    } else if (plat::CommandId(action) == id) {
      return action;
    }
  }
  return nullptr;
}

// The action's present text is the format pattern, and the result replaces it, so this works once
// on a freshly loaded menu. A null action is accepted, which lets callers pass a failed lookup
// straight in; if formatting fails the text stays as it was.
void FormatActionText(QAction* action, const std::u16string& argument) {
  if (!action) return;
  std::u16string text;
  if (plat::Format(text, action->text().toStdU16String(), std::u16string_view(argument))) {
    action->setText(QString::fromStdU16String(text));
  }
}

void FormatActionNumber(QAction* action, int number) {
  if (!action) return;
  std::u16string text;
  if (plat::Format(text, action->text().toStdU16String(), number)) action->setText(QString::fromStdU16String(text));
}

}  // namespace

// The parts, states and undo menus are held by reference and the frame by plain pointer, so all
// four must outlive this object.
CItemCommands::CItemCommands(const FrameParts& parts, QWidget* frame, CCommandStates& states, CUndoMenus& undo)
    : m_parts(parts), m_frame(frame), m_states(states), m_undo(undo) {}

// ---- New, duplicate, delete, edit ---------------------------------------------

void CItemCommands::NewItem() {
  const QStringList values = plat::ResParts(m_parts.resources, IDS_DEFAULTNEWITEMVALUES);
  // A wrong count is only reported: value(0) below yields an empty string when the list has no
  // entries, and the item is still made.
  if (values.size() != 2) plat::DebugPrint(u"Warning: IDS_DEFAULTNEWITEMVALUES wrong number of values\n");
  auto record = quor::CreateObject<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
  if (!record) return;
  record->SetType(RECORD_TYPE_ITEM);
  record->SetString(KFIELD_TITLE, values.value(0).toStdU16String().c_str());
  // The second value ("Unknown") is a word for the user, not data: stored
  // as the media, publisher and description it was exported and shown as
  // if typed in. Those fields of a new item stay empty.
  record->SetString(KFIELD_NUMMEDIA, u"1");
  SYSTEMTIME now{};
  DATE added = 0;
  // The date added is local time, not UTC, turned into the day-count form of DATE.
  GetLocalTime(&now);
  SystemTimeToVariantTime(&now, &added);
  record->SetDouble(KFIELD_DATEADDED, added);

  WorkerLease worker(m_parts.layer.get());
  if (!worker) return;
  // The organize mode decides where the new item is filed. Mode 0 uses the selected tree node,
  // mode 2 the selected tags, and any other mode leaves before anything is inserted.
  const int mode = *m_parts.cells.organizeMode;
  if (mode == 0) {
    const int node = SelectedNode(m_parts);
    if (!TakesNewItems(node)) return;
    // Only a category node is written to the record; for other nodes that take new items,
    // KFIELD_SUBID stays unset.
    if (IsCategoryNode(node)) {
      record->SetInt(KFIELD_SUBID, node);
    } else if (node == 0) {
      // The root shows the start page, not items: the new item is filed
      // nowhere and shown where such items are.
      SendView(m_parts, CTLKIND_TREE, IDC_TREE, UWM_TREE_SELECTNODE,
               static_cast<WPARAM>(static_cast<std::uint32_t>(NODE_UNFILED)));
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
    // When index 0 is the only one selected, the tag field stays unset. Otherwise the selected
    // names are joined with line breaks: indexes 2 and 5 give names[2], CR LF, names[5].
    if (selectedCount != 1 || selected[0] != 0) {
      std::u16string tags;
      for (int i = 0; i < selectedCount; ++i) {
        // An index outside the list the controller just returned is skipped, so names is not read
        // past tagCount.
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
  // The id is read from the same record object after the insert; the views below need it to find
  // the new item.
  std::int64_t id = 0;
  record->GetInt64(KFIELD_ID, &id);
  SendView(m_parts, CTLKIND_LIST, IDC_LIST, UWM_LIST_ITEMSCHANGED, 1, reinterpret_cast<LPARAM>(&id));
  // The new item opens for editing on the item page, also from Copies,
  // Extras or the gallery; the switch would end an edit mode that is
  // already on, so then the page is only switched (and focused) again.
  SendView(m_parts, CTLKIND_TOOLBARHTML, IDC_TOOLBARHTML, WM_COMMAND, MAKEWPARAM(ID_CONTENT_ITEMPAGE, 0));
  // The cell is read after the page switch above, because that command can change the edit mode.
  // Modes 1 and 3 are the editing ones.
  const int detailMode = *m_parts.cells.detailMode;
  if (detailMode == 1 || detailMode == 3)
    SendView(m_parts, CTLKIND_HTML, IDC_HTML, UWM_HTML_SETVIEWMODE);
  else
    ToggleEditMode();  // the page shown is not the new item's: its fields keep out of the keyboard
  // The title typed next is the new item's, once its page is there.
  SendView(m_parts, CTLKIND_HTML, IDC_HTML, UWM_HTML_STARTEDITING, 0, reinterpret_cast<LPARAM>(&id));
}

std::u16string CItemCommands::FormatRes(UINT textId, int count) const {
  std::u16string text;
  plat::Format(text, plat::LoadResString(m_parts.resources, textId), count);
  return text;
}

// The count fills the placeholder of the question, and a note is set off from it by an empty line.
// Anything but the yes button counts as no.
bool CItemCommands::Confirm(UINT textId, std::size_t count, const std::u16string& note) {
  std::u16string text = FormatRes(textId, static_cast<int>(count));
  if (!note.empty()) text += u"\r\n\r\n" + note;
  return MessageBoxW(m_frame, text.c_str(), plat::LoadResString(m_parts.resources, IDS_FRAME_TITLE).c_str(),
                     MB_ICONQUESTION | MB_YESNO) == IDYES;
}

void CItemCommands::DuplicateItems() {
  const std::vector<std::int64_t> ids = Selection(m_parts);
  // With nothing selected the question is not even asked.
  if (ids.empty() || !Confirm(IDS_DUPLICATE_ITEMS, ids.size())) return;
  {
    CItemCopies copies(m_parts.layer.get(), ids);
    // The copies still carry the ids of the items they were read from. Without this step the
    // insert would be handed records that name existing items.
    for (const auto& copy : copies.Records()) copy->RemoveInt64(KFIELD_ID);
    copies.Insert();
  }
  // The block above has ended, so the copies and their worker lease are gone before the views are
  // told.
  ItemsChanged(m_parts, {});
  m_undo.Rebuild();
}

void CItemCommands::DeleteItems() {
  const std::vector<std::int64_t> ids = Selection(m_parts);
  if (ids.empty()) return;
  {
    WorkerLease worker(m_parts.layer.get());
    // Items on loan go with their copies: the question says how many.
    const int lent = CountItemsOnLoan(worker.get(), ids);
    const std::u16string note = lent > 0 ? FormatRes(IDS_DELETE_LENT_ITEMS, lent) : std::u16string();
    // Answering no returns before the views and undo menus are touched. The ids shown in the count
    // are the same ones removed below, since the selection is read only once.
    if (!Confirm(IDS_DELETE_ITEMS, ids.size(), note)) return;
    if (worker) worker.get()->RemoveRecords(RECORD_TYPE_ITEM, ids.data(), static_cast<int>(ids.size()));
  }
  ItemsChanged(m_parts, ids);
  m_undo.Rebuild();
}

void CItemCommands::SwitchEditMode() {
  // Editing one item starts in its first field; the page of several items
  // leaves the keyboard to the user.
  const std::vector<std::int64_t> ids = Selection(m_parts);
  // ToggleEditMode returns the new state, so the first field is opened only when editing was just
  // turned on, not when it was turned off.
  if (ToggleEditMode() && ids.size() == 1)
    SendView(m_parts, CTLKIND_HTML, IDC_HTML, UWM_HTML_STARTEDITING, 0, reinterpret_cast<LPARAM>(ids.data()));
}

bool CItemCommands::ToggleEditMode() {
  int& mode = *m_parts.cells.detailMode;
  // Each entry is the mode to change to, and it swaps within a pair: 0 with 1, 2 with 3. Mode 2
  // thus becomes 3 and goes back to 2 on the next call. A value outside 0 to 3 is left alone,
  // which also keeps the index inside the table.
  static constexpr int kNext[] = {1, 0, 3, 2};
  if (mode >= 0 && mode <= 3) mode = kNext[mode];
  const bool editing = mode == 1 || mode == 3;
  // The check mark is set from the new mode before the page is told, so the command and the page
  // agree.
  m_states.SetCheck(ID_ITEM_EDIT, editing);
  SendView(m_parts, CTLKIND_HTML, IDC_HTML, UWM_HTML_SETVIEWMODE);
  m_undo.Rebuild();
  return editing;
}

void CItemCommands::DropOnCategory() {
  const std::vector<std::int64_t> ids = Selection(m_parts);
  int node = 0;
  bool highlighted = false;
  {
    // The placeholder value means that no node is highlighted. If the tree does not overwrite it,
    // the drop changes nothing.
    int target = NODE_PLACEHOLDER;
    SendView(m_parts, CTLKIND_TREE, IDC_TREE, UWM_TREE_GETDROPNODE, 0, reinterpret_cast<LPARAM>(&target));
    highlighted = target != NODE_PLACEHOLDER;
    node = target;
  }
  // Nodes that are not categories have no id to store in KFIELD_SUBID, so a drop on them leaves
  // the items as they are. The undo menus are rebuilt in either case.
  if (highlighted && IsCategoryNode(node)) {
    {
      CItemCopies copies(m_parts.layer.get(), ids);
      for (const auto& copy : copies.Records()) copy->SetInt(KFIELD_SUBID, node);
      copies.Modify();
    }
    ItemsChanged(m_parts, {});
  }
  m_undo.Rebuild();
}

// ---- The picture messages of the item page ----------------------------------

QImage CItemCommands::PictureFromFile(bool hideReadOnly) {
  (void)hideReadOnly;  // the platform's dialog has no read-only box to hide
  const QString filter = plat::ResText(m_parts.resources, IDS_PICTURE_FILTER);
  const QString path = plat::GetOpenFileName(m_frame, QString(), filter, QString());
  // A cancelled dialog gives a null image, as a refusal does, but without a message.
  if (path.isEmpty()) return {};
  const QFileInfo file(path);
  QImageReader reader(path);
  QImage image;
  // This is the index of the message among the parts of IDS_PICTURE_REFUSED split at "|": 0 for a
  // format the reader does not know, 1 for a file over the limit, 2 for one that fails while
  // decoding. It stays -1 for an accepted picture.
  int refusal = -1;
  // The size test comes first so that no oversized file is decoded. The limit is 32 * 1024 * 1024
  // = 33554432 bytes, and a file of exactly that size still passes.
  if (file.size() > qint64{kMaxPictureFileMb} * 1024 * 1024) {
    refusal = 1;
  } else if (!reader.canRead()) {
    // canRead does not decode the whole picture, so a damaged file can pass here and still come
    // out null from read.
    refusal = 0;
  } else if (image = reader.read(); image.isNull()) {
    refusal = 2;
  }
  if (refusal >= 0) {
    const std::u16string text = plat::ResText(m_parts.resources, IDS_PICTURE_REFUSED)
                                    .split(u'|')
                                    .value(refusal)
                                    .toStdU16String();
    const std::u16string name = file.fileName().toStdU16String();
    std::u16string message;
    // Only the size message takes the limit as a second argument.
    if (refusal == 1)
      plat::Format(message, text, name, kMaxPictureFileMb);
    else
      plat::Format(message, text, name);
    MessageBoxW(m_frame, message.c_str(), u"Kestrune", MB_OK | MB_ICONWARNING);
    return {};
  }
  return image;
}

void CItemCommands::StorePicture(int number, const QImage& image, bool byId) {
  // The picture is encoded once and the same bytes go to each selected item. An image without
  // pixels gives no bytes, and then no record is read or written.
  const QByteArray bytes = StoredPicture(image, *m_parts.cells.imageSizePixels);
  if (!bytes.isEmpty()) {
    auto helper = quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
    if (helper) {
      CItemCopies copies(m_parts.layer.get(), Selection(m_parts));
      for (const auto& copy : copies.Records()) {
        // The number means an attachment id when byId is set, as for replacing, and a picture type
        // otherwise, as for importing.
        byId ? helper->SetAttachmentById(copy.get(), number, bytes.constData(), static_cast<int>(bytes.size()))
             : helper->SetAttachmentByType(copy.get(), number, bytes.constData(), static_cast<int>(bytes.size()));
      }
      copies.Modify();
    }
  }
  m_undo.Rebuild();
}

void CItemCommands::ReplacePicture(int number, const std::u16string& pageText) {
  const std::vector<std::int64_t> ids = Selection(m_parts);
  const QPoint at = plat::PopupPoint();
  std::unique_ptr<QMenu> menu(plat::LoadPopupMenu(m_parts.resources, u"MENU_REPLACEIMAGE", 0, nullptr));
  if (!menu) return;
  // The menu's first entry holds a placeholder for the text from the page. value(0) gives null for
  // an empty menu, which FormatActionText accepts.
  FormatActionText(menu->actions().value(0), pageText);
  const UINT chosen = plat::TrackPopupMenu(menu.get(), at);
  if (ids.size() != 1) return;
  QImage image;
  if (chosen == ID_PICTURE_REPLACE_FILE) {
    image = PictureFromFile(false);
  } else if (chosen == ID_PICTURE_REPLACE_CLIPBOARD) {
    image = QGuiApplication::clipboard()->image();
  } else {
    return;
  }
  // A cancelled dialog or a clipboard without a picture arrives here as a null image, which
  // StorePicture ignores, so the old picture stays.
  StorePicture(number, image, true);
  ItemsChanged(m_parts, ids);
}

void CItemCommands::ImportPicture() {
  const std::vector<std::int64_t> ids = Selection(m_parts);
  if (ids.size() == 1) {
    const QPoint at = plat::PopupPoint();
    std::unique_ptr<QMenu> menu(plat::LoadPopupMenu(m_parts.resources, u"MENU_IMPORTIMAGE", 0, nullptr));
    if (menu) {
      std::vector<std::int32_t> types;
      {
        // The lease covers only the reading and ends with the block, so no worker is held while
        // the menu is open.
        WorkerLease worker(m_parts.layer.get());
        types = AttachmentTypes(ReadItem(worker.get(), ids.front()).get());
      }
      for (const std::int32_t type : types) {
        if (type < 1 || type > kFixedPictures) continue;
        // A fixed picture the item already has is disabled in both groups: type 3 turns off
        // ID_PICTURE_FILE_FIRST + 2 and ID_PICTURE_CLIPBOARD_FIRST + 2. Types above kFixedPictures
        // have no entry of their own.
        for (UINT first : {static_cast<UINT>(ID_PICTURE_FILE_FIRST), static_cast<UINT>(ID_PICTURE_CLIPBOARD_FIRST)}) {
          if (QAction* action = FindAction(menu.get(), first + static_cast<UINT>(type) - 1)) action->setEnabled(false);
        }
      }
      const int next = FreePictureNumber(types);
      // The menu counts additional pictures from 1, while they are stored from 6. With types 1, 6
      // and 7 present, next is 8 and the menu shows 3.
      FormatActionNumber(FindAction(menu.get(), ID_PICTURE_FILE_NEXT), next - kFixedPictures);
      FormatActionNumber(FindAction(menu.get(), ID_PICTURE_CLIPBOARD_NEXT), next - kFixedPictures);
      const UINT chosen = plat::TrackPopupMenu(menu.get(), at);
      // Both tests need each group's ids to be consecutive, from its first entry to its "next"
      // entry.
      const bool file = chosen >= ID_PICTURE_FILE_FIRST && chosen <= ID_PICTURE_FILE_NEXT;
      const bool clipboard = chosen >= ID_PICTURE_CLIPBOARD_FIRST && chosen <= ID_PICTURE_CLIPBOARD_NEXT;
      if (file || clipboard) {
        const UINT offset = chosen - (file ? ID_PICTURE_FILE_FIRST : ID_PICTURE_CLIPBOARD_FIRST);
        // Offsets 0 to 4 are pictures 1 to 5, so offset 2 stores picture 3. Offset 5 is the "next"
        // entry and takes the number worked out above, which requires that entry's id to be the
        // group's first plus kFixedPictures.
        const int number = offset == kFixedPictures ? next : static_cast<int>(offset) + 1;
        StorePicture(number, file ? PictureFromFile(true) : QGuiApplication::clipboard()->image(), false);
        ItemsChanged(m_parts, ids);
      }
    }
  }
  m_undo.Rebuild();
}

void CItemCommands::RemovePicture(int number) {
  const std::vector<std::int64_t> ids = Selection(m_parts);
  auto helper = quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
  if (!helper) return;
  {
    CItemCopies copies(m_parts.layer.get(), ids);
    // The number is removed from every selected item, and the copies are then written together.
    for (const auto& copy : copies.Records()) helper->RemoveAttachment(copy.get(), number);
    copies.Modify();
  }
  ItemsChanged(m_parts, ids);
}

// ---- The item's links ---------------------------------------------------------

void CItemCommands::ItemLinkMenu() {
  const std::vector<std::int64_t> ids = Selection(m_parts);
  if (ids.size() != 1) return;
  QStringList targets;
  QMenu menu;
  const auto add = [&](const QString& target) {
    // The id is computed before the target is appended, so it equals ID_LINK_FIRST plus the
    // target's index. The lookup after the menu relies on this.
    plat::SetCommandId(menu.addAction(LinkLabel(target)), static_cast<WORD>(ID_LINK_FIRST + targets.size()));
    targets.append(target);
  };
  {
    WorkerLease worker(m_parts.layer.get());
    const auto item = ReadItem(worker.get(), ids.front(), QUERY_ITEM_ATTINFO);
    const char16_t* text = nullptr;
    if (item && SUCCEEDED(item->GetString(KFIELD_DETAILURL, &text)) && text) {
      // Addresses are stored one to a line, and empty lines make no entry. The text is copied into
      // QString, so the targets outlast the item and the lease.
      for (const QString& url : QString::fromUtf16(text).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) add(url);
    }
    // Cleared so that the address text cannot be taken for the file list if the next call leaves
    // the pointer untouched.
    text = nullptr;
    if (item && SUCCEEDED(item->GetString(KFIELD_FILELIST, &text)) && text) {
      const kestrune::LinkedFiles files = kestrune::ReadLinkedFileList(QString::fromUtf16(text));
      // A separator is added only when there are entries on both sides of it.
      if (!files.names.isEmpty() && !targets.isEmpty()) menu.addSeparator();
      for (const QString& name : files.names) add(kestrune::LinkedFilePath(files.folder, name));
    }
  }
  if (targets.isEmpty()) return;
  const UINT chosen = plat::TrackPopupMenu(&menu, plat::PopupPoint());
  // The first test also keeps the unsigned subtraction from wrapping. With three targets, only
  // ID_LINK_FIRST to ID_LINK_FIRST + 2 get through.
  if (chosen < ID_LINK_FIRST || chosen - ID_LINK_FIRST >= static_cast<UINT>(targets.size())) return;
  const QString& target = targets[static_cast<qsizetype>(chosen - ID_LINK_FIRST)];
  const LinkOpen result = OpenLinkTarget(target);
  if (result == LinkOpen::Opened) return;
  const std::u16string text = (result == LinkOpen::Missing ? u"The linked file cannot be found:\n"
                                                           : u"This link is not opened, for safety:\n") +
                              target.toStdU16String();
  MessageBoxW(m_frame, text.c_str(), u"Kestrune", MB_OK | MB_ICONWARNING);
}

}  // namespace kestrunefrm
