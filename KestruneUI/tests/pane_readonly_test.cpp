// Imports into a PostgreSQL library opened without a login: the pane's
// import of a result is refused with the pane's message, the result stays
// in its task for another try, and the library holds what it held before.
#include "import/BottomPane.h"
#include "import_library_support.h"

namespace kestruneui::test {
namespace {

constexpr char16_t kRefused[] = u"The result could not be added to the library; it stays in the list.";

TEST_F(LibraryImportTest, PaneImportIntoAReadOnlyLibraryIsRefused) {
  InsertItem({{KFIELD_TITLE, u"Already here"}});
  ReopenReadOnly();
  server_.SetResponder([](const QByteArray&) { return ItemResponse("Ro", 2); });
  for (const VARIANT_BOOL keepOpen : {VARIANT_TRUE, VARIANT_FALSE}) {
    SCOPED_TRACE(keepOpen);
    MakeEngine();
    *Option(InfoIntOption::ImportSearchCatalog) = 4;
    IKestruneCtlPool* pool = nullptr;
    CCtlBottomPane pane(nullptr, &pool, std::move(engine_));
    pane.resize(900, 132);
    pane.show();
    SendMessageW(&pane, UWM_PANE_SETMODE, 1, 0);
    pane.Engine().Search(u"read only", 0, u"Keywords", nullptr);
    ASSERT_TRUE(RunUntil([&] { return pane.Engine().Tasks()[0]->Finished(); }));
    ASSERT_EQ(pane.Engine().Tasks()[0]->ResultCount(), 2);
    ASSERT_TRUE(RunUntil([&] { return pane.Engine().shownTask == 0; })) << "the results are shown";

    messageBoxes_.clear();
    VARIANT_BOOL flag = keepOpen;
    SendMessageW(&pane, UWM_PANE_IMPORTRESULT, 1, reinterpret_cast<LPARAM>(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(messageBoxes_, std::vector<std::u16string>{kRefused});
    const CImportTask& task = *pane.Engine().Tasks()[0];
    EXPECT_EQ(task.ResultCount(), 2) << "both results stay";
    EXPECT_EQ(task.state, IMPORTTASK_READY) << "and their task stays in the list";
    EXPECT_EQ(ItemCount(), 1) << "nothing was written";
  }
}

// The imports the engine makes by itself are refused the same way: the
// results stay listed instead of going with a closed task.
TEST_F(LibraryImportTest, AutomaticImportsIntoAReadOnlyLibraryKeepTheirResults) {
  ReopenReadOnly();
  const struct {
    const char* name;
    int results;
    const char16_t* text;
    std::int64_t parameter;
    const char16_t* type;
  } cases[] = {
      {"recommendation", 4, u"530490", 5, u"BrowseNode"},
      {"single result", 1, u"lonely", 0, u"Keywords"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int results = c.results;
    server_.SetResponder([results](const QByteArray&) { return ItemResponse("Auto", results); });
    engine_.reset();  // the queue's notifications go to one engine at a time
    MakeEngine();
    *Option(InfoIntOption::ImportSearchCatalog) = 4;
    *Option(InfoIntOption::SingleSearchResultBehavior) = 0;
    engine_->Search(c.text, c.parameter, c.type, u"VideoGames");
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(Task(0).state, IMPORTTASK_READY);
    EXPECT_EQ(Task(0).ResultCount(), c.results);
    EXPECT_EQ(ItemCount(), 0);
  }
}

}  // namespace
}  // namespace kestruneui::test
