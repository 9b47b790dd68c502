// Running the export from the wizard: passes on the worker thread, the
// result page, the refusal to close while running and the mends for exports
// that break off.
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <latch>
#include <stdexcept>

#include "export/ExportRun.h"
#include "IKestruneTreeController.h"
#include "controls/IconListBox.h"
#include "panes/PaneDialog.h"
#include "wizard_support.h"

namespace kestruneui::exportui::testing {
namespace {

// Runs the export wizard against a fake exporter that records its targets and sources. Each
// running test prepares the fake and the answers to message boxes, lets RunTo click through the
// pages, and then waits for the page the wizard should end on. The preparation has to come first,
// because RunTo's last click starts the export. Replacing the fake's body lets a test hold an
// export open or make it throw, while a handler for file addresses catches what would have been
// opened.
template <class T = QWidget>
T* Control(QWidget* sheet, int id) {
  return sheet->findChild<T*>(QString::number(id));
}

// Records what the desktop was asked to open.
class OpenedUrls : public QObject {
  Q_OBJECT
public:
  OpenedUrls() {
    // The handler is found by the slot's name at run time, so renaming the slot means changing
    // this string too.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
  }
  // The desktop services keep a plain pointer to this object, so it must be withdrawn before the
  // object is gone.
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  std::vector<QString> paths;
public slots:
  void Open(const QUrl& url) { paths.push_back(url.toLocalFile()); }
};

// Each test creates its sheet as a local variable, so the sheet is destroyed before the exporter
// and the environment it works with.
struct RunFixture : ::testing::Test {
  // Drives the sheet to the progress page: the format, the split and the
  // HTML index flag, then a target typed into the file page.
  void RunTo(CWizardExport& sheet, int format, const QString& target, bool index = false) {
    sheet.show();
    Control<CIconListBoxCtrl>(&sheet, 1099)->setCurrentRow(format);
    // The pages on the way depend on the format, so the loop presses Next until the file page
    // appears. It needs every page to accept Next with its preset values.
    while (sheet.CurrentPageId() != PAGE_FILE) {
      if (sheet.CurrentPageId() == PAGE_HTML && index) {
        auto* box = Control<QCheckBox>(&sheet, 1120);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
      }
      QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
    }
    QTest::keyClicks(Control<QLineEdit>(&sheet, 1489), target);
    QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
  }
  // Processes events while waiting, for at most the five seconds that qWaitFor takes by default.
  bool WaitForPage(CWizardExport& sheet, int page) {
    return QTest::qWaitFor([&] { return sheet.CurrentPageId() == page; });
  }
  WizardEnvironment environment;
  FakeExporter exporter;
  OpenedUrls opened;
};

TEST_F(RunFixture, OneFileRunsOnceMovesTheBarAndOpensTheFile) {
  const QString target = environment.Desktop() + QStringLiteral("/list.rtf");
  QFile(target).open(QIODevice::WriteOnly);  // what the exporter would have written
  environment.answer = IDYES;                // and it may be replaced
  exporter.records = 4;
  CWizardExport sheet(nullptr, {}, &exporter);
  // A bare name is typed, yet the target expected below is a full path: the wizard puts it in the
  // desktop folder.
  RunTo(sheet, FORMAT_RTF, QStringLiteral("list.rtf"));
  ASSERT_EQ(environment.boxes.size(), 1u) << "the existing file is replaced after a question";
  EXPECT_EQ(sheet.CurrentPageId(), PAGE_PROGRESS);
  EXPECT_FALSE(sheet.CancelButton()->isEnabled());
  ASSERT_TRUE(WaitForPage(sheet, PAGE_RESULT));
  auto* bar = Control<QProgressBar>(&sheet, 1486);
  EXPECT_EQ(bar->maximum(), 4);
  EXPECT_EQ(bar->value(), 4);
  EXPECT_EQ(exporter.targets, std::vector<QString>{target});
  ASSERT_EQ(exporter.exports.size(), 1u);
  EXPECT_EQ(exporter.exports[0].first, EXPORTSOURCE_CATEGORIES);
  EXPECT_EQ(exporter.exports[0].second, std::vector<std::int64_t>{0});  // no tree controller: the category alone
  EXPECT_EQ(Control<QLabel>(&sheet, 1464)->text(),
            QStringLiteral("Kestrune has completed exporting the collection to: ") + target);
  EXPECT_EQ(opened.paths, std::vector<QString>{target});
  EXPECT_TRUE(sheet.FinishButton()->isVisible());
  EXPECT_TRUE(sheet.BackButton()->isEnabled());
  // Back from the result leads to the format page, the start of a new export, and not to the file
  // page just before.
  QTest::mouseClick(sheet.BackButton(), Qt::LeftButton);
  EXPECT_EQ(sheet.CurrentPageId(), PAGE_FORMAT);
  EXPECT_TRUE(sheet.CancelButton()->isEnabled());
}

// The index page is exported first and the folder second, yet the user sees one result and one
// opened folder.
TEST_F(RunFixture, HtmlWithIndexRunsTwoPassesAndShowsOneResult) {
  CWizardExport sheet(nullptr, {}, &exporter);
  RunTo(sheet, FORMAT_HTML, environment.Desktop(), true);
  ASSERT_TRUE(WaitForPage(sheet, PAGE_RESULT));
  EXPECT_EQ(exporter.targets, (std::vector<QString>{environment.Desktop() + QStringLiteral("/index.html"),
                                                     environment.Desktop()}));
  EXPECT_EQ(exporter.exports.size(), 2u);
  EXPECT_EQ(opened.paths, std::vector<QString>{environment.Desktop()}) << "the folder opens once";
}

TEST_F(RunFixture, FailedFilesAreNamedAndNothingOpens) {
  exporter.failed = 2;
  CWizardExport sheet(nullptr, {}, &exporter);
  RunTo(sheet, FORMAT_TXT, QStringLiteral("list.txt"));
  ASSERT_TRUE(WaitForPage(sheet, PAGE_RESULT));
  EXPECT_TRUE(Control<QLabel>(&sheet, 1464)->text().endsWith(panes::FormatResString(3071, 2)));
  EXPECT_TRUE(opened.paths.empty());
}

TEST_F(RunFixture, CloseAndEscapeAreRefusedWhileTheExportRuns) {
  // The first latch tells the test that the export is under way, the second holds it there.
  // Without them the export could be over before the attempts to close.
  std::latch started(1);
  std::latch release(1);
  exporter.body = [&] {
    started.count_down();
    release.wait();
    // This body reports the end itself; the wizard moves to the result page on that callback.
    QuorCallCallback(u"IKestruneExport", EXPORTCB_DONE, 0, 0);
  };
  CWizardExport sheet(nullptr, {}, &exporter);
  RunTo(sheet, FORMAT_RTF, QStringLiteral("list.rtf"));
  // Blocks the test's own thread, which works because the export runs on another one.
  started.wait();
  QTest::keyClick(&sheet, Qt::Key_Escape);
  sheet.close();
  sheet.reject();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(sheet.result(), 0);
  EXPECT_EQ(sheet.CurrentPageId(), PAGE_PROGRESS);
  // The checks above are EXPECTs, so even a failing one gets here. Leaving the test earlier would
  // keep the export waiting for good.
  release.count_down();
  ASSERT_TRUE(WaitForPage(sheet, PAGE_RESULT));
}

TEST_F(RunFixture, AThrowingExportGivesTheButtonsBack) {
  exporter.body = [] { throw std::runtime_error("disk gone"); };
  CWizardExport sheet(nullptr, {}, &exporter);
  RunTo(sheet, FORMAT_CSV, QStringLiteral("list.csv"));
  // A broken-off export leads back to the file page, so the user can try again from there with all
  // buttons working.
  ASSERT_TRUE(WaitForPage(sheet, PAGE_FILE));
  ASSERT_EQ(environment.boxes.size(), 1u);
  EXPECT_EQ(QString::fromStdU16String(environment.boxes[0].text), panes::ResString(3072));
  EXPECT_TRUE(sheet.NextButton()->isEnabled());
  EXPECT_TRUE(sheet.BackButton()->isEnabled());
  EXPECT_TRUE(sheet.CancelButton()->isEnabled());
  EXPECT_FALSE(sheet.IsBusy());
  EXPECT_TRUE(opened.paths.empty());
}

TEST_F(RunFixture, NoReceiverAndNoReferenceAfterTheSheetIsGone) {
  {
    CWizardExport sheet(nullptr, {}, &exporter);
    // One reference belongs to the test and one to the sheet, which must give its own back when it
    // is destroyed.
    EXPECT_EQ(exporter.References(), 2u);
  }
  EXPECT_EQ(exporter.References(), 1u);
  // A callback fails when nobody is registered under the name, which shows that the sheet took its
  // receiver along.
  EXPECT_TRUE(FAILED(QuorCallCallback(u"IKestruneExport", EXPORTCB_DONE, 0, 0)));
  EXPORTPROGRESS progress{};
  EXPECT_TRUE(FAILED(QuorCallCallback(u"IKestruneExport", EXPORTCB_PROGRESS,
                                      reinterpret_cast<std::intptr_t>(&progress), sizeof progress)));
}

}  // namespace
}  // namespace kestruneui::exportui::testing

#include "run_test.moc"
