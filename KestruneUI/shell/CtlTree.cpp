/*
 * Shows the controller's nodes in a tree widget and turns the user's input into selections,
 * category edits and messages to the other controls. UWM_TREE_INIT must come first, as it installs
 * the selection model, delegate and event filter; UWM_TREE_RELOAD then fills the tree from the
 * controller. Items are found by node id through m_nodes, which has to change together with the
 * widget. A new current node runs through OnCurrentChanged, which stores it and updates the list,
 * page and toolbar, unless m_building is set. Category edits change the tree first and are then
 * saved; a failed save brings the stored state back.
 */
#include "CtlTree.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <set>
#include <vector>

#include "CategoryForest.h"
#include "ComponentState.h"
#include "ControlTable.h"
#include "CtlDrag.h"
#include "IKestruneDataLayer.h"
#include "IKestruneDlgPool.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestruneTreeController.h"
#include "QuorPtr.h"
#include "QuorPublished.h"
#include "KestruneRes/ResourceIds.h"
#include "KestruneStoreClient.h"
#include "TreeIconSet.h"
#include "platform/format.h"
#include "platform/resource.h"
#include "platform/ui/res_text.h"
#include "platform/ui/commands.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

// Key sends the first two to the window above the client, while OnCurrentChanged sends the third
// to the client itself.
constexpr UINT kCmdNewCategory = 40020;
constexpr UINT kCmdDeleteCategory = 40024;
constexpr UINT kCmdContentDetail = 40084;
// "%s - overdue": a status-mode node that holds a loan past its due date.
constexpr QRgb kOverdueColour = 0xC00000;
// Counted in UTF-16 units. The editor, Rename and WriteCategories all apply it, so a longer name
// from elsewhere is cut when the tree is written.
constexpr int kMaxLabel = 259;
constexpr QRgb kLibraryBackground = 0xF1F1F1;
constexpr QRgb kCountColour = 0xA0A0A0;

// A null item gives 0, which is also the id of the category root, so a caller that must tell them
// apart has to test the pointer itself.
int NodeIdOf(const QTreeWidgetItem* item) { return item ? item->data(0, kNodeIdRole).toInt() : 0; }
int NodeIdOf(const QModelIndex& index) { return index.data(kNodeIdRole).toInt(); }

// Children by name, as the category forest orders them.
class NodeItem final : public QTreeWidgetItem {
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // The id breaks ties, so that names differing only in case have a fixed order: "Books" with id 7
  // comes after "books" with id 4.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int order = text(0).compare(other.text(0), Qt::CaseInsensitive);
    return order != 0 ? order < 0 : NodeIdOf(this) < NodeIdOf(&other);
  }
};

// An invalid index is not guarded, so that the current node can still be cleared.
bool IsGuarded(const QModelIndex& index) { return index.isValid() && IsUnselectableNode(NodeIdOf(index)); }

// Keeps the caret and the selection off the library root, the group roots
// and the spacers, whether a click, a key or a call tries to move them there.
class GuardedSelection final : public QItemSelectionModel {
public:
  using QItemSelectionModel::QItemSelectionModel;
  // A refused move is dropped without a signal, so the caret stays where it was.
  void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
    if (!IsGuarded(index)) QItemSelectionModel::setCurrentIndex(index, command);
  }
  void select(const QModelIndex& index, SelectionFlags command) override {
    if (!IsGuarded(index)) QItemSelectionModel::select(index, command);
  }
  void select(const QItemSelection& selection, SelectionFlags command) override {
    // One guarded node refuses the whole request, not just its own part. An empty selection
    // passes, which keeps clearing possible.
    for (const QModelIndex& index : selection.indexes())
      if (IsGuarded(index)) return;
    QItemSelectionModel::select(selection, command);
  }
};

}  // namespace

bool IsUnselectableNode(int id) {
  return id == NODE_LIBRARY || id == NODE_STATUS_ROOT || id == NODE_TARGET_ROOT || id == NODE_DATE_ROOT ||
         id == NODE_PLACEHOLDER;
}

// Paints the counts and the drop highlight, and opens label edits only when
// the tree allows them.
class CCtlTree::Delegate final : public QStyledItemDelegate {
public:
  Delegate(CCtlTree& tree, QObject* parent) : QStyledItemDelegate(parent), m_tree(tree) {}

  // The count is drawn after the item instead of being part of its text, because sorting, label
  // edits and WriteCategories all read that text as the plain name.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int id = NodeIdOf(index);
    if (id == NODE_PLACEHOLDER) return;
    QStyleOptionViewItem item = option;
    // The drop target borrows the look of a selected row; the real selection does not change
    // during a drag.
    if (m_tree.m_dropNode == id) item.state |= QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, item, index);
    const int count = m_tree.CountOf(id);
    if (count <= 0) return;
    // The base class paints from its own copy of the option, so the text and icon needed for
    // measuring have to be filled in here.
    initStyleOption(&item, index);
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    const QRect label = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
    // A label that starts at 40 with a name 60 wide puts the count at 40 + 60 + 4 = 104. If the
    // name reaches the view's right edge, the width is held at 0.
    const int left = label.left() + item.fontMetrics.horizontalAdvance(item.text) + 4;
    const int right = view ? view->rect().right() : option.rect.right();
    const QRect area(left, option.rect.top(), std::max(0, right - left), option.rect.height());
    const QString text = QStringLiteral(" (%1)").arg(count);
    painter->save();
    painter->setPen(QColor(kCountColour));
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      item.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
    painter->restore();
  }

  // Returning null stops the edit, so this test covers F2, UWM_TREE_EDITCARETLABEL and the edit
  // that NewCategory opens.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!m_tree.MayEditCategories() || !IsCategoryNode(NodeIdOf(index))) return nullptr;
    auto* editor = new QLineEdit(parent);
    editor->setMaxLength(kMaxLabel);
    editor->setFrame(false);
    (void)option;
    return editor;
  }

  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The edit goes through Rename instead of into the model, since the new name must also reach
    // the controller and the store. An item that has left the tree meanwhile is not found, and the
    // edit is dropped.
    QTreeWidgetItem* item = m_tree.ItemOf(NodeIdOf(index));
    // A name of blanks only is no name: the category keeps the one it has.
    if (line && item && !line->text().trimmed().isEmpty()) m_tree.Rename(item, line->text().trimmed());
  }

private:
  CCtlTree& m_tree;
};

// The tree's input: Insert and Delete, the context menu, drags of a
// category out of the tree and drops onto it.
class CCtlTree::Filter final : public QObject {
public:
  explicit Filter(CCtlTree& tree) : m_tree(tree) {}

  // Installed on both the view and its viewport: keys and focus are taken from the view, mouse and
  // drag events from the viewport. Returning true keeps an event from the view, returning false
  // lets the view handle it too.
  bool eventFilter(QObject* watched, QEvent* event) override {
    QTreeWidget* view = m_tree.Tree();
    if (!view) return false;
    if (watched == view && event->type() == QEvent::KeyPress) return Key(*view, static_cast<QKeyEvent*>(event));
    if (watched == view && event->type() == QEvent::FocusIn && m_tree.IsLibraryTree())
      m_tree.SendToPool(CTLKIND_TOOLBAR, IDC_TOOLBAR, UWM_TOOLBAR_UPDATEBUTTONS, 0);
    if (watched != view->viewport()) return false;
    switch (event->type()) {
      case QEvent::ContextMenu:
        if (m_tree.IsLibraryTree()) m_tree.ShowCategoryMenu();
        return true;
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press of another button empties the position, so that it cannot begin a drag.
        m_pressAt = mouse->button() == Qt::LeftButton ? std::optional(mouse->position().toPoint()) : std::nullopt;
        // The filter runs before the view moves the caret. This is the moment to tell a click on
        // the node already selected from a click that is about to select it; at the release both
        // look the same.
        m_pressedCurrent = m_pressAt && view->itemAt(*m_pressAt) && view->itemAt(*m_pressAt) == view->currentItem();
        return false;
      }
      case QEvent::MouseButtonRelease: {
        // A click on the selected node shows its view again (after a search,
        // say); renaming is F2's or the menu's.
        auto* mouse = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* item = view->itemAt(mouse->position().toPoint());
        if (m_pressedCurrent && m_pressAt && item && item == view->currentItem()) m_tree.ShowNodeAgain(item);
        m_pressedCurrent = false;
        return false;
      }
      case QEvent::MouseMove: return MouseMove(*view, static_cast<QMouseEvent*>(event));
      case QEvent::DragEnter:
      case QEvent::DragMove: return DragOver(*view, static_cast<QDragMoveEvent*>(event));
      case QEvent::DragLeave:
        m_tree.SetDropNode(std::nullopt);
        return true;
      case QEvent::Drop: return Drop(static_cast<QDropEvent*>(event));
      default: return false;
    }
  }

private:
  bool Key(QTreeWidget& view, QKeyEvent* key) {
    if (!m_tree.IsLibraryTree()) return false;
    // 0 stands for no command. The key is passed on to the view in either case.
    const UINT command = key->key() == Qt::Key_Insert ? kCmdNewCategory : key->key() == Qt::Key_Delete ? kCmdDeleteCategory : 0;
    QWidget* client = view.parentWidget();
    if (command && client && client->parentWidget())
      SendMessageW(client->parentWidget(), WM_COMMAND, command, 0);
    return false;
  }

  // The press becomes a drag once the pointer has moved far enough, counted as horizontal plus
  // vertical distance. With a start distance of 10, a move of 6 and 3 is still a click and a move
  // of 6 and 4 starts the drag.
  bool MouseMove(QTreeWidget& view, QMouseEvent* mouse) {
    if (!m_pressAt || !(mouse->buttons() & Qt::LeftButton)) return false;
    if ((mouse->position().toPoint() - *m_pressAt).manhattanLength() < QApplication::startDragDistance()) return false;
    QTreeWidgetItem* item = view.itemAt(*m_pressAt);
    // Forgotten before the drag starts, so that one press gives at most one drag and its release
    // is not taken for a click on the selected node.
    m_pressAt.reset();
    m_pressedCurrent = false;
    if (!item) return false;
    m_tree.StartCategoryDrag(item);
    return true;
  }

  bool DragOver(QTreeWidget& view, QDragMoveEvent* drag) {
    const bool accepted = AcceptedCtlDrop(drag->mimeData(), m_tree.m_shared.m_pool).has_value();
    if (accepted) {
      // Over empty space the last node stays the drop target and keeps its highlight.
      if (QTreeWidgetItem* item = view.itemAt(drag->position().toPoint())) m_tree.SetDropNode(NodeIdOf(item));
    }
    AnswerCtlDragOver(*drag, accepted);
    return true;
  }

  // The tree does not carry out the drop itself. It tells the control the drag came from, which
  // for a category is a tree, whose MoveDropped then does the work.
  bool Drop(QDropEvent* drop) {
    const std::optional<CtlDragData> data = AcceptedCtlDrop(drop->mimeData(), m_tree.m_shared.m_pool);
    const Qt::DropAction effect = CtlDropEffect(data.has_value(), drop->modifiers(), drop->possibleActions());
    if (data && effect != Qt::IgnoreAction) {
      const CtlKind kind = data->sourceKind == CTLDRAG_FROM_TREE ? CTLKIND_TREE : CTLKIND_LIST;
      // The receiver gets a pointer to this local copy and must be done with it when the call
      // returns.
      CtlDragData block = *data;
      m_tree.SendToPool(kind, static_cast<UINT>(data->sourceWindow), UWM_DROPPEDONTREE, 0,
                        reinterpret_cast<LPARAM>(&block));
    }
    // Cleared after the message, because MoveDropped reads the drop node to find its target.
    m_tree.SetDropNode(std::nullopt);
    // Any work was done through the message, so the drag itself ends without an action.
    drop->setDropAction(Qt::IgnoreAction);
    drop->accept();
    return true;
  }

  CCtlTree& m_tree;
  // Where the left button went down, in viewport coordinates. It outlasts the release, which is
  // why MouseMove also tests the button.
  std::optional<QPoint> m_pressAt;
  bool m_pressedCurrent = false;  // the press was on the selected node
};

// The options are kept as pointers, not as copies; OnCurrentChanged stores the last category by
// writing through one of them.
CCtlTree::CCtlTree() {
  m_controller = quor::Find<IKestruneTreeController>();
  if (auto* info = quor::Find<IKestruneInfo>()) {
    info->GetIntPtr(InfoIntOption::OrganizeMode, &m_organizeMode);
    info->GetIntPtr(InfoIntOption::LastCollectionCategory, &m_lastCategory);
    info->GetIntPtr(InfoIntOption::ReadOnly, &m_readOnly);
  }
}

// The view does not own its delegate or the filter, so both are detached from it before they are
// deleted. If the view is already gone, deleting them is all that is left.
CCtlTree::~CCtlTree() {
  if (QTreeWidget* view = Tree()) {
    view->removeEventFilter(m_filter);
    view->viewport()->removeEventFilter(m_filter);
    if (m_delegate) view->setItemDelegate(nullptr);
  }
  delete m_filter;
  delete m_delegate;
}

QWidget* CCtlTree::CreateControlWindow(HWND parent, UINT, const ControlClass& row) {
  auto* view = new QTreeWidget(parent);
  view->setVisible((row.style & WS_VISIBLE) != 0);
  plat::SubclassWindow(view, this);
  m_locationBand = quor::FindReference<QWidget>(u"AeroLocationBand");
  return view;
}

QTreeWidget* CCtlTree::Tree() const { return qobject_cast<QTreeWidget*>(Window()); }

// m_nodes does not own the items. An entry must go before its item is deleted, or this would
// return a dangling pointer.
QTreeWidgetItem* CCtlTree::ItemOf(int id) const {
  const auto found = m_nodes.find(id);
  return found == m_nodes.end() ? nullptr : found->second;
}

bool CCtlTree::MayEditCategories() const {
  return IsLibraryTree() && Option(m_organizeMode) == 0 && Option(m_readOnly) == 0;
}

// Empty means that no node is current, which has to be kept apart from node 0, the category root.
std::optional<int> CCtlTree::SelectedNode() const {
  QTreeWidget* view = Tree();
  QTreeWidgetItem* item = view ? view->currentItem() : nullptr;
  return item ? std::optional(NodeIdOf(item)) : std::nullopt;
}

// The result is 0 for the messages handled here; answers travel through pointers in lParam.
bool CCtlTree::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case UWM_TREE_INIT: Init(); return true;
    case UWM_TREE_RELOAD: Reload(); return true;
    case UWM_TREE_NEWCATEGORY: NewCategory(); return true;
    case UWM_TREE_CATEGORYRENAMED: CategoryRenamed(static_cast<int>(wParam)); return true;
    case UWM_TREE_REFRESHCOUNTS: RefreshCounts(); return true;
    case UWM_TREE_UPDATEITEM: UpdateSelectedIcon(); return true;
    case UWM_TREE_REBUILD: WriteCategories(static_cast<int>(wParam)); return true;
    case UWM_TREE_DELETECATEGORY: DeleteCategory(); return true;
    case UWM_TREE_SELECTNODE: SelectNode(static_cast<int>(wParam)); return true;
    case UWM_TREE_EDITCARETLABEL:
      if (QTreeWidget* view = Tree(); view && view->currentItem()) view->editItem(view->currentItem(), 0);
      return true;
    case UWM_TREE_SETDROPNODE:
      // lParam says whether wParam holds a node at all, since 0 is a valid id and cannot mean
      // none.
      SetDropNode(lParam ? std::optional(static_cast<int>(wParam)) : std::nullopt);
      return true;
    case UWM_TREE_GETDROPNODE:
      // Without a drop node the caller's int is left as it was, so the caller must preset it.
      if (lParam && m_dropNode) *reinterpret_cast<int*>(lParam) = *m_dropNode;
      return true;
    case UWM_DROPPEDONTREE:
      if (lParam) MoveDropped(*reinterpret_cast<const CtlDragData*>(lParam));
      return true;
    default: return false;
  }
}

void CCtlTree::Init() {
  QTreeWidget* view = Tree();
  if (!view) return;
  if (m_controller && IsLibraryTree()) m_controller->AttachLibrary();
  // A repeated UWM_TREE_INIT attaches the library again but must not add a second filter, delegate
  // or connection.
  if (!m_hooked) {
    m_hooked = true;
    view->setHeaderHidden(true);
    view->setColumnCount(1);
    view->setIconSize(QSize(kTreeIconSize, kTreeIconSize));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* selection = new GuardedSelection(view->model(), view);
    view->setSelectionModel(selection);
    // The tree widget's own current-item signal stays with the model it made.
    QObject::connect(selection, &QItemSelectionModel::currentChanged, view,
                     [this](const QModelIndex& current, const QModelIndex& previous) {
                       // Items are looked up by id, so a node already taken out of m_nodes arrives
                       // as null and not as a pointer to an item being deleted.
                       OnCurrentChanged(current.isValid() ? ItemOf(NodeIdOf(current)) : nullptr,
                                        previous.isValid() ? ItemOf(NodeIdOf(previous)) : nullptr);
                     });
    m_delegate = new Delegate(*this, nullptr);
    view->setItemDelegate(m_delegate);
    view->setEditTriggers(IsLibraryTree() ? QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers);
    m_filter = new Filter(*this);
    view->installEventFilter(m_filter);
    view->viewport()->installEventFilter(m_filter);
    view->viewport()->setAcceptDrops(true);
  }
}

// Rebuilds the tree from the controller. In mode 2 the library tree is left untouched.
void CCtlTree::Reload() {
  QTreeWidget* view = Tree();
  if (!view || !m_controller) return;
  const int mode = Option(m_organizeMode);
  if (IsLibraryTree() && mode == 2) return;
  if (IsLibraryTree()) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, QColor(kLibraryBackground));
    view->setPalette(palette);
  }
  // While this is set OnCurrentChanged ignores caret moves. Otherwise a change during the rebuild
  // could overwrite the last category and refill the list from a half-built tree.
  m_building = true;
  m_nodes.clear();
  m_dropNode.reset();
  m_controller->Load(0, 0, nullptr);
  view->clear();
  if (!IsLibraryTree()) {
    AddCategoryNodes();
  } else if (mode == 0) {
    int categories = 0;
    m_controller->GetNodeCount(TREEKIND_CATEGORY, &categories);
    // Without categories the tree stays empty: the fixed nodes are left out too, and SelectNode
    // finds nothing to select.
    if (categories > 0) {
      AddFixedNodes();
      AddCategoryNodes();
    }
  } else {
    AddStatusNodes();
  }
  m_building = false;
  RefreshCounts();
  // Comes after m_building is off, so that this one selection does bring the list, page and
  // toolbar up to date.
  if (IsLibraryTree()) SelectNode(mode == 0 ? Option(m_lastCategory) : NODE_STATUS_BASE);
}

// A null parent makes a top-level node and a negative image means no icon. The image number is
// kept as data because NewCategory and WriteCategories read it back from the item.
QTreeWidgetItem* CCtlTree::AddItem(QTreeWidgetItem* parent, int id, const QString& text, int image) {
  QTreeWidgetItem* item = parent ? new NodeItem(parent) : new NodeItem(Tree());
  item->setText(0, text);
  item->setData(0, kNodeIdRole, id);
  if (image >= 0) {
    item->setData(0, kImageRole, image);
    item->setIcon(0, TreeIcon(image));
  }
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (IsCategoryNode(id) && IsLibraryTree()) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  // The spacers share one id, so the map holds just the last of them; code that walks the map has
  // to skip NODE_PLACEHOLDER.
  m_nodes[id] = item;
  return item;
}

// The first node that can be read becomes the parent of the others. Tooltips go by the
// controller's index, so a skipped node does not shift the tips of those after it.
void CCtlTree::AddFixedNodes() {
  int count = 0;
  m_controller->GetNodeCount(TREEKIND_FIXED, &count);
  QTreeWidgetItem* first = nullptr;
  const QStringList tips = plat::ResParts(ResourceInstance(), IDS_TREE_FIXED_NODE_TIPS);
  for (int index = 0; index < count; ++index) {
    int id = 0;
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    if (FAILED(m_controller->GetNodeIdAt(TREEKIND_FIXED, index, &id)) ||
        FAILED(m_controller->GetNode(TREEKIND_FIXED, id, &name, &info)) || !info)
      continue;
    QTreeWidgetItem* item = AddItem(first, id, QString::fromUtf16(name ? name : u""), info->icon);
    item->setToolTip(0, tips.value(index));
    if (!first) first = item;
  }
  if (first) first->setExpanded(true);
  AddItem(nullptr, NODE_PLACEHOLDER, {}, -1)->setFlags(Qt::NoItemFlags);
}

void CCtlTree::AddCategoryNodes() {
  std::optional<int> moving;
  // Slot 1 is the selection that OnCurrentChanged writes, so in role 2 the library tree's selected
  // node is handed to the forest as the one being moved.
  if (Role() == 2) {
    int* selection = nullptr;
    if (SUCCEEDED(m_controller->GetSelection(1, &selection)) && selection) moving = *selection;
  }
  const std::vector<CategoryRow> rows = ReadCategoryRows(m_controller);
  const std::optional<CategoryTreeNode> forest = BuildCategoryForest(rows, moving);
  if (!forest) return;
  std::function<void(const CategoryTreeNode&, QTreeWidgetItem*)> add = [&](const CategoryTreeNode& node,
                                                                         QTreeWidgetItem* parent) {
    QTreeWidgetItem* item = AddItem(parent, node.row.id, QString::fromStdU16String(node.row.name),
                                    CategoryImageIndex(node.row.icon));
    // The stored parent is kept apart from the place in the tree, because WriteCategories saves
    // this value. Code that moves an item must update it as well.
    item->setData(0, kStoredParentRole, node.row.parent);
    if (node.bold) {
      QFont font = item->font(0);
      font.setBold(true);
      item->setFont(0, font);
      if (parent) parent->setExpanded(true);
    }
    for (const CategoryTreeNode& child : node.children) add(child, item);
  };
  add(*forest, nullptr);
  if (QTreeWidgetItem* root = ItemOf(0)) root->setExpanded(true);
}

// A node whose parent is not in the tree yet starts a new group, so the controller must list
// parents before children. The sequence A, a1, B, b1 gives A with a1, a spacer, then B with b1. A
// group is expanded once its children are in.
void CCtlTree::AddStatusNodes() {
  int count = 0;
  m_controller->GetNodeCount(TREEKIND_STATUS, &count);
  QTreeWidgetItem* group = nullptr;
  for (int index = 0; index < count; ++index) {
    int id = 0;
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    if (FAILED(m_controller->GetNodeIdAt(TREEKIND_STATUS, index, &id)) ||
        FAILED(m_controller->GetNode(TREEKIND_STATUS, id, &name, &info)) || !info)
      continue;
    QTreeWidgetItem* parent = ItemOf(info->parent);
    if (parent) {
      SetStatusLabel(AddItem(parent, id, {}, info->icon), id, name);
      continue;
    }
    if (group) {
      AddItem(nullptr, NODE_PLACEHOLDER, {}, -1)->setFlags(Qt::NoItemFlags);
      group->setExpanded(true);
    }
    group = AddItem(nullptr, id, {}, info->icon);
    SetStatusLabel(group, id, name);
  }
  if (group) group->setExpanded(true);
}

// An overdue loan shows in the label's text, so that it is read out too, and
// in red, so that it is seen where a narrow tree cuts the text.
void CCtlTree::SetStatusLabel(QTreeWidgetItem* item, int id, const char16_t* name) const {
  std::u16string text = name ? name : u"";
  const int* overdue = nullptr;
  int count = 0;
  // A failed query, or an array that is not exactly one value of 1, counts as not overdue.
  const bool late = SUCCEEDED(m_controller->GetNodeArray(TREEKIND_STATUS, id, NODEARRAY_OVERDUE, &overdue, &count)) &&
                    overdue && count == 1 && *overdue == 1;
  std::u16string marked;
  // Built from the controller's plain name each time, so repeated refreshes do not pile up marks:
  // "On loan" becomes "On loan - overdue" once. If formatting fails the plain name stays.
  if (late && plat::Format(marked, plat::LoadResString(ResourceInstance(), IDS_TREE_OVERDUE), text)) text = marked;
  item->setText(0, QString::fromStdU16String(text));
  // The empty brush takes away the red of a loan that is no longer overdue.
  item->setForeground(0, late ? QBrush(QColor(kOverdueColour)) : QBrush());
}

void CCtlTree::SelectNode(int id) {
  QTreeWidget* view = Tree();
  if (!view) return;
  // Falls back when the wanted node is gone: with a last category of 12 that no longer exists,
  // node 0 is taken, and if that is missing too, the next in the list.
  for (int candidate : {id, 0, NODE_UNFILED, NODE_STATUS_NONE}) {
    if (QTreeWidgetItem* item = ItemOf(candidate)) {
      view->setCurrentItem(item);
      view->scrollToItem(item);
      return;
    }
  }
}

// Makes the rest of the window follow the new node. The selection is stored in the controller
// before any message goes out, so that a receiver asking for it gets the new node.
void CCtlTree::OnCurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
  if (m_building || !current || !IsLibraryTree()) return;
  const int id = NodeIdOf(current);
  // Having no previous node must not look like node 0, which would count as a page below.
  const int before = previous ? NodeIdOf(previous) : NODE_PLACEHOLDER;
  const int mode = Option(m_organizeMode);
  int* selection = nullptr;
  if (m_controller && SUCCEEDED(m_controller->GetSelection(1, &selection)) && selection) *selection = id;
  if (mode == 0 && m_lastCategory) *m_lastCategory = id;
  SendToLocationBand();

  // Node 0 is a page in mode 0 only; in another mode it reloads the list like an ordinary node.
  const bool page = id == 0 || id == NODE_PAGE_A || id == NODE_PAGE_B;
  if (!page || (id == 0 && mode != 0)) {
    SendToPool(CTLKIND_LIST, IDC_LIST, UWM_LIST_RELOAD, 0, 0);
  } else {
    if (QWidget* client = Tree()->parentWidget()) SendMessageW(client, WM_COMMAND, kCmdContentDetail, 0);
    // The list and its controller are emptied for a page, so that the items of the node before it
    // do not stay behind.
    SendToPool(CTLKIND_LIST, IDC_LIST, UWM_LIST_CLEAR);
    if (auto* items = quor::Find<IKestruneItemListController>()) items->Reset();
    SendToPool(CTLKIND_HTML, IDC_HTML,
               id == NODE_PAGE_A ? UWM_HTML_PLAYMUSIC : id == NODE_PAGE_B ? UWM_HTML_PLAYVIDEO : UWM_HTML_SHOWSTARTPAGE);
  }
  const auto isPage = [](int node) { return node == 0 || node == NODE_PAGE_A || node == NODE_PAGE_B; };
  // Entering or leaving a page resets the search mode. Going from node 0 to category 5 sends the
  // message, going from category 5 to category 8 does not.
  if (mode == 0 && (isPage(id) || isPage(before))) {
    if (QWidget* client = Tree()->parentWidget()) SendMessageW(client, UWM_CLIENT_SETSEARCHMODE, 0, 0);
  }
  SendToPool(CTLKIND_TOOLBAR, IDC_TOOLBAR, UWM_TOOLBAR_UPDATEBUTTONS, 0);
}

void CCtlTree::ShowNodeAgain(QTreeWidgetItem* item) {
  if (!IsLibraryTree()) return;
  // Sent here for any node, since OnCurrentChanged sends it only when a page is involved. Passing
  // the item as both current and previous then repeats the whole selection without moving the
  // caret.
  if (QWidget* client = Tree()->parentWidget()) SendMessageW(client, UWM_CLIENT_SETSEARCHMODE, 0, 0);
  OnCurrentChanged(item, item);
}

// Runs for each row painted, so it should stay cheap. A node that cannot be read counts as 0 and
// shows no number.
int CCtlTree::CountOf(int id) const {
  if (!m_controller || id == NODE_PLACEHOLDER) return 0;
  const int mode = Option(m_organizeMode);
  if (IsLibraryTree() && mode == 2) return 0;
  // The mode is tested before the id: in mode 1 the library tree asks for status nodes whatever
  // the id looks like.
  const TREEKIND kind = IsLibraryTree() && mode == 1 ? TREEKIND_STATUS
                        : IsCategoryNode(id)          ? TREEKIND_CATEGORY
                                                      : TREEKIND_FIXED;
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  return SUCCEEDED(m_controller->GetNode(kind, id, &name, &info)) && info ? info->count : 0;
}

void CCtlTree::RefreshCounts() {
  // Only while a library is open does its layer give a worker; it goes back
  // at once, before the controller counts.
  if (kestrune::WorkerLease(quor::Find<IKestruneDataLayer>())) {
    if (IsLibraryTree() && m_controller) {
      m_controller->RefreshCounts(0, 0, nullptr);
      RefreshStatusNodes();
    }
  }
  // The counts are read while painting and are not stored in the items, so a repaint is what makes
  // new ones visible.
  if (QTreeWidget* view = Tree()) view->viewport()->update();
}

// A loan that came, went or fell due changes the overdue marks and may add
// or remove contact and due-date nodes, not only the counts: the labels
// follow, and a changed set of nodes is shown again with the same selection.
void CCtlTree::RefreshStatusNodes() {
  QTreeWidget* view = Tree();
  // Reload calls this through RefreshCounts after it has cleared m_building; during a rebuild
  // there is no complete set of nodes to compare.
  if (!view || m_building || Option(m_organizeMode) != 1) return;
  int count = 0;
  m_controller->GetNodeCount(TREEKIND_STATUS, &count);
  std::set<int> ids;
  for (int index = 0; index < count; ++index) {
    int id = 0;
    if (SUCCEEDED(m_controller->GetNodeIdAt(TREEKIND_STATUS, index, &id))) ids.insert(id);
  }
  std::set<int> shown;
  // Spacers exist only in the tree, so counting them would make the two sets differ.
  for (const auto& [id, item] : m_nodes)
    if (id != NODE_PLACEHOLDER) shown.insert(id);
  if (ids != shown) {
    // Read before the clear, which loses the caret. If the node has gone, SelectNode falls back to
    // another.
    const int selected = SelectedNode().value_or(NODE_STATUS_BASE);
    m_building = true;
    m_nodes.clear();
    m_dropNode.reset();
    view->clear();
    AddStatusNodes();
    m_building = false;
    SelectNode(selected);
    return;
  }
  // With the same nodes the labels change in place, which keeps the caret and the open branches.
  for (const auto& [id, item] : m_nodes) {
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    if (id != NODE_PLACEHOLDER && SUCCEEDED(m_controller->GetNode(TREEKIND_STATUS, id, &name, &info)))
      SetStatusLabel(item, id, name);
  }
}

void CCtlTree::NewCategory() {
  QTreeWidget* view = Tree();
  const std::optional<int> selected = SelectedNode();
  if (!view || !selected || !IsCategoryNode(*selected) || !MayEditCategories()) return;
  // The new id is one above the highest in use and at least 1: rows 0, 3 and 7 give 8, and a root
  // alone gives 1.
  int newId = 1;
  for (const CategoryRow& row : ReadCategoryRows(m_controller)) newId = std::max(newId, row.id + 1);
  QTreeWidgetItem* parent = ItemOf(*selected);
  parent->setExpanded(true);
  // The new category starts with its parent's icon.
  const int image = parent->data(0, kImageRole).toInt();
  QTreeWidgetItem* item = AddItem(
      parent, newId, QString::fromStdU16String(plat::LoadResString(ResourceInstance(), IDS_NEW_CATEGORY)), image);
  item->setData(0, kStoredParentRole, *selected);
  parent->sortChildren(0, Qt::AscendingOrder);
  view->setCurrentItem(item);
  // The label is opened only after a successful save. After a failed one the tree has been
  // reloaded and the item may no longer exist.
  if (WriteCategories(2)) view->editItem(item, 0);
}

// Called by the delegate while a label edit is being committed, so anything that could rebuild or
// reorder the tree is posted and not done at once.
void CCtlTree::Rename(QTreeWidgetItem* item, const QString& text) {
  const int id = NodeIdOf(item);
  item->setText(0, text.left(kMaxLabel));
  if (!m_controller) return;
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  if (SUCCEEDED(m_controller->GetNode(TREEKIND_CATEGORY, id, &name, &info)) && info) {
    // The info is reached through a pointer the tree does not own; the copy keeps the values
    // steady while the controller updates the node.
    const TREENODEINFO copy = *info;
    const std::u16string newName = text.left(kMaxLabel).toStdU16String();
    m_controller->UpdateNode(TREEKIND_CATEGORY, id, newName.c_str(), &copy);
  }
  if (FAILED(m_controller->SaveCategories(1, nullptr, nullptr, nullptr, nullptr, 0))) {
    PostMessageW(Window(), UWM_TREE_RELOAD, 0, 0);
    return;
  }
  // The renamed node travels with the message: by the time it arrives the
  // caret may be elsewhere (an edit is committed when the caret moves on).
  PostMessageW(Window(), UWM_TREE_CATEGORYRENAMED, static_cast<WPARAM>(id), 0);
}

// Handles the posted half of a rename. The node may have been removed since, in which case there
// is nothing to do.
void CCtlTree::CategoryRenamed(int id) {
  QTreeWidget* view = Tree();
  QTreeWidgetItem* item = ItemOf(id);
  if (!view || !item) return;
  if (id != 0 && item->parent()) item->parent()->sortChildren(0, Qt::AscendingOrder);
  // Sorting can carry the current node out of sight.
  if (QTreeWidgetItem* current = view->currentItem()) view->scrollToItem(current);
  SendToLocationBand();
  SendToPool(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_REFRESH);
}

void CCtlTree::UpdateSelectedIcon() {
  int* selection = nullptr;
  if (!m_controller || FAILED(m_controller->GetSelection(1, &selection)) || !selection) return;
  QTreeWidgetItem* item = ItemOf(*selection);
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  if (!item || FAILED(m_controller->GetNode(TREEKIND_CATEGORY, *selection, &name, &info)) || !info) return;
  // The controller's icon numbers start at 0 for the first category icon, the tree's at
  // kCategoryIconBase. WriteCategories subtracts the base again.
  const int image = info->icon + kCategoryIconBase;
  item->setData(0, kImageRole, image);
  item->setIcon(0, TreeIcon(image));
}

// Type 1 saves what the controller already holds; type 2 hands over the whole category tree as
// shown. True means it was stored.
bool CCtlTree::WriteCategories(int type) {
  if (!IsLibraryTree() || Option(m_readOnly) != 0 || !m_controller) return false;
  HRESULT hr = S_OK;
  if (type == 1) {
    hr = m_controller->SaveCategories(1, nullptr, nullptr, nullptr, nullptr, 0);
  } else if (type == 2) {
    QTreeWidgetItem* root = nullptr;
    // The category root is not the only top-level node: the fixed nodes' root and the spacer stand
    // beside it.
    for (int i = 0; !root && i < Tree()->topLevelItemCount(); ++i)
      if (NodeIdOf(Tree()->topLevelItem(i)) == 0) root = Tree()->topLevelItem(i);
    if (!root) return false;
    // The four arrays run in parallel, parents before children. Root 0 with child 5, which has
    // child 9, gives ids 0, 5, 9 and parents -1, 0, 5.
    std::vector<std::u16string> names;
    std::vector<int> ids, parents, icons;
    std::function<void(QTreeWidgetItem*, int)> collect = [&](QTreeWidgetItem* item, int parent) {
      names.push_back(item->text(0).left(kMaxLabel).toStdU16String());
      ids.push_back(NodeIdOf(item));
      parents.push_back(parent);
      icons.push_back(item->data(0, kImageRole).toInt() - kCategoryIconBase);
      for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        collect(child, child->data(0, kStoredParentRole).toInt());
      }
    };
    collect(root, -1);
    // The pointers are taken once the names are complete, because a growing vector moves its
    // strings and would leave earlier pointers dangling.
    std::vector<const char16_t*> namePointers;
    for (const std::u16string& name : names) namePointers.push_back(name.c_str());
    hr = m_controller->SaveCategories(2, namePointers.data(), ids.data(), parents.data(), icons.data(),
                                      static_cast<int>(ids.size()));
  } else {
    return false;
  }
  if (FAILED(hr)) {
    // What the tree shows was not stored: show what the store holds.
    Reload();
    // The reload replaces the nodes, so a caller that gets false must not touch items it held
    // before.
    return false;
  }
  return true;
}

void CCtlTree::DeleteCategory() {
  const std::optional<int> selected = SelectedNode();
  if (!selected || !IsCategoryNode(*selected) || *selected == 0 || !MayEditCategories()) return;
  auto* dialogs = quor::Find<IKestruneDlgPool>();
  int answer = 0;
  if (!dialogs || FAILED(dialogs->DoModal(Window(), IDD_DELETECATEGORY, 0, &answer)) || answer != 1) return;
  // Looked up by id after the dialog, not held across it, since the tree may have been reloaded
  // while the dialog was open.
  QTreeWidgetItem* item = ItemOf(*selected);
  if (!item) return;
  std::function<void(QTreeWidgetItem*)> forget = [&](QTreeWidgetItem* node) {
    m_nodes.erase(NodeIdOf(node));
    for (int i = 0; i < node->childCount(); ++i) forget(node->child(i));
  };
  // Deleting the item deletes its children too, so the whole branch leaves m_nodes first. The
  // caret moves during the delete, and its signal must not find the old items.
  forget(item);
  delete item;
  // Orphans are cleared only once the smaller tree is stored; after a failed save the category is
  // back and its contents are still needed.
  if (WriteCategories(2)) m_controller->DeleteOrphans(1, 0, 0);
}

// Runs in the tree the drag started from and moves the dragged category below the highlighted drop
// node, then saves.
void CCtlTree::MoveDropped(const CtlDragData& data) {
  if (!IsLibraryTree() || data.sourceKind != CTLDRAG_FROM_TREE || !m_dropNode || !IsCategoryNode(*m_dropNode)) return;
  QTreeWidgetItem* target = ItemOf(*m_dropNode);
  QTreeWidgetItem* dragged =
      data.treeItem >= 0 && data.treeItem <= INT32_MAX ? ItemOf(static_cast<int>(data.treeItem)) : nullptr;
  if (!target || !dragged || !dragged->parent() || !IsCategoryNode(NodeIdOf(dragged))) return;
  // A category cannot go below itself. Dropping 5 on 9, where 9 lies in 7 and 7 in 5, climbs from
  // 7 to 5 and stops.
  for (QTreeWidgetItem* up = target->parent(); up; up = up->parent())
    if (up == dragged) return;  // onto its own branch
  QTreeWidgetItem* parent = dragged->parent();
  // Dropped on itself or on its own parent, the category stays where it is and is just selected.
  if (target != dragged && target != parent) {
    parent->removeChild(dragged);
    target->addChild(dragged);
    dragged->setData(0, kStoredParentRole, NodeIdOf(target));
    target->sortChildren(0, Qt::AscendingOrder);
  }
  dragged->parent()->setExpanded(true);
  // Taking the item out of its parent can move the caret elsewhere; this brings it back to the
  // moved category.
  Tree()->setCurrentItem(dragged);
  SetDropNode(NodeIdOf(dragged));
  WriteCategories(2);
}

void CCtlTree::SetDropNode(std::optional<int> id) {
  // An id that is not in the tree counts as no drop node. Drag moves arrive in quick succession,
  // so an unchanged node returns before the repaint.
  if (id && !ItemOf(*id)) id.reset();
  if (m_dropNode == id) return;
  m_dropNode = id;
  if (QTreeWidget* view = Tree()) view->viewport()->update();
}

// The menu acts on the current node and opens below its row, wherever the pointer is.
void CCtlTree::ShowCategoryMenu() {
  QTreeWidget* view = Tree();
  QTreeWidgetItem* item = view->currentItem();
  if (!item || Option(m_readOnly) != 0 || !IsCategoryNode(NodeIdOf(item))) return;
  QMenu* menu = plat::LoadPopupMenu(ResourceInstance(), u"MENU_CATEGORY", 0, nullptr);
  if (!menu) return;
  // The category root cannot be deleted, as DeleteCategory also checks.
  if (NodeIdOf(item) == 0) {
    for (QAction* action : menu->actions())
      if (plat::CommandId(action) == kCmdDeleteCategory) action->setEnabled(false);
  }
  const QRect label = view->visualItemRect(item);
  // 0 means that the menu was closed without a choice.
  const UINT command = plat::TrackPopupMenu(menu, view->viewport()->mapToGlobal(label.bottomLeft()));
  delete menu;
  QWidget* client = view->parentWidget();
  if (command && client && client->parentWidget()) SendMessageW(client->parentWidget(), WM_COMMAND, command, 0);
}

void CCtlTree::StartCategoryDrag(QTreeWidgetItem* item) {
  const int id = NodeIdOf(item);
  if (!MayEditCategories() || !IsCategoryNode(id) || id == 0) return;
  QTreeWidget* view = Tree();
  const QRect row = view->visualItemRect(item);
  // Carries the node's id and this tree's control id. Drop addresses its message with the control
  // id, and MoveDropped finds the category by the node id.
  const CtlDragData data{CTLDRAG_FROM_TREE, 0, id, view->property(kControlIdProperty).toInt()};
  // The drag shows a picture of the row, held at the point where the pointer is over it.
  StartCtlDrag(view, data, view->viewport()->grab(row), view->viewport()->mapFromGlobal(QCursor::pos()) - row.topLeft());
}

void CCtlTree::SendToPool(CtlKind kind, UINT id, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_shared.m_pool) m_shared.m_pool->SendControlMessage(kind, id, message, wParam, lParam);
}

void CCtlTree::SendToLocationBand() {
  if (m_locationBand) SendMessageW(m_locationBand, UWM_LOCATION_UPDATE, 0, 0);
}

}  // namespace kestruneui
