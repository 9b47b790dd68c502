// The site menu, the stored field choice and clearing the tasks, over the
// real options store and resource library.
#include <QAction>
#include <QMenu>
#include <fstream>

#include "import/FieldSetOrder.h"
#include "import_engine_support.h"
#include "platform/diag.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"

namespace kestruneui::test {
namespace {

// Returns the actions in menu order. Separators are actions too, so they count in the positions
// the tests use.
std::vector<QAction*> Items(QMenu* menu) {
  std::vector<QAction*> items;
  for (QAction* action : menu->actions()) items.push_back(action);
  return items;
}

std::vector<int> CheckedPositions(QMenu* menu) {
  std::vector<int> positions;
  const auto items = Items(menu);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i]->isChecked()) positions.push_back(static_cast<int>(i));
  return positions;
}

class SitesMenuTest : public ImportEngineTest {
protected:
  // Needs MakeEngine first, since the engine loads the folder at the end. Each file is closed
  // within its own statement, so it is complete by then.
  void InstallSources(std::initializer_list<const char*> names) {
    const auto folder = root_.Path() / "DataSource";
    std::filesystem::create_directories(folder);
    for (const char* name : names)
      std::ofstream(folder / (std::string(name) + ".xml"))
          << "<KestruneDataSource><Name>" << name << "</Name><Version>1</Version></KestruneDataSource>";
    engine_->LoadDataSourcesFrom(folder);
  }
};

// The names are installed as B, a, C, d and must come out as a, B, C, d, sorted without regard to
// case; by character code, a would follow C. Command ids count up from 0xF000 in the sorted order,
// so they depend on which sources are installed.
TEST_F(SitesMenuTest, DataSourcesSortedAsCommandsAndMarksFromTheEngine) {
  MakeEngine();
  InstallSources({"B", "a", "C", "d"});
  engine_->primarySite = 3;
  engine_->secondarySite = -1;
  *Option(InfoIntOption::ImportUseIMDb) = 1;
  std::unique_ptr<QMenu> menu(engine_->MakeImportSitesMenu(1, nullptr));
  ASSERT_TRUE(menu);
  const auto items = Items(menu.get());
  ASSERT_GE(items.size(), 10u);
  // The locales take the first positions, so a primary site of 3 is also the marked position.
  // Submenus 6 and 7 hold the data sources and the secondary site.
  EXPECT_EQ(CheckedPositions(menu.get()), (std::vector<int>{3, 9})) << "locale 3 and the film-site switch";
  EXPECT_EQ(plat::CommandId(items[9]), 40162);
  QMenu* sources = items[6]->menu();
  ASSERT_TRUE(sources);
  std::vector<std::pair<QString, int>> commands;
  for (QAction* action : sources->actions()) commands.emplace_back(action->text(), plat::CommandId(action));
  EXPECT_EQ(commands, (std::vector<std::pair<QString, int>>{{"a", 0xF000}, {"B", 0xF001}, {"C", 0xF002}, {"d", 0xF003}}));
  ASSERT_TRUE(items[7]->menu());
  // The value -1 is no position; it stands for the entry at position 7 of this submenu.
  EXPECT_EQ(CheckedPositions(items[7]->menu()), std::vector<int>{7}) << "no secondary site marks \"none\"";

  // A data source as primary site marks no locale; a secondary locale its position.
  engine_->primarySite = 0xF002;
  engine_->secondarySite = 4;
  *Option(InfoIntOption::ImportUseIMDb) = 0;
  // The marks are set while a menu is built, so the changed sites and option need a new one.
  menu.reset(engine_->MakeImportSitesMenu(1, nullptr));
  // 0xF002 is the command of source C, not a position among the locales, and the film-site switch
  // is now off, so nothing is marked at this level.
  EXPECT_TRUE(CheckedPositions(menu.get()).empty());
  EXPECT_EQ(CheckedPositions(Items(menu.get())[7]->menu()), std::vector<int>{4});
}

TEST_F(SitesMenuTest, CompactMenuKeepsSixLocalesAndSendsTheChoice) {
  MakeEngine();
  InstallSources({"a"});
  engine_->primarySite = 1;
  std::unique_ptr<QMenu> menu(engine_->MakeImportSitesMenu(0, nullptr));
  ASSERT_TRUE(menu);
  // A source is installed, yet the first argument of 0 leaves only the six locales.
  EXPECT_EQ(Items(menu.get()).size(), 6u);
  EXPECT_EQ(CheckedPositions(menu.get()), std::vector<int>{1});

  // Tracking hands the chosen command to the owner.
  struct Owner : plat::MessageWindow<QWidget> {
    bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
      // Other messages are left to the default handling. For WM_COMMAND the low word of wParam is
      // the command id.
      if (message != WM_COMMAND) return false;
      commands.push_back(LOWORD(wParam));
      result = 0;
      return true;
    }
    std::vector<int> commands;
  } owner;
  plat::ModalHooks hooks;
  // Stands in for the user: it picks the fifth entry without showing the menu, and that entry's
  // id, 30125, must reach the owner.
  hooks.trackMenu = [](QMenu* shown, const QPoint&) {
    return static_cast<UINT>(plat::CommandId(shown->actions().at(4)));
  };
  const auto previous = plat::SetModalHooks(hooks);
  engine_->BuildImportSitesMenu(10, 10, &owner, 0);
  // The hooks are shared by the whole program, so the previous ones go back as soon as the menu
  // has been tracked. Left in place, this choice would answer the menus of later tests.
  plat::SetModalHooks(previous);
  EXPECT_EQ(owner.commands, std::vector<int>{30125});
}

// The shown task is set to 1 first, so the -1 at the end proves a reset and not just the starting
// value.
TEST_F(ImportEngineTest, ClearTasksDestroysEveryTaskAndResetsTheShownOne) {
  MakeEngine();
  server_.SetResponder([](const QByteArray&) { return ItemResponse("A", 2); });
  ASSERT_TRUE(engine_->Search(u"one", 0, u"Keywords", nullptr));
  ASSERT_TRUE(engine_->Search(u"two", 0, u"Keywords", nullptr));
  engine_->shownTask = 1;
  // Nothing has waited for the two searches, so they may still be under way. The queue is stopped
  // before their tasks are destroyed.
  engine_->DownloadQueue()->Stop();
  engine_->DownloadQueue()->RemoveTask(-1);
  engine_->ClearTasks();
  EXPECT_TRUE(engine_->Tasks().empty());
  EXPECT_EQ(engine_->shownTask, -1);
  EXPECT_TRUE(engine_->StatusText().empty());
}

// The stored field choice of the three users, through the real options store.
struct FieldSetCase {
  const char* name;
  // The stored pair is what goes into the options; ids and order are what must come out.
  std::vector<FieldId> storedIds;
  std::vector<std::int32_t> storedOrder;
  std::set<FieldId> ids;
  std::vector<std::int32_t> order;
  int debugLines;
};

// Set only around the call under test. While it is null, CaptureDebug drops the line.
std::vector<std::u16string>* debugLines = nullptr;
void CaptureDebug(void*, const char16_t* line) {
  if (debugLines) debugLines->emplace_back(line);
}

// A stored choice counts only if its ids are distinct and as many as the order entries. Two ids
// with the order 1, 0 come back as stored. An empty choice, or three ids with two entries, gives
// the default and one debug line. A repeated id leaves one id for two entries and gives the
// default without a line.
TEST_F(ImportEngineTest, StoredFieldChoiceOrTheDefault) {
  const std::set<FieldId> defaultIds{KFIELD_TITLE, KFIELD_MEDIA, KFIELD_RELEASEDATE, KFIELD_RATING};
  const std::vector<std::int32_t> defaultOrder{0, 1, 3, 2};
  const FieldSetCase cases[] = {
      {"empty", {}, {}, defaultIds, defaultOrder, 1},
      {"reordered", {KFIELD_MEDIA, KFIELD_TITLE}, {1, 0}, {KFIELD_TITLE, KFIELD_MEDIA}, {1, 0}, 0},
      {"three ids, two entries", {KFIELD_TITLE, KFIELD_MEDIA, KFIELD_RATING}, {0, 1}, defaultIds, defaultOrder, 1},
      {"repeated id", {KFIELD_MEDIA, KFIELD_MEDIA}, {0, 1}, defaultIds, defaultOrder, 0},
  };
  const FieldSetOptions users[] = {kReloadFieldSetOptions, kPrintFieldSetOptions, kExportFieldSetOptions};
  // The three users keep their choice under different options but share one default, so the same
  // cases hold for each.
  for (const FieldSetOptions& user : users) {
    for (const FieldSetCase& c : cases) {
      SCOPED_TRACE(c.name);
      // Resized in every pass, to zero for the empty case, so nothing of the previous case is left
      // in the store.
      ASSERT_EQ(info_->ResizeBuffer(user.fieldSet, static_cast<unsigned>(c.storedIds.size())), S_OK);
      ASSERT_EQ(info_->ResizeBuffer(user.order, static_cast<unsigned>(c.storedOrder.size())), S_OK);
      void* data = nullptr;
      int count = 0;
      if (!c.storedIds.empty() && SUCCEEDED(info_->GetBuffer(user.fieldSet, &data, &count)))
        std::copy(c.storedIds.begin(), c.storedIds.end(), static_cast<FieldId*>(data));
      if (!c.storedOrder.empty() && SUCCEEDED(info_->GetBuffer(user.order, &data, &count)))
        std::copy(c.storedOrder.begin(), c.storedOrder.end(), static_cast<std::int32_t*>(data));
      std::vector<std::u16string> lines;
      // The sink is installed only after the buffers are filled, so just the helper's own lines
      // are counted. The pointer is cleared again before this local list goes away.
      debugLines = &lines;
      QuorSetDebugSink(&CaptureDebug, nullptr);
      std::set<FieldId> ids;
      std::vector<std::int32_t> order;
      Helper_InitializeFieldIDOrder(ids, order, user);
      QuorSetDebugSink(nullptr, nullptr);
      debugLines = nullptr;
      EXPECT_EQ(ids, c.ids);
      EXPECT_EQ(order, c.order);
      EXPECT_EQ(static_cast<int>(lines.size()), c.debugLines);
    }
  }
}

}  // namespace
}  // namespace kestruneui::test
