// The pieces every library view shares: the drag block and the drop check,
// the drop effect rule, the tree pictures and the category forest.
#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "QuorPublished.h"
#include "shell/CategoryForest.h"
#include "shell/ComponentState.h"
#include "shell/ControlTable.h"
#include "shell/CtlDrag.h"
#include "shell/CtlPool.h"
#include "shell/PoolControl.h"
#include "QuorPtr.h"
#include "shell/TreeIconSet.h"

namespace kestruneui {
namespace {

// A bare QWidget is enough for both view kinds, because the drop check is tested on which window
// the pool holds under a kind and id, not on what that window shows.
QWidget* MakePlainWindow(QWidget* parent) { return new QWidget(parent); }
constexpr auto kPlain = &MakeControl<CMadeWindowControl<&MakePlainWindow>>;
const ControlClass kPlainViews[] = {{CTLKIND_TREE, u"Tree", 0x56000000, kPlain},
                                    {CTLKIND_LIST, u"List", 0x56000000, kPlain}};

class DropCheck : public ::testing::Test {
protected:
  // Both controls must exist before their windows are asked for. The tests use the two windows as
  // drag sources that the pool knows, and parent as one it does not.
  DropCheck() : pool(new CQuorObject<CKestruneCtlPool>(kPlainViews)) {
    pool->AddRef();
    pool->CreateControl(&parent, CTLKIND_TREE, IDC_TREE);
    pool->CreateControl(&parent, CTLKIND_LIST, IDC_LIST);
    pool->GetControlWindow(CTLKIND_TREE, IDC_TREE, &tree);
    pool->GetControlWindow(CTLKIND_LIST, IDC_LIST, &list);
  }
  // The drag hook is cleared first because the lambda set in DropDuring holds references to locals
  // of a call that has already returned. The pool goes next, while parent is still alive.
  ~DropCheck() override {
    SetCtlDragExec({});
    pool.reset();
    quor::Unpublish<IKestruneCtlPool>();
  }
  // Starts the drag from source and answers what the check makes of the
  // mime data `offer` builds from the drag's own while it is in flight.
  std::optional<CtlDragData> DropDuring(QWidget* source, const CtlDragData& data,
                                        const std::function<void(QMimeData&, const QByteArray&)>& offer) {
    // Stays empty both when the check refuses and when no drag starts, so ran tells the two apart
    // and fails the test in the second case.
    std::optional<CtlDragData> seen;
    bool ran = false;
    // The hook runs in place of the real drag loop, so no mouse is needed. The check has to be
    // called inside it, since a drag counts as in flight only until StartCtlDrag returns.
    SetCtlDragExec([&](QDrag& drag) {
      ran = true;
      QMimeData offered;
      // The bytes come from the drag itself, so an offer that passes them on unchanged presents
      // exactly the block in flight.
      offer(offered, drag.mimeData()->data(QString::fromLatin1(kCtlDragMimeType)));
      seen = AcceptedCtlDrop(&offered, pool.get());
      return Qt::IgnoreAction;
    });
    StartCtlDrag(source, data);
    EXPECT_TRUE(ran);
    return seen;
  }

  // Declared before pool, so it is destroyed after it.
  QWidget parent;
  quor::RootPtr<IKestruneCtlPool> pool;
  HWND tree = nullptr;
  HWND list = nullptr;
};

void SetPayload(QMimeData& mime, const QByteArray& bytes) { mime.setData(QString::fromLatin1(kCtlDragMimeType), bytes); }

TEST_F(DropCheck, BlockRoundTripsLittleEndian) {
  // The item number has a different value in each byte, so a swapped order shows: its lowest byte,
  // 0x08, must come first, at offset 8. The source window's id follows at offset 16.
  const CtlDragData data{CTLDRAG_FROM_TREE, 0, 0x0102030405060708, IDC_TREE};
  const QByteArray bytes = EncodeCtlDragData(data);
  ASSERT_EQ(bytes.size(), 24);
  EXPECT_EQ(bytes.at(8), 0x08);
  // QByteArray::at gives a char, which may be signed. The cast puts both sides in the same type,
  // so a low byte of 0x80 or more would still compare equal.
  EXPECT_EQ(bytes.at(16), static_cast<char>(IDC_TREE & 0xFF));
  const auto back = DecodeCtlDragData(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->treeItem, data.treeItem);
  EXPECT_EQ(back->sourceWindow, data.sourceWindow);
  // The length must be exactly 24: one byte less and one byte more are both refused, even though
  // the extra byte is only a zero.
  EXPECT_FALSE(DecodeCtlDragData(bytes.left(23)));
  EXPECT_FALSE(DecodeCtlDragData(bytes + '\0'));
}

TEST_F(DropCheck, OnlyTheDragInFlightFromThePoolViewCounts) {
  const auto exact = [](QMimeData& mime, const QByteArray& payload) { SetPayload(mime, payload); };
  // The refused rows show what acceptance depends on: the mime type, the length, a block equal to
  // the one in flight, a known kind, and a source that is the pool's own window for the kind and
  // id in the block.
  struct Case {
    const char* what;
    QWidget* source;
    CtlDragData data;
    std::function<void(QMimeData&, const QByteArray&)> offer;
    bool accepted;
  } cases[] = {
      {"item list drag", list, {CTLDRAG_FROM_LIST, 0, 0, IDC_LIST}, exact, true},
      {"tree drag", tree, {CTLDRAG_FROM_TREE, 0, 7, IDC_TREE}, exact, true},
      {"text from elsewhere", list, {CTLDRAG_FROM_LIST, 0, 0, IDC_LIST},
       [](QMimeData& mime, const QByteArray&) { mime.setText(QStringLiteral("hello")); }, false},
      {"23 bytes", list, {CTLDRAG_FROM_LIST, 0, 0, IDC_LIST},
       [](QMimeData& mime, const QByteArray& payload) { SetPayload(mime, payload.left(23)); }, false},
      {"25 bytes", list, {CTLDRAG_FROM_LIST, 0, 0, IDC_LIST},
       [](QMimeData& mime, const QByteArray& payload) { SetPayload(mime, payload + '\0'); }, false},
      {"another block", tree, {CTLDRAG_FROM_TREE, 0, 7, IDC_TREE},
       [](QMimeData& mime, const QByteArray&) {
         // Well formed and naming the right window, but for item 8 while item 7 is being dragged,
         // so only the comparison with the drag in flight can refuse it.
         SetPayload(mime, EncodeCtlDragData({CTLDRAG_FROM_TREE, 0, 8, IDC_TREE}));
       }, false},
      {"unknown kind", list, {2, 0, 0, IDC_LIST}, exact, false},
      {"kind of the tree, started by the list", list, {CTLDRAG_FROM_TREE, 0, 7, IDC_TREE}, exact, false},
      {"id the pool does not have", tree, {CTLDRAG_FROM_TREE, 0, 7, IDC_LIST}, exact, false},
      {"source outside the pool", &parent, {CTLDRAG_FROM_LIST, 0, 0, IDC_LIST}, exact, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto seen = DropDuring(c.source, c.data, c.offer);
    EXPECT_EQ(seen.has_value(), c.accepted);
    // Refused cases have no block to look into. For an accepted one the item must come through
    // unchanged, 7 for the tree drag.
    if (seen) {
      EXPECT_EQ(seen->treeItem, c.data.treeItem);
    }
  }
}

TEST_F(DropCheck, TheTypeWithoutADragInFlightIsRefused) {
  QByteArray payload;
  // The result is ignored here: the offer adds nothing to the mime data and only keeps a copy of
  // the bytes for use after the drag.
  DropDuring(list, {CTLDRAG_FROM_LIST, 0, 0, IDC_LIST},
             [&](QMimeData&, const QByteArray& bytes) { payload = bytes; });
  QMimeData late;
  SetPayload(late, payload);
  // The type is present and the bytes were valid a moment ago, so the refusal below can come only
  // from the drag being over.
  EXPECT_TRUE(HasCtlDragType(&late));
  EXPECT_FALSE(AcceptedCtlDrop(&late, pool.get())) << "the drag has ended";
}

TEST(DropEffect, KeysAgainstAllowedEffects) {
  const Qt::KeyboardModifiers none, ctrl(Qt::ControlModifier), shift(Qt::ShiftModifier),
      both(Qt::ControlModifier | Qt::ShiftModifier);
  const Qt::DropActions move(Qt::MoveAction), all(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction),
      moveLink(Qt::MoveAction | Qt::LinkAction), nothing;
  // Ctrl asks for a copy and Ctrl+Shift for a link, and a request the source does not allow gives
  // no effect instead of falling back: Ctrl with only move allowed is ignored. Without keys, copy
  // is preferred when allowed, otherwise move, so move and link together give move.
  struct Case {
    bool accepted;
    Qt::KeyboardModifiers keys;
    Qt::DropActions allowed;
    Qt::DropAction effect;
  } cases[] = {
      {false, none, all, Qt::IgnoreAction}, {true, none, move, Qt::MoveAction},  {true, shift, move, Qt::MoveAction},
      {true, ctrl, move, Qt::IgnoreAction}, {true, both, move, Qt::IgnoreAction}, {true, none, all, Qt::CopyAction},
      {true, ctrl, all, Qt::CopyAction},    {true, both, all, Qt::LinkAction},    {true, none, moveLink, Qt::MoveAction},
      {true, none, nothing, Qt::IgnoreAction},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CtlDropEffect(c.accepted, c.keys, c.allowed), c.effect)
        << c.accepted << " keys " << c.keys.toInt() << " allowed " << c.allowed.toInt();
  }
}

TEST(TreeIconSet, TilesOfTheResourceBitmap) {
  ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
  TakeResourceInstance();
  const int count = TreeIconCount();
  // Stops the test if the bitmap has no category tile, since the index checks below need at least
  // one.
  ASSERT_GT(count, kCategoryIconBase) << "node images 0-18, then categories";
  EXPECT_EQ(TreeIcon(0).availableSizes().value(0), QSize(kTreeIconSize, kTreeIconSize));
  // Valid indexes end at count - 1, so count itself gives a null icon.
  EXPECT_TRUE(TreeIcon(count).isNull());
  // Category images are counted from the base, but the result is held within the whole strip: -40
  // ends at 0, not at the base, and too large a number ends at the last tile. INT32_MAX is tried
  // because adding the base to it would overflow an int.
  EXPECT_EQ(CategoryImageIndex(0), kCategoryIconBase);
  EXPECT_EQ(CategoryImageIndex(-40), 0);
  EXPECT_EQ(CategoryImageIndex(100000), count - 1);
  EXPECT_EQ(CategoryImageIndex(INT32_MAX), count - 1);
}

// "name{children}" with "*" after a bold name.
std::string Render(const CategoryTreeNode& node) {
  std::string text = QString::fromStdU16String(node.row.name).toStdString() + (node.bold ? "*" : "");
  if (node.children.empty()) return text;
  text += "{";
  // Siblings are written in their stored order with one space between them, so the expected
  // strings check the sorting as well as the nesting.
  for (std::size_t i = 0; i < node.children.size(); ++i) text += (i ? " " : "") + Render(node.children[i]);
  return text + "}";
}

TEST(CategoryForest, BuildsWhateverTheRowOrder) {
  // Rows start with id, parent and name, and the root has parent -1. With category 2 excluded, B
  // and its child C both vanish, while B's parent A turns bold and keeps D, giving All{A*{D}}.
  struct Case {
    const char* what;
    std::vector<CategoryRow> rows;
    std::optional<int> excluded;
    std::string expected;  // empty: no forest
  } cases[] = {
      {"no categories", {}, {}, ""},
      {"no root", {{1, 0, u"A", 0}}, {}, ""},
      {"children by name", {{0, -1, u"All", 0}, {1, 0, u"b", 0}, {2, 0, u"A", 0}, {3, 1, u"c", 0}}, {}, "All{A b{c}}"},
      {"parent after child", {{3, 1, u"C", 0}, {1, 0, u"B", 0}, {0, -1, u"All", 0}}, {}, "All{B{C}}"},
      {"missing parent shows under the root", {{0, -1, u"All", 0}, {4, 9, u"Lost", 0}, {5, 4, u"Sub", 0}}, {},
       "All{Lost{Sub}}"},
      {"a loop shows under the root", {{0, -1, u"All", 0}, {1, 2, u"X", 0}, {2, 1, u"Y", 0}}, {}, "All{X Y}"},
      {"moved branch absent, parent bold",
       {{0, -1, u"All", 0}, {1, 0, u"A", 0}, {2, 1, u"B", 0}, {3, 2, u"C", 0}, {4, 1, u"D", 0}}, 2, "All{A*{D}}"},
      {"moving a top category bolds the root", {{0, -1, u"All", 0}, {1, 0, u"A", 0}}, 1, "All*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto forest = BuildCategoryForest(c.rows, c.excluded);
    // A forest renders at least its root's name, so an empty string can only mean that none was
    // built.
    EXPECT_EQ(forest ? Render(*forest) : std::string(), c.expected);
  }
}

TEST(CategoryForest, KeepsStoredParentsAndVisitsDepthFirst) {
  // Lost names parent 9, which has no row, and stands before A in the input.
  const std::vector<CategoryRow> rows = {{0, -1, u"All", 0}, {4, 9, u"Lost", 3}, {1, 0, u"A", 1}, {2, 1, u"B", 2}};
  const auto forest = BuildCategoryForest(rows);
  ASSERT_TRUE(forest);
  std::vector<std::pair<int, int>> visited;  // id, depth
  // Depth follows the place in the tree, not the stored parent: Lost is visited at depth 1 under
  // the root, after A and its child B.
  VisitDepthFirst(*forest, [&](const CategoryTreeNode& node, int depth) {
    visited.emplace_back(node.row.id, depth);
    if (node.row.id == 4) {
      EXPECT_EQ(node.row.parent, 9) << "the stored parent stays";
    }
  });
  // The extra parentheses keep the macro from splitting its argument at the commas in the type and
  // the braces.
  EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {4, 1}}));
}

}  // namespace
}  // namespace kestruneui
