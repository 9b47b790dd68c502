// The new-collection task dialog: its texts split from one resource string,
// a warning for a count other than six, and the pressed button as result.
#include <QCommandLinkButton>
#include <QDialog>
#include <QLabel>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "component/ProgramTables.h"
#include "shell/NewCollectionDialog.h"
#include "QuorCom.h"
#include "QuorPtr.h"
#include "platform/diag.h"
#include "platform/ui/modal.h"

namespace kestruneui {
namespace {

// Kept at namespace scope because the debug sink is a plain function, which cannot capture a
// test's locals.
std::vector<std::u16string> debugLines;
void CollectDebugLine(void*, const char16_t* line) { debugLines.emplace_back(line); }

// Shows each dialog run through the modal seam, hands it to `act`, and ends
// it if `act` left it open.
class ScriptedDialogs {
public:
  // The hook keeps its own copy of the function. Clearing the collected lines here gives each new
  // script an empty list to check against.
  explicit ScriptedDialogs(std::function<void(QDialog*)> act) {
    plat::ModalHooks hooks;
    hooks.runDialog = [act](QDialog* d) {
      d->show();
      (void)QTest::qWaitFor([d] { return d->windowHandle() && d->windowHandle()->isExposed(); });
      act(d);
      // Gives the dialog three seconds to close by itself; hiding it after that keeps a script
      // that pressed nothing from hanging the test.
      if (!QTest::qWaitFor([d] { return !d->isVisible(); }, 3000)) d->hide();
      return d->result();
    };
    m_previous = plat::SetModalHooks(hooks);
    QuorSetDebugSink(&CollectDebugLine, nullptr);
    debugLines.clear();
  }
  // Puts back the hooks that were active before, rather than clearing them.
  ~ScriptedDialogs() {
    QuorSetDebugSink(nullptr, nullptr);
    plat::SetModalHooks(m_previous);
  }

private:
  plat::ModalHooks m_previous;
};

// Matches the complete text and returns null if no link has it.
QCommandLinkButton* LinkWithText(QDialog* d, const QString& text) {
  for (QCommandLinkButton* link : d->findChildren<QCommandLinkButton*>())
    if (link->text() == text) return link;
  return nullptr;
}

bool ShowsLabel(QDialog* d, const QString& text) {
  for (QLabel* label : d->findChildren<QLabel*>())
    if (label->text() == text) return true;
  return false;
}

// The text needs six parts: title, instruction, content and three links. "One||Two" leaves five
// once the empty part is dropped, so the third link is blank. With seven parts the last one,
// "Four", gets no link. Both wrong counts log the warning, yet the dialog still runs and returns
// S_OK.
TEST(NewCollectionDialog, TextsAndWarningByPartCount) {
  const struct {
    std::u16string texts;
    bool warned;
    QStringList links;  // the three command links' texts, in order
  } cases[] = {
      {u"T|Instruction|Content|One|Two|Three", false, {"One", "Two", "Three"}},
      {u"T|Instruction|Content|One||Two", true, {"One", "Two", ""}},  // empty parts are dropped
      {u"T|Instruction|Content|One|Two|Three|Four", true, {"One", "Two", "Three"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromStdU16String(c.texts).toStdString());
    QStringList shown;
    bool instructionShown = false;
    // Made anew for each case, so the warning of one case cannot show up in the next.
    ScriptedDialogs script([&](QDialog* d) {
      for (QCommandLinkButton* link : d->findChildren<QCommandLinkButton*>()) shown << link->text();
      instructionShown = ShowsLabel(d, "Instruction") && d->windowTitle() == "T";
      QTest::keyClick(d, Qt::Key_Escape);
    });
    QWidget owner;
    int result = -99;
    ASSERT_EQ(RunNewCollectionDialog(&owner, c.texts, &result), S_OK);
    EXPECT_EQ(result, IDCANCEL) << "Escape answers Cancel";
    EXPECT_EQ(shown, c.links);
    EXPECT_TRUE(instructionShown);
    // The comparison covers the whole list, so a repeated warning or an extra line fails too.
    const std::vector<std::u16string> warning = {u"Warning: IDS_DLG_NEWCOLLECTION split count is not 6."};
    EXPECT_EQ(debugLines, c.warned ? warning : std::vector<std::u16string>{});
  }
}

// Goes through the pool instead of calling the dialog function, so the texts come from the
// resource, which must be loaded first.
TEST(NewCollectionDialog, ThePoolAnswersTheClickedCommandLink) {
  ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
  auto pool = quor::RootPtr<IKestruneDlgPool>(static_cast<IKestruneDlgPool*>(
      QuorNewObject<CProgramDlgPool, IKestruneDlgPool>()));
  QStringList links;
  ScriptedDialogs script([&](QDialog* d) {
    for (QCommandLinkButton* link : d->findChildren<QCommandLinkButton*>()) links << link->text();
    EXPECT_TRUE(d->findChildren<QCommandLinkButton*>().value(1)->isDefault());
    // If no link has this text, nothing is clicked and the script hides the dialog after its wait;
    // the check of the link texts below then fails.
    if (QCommandLinkButton* second = LinkWithText(d, "Collection from the selection")) {
      QTest::mouseClick(second, Qt::LeftButton);
    }
  });
  QWidget owner;
  int result = -99;
  ASSERT_EQ(pool->DoModal(&owner, IDD_NEWCOLLECTION, 0, &result), S_OK);
  EXPECT_EQ(links, (QStringList{"Empty collection", "Collection from the selection", "Collection from a search"}));
  // This is the code of the second link, so the result tells which link was pressed and not merely
  // that the dialog was accepted.
  EXPECT_EQ(result, 101);
  EXPECT_TRUE(debugLines.empty()) << "the shipped text has six parts";
}

}  // namespace
}  // namespace kestruneui
