// The export wizard's route through its pages, driven through the real sheet,
// and the file page's rules about the target.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "export/ExportWizard.h"
#include "controls/IconListBox.h"
#include "panes/PaneDialog.h"
#include "platform/ui/modal.h"
#include "wizard_support.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui::exportui::testing {
namespace {

// One format and the page ids a walk with Next must show, with the start page and the file page
// both in the list.
struct Route {
  int format;
  std::vector<int> forward;  // from the format page to the file page
};
const Route kRoutes[] = {
    {FORMAT_RTF, {PAGE_FORMAT, PAGE_SCOPE, PAGE_FIELDS, PAGE_FILE}},
    {FORMAT_CSV, {PAGE_FORMAT, PAGE_CSV, PAGE_SCOPE, PAGE_FIELDS, PAGE_FILE}},
    {FORMAT_HTML, {PAGE_FORMAT, PAGE_HTML, PAGE_SCOPE, PAGE_FIELDS, PAGE_FILE}},
    {FORMAT_TXT, {PAGE_FORMAT, PAGE_SCOPE, PAGE_FIELDS, PAGE_FILE}},
    {FORMAT_PNG, {PAGE_FORMAT, PAGE_SHELF, PAGE_SCOPE, PAGE_FILE}},
};

// Back skips the option pages of CSV, and skips the fields page of PNG.
std::vector<int> BackRoute(int format) {
  // RTF, CSV and TXT share the default. For CSV that makes the way back one page shorter than the
  // way there: PAGE_CSV is visited going forward but not on the return.
  switch (format) {
    case FORMAT_HTML: return {PAGE_FILE, PAGE_FIELDS, PAGE_SCOPE, PAGE_HTML, PAGE_FORMAT};
    case FORMAT_PNG: return {PAGE_FILE, PAGE_SCOPE, PAGE_SHELF, PAGE_FORMAT};
    default: return {PAGE_FILE, PAGE_FIELDS, PAGE_SCOPE, PAGE_FORMAT};
  }
}

// Finds a control by its object name, which is the resource id in decimal, so 1099 is looked up as
// "1099". The search covers children on pages that are not showing. The result is null if the id
// is missing or the widget has another type, and callers use it unchecked.
template <class T = QWidget>
T* Control(QWidget* sheet, int id) {
  return sheet->findChild<T*>(QString::number(id));
}

// Check boxes and radio buttons take clicks only over their mark and text.
void ClickMark(QAbstractButton* button) {
  // Six pixels from the left edge at half height lands on the mark. The default position would be
  // the widget's centre, which can lie beyond the text of a wide button.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

TEST(ExportRoute, TableEndsAndRestarts) {
  // Counting from FORMAT_RTF to FORMAT_PNG relies on the format constants being consecutive.
  for (int format = FORMAT_RTF; format <= FORMAT_PNG; ++format) {
    // A step of 0 means that there is no page in that direction.
    EXPECT_EQ(ExportStep(PAGE_FORMAT, format, Step::Back), 0);
    EXPECT_EQ(ExportStep(PAGE_FILE, format, Step::Next), PAGE_PROGRESS);
    EXPECT_EQ(ExportStep(PAGE_PROGRESS, format, Step::Next), PAGE_RESULT);
    EXPECT_EQ(ExportStep(PAGE_PROGRESS, format, Step::Back), 0);
    EXPECT_EQ(ExportStep(PAGE_RESULT, format, Step::Next), 0);
    // Back from the result starts over at the format page and does not return to the progress
    // page.
    EXPECT_EQ(ExportStep(PAGE_RESULT, format, Step::Back), PAGE_FORMAT);
  }
}

// Every format with the index flag off and on, both ways, through the pages'
// own widgets.
TEST(ExportWizard, NextAndBackFollowTheFormatWhateverTheIndexFlag) {
  WizardEnvironment environment;
  FakeExporter exporter;
  for (const Route& route : kRoutes) {
    for (bool index : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "format " << route.format << " index " << index);
      // A new sheet for each combination keeps the choices of one walk out of the next.
      CWizardExport sheet(nullptr, {}, &exporter);
      sheet.show();
      // The list row is the format constant itself, so the rows must stay in the order of the
      // constants.
      Control<CIconListBoxCtrl>(&sheet, 1099)->setCurrentRow(route.format);
      std::vector<int> seen{sheet.CurrentPageId()};
      // The limit of 10 pages ends the loop if Next stops moving. The comparison below then fails
      // and the test does not hang.
      while (sheet.CurrentPageId() != PAGE_FILE && seen.size() < 10) {
        // The box is clicked while its page is showing, just before Next leaves it. Formats
        // without the HTML page make the same walk in both passes.
        if (sheet.CurrentPageId() == PAGE_HTML && index) ClickMark(Control<QCheckBox>(&sheet, 1120));
        QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
        seen.push_back(sheet.CurrentPageId());
      }
      EXPECT_EQ(seen, route.forward);
      std::vector<int> back{sheet.CurrentPageId()};
      // The walk back ends where Back is disabled, which must be the format page, since BackRoute
      // ends there.
      while (sheet.BackButton()->isEnabled() && back.size() < 10) {
        QTest::mouseClick(sheet.BackButton(), Qt::LeftButton);
        back.push_back(sheet.CurrentPageId());
      }
      EXPECT_EQ(back, BackRoute(route.format));
    }
  }
}

TEST(ExportWizard, ChoicePagesFillTheirState) {
  WizardEnvironment environment;
  FakeExporter exporter;
  CWizardExport sheet(nullptr, {}, &exporter);
  sheet.show();
  // A reference, so the checks below read the sheet's state as it is after each click.
  const ExportState& state = sheet.State();
  // Sort direction flips its arrow.
  auto* direction = Control<QPushButton>(&sheet, 1003);
  EXPECT_EQ(direction->text(), QStringLiteral("\u02C4"));
  QTest::mouseClick(direction, Qt::LeftButton);
  EXPECT_EQ(direction->text(), QStringLiteral("\u02C5"));
  EXPECT_EQ(state.choices.sortDirection, 1);

  // CSV: the comma is proposed; "other" with an empty box gives an empty
  // separator; typing alone changes nothing until a button is clicked.
  Control<CIconListBoxCtrl>(&sheet, 1099)->setCurrentRow(FORMAT_CSV);
  QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
  ASSERT_EQ(sheet.CurrentPageId(), PAGE_CSV);
  EXPECT_EQ(state.choices.csvSeparator, QStringLiteral(","));
  EXPECT_TRUE(Control<QRadioButton>(&sheet, 1121)->isChecked());
  ClickMark(Control<QRadioButton>(&sheet, 1123));
  EXPECT_EQ(state.choices.csvSeparator, QString());
  QTest::keyClicks(Control<QLineEdit>(&sheet, 1097), QStringLiteral("|x"));
  EXPECT_EQ(state.choices.csvSeparator, QString());
  // The button is already checked, and clicking it again is what reads the box. Of "|x" only the
  // first character is taken, so the separator becomes "|".
  ClickMark(Control<QRadioButton>(&sheet, 1123));
  EXPECT_EQ(state.choices.csvSeparator, QStringLiteral("|"));
  ClickMark(Control<QRadioButton>(&sheet, 1119));
  EXPECT_EQ(state.choices.csvSeparator, QStringLiteral("\t"));

  // HTML: the index flag limits the styles to six and resets the choice.
  QTest::mouseClick(sheet.BackButton(), Qt::LeftButton);
  // One Back was enough, because the CSV page comes directly after the format page.
  Control<CIconListBoxCtrl>(&sheet, 1099)->setCurrentRow(FORMAT_HTML);
  QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
  ASSERT_EQ(sheet.CurrentPageId(), PAGE_HTML);
  auto* styles = Control<QComboBox>(&sheet, 1079);
  // Index 5 needs at least six entries. With fewer, the next line would not select a style and the
  // reset could not be seen.
  ASSERT_GE(styles->count(), 6);
  // The last of the first six styles still exists after the list is cut to six, so its change to 0
  // shows a real reset and not just an index that fell off the end.
  styles->setCurrentIndex(5);
  EXPECT_EQ(state.choices.htmlStyle, 5);
  ClickMark(Control<QCheckBox>(&sheet, 1120));
  EXPECT_TRUE(state.choices.htmlIndex);
  EXPECT_EQ(styles->count(), 6);
  EXPECT_EQ(styles->currentIndex(), 0);
  EXPECT_EQ(state.choices.htmlStyle, 0);

  // Scope: with no selected item only a category can be chosen.
  QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
  ASSERT_EQ(sheet.CurrentPageId(), PAGE_SCOPE);
  // The sheet was built with an empty item list, so the choice for selected items is disabled and
  // the other one is checked.
  EXPECT_FALSE(Control<QRadioButton>(&sheet, 1602)->isEnabled());
  EXPECT_TRUE(Control<QRadioButton>(&sheet, 1601)->isChecked());
  EXPECT_EQ(state.source, 0);
}

// One target typed on the file page and what Next must do with it. When passes is true, message is
// 0 and is not looked at.
struct FileCase {
  const char* name;
  int split;             // 1: a folder is asked for
  QString text;          // typed; "%D" stands for the desktop
  bool passes;
  unsigned message;      // the refusal's resource string
};

TEST(ExportWizard, FilePageTakesDesktopNamesAndRefusesUnusableTargets) {
  WizardEnvironment environment;
  const QString desktop = environment.Desktop();
  // The slash and the filler bring the whole path to exactly 1500 characters: a desktop path of 30
  // leaves 1469 for the name.
  const QString longPath = desktop + u'/' + QString(1500 - desktop.size() - 1, u'n');
  const FileCase cases[] = {
      {"a bare name is a file on the desktop", 0, QStringLiteral("report.rtf"), true, 0},
      {"a cleared box names the desktop: no file", 0, QString(), false, 3022},
      {"a cleared box names the desktop: a folder", 1, QString(), true, 0},
      {"a file in a missing folder", 0, desktop + QStringLiteral("/missing/a.rtf"), false, 3022},
      {"a missing folder", 1, desktop + QStringLiteral("/missing"), false, 3021},
      {"a folder where a file is asked for", 0, environment.Home() + QStringLiteral("/Desktop"), false, 3022},
      {"1,500 characters are refused, never cut", 0, longPath, false, 3070},
      {"1,500 characters are refused for a folder too", 1, longPath, false, 3070},
  };
  FakeExporter exporter;
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The environment is shared by all cases, so boxes of an earlier refusal must not be counted
    // here.
    environment.boxes.clear();
    CWizardExport sheet(nullptr, {}, &exporter);
    sheet.show();
    Control<QComboBox>(&sheet, 1502)->setCurrentIndex(c.split);
    // Three clicks cross a route of four pages, such as format, scope, fields, file. The sheet is
    // left on the format it starts with, and the assertion below confirms the arrival.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
    ASSERT_EQ(sheet.CurrentPageId(), PAGE_FILE);
    auto* edit = Control<QLineEdit>(&sheet, 1489);
    QTest::keyClicks(edit, QStringLiteral("x"));  // a change, so that clearing is one too
    edit->selectAll();
    // Typing an empty string sends no keys and would leave the selected "x" in place, so the empty
    // case deletes the selection.
    if (c.text.isEmpty())
      QTest::keyClick(edit, Qt::Key_Delete);
    else
      QTest::keyClicks(edit, c.text);
    EXPECT_TRUE(sheet.NextButton()->isEnabled());
    // Text with a slash is taken as a full path, and other text is put under the desktop.
    // "report.rtf" becomes the desktop path plus "/report.rtf", and an empty box gives the desktop
    // path with a trailing slash.
    const QString expectedPath = c.text.contains(u'/') ? c.text : desktop + u'/' + c.text;
    EXPECT_EQ(sheet.State().choices.path, expectedPath);
    EXPECT_EQ(edit->text(), c.text) << "the box keeps what was typed";
    QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
    if (c.passes) {
      EXPECT_TRUE(environment.boxes.empty());
      EXPECT_EQ(sheet.CurrentPageId(), PAGE_PROGRESS);
    } else {
      // An assertion and not an expectation, because the lines below read boxes[0].
      ASSERT_EQ(environment.boxes.size(), 1u);
      EXPECT_EQ(environment.boxes[0].caption, u"Kestrune");
      EXPECT_EQ(environment.boxes[0].type, MB_OK | MB_ICONERROR);
      EXPECT_EQ(QString::fromStdU16String(environment.boxes[0].text),
                panes::FormatResString(c.message, expectedPath.toStdU16String().c_str()))
          << "the message names the whole path";
      EXPECT_EQ(sheet.CurrentPageId(), PAGE_FILE);
    }
  }
}

TEST(ExportRoute, FileTargetsTakeTheExtensionOfTheFormat) {
  // A known extension is swapped whatever its case, and .htm counts as one, so library.HTML
  // becomes library.csv. An ending such as .final is part of the name and stays. Dots in folder
  // names are ignored, a name that is nothing but ".csv" has no extension to swap, and a path
  // ending in a slash has no name.
  const struct {
    const char* path;
    int format;
    const char* named;
  } cases[] = {
      {"/d/library.csv", FORMAT_HTML, "/d/library.html"}, {"/d/library.HTML", FORMAT_CSV, "/d/library.csv"},
      {"/d/a.b/list.htm", FORMAT_TXT, "/d/a.b/list.txt"}, {"/d/shelf.png", FORMAT_RTF, "/d/shelf.rtf"},
      {"/d/list", FORMAT_CSV, "/d/list"},                 {"/d/list.final", FORMAT_CSV, "/d/list.final"},
      {"/d/a.csv/list", FORMAT_TXT, "/d/a.csv/list"},     {"/d/.csv", FORMAT_TXT, "/d/.csv"},
      {"/d/", FORMAT_PNG, "/d/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithFormatExtension(QString::fromLatin1(c.path), c.format), QString::fromLatin1(c.named)) << c.path;
}

// A name kept from an export in another format takes the new format's
// extension, so that export's file is not the target; an existing target is
// replaced only after a yes.
TEST(ExportWizard, FilePageFollowsTheFormatAndAsksBeforeReplacing) {
  WizardEnvironment environment;
  const QString desktop = environment.Desktop();
  // Leaves an empty file on the desktop for the wizard to find. The temporary QFile closes it at
  // the end of the statement.
  QFile(desktop + QStringLiteral("/list.csv")).open(QIODevice::WriteOnly);
  FakeExporter exporter;
  CWizardExport sheet(nullptr, {}, &exporter);
  sheet.show();
  Control<CIconListBoxCtrl>(&sheet, 1099)->setCurrentRow(FORMAT_CSV);
  // Four clicks, since the CSV and HTML routes have five pages, one more than the route of RTF.
  for (int i = 0; i < 4; ++i) QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
  ASSERT_EQ(sheet.CurrentPageId(), PAGE_FILE);
  auto* edit = Control<QLineEdit>(&sheet, 1489);
  QTest::keyClicks(edit, QStringLiteral("list.csv"));
  // The hook returns this value when the box is raised, so it has to be set before the click.
  environment.answer = IDNO;
  QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
  ASSERT_EQ(environment.boxes.size(), 1u);
  EXPECT_EQ(environment.boxes[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(QString::fromStdU16String(environment.boxes[0].text),
            panes::FormatResString(IDS_TARGETEXISTS, (desktop + QStringLiteral("/list.csv")).toStdU16String().c_str()));
  // After a no the wizard stays on the file page, and the same Next can be tried again with a yes.
  EXPECT_EQ(sheet.CurrentPageId(), PAGE_FILE);
  environment.answer = IDYES;
  QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
  // The result page appears once the exporter's callbacks have been handled, so the test keeps
  // events running until then.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.CurrentPageId() == PAGE_RESULT; }));

  // Back from the result to the format page: the same items as a web page.
  QTest::mouseClick(sheet.BackButton(), Qt::LeftButton);
  Control<CIconListBoxCtrl>(&sheet, 1099)->setCurrentRow(FORMAT_HTML);
  for (int i = 0; i < 4; ++i) QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
  ASSERT_EQ(sheet.CurrentPageId(), PAGE_FILE);
  // The edit belongs to the same sheet and kept "list.csv" from the first round. Arriving with
  // HTML chosen changed its text as well as the stored path.
  EXPECT_EQ(edit->text(), QStringLiteral("list.html"));
  EXPECT_EQ(sheet.State().choices.path, desktop + QStringLiteral("/list.html"));
  // Drops the questions about list.csv, so that an empty list proves that none was asked about
  // list.html.
  environment.boxes.clear();
  QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
  EXPECT_TRUE(environment.boxes.empty()) << "no such file yet: nothing to ask";
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.CurrentPageId() == PAGE_RESULT; }));
  // Exactly two targets: the click answered with no never reached SetOptions. FakeExporter creates
  // no files, so list.html was still absent when Next was clicked.
  EXPECT_EQ(exporter.targets,
            (std::vector<QString>{desktop + QStringLiteral("/list.csv"), desktop + QStringLiteral("/list.html")}));
}

TEST(ExportWizard, EllipsisAsksForAFolderOrAFileOfTheFormat) {
  WizardEnvironment environment;
  std::vector<QString> asked;
  plat::ModalHooks hooks;
  // The hooks stand in for the system dialogs: they note what was asked for and return a fixed
  // path at once.
  hooks.folder = [&](QWidget*, const QString& title, const QString&) {
    asked.push_back(QStringLiteral("folder:") + title);
    return QStringLiteral("/tmp");
  };
  hooks.saveFile = [&](QWidget*, const QString&, const QString& filter, const QString&, const QString& suffix) {
    // Joins filter and suffix into one string to compare. A filter ending in "*.csv|" and the
    // suffix "csv" give "*.csv|.csv".
    asked.push_back(filter + u'.' + suffix);
    return QStringLiteral("/tmp/list.csv");
  };
  const plat::ModalHooks previous = plat::SetModalHooks(hooks);
  FakeExporter exporter;
  // The file case runs first and the folder case second, which fixes the order of the entries in
  // asked.
  for (int split : {0, 1}) {
    CWizardExport sheet(nullptr, {}, &exporter);
    sheet.show();
    Control<CIconListBoxCtrl>(&sheet, 1099)->setCurrentRow(FORMAT_CSV);
    Control<QComboBox>(&sheet, 1502)->setCurrentIndex(split);
    for (int i = 0; i < 4; ++i) QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
    ASSERT_EQ(sheet.CurrentPageId(), PAGE_FILE);
    auto* edit = Control<QLineEdit>(&sheet, 1489);
    // The ellipsis is a tool button inside the line edit, so it is found as the edit's child and
    // not by an id.
    QTest::mouseClick(edit->findChild<QToolButton*>(), Qt::LeftButton);
    const QString chosen = split ? QStringLiteral("/tmp") : QStringLiteral("/tmp/list.csv");
    // The chosen path may reach the box after the click has returned, so it is waited for before
    // the state is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->text() == chosen; }));
    EXPECT_EQ(sheet.State().choices.path, chosen);
    EXPECT_TRUE(sheet.NextButton()->isEnabled());
  }
  // The lambdas refer to the local asked, so the earlier hooks go back in before it ends.
  plat::SetModalHooks(previous);
  EXPECT_EQ(asked, (std::vector<QString>{QStringLiteral("Comma Separated Files (*.csv)|*.csv|.csv"),
                                         QStringLiteral("folder:Choose the folder for the exported files")}));
}

}  // namespace
}  // namespace kestruneui::exportui::testing
