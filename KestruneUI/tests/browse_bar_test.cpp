// The import pane's browse bar over the real tree, tag and item-list
// controllers on the golden SQLite library: what it names and sums up for
// each kind of view, the icon it draws, and the sort direction it toggles.
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <sqlite3.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "QuorPublished.h"
#include "import/BottomPane.h"
#include "KestruneUI/panes/tests/fakes.h"
#include "controllers.h"
#include "platform/text.h"
#include "platform/resource.h"
#include "shell/ToolbarKit.h"

namespace kestruneui::test {
namespace {

using uictest::IntOption;

constexpr const char16_t* kPublished[] = {u"IKestruneInfo", u"IKestruneTreeController", u"IKestruneTagController",
                                          u"IKestruneItemListController"};

// Four items: Alpha (Books, status 0, tags old and blue), Beta (Books, tag
// blue), Gamma (no category, status 2), Delta (Films, tag blue); the
// categories Library (0), Books (1), Films (2, descending) and Empty (3).
class BrowseBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    uictest::ResetOptions();
    IntOption(InfoIntOption::LibraryOpen) = 1;
    layer = quor::CreateObject<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
    builder = quor::CreateObject<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
    ASSERT_TRUE(layer && builder);
    file = folder.Path() / "golden.kdb";
    int result = -1;
    ASSERT_EQ(layer->Open((u"N|" + plat::Utf8ToUtf16(file.string())).c_str(), &result), S_OK);
    std::ifstream script(KESTRUNE_TESTDATA_DIR "/sqlite/golden.sql");
    std::stringstream text;
    text << script.rdbuf();
    ASSERT_EQ(Sql(text.str()), "");
    c.emplace();
    c->Rewire(layer.get(), builder.get());
    quor::Publish<IKestruneInfo>(uictest::Options());
    quor::Publish<IKestruneTreeController>(c->tree.get());
    quor::Publish<IKestruneTagController>(c->tags.get());
    quor::Publish<IKestruneItemListController>(c->items.get());
    pane.emplace(nullptr, &poolPointer);
    pane->resize(900, 50);
    SendMessageW(&*pane, UWM_PANE_INIT, 0, 0);
  }
  void TearDown() override {
    pane.reset();
    for (const char16_t* name : kPublished) QuorRemoveReference(name);
    c.reset();
    layer->Close();
  }

  // Runs statements on the library file; the first row's first column of
  // the last one, or the error.
  std::string Sql(const std::string& statements) {
    sqlite3* db = nullptr;
    std::string answer;
    char* error = nullptr;
    sqlite3_open(file.c_str(), &db);
    const auto first = [](void* out, int, char** values, char**) {
      *static_cast<std::string*>(out) = values[0] ? values[0] : "NULL";
      return 0;
    };
    if (sqlite3_exec(db, statements.c_str(), first, &answer, &error) != SQLITE_OK) answer = error ? error : "error";
    sqlite3_free(error);
    sqlite3_close(db);
    return answer;
  }
  // The view as the frame sets it up: the tree, the tags, the list.
  void ShowView(int organizeMode, int node, std::vector<int> tags = {}, std::vector<std::int64_t> selected = {}) {
    IntOption(InfoIntOption::OrganizeMode) = organizeMode;
    c->tree->Load(0, 0, nullptr);
    int* selection = nullptr;
    ASSERT_EQ(c->tree->GetSelection(1, &selection), S_OK);
    *selection = node;
    ASSERT_EQ(c->tags->Load(), S_OK);
    if (!tags.empty()) {
      ASSERT_EQ(c->tags->SelectTags(1, tags.data(), static_cast<int>(tags.size())), S_OK);
    }
    c->LoadAndWait();
    ASSERT_EQ(c->items->SetSelection(1, selected.data(), static_cast<int>(selected.size())), S_OK);
  }
  QImage Paint() { return pane->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  int CategoryDirection(int id) {
    const char16_t* name = nullptr;
    TREENODEINFO* info = nullptr;
    c->tree->Load(0, 0, nullptr);
    return SUCCEEDED(c->tree->GetNode(TREEKIND_CATEGORY, id, &name, &info)) && info ? info->direction : -2;
  }

  uictest::TempFolder folder;
  std::filesystem::path file;
  quor::RootPtr<IKestruneDataLayer> layer;
  quor::RootPtr<IKestruneSQL> builder;
  std::optional<uictest::Controllers> c;
  int ListRefreshes() const {
    return static_cast<int>(std::ranges::count_if(pool.sent, [](const panes::test::FakePool::Message& m) {
      return m.kind == CTLKIND_LIST && m.message == UWM_LIST_UPDATECOLUMNS;
    }));
  }

  panes::test::FakePool pool;
  IKestruneCtlPool* poolPointer = &pool;
  std::optional<CCtlBottomPane> pane;
};

// Where the bar's icon comes from: none, the medium tree set or the large
// sub-toolbar strip.
enum class Strip { None, Tree, Tags };

struct BrowseCase {
  const char* name;
  int organizeMode;
  bool libraryOpen;
  int node;
  std::vector<int> tags;
  std::vector<std::int64_t> selected;
  std::u16string title, summary;
  bool sortButton;
  Strip strip;
  int image;
};

TEST_F(BrowseBarTest, NamesSumsUpAndPicturesEachView) {
  const std::u16string sorted = u" sorted by <font color='#0054a6'>Title</font>";
  const std::u16string edition = u"Kestrune Library";
  const std::u16string editionSummary = u"Kestrune Library: a catalogue of the library's media";
  const BrowseCase cases[] = {
      {"library closed: the root, no sort button", 0, false, 2, {}, {}, u"<font color='#0054a6'>Library</font>",
       editionSummary, false, Strip::Tree, 19},
      {"quick view", 0, true, NODE_UNFILED, {}, {},
       u"<font color='#0054a6'>Unfiled</font> (1 item)" + sorted, u"0 selected, 1 with a status, 1 DVD", true,
       Strip::Tree, 1},
      {"page node", 0, true, NODE_PAGE_A, {}, {}, u"<font color='#0054a6'>Tracks and files</font>",
       u"A page of every item with linked files.", false, Strip::Tree, 4},
      {"unknown category keeps the title, icon 19, no sort button", 0, true, 99, {}, {}, edition, editionSummary,
       false, Strip::Tree, 19},
      {"category with its icon", 0, true, 2, {}, {1, 4},
       u"<font color='#0054a6'>Films</font> (1 item)" + sorted, u"2 selected, 0 with a status, 1 DVD", true,
       Strip::Tree, 25},
      {"empty category: string 703", 0, true, 3, {}, {},
       u"<font color='#0054a6'>Empty</font> (0 items)" + sorted, u"There are no items here yet.", true, Strip::Tree,
       21},
      {"status mode", 1, true, NODE_STATUS_BASE, {}, {},
       u"<font color='#0054a6'>Lent out</font> (1 item)" + sorted, u"0 selected, 1 with a status, 1 Book", true,
       Strip::Tree, 7},
      {"two tags", 2, true, 0, {2, 3}, {},
       u"<font color='#0054a6'>blue+old</font> (1 item)" + sorted, u"0 selected, 1 with a status, 1 Book", true,
       Strip::Tags, 2},
      {"groups of all items", 2, true, 0, {0}, {2},
       u"<font color='#0054a6'>All items</font> (4 items)" + sorted,
       u"1 selected, 2 with a status, 2 Book, 2 DVD", true, Strip::Tags, 2},
  };
  HMODULE resources = nullptr;
  QuorGetResource(&resources);
  const std::vector<QImage> treeIcons = LoadImageStrip(resources, u"TREEICONSET-MEDIUM", 32);
  const std::vector<QImage> tagIcons = LoadImageStrip(resources, u"TOOLBARSUB1L", 32);
  ASSERT_EQ(treeIcons.size(), 48u);
  ASSERT_EQ(tagIcons.size(), 4u);
  for (const BrowseCase& view : cases) {
    SCOPED_TRACE(view.name);
    ShowView(view.organizeMode, view.node, view.tags, view.selected);
    if (!view.libraryOpen) {
      IntOption(InfoIntOption::LibraryOpen) = 0;
      c->items->Reset();
    }
    const QImage painted = Paint();
    IntOption(InfoIntOption::LibraryOpen) = 1;
    ASSERT_EQ(pane->BrowseTexts().size(), 2u);
    EXPECT_EQ(plat::Utf16ToUtf8(pane->BrowseTexts()[0]), plat::Utf16ToUtf8(view.title));
    EXPECT_EQ(plat::Utf16ToUtf8(pane->BrowseTexts()[1]), plat::Utf16ToUtf8(view.summary));
    EXPECT_EQ(pane->ButtonAreas().size(), view.sortButton ? 1u : 0u);

    // The icon at (m, m) is the strip's image over the white pane.
    QImage expected(32, 32, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter(&expected).drawImage(0, 0, (view.strip == Strip::Tags ? tagIcons : treeIcons)[view.image]);
    const int m = (pane->height() - 32) / 2;
    EXPECT_EQ(painted.copy(m, m, 32, 32), expected);
  }
}

// Search results are titled with the search text, whichever node is
// selected; an empty result says nothing was found for it.
TEST_F(BrowseBarTest, SearchResultsAreTitledWithTheSearchText) {
  ASSERT_EQ(quor::Publish<IKestruneSQL>(builder.get()), S_OK);
  QLineEdit box;
  QuorRegisterReference(u"SearchEdit", static_cast<QWidget*>(&box));
  ShowView(0, 2);
  struct Case {
    const char* typed;
    std::u16string title, summary;
  } cases[] = {
      // The drawing knows no entities: quotes and ampersands stand as typed,
      // and a typed tag is broken by a zero-width space so it shows as text.
      {"<b>zz</b>", u"Search results for <font color='#0054a6'><\u200Bb>zz<\u200B/b></font> (0 items)",
       u"Nothing was found for <\u200Bb>zz<\u200B/b>. Try fewer or other words, or clear the search box to go back."},
      {"\"zz top\" & co", u"Search results for <font color='#0054a6'>\"zz top\" & co</font> (0 items)",
       u"Nothing was found for \"zz top\" & co. Try fewer or other words, or clear the search box to go back."},
  };
  for (const Case& view : cases) {
    SCOPED_TRACE(view.typed);
    box.setText(QString::fromUtf8(view.typed));
    ASSERT_EQ(c->items->Search(1, box.text().toStdU16String().c_str()), S_OK);
    c->WaitIdle();
    Paint();
    ASSERT_EQ(pane->BrowseTexts().size(), 2u);
    EXPECT_EQ(plat::Utf16ToUtf8(pane->BrowseTexts()[0]), plat::Utf16ToUtf8(view.title));
    EXPECT_EQ(plat::Utf16ToUtf8(pane->BrowseTexts()[1]), plat::Utf16ToUtf8(view.summary));
  }
  // Back to the node's view: its own title.
  c->LoadAndWait();
  Paint();
  EXPECT_EQ(plat::Utf16ToUtf8(pane->BrowseTexts()[0]),
            plat::Utf16ToUtf8(u"<font color='#0054a6'>Films</font> (1 item) sorted by <font color='#0054a6'>Title</font>"));
  QuorRemoveReference(u"SearchEdit");
  quor::Unpublish<IKestruneSQL>();
}

TEST_F(BrowseBarTest, SortToggleWritesWhereTheViewKeepsItsDirection) {
  // A quick view: the option.
  ShowView(0, NODE_FAVORITES);
  IntOption(InfoIntOption::QuickviewSortDir) = 0;
  SendMessageW(&*pane, UWM_PANE_TOGGLESORTDIR, 0, 0);
  EXPECT_EQ(IntOption(InfoIntOption::QuickviewSortDir), 1);
  EXPECT_EQ(ListRefreshes(), 1);

  // A category, by a click on the sort button: the stored row.
  ShowView(0, 2);
  Paint();
  ASSERT_EQ(pane->ButtonAreas().size(), 1u);
  const RECT button = pane->ButtonAreas()[0];
  QTest::mouseClick(&*pane, Qt::LeftButton, {}, QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
  EXPECT_EQ(Sql("SELECT SORTDIRECTION FROM KESTRUNE_CATEGORIES WHERE ID = 2"), "0");
  EXPECT_EQ(CategoryDirection(2), 0);
  EXPECT_EQ(ListRefreshes(), 2);
  SendMessageW(&*pane, UWM_PANE_TOGGLESORTDIR, 0, 0);
  EXPECT_EQ(Sql("SELECT SORTDIRECTION FROM KESTRUNE_CATEGORIES WHERE ID = 2"), "1");

  // An unknown node changes nothing and still refreshes the list.
  const std::string before = Sql("SELECT group_concat(SORTDIRECTION) FROM KESTRUNE_CATEGORIES");
  ShowView(0, 99);
  SendMessageW(&*pane, UWM_PANE_TOGGLESORTDIR, 0, 0);
  EXPECT_EQ(Sql("SELECT group_concat(SORTDIRECTION) FROM KESTRUNE_CATEGORIES"), before);
  EXPECT_EQ(IntOption(InfoIntOption::QuickviewSortDir), 1);
  EXPECT_EQ(ListRefreshes(), 4);
}

}  // namespace
}  // namespace kestruneui::test
