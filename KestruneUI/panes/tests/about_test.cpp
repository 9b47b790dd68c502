// The about dialog: the edition's name and controls, the version of the
// frame component file, and the end code.
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include <fstream>

#include "QuorPublished.h"
#include "panes/DlgAbout.h"
#include "panes/RunDialog.h"
#include "pane_support.h"
#include "platform/module.h"
#include "platform/ui/modal.h"

namespace kestruneui::panes::test {
namespace {

class AboutTest : public PaneTest {};

TEST_F(AboutTest, EditionNameAndVersionOfTheFrameFile) {
  // A frame file beside the program answers the project's version; any other
  // file has no version information and reads as zeros.
  const std::filesystem::path beside = plat::OwnBinaryFolder() / "KestruneFrm-about-test.so";
  // The stream is a temporary, so the file is written and closed before the first dialog looks at
  // it.
  std::ofstream(beside) << "x";
  const QString project = QStringLiteral(" version %1.%2 build %3\n")
                              .arg(KESTRUNE_VERSION_MAJOR)
                              .arg(KESTRUNE_VERSION_MINOR)
                              .arg(KESTRUNE_VERSION_PATCH);
  // Edition 1 expects the home control and edition 2 the library control. The third row repeats
  // edition 2 with a path that does not lie beside the program, so only the version part of its
  // text differs.
  const struct {
    int edition;
    std::filesystem::path file;
    QString version;
    bool home, library;
  } cases[] = {
      {1, beside, "Kestrune Home (64 bit)" + project, true, false},
      {2, beside, "Kestrune Library (64 bit)" + project, false, true},
      {2, std::filesystem::path(root_.path().toStdString()) / "KestruneFrm.so", "Kestrune Library (64 bit) version 0.0 build 0\n", false, true},
  };
  for (const auto& c : cases) {
    // Set before the dialog is built and initialised, so that it can take effect on the name and
    // the controls.
    Int(InfoIntOption::Edition) = c.edition;
    CDlgAbout dialog(nullptr, info_, c.file);
    dialog.OnInitDialog();
    Show(dialog);
    auto* version = dialog.Item<QLabel>(IDC_ABOUT_VERSION);
    EXPECT_EQ(version->text(), c.version);
    EXPECT_TRUE(version->font().bold());
    EXPECT_EQ(dialog.Item(IDC_ABOUT_HOME)->isVisible(), c.home);
    EXPECT_EQ(dialog.Item(IDC_ABOUT_LIBRARY)->isVisible(), c.library);
    EXPECT_FALSE(dialog.Item<QLabel>(IDC_ABOUT_NOTICE)->text().isEmpty());
    // Edition 1 leaves with OK and the others with Cancel; both must end with 0, although the
    // button ids themselves are not 0.
    Click(dialog.Button(c.edition == 1 ? IDOK : IDCANCEL));
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_FALSE(dialog.isVisible());
  }
  std::filesystem::remove(beside);
}

TEST_F(AboutTest, ThePoolsEntryRunsItAndAnswersZero) {
  // RunDialog takes the options from the published services, not from an argument, so they have to
  // be published first.
  quor::Publish<IKestruneInfo>(info_);
  plat::ModalHooks hooks;
  QString shown;
  // The hook takes the place of the modal loop: it shows the dialog, clicks the button named by
  // its id and answers the end code.
  hooks.runDialog = [&](QDialog* dialog) {
    shown = dialog->findChild<QLabel*>("1088")->text();
    dialog->show();
    QTest::mouseClick(dialog->findChild<QPushButton*>("1"), Qt::LeftButton);
    // -7 marks a dialog that the click did not close, which the expected 0 below then catches.
    return dialog->isVisible() ? -7 : dialog->result();
  };
  plat::SetModalHooks(hooks);
  // Starts at a value no correct run gives, so a result that was not written fails the test.
  int result = -99;
  EXPECT_EQ(RunDialog(nullptr, IDD_ABOUT, 0, &result), S_OK);
  // The hook refers to the local `shown`, so it is taken out before the test ends.
  plat::SetModalHooks({});
  quor::Unpublish<IKestruneInfo>();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(shown.contains(" (64 bit) version ")) << shown.toStdString();
}

}  // namespace
}  // namespace kestruneui::panes::test
