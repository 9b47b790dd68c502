// The options sheet over a real options store and a real theme service with
// packages in a temp data folder: what the general page shows and writes,
// which pages OK applies, and the theme switch.
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QtTest/QTest>

#include "QuorPublished.h"
#include "panes/DlgOptions.h"
#include "IKestruneCtlPool.h"
#include "ItemListController.h"
#include "KestruneSP/tests/theme_fixture.h"
#include "pane_support.h"

namespace kestruneui::panes::test {
namespace {

// The real item-list controller, noting which theme was in use when its
// icon generation was stopped.
class WatchedItemList : public kestruneuic::CKestruneItemListController {
public:
  WatchedItemList(IKestruneInfo* info, IKestruneTheme* theme)
      : CKestruneItemListController(info, theme), m_theme(theme) {}
  // The theme is read before the base class is called, so the entry tells what was in use at the
  // moment of the request. A missing file name is noted as an empty string.
  HRESULT StopIconGeneration() override {
    const char16_t* file = nullptr;
    m_theme->GetCurrentTheme(&file, nullptr, nullptr);
    stoppedUnder.emplace_back(file ? file : u"");
    return CKestruneItemListController::StopIconGeneration();
  }
  std::vector<std::u16string> stoppedUnder;

private:
  IKestruneTheme* m_theme;
};

// The control pool as far as the sheet uses it: the messages sent to controls.
class RecordingPool final : public IKestruneCtlPool {
public:
  // The LPARAM of a message is not kept, so comparisons say nothing about it. The defaulted
  // equality lets a test compare the whole list at once, order and number of messages included.
  struct Sent {
    CtlKind kind;
    UINT id, message;
    WPARAM wParam;
    friend bool operator==(const Sent&, const Sent&) = default;
  };
  std::vector<Sent> sent;
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  // Nothing is counted: the pool is a plain member of the fixture and lives as long as the test,
  // whatever its users release.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT CreateControl(HWND, CtlKind, UINT) override { return E_NOTIMPL; }
  HRESULT AttachControl(HWND, CtlKind, UINT, int) override { return E_NOTIMPL; }
  HRESULT GetControlWindow(CtlKind, UINT, HWND*) override { return E_FAIL; }
  HRESULT SendControlMessage(CtlKind kind, UINT id, UINT message, WPARAM wParam, LPARAM) override {
    sent.push_back({kind, id, message, wParam});
    return S_OK;
  }
  HRESULT BroadcastMessage(UINT, WPARAM, LPARAM) override { return S_OK; }
  HRESULT Lock() override { return S_OK; }
  HRESULT Unlock() override { return S_OK; }
};

// Records what the desktop would have been asked to open.
class LinkRecorder : public QObject {
  Q_OBJECT
public:
  QList<QUrl> opened;
public slots:
  // Must stay a slot named open: the desktop service calls its handler by that name through the
  // meta-object, which is also why the class needs Q_OBJECT and the moc include at the end.
  void open(const QUrl& url) { opened.push_back(url); }
};

// Clicks the middle of the link label's text.
void ClickLink(QDialog& sheet, int id) {
  auto* label = sheet.findChild<QLabel*>(QString::number(id));
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(label->text().contains("<a href"));
  // The label can be wider than its text, and a click beyond the text would miss the link. The
  // width is therefore measured on the text without its markup: 80 pixels of text are clicked at
  // 40.
  const int width = label->fontMetrics().horizontalAdvance(QTextDocumentFragment::fromHtml(label->text()).toPlainText());
  QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(width / 2, label->height() / 2));
}

// Builds a theme package in memory. The info text goes into main.xml as it stands, so it has to be
// valid XML, and each name adds one scheme in the given order. Without withShelf the bg.png file
// is left out.
sptest::Bytes Package(const std::string& info, std::initializer_list<const char*> schemes, bool withShelf = true) {
  std::string main = "<kestrunepackage><info>" + info + "</info>";
  for (const char* scheme : schemes) main += sptest::SchemeXml(scheme);
  std::vector<std::pair<std::string, sptest::Bytes>> files = {
      {"main.xml", sptest::ToBytes(main + "</kestrunepackage>")},
      {"d.html", sptest::ToBytes("<p></p>")},
      {"frame.png", sptest::Png(sptest::FrameWithWindow())},
      {"face.png", sptest::Png(sptest::Solid(20, 30, qRgba(0, 0, 255, 255)))},
      {"cell.png", sptest::Png(sptest::Solid(40, 60, qRgba(9, 9, 9, 255)))},
      {"label.png", sptest::Png(sptest::Solid(10, 50, qRgba(50, 50, 50, 255)))}};
  if (withShelf) files.push_back({"bg.png", sptest::Png(sptest::Solid(100, 50, qRgba(200, 150, 100, 255)))});
  return kestrunesp::PackFiles(files);
}

class OptionsTest : public PaneTest {
protected:
  // The order matters: the item list needs the theme service, and the sheet needs the item list
  // and the pool published. The locale is fixed because the pixel texts depend on its digit
  // grouping.
  void SetUp() override {
    PaneTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    themes_.Write("a-test.ktp", sptest::TestPackage());
    themes_.Write("b-other.ktp",
                  Package("<name>Other</name><author>Bo</author><email>bo@example.org</email>"
                          "<url>https://example.org/other</url><description>Dark wood</description>",
                          {"X", "Y", "Z"}));
    // The odd one out: no author, no shelf picture, a single scheme and a web address that is
    // really a local file, for the link check.
    themes_.Write("c-odd.ktp", Package("<name>Odd</name><url>file:///etc/passwd</url>", {"Only"}, false));
    theme_ = std::make_unique<CQuorObject<kestrunesp::CKestruneTheme>>(themes_.Path(""));
    ASSERT_EQ(theme_->LoadThemes(), S_OK);
    ASSERT_EQ(theme_->SelectTheme(u"a-test.ktp", 1), S_OK);
    items_ = std::make_unique<CQuorObject<WatchedItemList>>(info_, theme_.get());
    quor::Publish<IKestruneItemListController>(items_.get());
    quor::Publish<IKestruneCtlPool>(&pool_);
    // The options must name the same theme and scheme as the service has in use. Scheme 1 is the
    // second one, B, so a sheet that always started at the first would be noticed.
    SetText(InfoBufferOption::ThemeFile, u"a-test.ktp");
    Int(InfoIntOption::ThemeScheme) = 1;
  }
  // Undoes SetUp from the end. The item list holds a plain pointer to the theme service, so it
  // goes first, and the options store it was built with is released last, by the base class.
  void TearDown() override {
    quor::Unpublish<IKestruneCtlPool>();
    quor::Unpublish<IKestruneItemListController>();
    items_.reset();
    theme_.reset();
    QLocale::setDefault(QLocale::c());
    PaneTest::TearDown();
  }

  // A shown sheet over the store and the theme service.
  std::unique_ptr<CDlgOptions> Open() {
    auto sheet = std::make_unique<CDlgOptions>(nullptr, info_, theme_.get());
    sheet->OnInitDialog();
    Show(*sheet);
    return sheet;
  }
  static QString Label(CDlgOptions& sheet, int id) { return sheet.Item<QLabel>(id)->text(); }
  static void ShowTheme(CDlgOptions& sheet) {
    auto* tabs = sheet.findChild<QTabWidget*>();
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
  }
  static void ClickRow(QListWidget* list, int row) {
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list itself. The row has to be scrolled into view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  // Clicks a check box or radio button on its indicator.
  static void Tick(CDlgOptions& sheet, int id) {
    QWidget* box = sheet.Item(id);
    ASSERT_NE(box, nullptr);
    // Aims 8 pixels from the left edge, because the middle of a wide box may lie beyond its text,
    // where a click does nothing.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  }
  static QStringList Rows(QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
  }
  std::u16string CurrentTheme(int* scheme) {
    const char16_t* file = nullptr;
    theme_->GetCurrentTheme(&file, nullptr, scheme);
    return file ? file : u"";
  }

  sptest::PackageFolder themes_;
  std::unique_ptr<CQuorObject<kestrunesp::CKestruneTheme>> theme_;
  std::unique_ptr<CQuorObject<WatchedItemList>> items_;
  RecordingPool pool_;
};

// The position counts thousands of pixels. The expected sizes fit a portrait of 3 by 4 with both
// sides cut down to tens: 240,000 pixels make about 424 by 565, shown as 420x560, and 30,000 make
// exactly 150 by 200.
TEST(OptionSizeTexts, BudgetWithTheLocalesGroupingAndThePortraitSize) {
  const struct {
    QLocale locale;
    int position;
    const char* budget;
    const char* size;
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), 30, "30,000 px", "(150x200)"},
      {QLocale(QLocale::English, QLocale::UnitedStates), 240, "240,000 px", "(420x560)"},
      {QLocale(QLocale::English, QLocale::UnitedStates), 250, "250,000 px", "(430x570)"},
      {QLocale(QLocale::German, QLocale::Germany), 240, "240.000 px", "(420x560)"},
  };
  for (const auto& c : cases) {
    // The default locale is global to the process, and this test has no fixture to restore it, so
    // it is set back after the loop.
    QLocale::setDefault(c.locale);
    EXPECT_EQ(PixelBudgetText(c.position), QString::fromLatin1(c.budget));
    EXPECT_EQ(PictureSizeText(c.position), QString::fromLatin1(c.size));
  }
  QLocale::setDefault(QLocale::c());
}

TEST_F(OptionsTest, GeneralPageShowsAndWritesTheOptions) {
  // Six is binary 110 and its two low bits are 10, so the third choice is shown. OK later stores
  // the choice alone: the option becomes 2 and the higher bit is lost.
  Int(InfoIntOption::CollationOption) = 6;
  Int(InfoIntOption::SingleSearchResultBehavior) = 1;
  Int(InfoIntOption::DoubleClickBehavior) = 0;
  Int(InfoIntOption::UseLVToolTips) = 0;
  Int(InfoIntOption::ImageSizePixels) = 240000;
  auto sheet = Open();
  EXPECT_EQ(sheet->windowTitle(), "Options");
  EXPECT_TRUE(sheet->Button(IDC_OPTIONS_APPLY)->isEnabled()) << "Apply from the first showing";
  auto* collation = sheet->Item<QComboBox>(IDC_OPTIONS_COLLATION);
  EXPECT_EQ(collation->count(), 4);
  EXPECT_EQ(collation->currentIndex(), 2) << "the two low bits of 6";
  EXPECT_TRUE(sheet->Item<QRadioButton>(IDC_OPTIONS_SINGLERESULT_OPEN)->isChecked());
  EXPECT_TRUE(sheet->Item<QRadioButton>(IDC_OPTIONS_DOUBLECLICK_OPEN)->isChecked());
  EXPECT_FALSE(sheet->Item<QCheckBox>(IDC_OPTIONS_TOOLTIPS)->isChecked());
  EXPECT_TRUE(sheet->Item<QCheckBox>(IDC_OPTIONS_SPLASH)->isChecked());
  EXPECT_EQ(Label(*sheet, IDC_OPTIONS_PIXELS), "240,000 px");
  EXPECT_EQ(Label(*sheet, IDC_OPTIONS_PICTURESIZE), "(420x560)");

  // The keys walk the slider to both ends and then one page up from 30. That leaves 31, which OK
  // stores in pixels as 31000.
  auto* slider = sheet->Item<QSlider>(IDC_OPTIONS_IMAGESIZE);
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_EQ(Label(*sheet, IDC_OPTIONS_PIXELS), "250,000 px");
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_EQ(Label(*sheet, IDC_OPTIONS_PIXELS), "30,000 px");
  QTest::keyClick(slider, Qt::Key_PageUp);
  EXPECT_EQ(slider->value(), 31) << "a page is one step";
  // Tooltips start off and the splash screen on, so the two ticks go in opposite directions and
  // the stored values below must be 1 and 0.
  Tick(*sheet, IDC_OPTIONS_TOOLTIPS);
  Tick(*sheet, IDC_OPTIONS_DOUBLECLICK_EDIT);
  Tick(*sheet, IDC_OPTIONS_SPLASH);

  // Looking at the other page keeps what was set here.
  ShowTheme(*sheet);
  sheet->findChild<QTabWidget*>()->setCurrentIndex(0);
  EXPECT_TRUE(sheet->Item<QCheckBox>(IDC_OPTIONS_TOOLTIPS)->isChecked());
  Click(sheet->Button(IDOK));
  EXPECT_EQ(sheet->result(), IDOK);
  EXPECT_EQ(Int(InfoIntOption::CollationOption), 2);
  EXPECT_EQ(Int(InfoIntOption::ImageSizePixels), 31000);
  EXPECT_EQ(Int(InfoIntOption::UseLVToolTips), 1);
  EXPECT_EQ(Int(InfoIntOption::DoubleClickBehavior), 1);
  // Not touched in the sheet, so OK has to write back the value it was opened with.
  EXPECT_EQ(Int(InfoIntOption::SingleSearchResultBehavior), 1);
  EXPECT_EQ(Int(InfoIntOption::EnableSplashScreen), 0);
}

TEST_F(OptionsTest, CancelWritesNothingAndTheLibraryEditionKeepsItsBackupOptions) {
  Int(InfoIntOption::ImageSizePixels) = 240000;
  auto sheet = Open();
  Tick(*sheet, IDC_OPTIONS_SPLASH);
  Click(sheet->Button(IDCANCEL));
  EXPECT_EQ(sheet->result(), IDCANCEL);
  EXPECT_EQ(Int(InfoIntOption::EnableSplashScreen), 1);

  // Set before the second sheet opens. It hides the backup boxes, and OK must then leave their
  // options alone. The two get different values, so writing the same state for both would spoil
  // one of them.
  Int(InfoIntOption::Edition) = 2;
  Int(InfoIntOption::CreateBackup) = 0;
  Int(InfoIntOption::AskBeforeBackup) = 1;
  auto library = Open();
  EXPECT_FALSE(library->Item(IDC_OPTIONS_CREATEBACKUP)->isVisible());
  EXPECT_FALSE(library->Item(IDC_OPTIONS_ASKBACKUP)->isVisible());
  EXPECT_TRUE(library->Item(IDC_OPTIONS_SPLASH)->isVisible());
  Click(library->Button(IDOK));
  EXPECT_EQ(Int(InfoIntOption::CreateBackup), 0);
  EXPECT_EQ(Int(InfoIntOption::AskBeforeBackup), 1);
}

// The theme page is never shown here, so OK must leave it out altogether: no icons stopped and no
// message to the list, not even for choosing the same theme again.
TEST_F(OptionsTest, OkWithoutTheThemePageChangesNoTheme) {
  auto sheet = Open();
  Click(sheet->Button(IDOK));
  int scheme = -1;
  EXPECT_EQ(CurrentTheme(&scheme), u"a-test.ktp");
  EXPECT_EQ(scheme, 1);
  EXPECT_TRUE(items_->stoppedUnder.empty());
  EXPECT_TRUE(pool_.sent.empty());
}

TEST_F(OptionsTest, ThemePageShowsPackagesAndSwitchesAfterStoppingTheIcons) {
  auto sheet = Open();
  ShowTheme(*sheet);
  auto* packages = sheet->Item<QListWidget>(IDC_THEME_PACKAGES);
  auto* schemes = sheet->Item<QListWidget>(IDC_THEME_SCHEMES);
  // The packages come in the order of their file names, a to c, and not of their titles, which
  // would put Odd first.
  EXPECT_EQ(Rows(packages), (QStringList{"Test", "Other", "Odd"}));
  EXPECT_EQ(packages->currentRow(), 0);
  EXPECT_EQ(Rows(schemes), (QStringList{"A", "B"}));
  EXPECT_EQ(schemes->currentRow(), 1) << "the scheme in use";
  EXPECT_EQ(Label(*sheet, IDC_THEME_AUTHOR), "Ann");

  ClickRow(packages, 1);
  EXPECT_EQ(Rows(schemes), (QStringList{"X", "Y", "Z"}));
  EXPECT_EQ(schemes->currentRow(), 0) << "another package starts at its first scheme";
  EXPECT_EQ(Label(*sheet, IDC_THEME_AUTHOR), "Bo");
  EXPECT_EQ(Label(*sheet, IDC_THEME_DESCRIPTION), "Dark wood");

  // The package's links open through the desktop, web and mail addresses only.
  LinkRecorder recorder;
  // The file scheme gets a handler too, so that a local link, if it were followed, would land in
  // the recorder instead of on the real desktop. The third click must add nothing to the two links
  // recorded.
  for (const char* scheme : {"mailto", "https", "file"}) QDesktopServices::setUrlHandler(scheme, &recorder, "open");
  ClickLink(*sheet, IDC_THEME_MAIL);
  ClickLink(*sheet, IDC_THEME_WEB);
  ClickRow(packages, 2);
  ClickLink(*sheet, IDC_THEME_WEB);
  for (const char* scheme : {"mailto", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
  EXPECT_EQ(recorder.opened, (QList<QUrl>{QUrl("mailto:bo@example.org"), QUrl("https://example.org/other")}));
  // The link check moved the selection to the odd package, so the other one is chosen again. That
  // also returns its schemes to the first row, and the third is clicked next.
  ClickRow(packages, 1);

  ClickRow(schemes, 2);
  Click(sheet->Button(IDC_OPTIONS_APPLY));
  int scheme = -1;
  EXPECT_EQ(CurrentTheme(&scheme), u"b-other.ktp");
  EXPECT_EQ(scheme, 2);
  EXPECT_EQ(Text(InfoBufferOption::ThemeFile), u"b-other.ktp");
  EXPECT_EQ(Int(InfoIntOption::ThemeScheme), 2);
  EXPECT_EQ(items_->stoppedUnder, std::vector<std::u16string>{u"a-test.ktp"}) << "icons stopped before the switch";
  // One message in all: a single apply switches the list's view mode once, with 0 as its
  // parameter.
  EXPECT_EQ(pool_.sent, (std::vector<RecordingPool::Sent>{{CTLKIND_LIST, IDC_LIST, UWM_LIST_SETVIEWMODE, 0}}));
  EXPECT_FALSE(sheet->Button(IDC_OPTIONS_APPLY)->isEnabled());
  Click(sheet->Button(IDCANCEL));
}

TEST_F(OptionsTest, AThemeThatCannotBeUsedLeavesThePreviousOneAndTheOptions) {
  auto sheet = Open();
  ShowTheme(*sheet);
  ClickRow(sheet->Item<QListWidget>(IDC_THEME_PACKAGES), 1);
  ClickRow(sheet->Item<QListWidget>(IDC_THEME_SCHEMES), 2);
  // The package changes on disk while the sheet is open: its third scheme is gone.
  themes_.Write("b-other.ktp", Package("<name>Other</name>", {"X"}));
  // The service now knows only scheme X of this package, while the open sheet still lists three
  // and has the third selected. OK therefore asks for index 2, which is no longer there.
  ASSERT_EQ(theme_->LoadThemes(), S_OK);
  Click(sheet->Button(IDOK));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_.front(), u"The chosen theme could not be used; the previous theme stays.");
  int scheme = -1;
  EXPECT_EQ(CurrentTheme(&scheme), u"a-test.ktp");
  EXPECT_EQ(scheme, 1);
  // The options must not run ahead of the service: a refused theme that was stored anyway would be
  // asked for again later.
  EXPECT_EQ(Text(InfoBufferOption::ThemeFile), u"a-test.ktp");
  EXPECT_EQ(Int(InfoIntOption::ThemeScheme), 1);
}

}  // namespace
}  // namespace kestruneui::panes::test

#include "options_test.moc"
