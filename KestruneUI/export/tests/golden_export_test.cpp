// The export wizard end to end over the golden library: the dialog pool runs
// the wizard, its widgets are driven to the result page, and every file it
// wrote equals, byte for byte, what the exporter writes for a record filled
// here by hand.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <memory>

#include "QuorPublished.h"
#include "component/ProgramTables.h"
#include "export/ExportRun.h"
#include "export/ExportWizard.h"
#include "IKestruneDataLayer.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestruneSQL.h"
#include "IKestruneTheme.h"
#include "IKestruneTreeController.h"
#include "controls/IconListBox.h"
#include "KestruneFields.h"
#include "QuorCom.h"
#include "QuorPtr.h"
#include "platform/text.h"
#include "platform/ui/modal.h"
#include "wizard_support.h"

namespace kestruneui::exportui::testing {
namespace {

template <class T = QWidget>
T* Control(QWidget* sheet, int id) {
  return sheet->findChild<T*>(QString::number(id));
}

void ClickMark(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void ClickRow(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

constexpr UINT kSortByReleaseDate = 30515;
constexpr std::int32_t kReleaseDateSortEntry = 15;
const std::vector<std::int32_t> kDefaultFields = {KFIELD_TITLE, KFIELD_MEDIA, KFIELD_RATING, KFIELD_RELEASEDATE};
// "Library" and every category below it, in the tree controller's order;
// "Books" and "Novels" below it.
const std::vector<std::int64_t> kWholeLibrary = {0, 1, 2, 3, 4};
const std::vector<std::int64_t> kBooks = {1, 4};

// What the person does in the wizard.
struct Choices {
  int format = FORMAT_RTF;
  int split = 0;
  UINT sortCommand = 0;  // a command of the sort menu, 0 none
  bool descending = false;
  int csvButton = 0;  // a separator button of the CSV page, 0 none
  bool htmlIndex = false;
  int htmlStyle = 0;
  bool shelfLabels = false;
  std::vector<std::int64_t> selection = {};  // the item list's selection
  QString category = {};                     // picked with the link, empty none
  QString target = {};                       // below the output folder; empty: the folder itself
};

// One record written out by hand and the call that goes with it.
struct Pass {
  std::int32_t format = 0;
  std::int32_t scope = EXPORTSCOPE_SINGLEFILE;
  std::int32_t htmlGrid = 0;
  std::int32_t colorStyle = 0;
  std::int32_t htmlOption = 0;
  std::int32_t shelfColumns = 0;
  std::int32_t shelfZoom = 0;
  std::int32_t shelfLabels = 0;
  QString separator = {};
  std::int32_t sortColumn = 0;
  std::int32_t sortDirection = 0;
  std::vector<std::int32_t> fields = {};
  QString target = {};  // below the output folder
  EXPORTSOURCE source = EXPORTSOURCE_CATEGORIES;
  std::vector<std::int64_t> ids = {};
};

struct GoldenCase {
  const char* name;
  Choices choices;
  std::vector<Pass> passes;
};

std::vector<GoldenCase> Cases() {
  const std::vector<std::int32_t> pageFields(kRecordPageFieldIds.begin(), kRecordPageFieldIds.end());
  return {
      {"rtf", {.format = FORMAT_RTF, .target = "list.rtf"},
       {{.format = EXPORTFORMAT_RTF, .fields = kDefaultFields, .target = "list.rtf", .ids = kWholeLibrary}}},
      {"csv with semicolons, newest release first",
       {.format = FORMAT_CSV, .sortCommand = kSortByReleaseDate, .descending = true, .csvButton = 1120,
        .target = "list.csv"},
       {{.format = EXPORTFORMAT_CSV, .separator = ";", .sortColumn = kReleaseDateSortEntry, .sortDirection = 1,
         .fields = kDefaultFields, .target = "list.csv", .ids = kWholeLibrary}}},
      {"html list, style 4, with an index page",
       {.format = FORMAT_HTML, .htmlIndex = true, .htmlStyle = 4},
       {{.format = EXPORTFORMAT_HTML, .colorStyle = 4, .htmlOption = 1, .fields = kDefaultFields,
         .target = "index.html", .ids = kWholeLibrary},
        {.format = EXPORTFORMAT_HTML, .scope = EXPORTSCOPE_PERITEM, .htmlGrid = 1, .fields = pageFields,
         .ids = kWholeLibrary}}},
      {"txt", {.format = FORMAT_TXT, .target = "list.txt"},
       {{.format = EXPORTFORMAT_TXT, .fields = kDefaultFields, .target = "list.txt", .ids = kWholeLibrary}}},
      {"png with labels", {.format = FORMAT_PNG, .shelfLabels = true, .target = "shelf.png"},
       {{.format = EXPORTFORMAT_PNG, .shelfColumns = 10, .shelfZoom = 100, .shelfLabels = 1,
         .target = "shelf.png", .ids = kWholeLibrary}}},
      {"csv, one file per selected item", {.format = FORMAT_CSV, .split = 1, .selection = {1, 4}},
       {{.format = EXPORTFORMAT_CSV, .scope = EXPORTSCOPE_PERITEM, .separator = ",", .fields = kDefaultFields,
         .source = EXPORTSOURCE_SELECTION, .ids = {1, 4}}}},
      {"a category with the one below it", {.format = FORMAT_TXT, .category = "Books", .target = "books.txt"},
       {{.format = EXPORTFORMAT_TXT, .fields = kDefaultFields, .target = "books.txt", .ids = kBooks}}},
  };
}

// Relative path to bytes of every file below the folder.
std::map<QString, QByteArray> FilesBelow(const QString& folder) {
  std::map<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) files[QDir(folder).relativeFilePath(path)] = file.readAll();
  }
  return files;
}

// Records what the desktop was asked to open.
class OpenedUrls : public QObject {
  Q_OBJECT
public:
  OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  std::vector<QString> paths;
public slots:
  void Open(const QUrl& url) { paths.push_back(url.toLocalFile()); }
};

template <class T>
quor::RootPtr<T> Create(const char16_t* module, const char16_t* name) {
  T* object = nullptr;
  EXPECT_EQ(QuorCreate(module, name, &object), S_OK) << plat::Utf16ToUtf8(name);
  return quor::RootPtr<T>(object);
}

const char16_t* const kPublished[] = {u"IKestruneDataLayer", u"IKestruneSQL", u"IKestruneTheme",
                                      u"IKestruneTreeController", u"IKestruneItemListController"};

class GoldenExport : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(QuorCreate(u"KestruneCfg", u"IKestruneInfo", &m_info), S_OK);
    m_layer = Create<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
    m_sql = Create<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
    m_theme = Create<IKestruneTheme>(u"KestruneSP", u"IKestruneTheme");
    ASSERT_TRUE(m_layer && m_sql && m_theme);
    m_library = environment.Home() + QStringLiteral("/golden.kdb");
    int result = -1;
    ASSERT_EQ(m_layer->Open((u"N|" + m_library.toStdU16String()).c_str(), &result), S_OK);
    ASSERT_EQ(result, OPEN_OK);
    // The golden content, and a category below "Books" holding Beta.
    QFile script(QStringLiteral(KESTRUNE_TESTDATA_DIR "/sqlite/golden.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QByteArray sql = script.readAll() +
                           "INSERT INTO KESTRUNE_CATEGORIES (ID, PARENTID, ICON, NAME, DESCRIPTION, SORT, SORTDIRECTION)"
                           " VALUES (4, 1, 3, 'Novels', '', 0, 0);"
                           "UPDATE KESTRUNE_RECORDS SET SUBID = 4 WHERE ID = 2;";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_library.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int executed = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(executed, SQLITE_OK);

    quor::Publish<IKestruneDataLayer>(m_layer.get());
    quor::Publish<IKestruneSQL>(m_sql.get());
    quor::Publish<IKestruneTheme>(m_theme.get());
    ASSERT_EQ(m_theme->LoadThemes(), S_OK);
    ASSERT_EQ(m_theme->SelectTheme(KESTRUNE_DEFAULT_THEME, 0), S_OK);
    m_tree = Create<IKestruneTreeController>(u"KestruneUIC", u"IKestruneTreeController");
    ASSERT_TRUE(m_tree);
    quor::Publish<IKestruneTreeController>(m_tree.get());
    m_tree->AttachLibrary();
    m_tree->Load(0, 0, nullptr);
    m_items = Create<IKestruneItemListController>(u"KestruneUIC", u"IKestruneItemListController");
    ASSERT_TRUE(m_items);
    quor::Publish<IKestruneItemListController>(m_items.get());
    m_items->AttachLibrary();
    m_pool = quor::RootPtr<IKestruneDlgPool>(
        static_cast<IKestruneDlgPool*>(QuorNewObject<CProgramDlgPool, IKestruneDlgPool>()));
  }
  void TearDown() override {
    plat::SetModalHooks({});
    m_pool.reset();
    if (m_items) m_items->Reset();
    for (const char16_t* name : kPublished) QuorRemoveReference(name);
    m_items.reset();
    m_tree.reset();
    m_theme.reset();
    m_sql.reset();
    if (m_layer) m_layer->Close();
    m_layer.reset();
    if (m_info) m_info->Release();
  }

  // The dialog pool runs the wizard; the person makes the choices and runs
  // the export into the folder.
  void RunWizard(const Choices& c, const QString& folder) {
    m_items->SetSelection(1, c.selection.data(), static_cast<int>(c.selection.size()));
    plat::ModalHooks hooks;
    hooks.trackMenu = [&](QMenu*, const QPoint&) { return c.sortCommand; };
    hooks.runDialog = [&](QDialog* dialog) {
      auto* sheet = dynamic_cast<CWizardExport*>(dialog);
      EXPECT_NE(sheet, nullptr);
      return sheet ? Drive(*sheet, c, folder) : 0;
    };
    plat::SetModalHooks(hooks);
    int result = -1;
    EXPECT_EQ(m_pool->DoModal(nullptr, 237, 0, &result), S_OK);
    EXPECT_EQ(result, QDialog::Accepted);
    plat::SetModalHooks({});
  }

  int Drive(CWizardExport& sheet, const Choices& c, const QString& folder) {
    sheet.show();
    ClickRow(Control<CIconListBoxCtrl>(&sheet, 1099), c.format);
    Control<QComboBox>(&sheet, 1502)->setCurrentIndex(c.split);
    if (c.sortCommand) {
      QTest::mouseClick(Control<QPushButton>(&sheet, 1017), Qt::LeftButton);
      QCoreApplication::processEvents();  // the chosen command is posted
    }
    if (c.descending) QTest::mouseClick(Control<QPushButton>(&sheet, 1003), Qt::LeftButton);
    QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
    for (int steps = 0; sheet.CurrentPageId() != PAGE_FILE && steps < 8; ++steps) {
      switch (sheet.CurrentPageId()) {
        case PAGE_CSV:
          if (c.csvButton) ClickMark(Control<QRadioButton>(&sheet, c.csvButton));
          break;
        case PAGE_HTML:
          if (c.htmlIndex) ClickMark(Control<QCheckBox>(&sheet, 1120));
          Control<QComboBox>(&sheet, 1079)->setCurrentIndex(c.htmlStyle);
          break;
        case PAGE_SHELF:
          if (c.shelfLabels) ClickMark(Control<QCheckBox>(&sheet, 1100));
          break;
        case PAGE_SCOPE:
          if (!c.category.isEmpty()) PickCategory(sheet, c.category);
          break;
        default:
          break;
      }
      QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
    }
    EXPECT_EQ(sheet.CurrentPageId(), PAGE_FILE);
    QTest::keyClicks(Control<QLineEdit>(&sheet, 1489), c.target.isEmpty() ? folder : folder + u'/' + c.target);
    QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.CurrentPageId() == PAGE_RESULT; }, 60000));
    QTest::mouseClick(sheet.FinishButton(), Qt::LeftButton);
    return sheet.result();
  }

  // The link opens the shell's category picker; the person picks by name.
  static void PickCategory(CWizardExport& sheet, const QString& name) {
    auto* link = Control<QPushButton>(&sheet, 1072);
    bool picked = false;
    QTimer::singleShot(0, [&] {
      QWidget* popup = QApplication::activePopupWidget();
      auto* list = popup ? popup->findChild<QListWidget*>() : nullptr;
      ASSERT_NE(list, nullptr);
      const QList<QListWidgetItem*> rows = list->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(rows.size(), 1);
      list->setCurrentItem(rows.front());
      QTest::keyClick(list, Qt::Key_Return);
      picked = true;
    });
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_TRUE(picked);
    EXPECT_EQ(link->text(), name);
  }

  // The same export from records filled here.
  void RunByHand(const std::vector<Pass>& passes, const QString& folder) {
    auto exporter = Create<IKestruneExport>(u"KestruneSP", u"IKestruneExport");
    ASSERT_TRUE(exporter);
    for (const Pass& pass : passes) {
      auto record = std::make_unique<EXPORTOPTIONS>();
      std::memset(record.get(), 0, sizeof(EXPORTOPTIONS));
      record->Format = pass.format;
      record->Scope = pass.scope;
      record->HtmlGrid = pass.htmlGrid;
      record->ShelfColumns = pass.shelfColumns;
      record->ShelfLabels = pass.shelfLabels;
      record->ExtraFlag = 1;
      record->HtmlColorStyle = pass.colorStyle;
      record->HtmlOption = pass.htmlOption;
      record->ShelfZoom = pass.shelfZoom;
      SetText(record->CsvSeparator, pass.separator);
      record->SortColumn = pass.sortColumn;
      record->SortDirection = pass.sortDirection;
      record->FieldCount = static_cast<std::int32_t>(pass.fields.size());
      std::copy(pass.fields.begin(), pass.fields.end(), record->FieldIds);
      SetText(record->TargetPath, pass.target.isEmpty() ? folder : folder + u'/' + pass.target);
      SetText(record->HtmlTitle, m_library);  // a library file's title is its path
      ASSERT_EQ(exporter->SetOptions(record.get()), S_OK);
      ASSERT_EQ(exporter->Export(pass.source, pass.ids.data(), static_cast<int>(pass.ids.size())), S_OK);
    }
  }

  WizardEnvironment environment;
  OpenedUrls opened;
  IKestruneInfo* m_info = nullptr;
  QString m_library;
  quor::RootPtr<IKestruneDataLayer> m_layer;
  quor::RootPtr<IKestruneSQL> m_sql;
  quor::RootPtr<IKestruneTheme> m_theme;
  quor::RootPtr<IKestruneTreeController> m_tree;
  quor::RootPtr<IKestruneItemListController> m_items;
  quor::RootPtr<IKestruneDlgPool> m_pool;
};

TEST_F(GoldenExport, WizardWritesTheSameBytesAsARecordFilledByHand) {
  for (const GoldenCase& golden : Cases()) {
    SCOPED_TRACE(golden.name);
    const QString wizardFolder = environment.Home() + QStringLiteral("/wizard/") + golden.name;
    const QString handFolder = environment.Home() + QStringLiteral("/hand/") + golden.name;
    ASSERT_TRUE(QDir().mkpath(wizardFolder) && QDir().mkpath(handFolder));
    RunWizard(golden.choices, wizardFolder);
    RunByHand(golden.passes, handFolder);
    const std::map<QString, QByteArray> wizard = FilesBelow(wizardFolder);
    const std::map<QString, QByteArray> hand = FilesBelow(handFolder);
    EXPECT_FALSE(hand.empty());
    std::vector<QString> wizardNames, handNames;
    for (const auto& [name, bytes] : wizard) wizardNames.push_back(name);
    for (const auto& [name, bytes] : hand) handNames.push_back(name);
    EXPECT_EQ(wizardNames, handNames);
    for (const auto& [name, bytes] : hand) {
      const auto found = wizard.find(name);
      if (found == wizard.end()) continue;
      EXPECT_TRUE(found->second == bytes) << name.toStdString() << ": " << found->second.size() << " bytes from the wizard, "
                                          << bytes.size() << " by hand";
    }
  }
}

// The categories an export of one category covers, as the real tree
// controller lists them for the golden library.
TEST_F(GoldenExport, CategoryIdsAreTheCategoryThenEveryOneBelowIt) {
  struct Case {
    const char* name;
    IKestruneTreeController* tree;
    int category;
    std::vector<std::int64_t> ids;
  };
  const Case cases[] = {
      {"the library and all below it", m_tree.get(), 0, kWholeLibrary},
      {"a category with one below it", m_tree.get(), 1, kBooks},
      {"a category with none below it", m_tree.get(), 3, {3}},
      {"a category below another", m_tree.get(), 4, {4}},
      {"a category the controller does not know", m_tree.get(), 99, {99}},
      {"no tree controller", nullptr, 1, {1}},
  };
  for (const Case& c : cases) EXPECT_EQ(CollectCategoryIds(c.tree, c.category), c.ids) << c.name;
}

}  // namespace
}  // namespace kestruneui::exportui::testing

#include "golden_export_test.moc"
