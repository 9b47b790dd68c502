// The tag cloud of the pool over the real tag and item-list controllers on a
// SQLite library: clicks on tags, drops of item-list drags onto tags, quick
// tagging with Ctrl+Alt, and what the store holds afterwards.
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

#include "QuorPublished.h"
#include "shell/CtlDrag.h"
#include "shell/CtlTag.h"
#include "ItemListController.h"
#include "KestruneQueryIds.h"
#include "shell/Pickers.h"
#include "StoreCalls.h"
#include "TagController.h"
#include "controllers.h"
#include "store_scenarios.h"
#include "tree_support.h"

namespace treetest {
namespace {

using namespace kestruneui;
using uictest::T;

// Works a tag view against real tag and item-list controllers and reads the outcome from the
// selection, the page and the stored tags. SetUp publishes the controllers before the pool makes
// the view, then stores three items: one tagged red and blue, one blue, one untagged. Clicks and
// drags aim at links found by address: #n is entry n of the tag list, ##n a related entry, #q-n a
// check box. Entry 0 is all items, 1 the untagged ones, and here 2 is blue and 3 red. Messages to
// the list, band and frame collect in deliveries, cleared at the end of SetUp.
class TagCloud : public TreeOnSQLiteLibrary {
protected:
  void SetUp() override {
    TreeOnSQLiteLibrary::SetUp();
    // Tag mode. Under the value 0 quick tagging refuses to start.
    uictest::IntOption(InfoIntOption::OrganizeMode) = 2;
    tags = uictest::MakeObject<kestruneuic::CKestruneTagController>(uictest::Options());
    items = uictest::MakeObject<kestruneuic::CKestruneItemListController>(uictest::Options(), nullptr);
    quor::Publish<IKestruneTagController>(tags.get());
    quor::Publish<IKestruneItemListController>(items.get());
    // The cast matters because a reference is kept as a bare pointer: whoever reads it back as a
    // QWidget pointer gets no conversion from a derived class.
    QuorRegisterReference(u"AeroLocationBand", static_cast<QWidget*>(&band));
    items->AttachLibrary();
    // An item's tags are one text with a line break between them, in an order that is kept: this
    // one reads red, then blue.
    red = uictest::AddItem(writer, {T(KFIELD_TITLE, u"one"), T(KFIELD_TAG, u"red\r\nblue")});
    blue = uictest::AddItem(writer, {T(KFIELD_TITLE, u"two"), T(KFIELD_TAG, u"blue")});
    bare = uictest::AddItem(writer, {T(KFIELD_TITLE, u"three")});

    QWidget* client = rig->view()->parentWidget();
    ASSERT_EQ(rig->pool()->CreateControl(client, CTLKIND_TAG, IDC_TAG), S_OK);
    HWND window = nullptr;
    rig->pool()->GetControlWindow(CTLKIND_TAG, IDC_TAG, &window);
    view = dynamic_cast<CCtlTag*>(window);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isVisible()) << "made hidden";
    // The links need a laid-out page of known size before their positions can be used for clicks.
    view->setGeometry(0, 0, 400, 600);
    view->show();
    Send(UWM_TAG_RELOAD);
    LoadList();
    // The reload above already told the band and the frame; without this the counts in the tests
    // would start too high.
    deliveries.clear();
  }

  void TearDown() override {
    // The list controller lets go of its work before the library is torn down. Both controllers
    // are released last, when their names no longer lead anyone to them.
    items->Reset();
    TreeOnSQLiteLibrary::TearDown();
    for (const char16_t* name : {u"IKestruneTagController", u"IKestruneItemListController", u"AeroLocationBand"})
      QuorRemoveReference(name);
    items.reset();
    tags.reset();
  }

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageW(view, message, wParam, lParam); }

  void LoadList() {
    ASSERT_EQ(items->Load(), S_OK);
    // Loading goes on after Load returns, so this waits until no busy bit is left. A failing state
    // call ends the wait too.
    int bits = -1;
    while (items->GetBusyState(&bits, nullptr) == S_OK && bits != 0) std::this_thread::yield();
  }
  void SelectItems(std::vector<std::int64_t> ids) {
    ASSERT_EQ(items->SetSelection(1, ids.data(), static_cast<int>(ids.size())), S_OK);
  }

  // The index of the entry with the name in the tag list.
  int Entry(const char16_t* name) {
    // Tests ask by name because an index is only a place in the current list. An unknown name
    // gives -1, and #-1 matches no link, so a click on it fails its assertion.
    const char16_t* const* names = nullptr;
    const int* counts = nullptr;
    int count = 0;
    tags->GetTags(1, &names, &counts, &count);
    for (int i = 0; i < count; ++i)
      if (std::u16string_view(names[i]) == name) return i;
    return -1;
  }
  std::vector<int> Selected() {
    const int* indexes = nullptr;
    int count = 0;
    tags->GetSelectedTagIndexes(1, &indexes, &count);
    // Copied out, so the result does not change with later clicks; no array at all becomes an
    // empty vector.
    return indexes ? std::vector<int>(indexes, indexes + count) : std::vector<int>{};
  }
  static QString Href(int index) { return QStringLiteral("#%1").arg(index); }

  // A point a little inside the first character of the link, in the
  // viewport's coordinates; none when the page has no such link.
  std::optional<QPoint> LinkPoint(const QString& href) {
    QTextDocument* page = view->document();
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // The whole address is compared, so #1 matches neither ##1 nor #q-1.
        if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href) continue;
        QTextCursor cursor(page);
        cursor.setPosition(fragment.position());
        // cursorRect gives the left edge of the link's first character in viewport coordinates;
        // two pixels further right lies inside the character.
        const QRect at = view->cursorRect(cursor);
        return QPoint(at.left() + 2, at.center().y());
      }
    }
    return std::nullopt;
  }
  void Click(const QString& href, Qt::KeyboardModifiers keys = {}) {
    const std::optional<QPoint> at = LinkPoint(href);
    ASSERT_TRUE(at) << href.toStdString();
    view->verticalScrollBar()->setValue(0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, *at);
  }

  // Drags from the item list (or the tree) over `over`, then leaves or drops.
  enum class End { Drop, Leave };
  void DragFrom(CtlKind kind, UINT id, const QString& over, End end = End::Drop) {
    HWND source = nullptr;
    rig->pool()->GetControlWindow(kind, id, &source);
    const std::optional<QPoint> at = LinkPoint(over);
    ASSERT_TRUE(at) << over.toStdString();
    QWidget* target = view->viewport();
    // Takes the place of the drag's own event loop, which would wait for a real mouse. It runs
    // within StartCtlDrag and hands the view the events of a drag in their usual order: enter,
    // move, then leave or drop.
    SetCtlDragExec([&](QDrag& drag) {
      QDragEnterEvent enter(*at, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      QDragMoveEvent move(*at, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &move);
      // Taken from the move, not the enter, because it is the entry under the pointer that
      // decides.
      lastDragAccepted = move.isAccepted();
      if (end == End::Leave) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        // The source is told what a drag that dropped nowhere would tell it.
        return Qt::IgnoreAction;
      }
      // The drop is sent even after a refused move, which Qt would not do in a real drag. The view
      // therefore has to refuse by itself for the stored tags to stay as they were.
      QDropEvent drop(*at, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &drop);
      return drop.dropAction();
    });
    const CtlDragData data{kind == CTLKIND_LIST ? CTLDRAG_FROM_LIST : CTLDRAG_FROM_TREE, 0, 0, id};
    StartCtlDrag(source, data);
    // Removes the replacement, which refers to locals of this call.
    SetCtlDragExec({});
  }

  // The tag text the store holds for the item; "-" for none.
  std::u16string StoredTags(std::int64_t id) {
    // Asks the store itself, not the controllers, so it shows what was really written.
    kestruneuic::RecordSetLease set(writer, QUERY_ITEM_ATTACHMENTS, nullptr, kestruneuic::IdParameter(id));
    const char16_t* text = nullptr;
    if (set.Count() != 1 || FAILED(set.At(0)->GetString(KFIELD_TAG, &text)) || !text) return u"-";
    // The return value copies the text before the record set it came from is given back.
    return text;
  }
  // Counts by kind and message alone, whatever the parameter; tests that care about the parameter
  // search for a whole Delivery.
  int Sent(CtlKind kind, UINT message) {
    return static_cast<int>(std::count_if(deliveries.begin(), deliveries.end(), [&](const Delivery& d) {
      return d.kind == kind && d.message == message;
    }));
  }

  // Declared before the band, its child, so the band is destroyed first and leaves its parent
  // instead of being deleted by it.
  Recorder bandParent{nullptr, -4};
  Recorder band{&bandParent, CTLKIND_LOCATIONBAND};
  uictest::RootPtr<CQuorObject<kestruneuic::CKestruneTagController>> tags;
  uictest::RootPtr<CQuorObject<kestruneuic::CKestruneItemListController>> items;
  CCtlTag* view = nullptr;
  // Ids of the stored items. The item called red carries blue as well.
  std::int64_t red = 0, blue = 0, bare = 0;
  bool lastDragAccepted = false;
};

TEST_F(TagCloud, ReloadShowsEveryEntryAndTellsTheBandAndFrame) {
  // SetUp's reload was cleared from the record, so the single messages expected below come from
  // this one.
  Send(UWM_TAG_RELOAD);
  for (const char16_t* name : {u"red", u"blue"}) EXPECT_TRUE(LinkPoint(Href(Entry(name)))) << Entry(name);
  EXPECT_TRUE(LinkPoint(Href(0)));
  EXPECT_TRUE(LinkPoint(Href(1)));
  EXPECT_TRUE(view->Page().contains(QStringLiteral("class=\"size3 current\" href=\"#0\""))) << "all items selected";
  EXPECT_EQ(Sent(CTLKIND_LOCATIONBAND, UWM_LOCATION_UPDATE), 1);
  EXPECT_EQ(Sent(-4, WM_FRAME_HISTORYCHANGED), 1);
}

TEST_F(TagCloud, ClicksSelectTagsAndCtrlCombinesThem) {
  const int redIndex = Entry(u"red"), blueIndex = Entry(u"blue");
  // A plain click replaces the selection, while one with Ctrl adds or takes out a tag. The counts
  // below belong to this first click.
  Click(Href(blueIndex));
  EXPECT_EQ(Selected(), std::vector<int>{blueIndex});
  EXPECT_EQ(Sent(CTLKIND_LIST, UWM_LIST_RELOAD), 1);
  EXPECT_EQ(Sent(CTLKIND_LOCATIONBAND, UWM_LOCATION_UPDATE), 1);
  EXPECT_TRUE(view->Page().contains(QStringLiteral("current\" href=\"#%1\"").arg(blueIndex)));
  // Red occurs with blue: the related block offers it.
  EXPECT_TRUE(LinkPoint(QStringLiteral("##0")));

  Click(Href(redIndex), Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<int>{blueIndex, redIndex}));
  Click(Href(redIndex), Qt::ControlModifier);
  EXPECT_EQ(Selected(), std::vector<int>{blueIndex});
  Click(Href(blueIndex), Qt::ControlModifier);
  EXPECT_EQ(Selected(), std::vector<int>{blueIndex}) << "the only selected tag stays";
  Click(Href(1), Qt::ControlModifier);
  EXPECT_EQ(Selected(), std::vector<int>{1}) << "untagged goes alone";

  // The related entry adds its tag to the selection.
  Click(Href(blueIndex));
  // The number counts within the related block, not in the tag list: ##0 is red here, although red
  // is entry 3.
  Click(QStringLiteral("##0"));
  EXPECT_EQ(Selected(), (std::vector<int>{blueIndex, redIndex}));
  // Clicking changes the selection and asks for a reload; the items are counted only after the
  // list has been loaded for the new tags.
  LoadList();
  int shown = 0;
  items->GetItemCount(&shown);
  EXPECT_EQ(shown, 1) << "only the item carrying both";
}

TEST_F(TagCloud, HrefsThroughTheClickSignal) {
  const int blueIndex = Entry(u"blue");
  struct Case {
    QString href;
    std::vector<int> selected;
  };
  // The cases build on one another. #x reads as 0 and selects all items, so blue is chosen again
  // before the next ones. ## and # change nothing, ##0 adds the related red, and #99, past the end
  // of the list, leaves both selected.
  const Case cases[] = {{Href(blueIndex), {blueIndex}}, {QStringLiteral("#x"), {0}}, {Href(blueIndex), {blueIndex}},
                        {QStringLiteral("##"), {blueIndex}}, {QStringLiteral("#"), {blueIndex}},
                        {QStringLiteral("##0"), {blueIndex, Entry(u"red")}}, {QStringLiteral("#99"), {blueIndex, Entry(u"red")}}};
  for (const Case& c : cases) {
    // Emitting the signal allows addresses that no link on the page has.
    emit view->anchorClicked(QUrl(c.href));
    EXPECT_EQ(Selected(), c.selected) << c.href.toStdString();
  }
  // The message works like a plain click: red, still selected from the cases above, drops out.
  EXPECT_EQ(Send(UWM_TAG_SELECT, static_cast<WPARAM>(blueIndex)), 0);
  EXPECT_EQ(Selected(), std::vector<int>{blueIndex});
}

TEST_F(TagCloud, ItemListDropsTagTheSelectedItems) {
  const int redIndex = Entry(u"red");
  // The item called red is left out, so its unchanged text shows that only selected items are
  // tagged.
  SelectItems({blue, bare});
  DragFrom(CTLKIND_LIST, IDC_LIST, Href(redIndex));
  EXPECT_TRUE(lastDragAccepted);
  // The new tag goes behind those already there.
  EXPECT_EQ(StoredTags(blue), u"blue\r\nred");
  EXPECT_EQ(StoredTags(bare), u"red");
  EXPECT_EQ(StoredTags(red), u"red\r\nblue");
  // A drop clears the mark, unlike leaving, which keeps it.
  EXPECT_EQ(view->DropIndex(), -1);
  const auto changed = std::find(deliveries.begin(), deliveries.end(), Delivery{CTLKIND_LIST, UWM_LIST_ITEMSCHANGED, 2});
  EXPECT_NE(changed, deliveries.end()) << "the list hears of the two changed items";
  EXPECT_FALSE(view->Page().contains(QStringLiteral("dragover\" href")));

  // The all-items entry is no target; the untagged entry removes the tags.
  DragFrom(CTLKIND_LIST, IDC_LIST, Href(0));
  EXPECT_EQ(StoredTags(blue), u"blue\r\nred");
  LoadList();
  SelectItems({blue});
  DragFrom(CTLKIND_LIST, IDC_LIST, Href(1));
  EXPECT_EQ(StoredTags(blue), u"-");
}

TEST_F(TagCloud, OnlyItemListDragsCountAndNothingWhileReadOnly) {
  const int blueIndex = Entry(u"blue");
  SelectItems({bare});
  // Entry and selection would allow a drop here; only the origin of the drag is wrong.
  DragFrom(CTLKIND_TREE, IDC_TREE, Href(blueIndex));
  EXPECT_FALSE(lastDragAccepted) << "a tree drag";
  EXPECT_EQ(StoredTags(bare), u"-");
  uictest::IntOption(InfoIntOption::ReadOnly) = 1;
  DragFrom(CTLKIND_LIST, IDC_LIST, Href(blueIndex));
  EXPECT_FALSE(lastDragAccepted) << "read-only";
  EXPECT_EQ(StoredTags(bare), u"-");
  // The message takes another way in than a drop and must not write either.
  Send(UWM_TAG_APPLY);
  EXPECT_EQ(StoredTags(bare), u"-");
}

TEST_F(TagCloud, TheDragMarkOutlivesLeaving) {
  const int blueIndex = Entry(u"blue");
  SelectItems({bare});
  DragFrom(CTLKIND_LIST, IDC_LIST, Href(blueIndex), End::Leave);
  // Leaving does not reset the index, so the entry stays marked on the page with no drag going on.
  EXPECT_EQ(view->DropIndex(), blueIndex);
  EXPECT_TRUE(view->Page().contains(QStringLiteral("dragover\" href=\"#%1\"").arg(blueIndex)));
  EXPECT_EQ(StoredTags(bare), u"-");
  // A later drag over the all-items entry clears it.
  DragFrom(CTLKIND_LIST, IDC_LIST, Href(0), End::Leave);
  // All items is no target, so moving over it sets the index back to -1.
  EXPECT_EQ(view->DropIndex(), -1);
}

TEST_F(TagCloud, TagPickerListsEveryEntryWithItsCount) {
  CCtlTagPicker picker;
  // TrackPopup returns only after a choice, so the keys have to be queued beforehand; they run
  // inside the popup's own event loop.
  QTimer::singleShot(0, [] {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    auto* list = popup->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
  });
  // The popup starts on id 0, and one step down leads to entry 1, the untagged items.
  EXPECT_EQ(picker.TrackPopup(view, view->mapToGlobal(QPoint(10, 10)), 0), 1);
  std::vector<std::pair<int, QString>> entries;
  for (const kestruneui::PickerEntry& entry : picker.Entries()) {
    entries.emplace_back(entry.id, entry.text);
    EXPECT_EQ(entry.level, 0);
  }
  // The counts follow from the three items: two carry blue, one of these also red, and one has no
  // tag.
  EXPECT_EQ(entries, (std::vector<std::pair<int, QString>>{{0, QStringLiteral("All items (3)")},
                                                           {1, QStringLiteral("Untagged (1)")},
                                                           {2, QStringLiteral("blue (2)")},
                                                           {3, QStringLiteral("red (1)")}}));
}

// Holds the keys of quick tagging: pressing Alt with Ctrl down turns the cloud into a check list,
// and releasing it writes the changed checks. Check clicks a box and so needs Press to have
// succeeded, since the links exist only in that mode.
class QuickTagging : public TagCloud {
protected:
  void Press() { QTest::keyPress(view, Qt::Key_Alt, Qt::ControlModifier); }
  void Release() { QTest::keyRelease(view, Qt::Key_Alt, Qt::ControlModifier); }
  void Check(int index) { Click(QStringLiteral("#q-%1").arg(index)); }
};

TEST_F(QuickTagging, CheckedTagsAreWrittenOnRelease) {
  const int redIndex = Entry(u"red"), blueIndex = Entry(u"blue");
  // Both items carry blue, one carries red. The page shows this in two ways: bold means at least
  // one selected item has the tag, checked means all of them do.
  SelectItems({red, blue});
  Press();
  ASSERT_TRUE(view->QuickTagging());
  EXPECT_EQ(Sent(CTLKIND_LIST, UWM_LIST_DIMITEMS), 1);
  EXPECT_FALSE(LinkPoint(Href(0))) << "the cloud gave way to the check list";
  const QString page = view->Page();
  EXPECT_TRUE(page.contains(QStringLiteral("row bold\"><a href=\"#q-%1\"><img src=\"check:checked\"").arg(blueIndex)))
      << "both carry blue";
  EXPECT_TRUE(page.contains(QStringLiteral("row bold\"><a href=\"#q-%1\"><img src=\"check:\"").arg(redIndex)))
      << "one carries red";
  EXPECT_TRUE(page.contains(QStringLiteral("row \"><a href=\"#q-1\"><img src=\"check:\"")));

  // With blue already checked, both items end up with the same two tags. The text red, blue of the
  // first is rewritten as blue, red.
  Check(redIndex);
  Release();
  EXPECT_FALSE(view->QuickTagging());
  EXPECT_EQ(StoredTags(red), u"blue\r\nred") << "the checked tags in list order";
  EXPECT_EQ(StoredTags(blue), u"blue\r\nred");
  EXPECT_EQ(StoredTags(bare), u"-");
  EXPECT_EQ(Sent(CTLKIND_LIST, UWM_LIST_UNDIMITEMS), 1);
  EXPECT_NE(std::find(deliveries.begin(), deliveries.end(), Delivery{CTLKIND_LIST, UWM_LIST_RELOAD, 2}), deliveries.end());
  EXPECT_TRUE(LinkPoint(Href(0))) << "the cloud is back";
}

TEST_F(QuickTagging, UntaggedExcludesTheTagsAndRemovesThem) {
  const int redIndex = Entry(u"red"), blueIndex = Entry(u"blue");
  SelectItems({red});
  Press();
  ASSERT_TRUE(view->QuickTagging());
  // Untagged and the tags exclude each other: checking it clears the item's two tags, and checking
  // blue then clears it again.
  Check(1);
  EXPECT_TRUE(view->Page().contains(QStringLiteral("#q-%1\"><img src=\"check:\"").arg(redIndex)));
  EXPECT_TRUE(view->Page().contains(QStringLiteral("#q-%1\"><img src=\"check:\"").arg(blueIndex)));
  Check(blueIndex);
  EXPECT_TRUE(view->Page().contains(QStringLiteral("#q-1\"><img src=\"check:\"")));
  // Checked once more, Untagged is the only box set at the release, so all tags of the item are
  // removed.
  Check(1);
  Release();
  EXPECT_EQ(StoredTags(red), u"-");
}

TEST_F(QuickTagging, CancelAndRefusalsWriteNothing) {
  const int redIndex = Entry(u"red");
  SelectItems({blue});
  Press();
  ASSERT_TRUE(view->QuickTagging());
  Check(redIndex);
  // The cancel ends the mode with red still checked. The release that follows finds no mode
  // running and so has nothing to write.
  Click(QStringLiteral("#cancel"));
  EXPECT_FALSE(view->QuickTagging());
  Release();
  EXPECT_EQ(StoredTags(blue), u"blue") << "neither the cancel nor the later release writes";

  // Unchanged check boxes write nothing either.
  Press();
  ASSERT_TRUE(view->QuickTagging());
  Release();
  EXPECT_EQ(StoredTags(blue), u"blue");

  // Tries the whole key sequence, because a refused press must also make the later release
  // harmless.
  const auto refused = [&](const char* why) {
    Press();
    EXPECT_FALSE(view->QuickTagging()) << why;
    Release();
    EXPECT_EQ(StoredTags(blue), u"blue") << why;
  };
  SelectItems({});
  refused("no selected items");
  SelectItems({blue});
  uictest::IntOption(InfoIntOption::ReadOnly) = 1;
  refused("read-only");
  // Read-only is lifted before the mode changes, so each refusal has one cause only.
  uictest::IntOption(InfoIntOption::ReadOnly) = 0;
  uictest::IntOption(InfoIntOption::OrganizeMode) = 0;
  refused("outside tag mode");
}

TEST_F(QuickTagging, CheckBoxesAreDrawnByTheStyle) {
  // The part after the colon gives the state: checked for a set box, empty for a clear one. The
  // two images must differ.
  QVariant on = view->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("check:checked")));
  QVariant off = view->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("check:")));
  ASSERT_TRUE(on.canConvert<QPixmap>() && off.canConvert<QPixmap>());
  EXPECT_NE(on.value<QPixmap>().toImage(), off.value<QPixmap>().toImage());
  // Only check images are supplied. A file address gives no resource, and neither does a check
  // name asked for as a style sheet.
  EXPECT_FALSE(view->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname"))).isValid());
  EXPECT_FALSE(view->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("check:checked"))).isValid());
}

}  // namespace
}  // namespace treetest
