// The change-password dialog's rules for OK, without a library.
#include <QLabel>
#include <QPushButton>

#include "panes/DlgAccounts.h"
#include "panes/PaneDialog.h"
#include "pane_support.h"

namespace kestruneui::panes::test {
namespace {

class ChangePasswordTest : public PaneTest {};

TEST_F(ChangePasswordTest, OkNeedsTheCurrentPasswordAndTwoEqualNewOnes) {
  // The stored login is name, TAB, password. The dialog shows the name in its caption and checks
  // the typed current password against the rest.
  SetText(InfoBufferOption::LoginCredentials, u"anna\tOld pw");
  CDlgChangePassword dialog(nullptr, info_);
  dialog.OnInitDialog();
  Show(dialog);
  EXPECT_NE(dialog.Item<QLabel>(IDC_ACCOUNT_CAPTION)->text().indexOf("anna"), -1);
  struct Case {
    const char* name;
    QString current, password, repeat;
    bool ok;
  };
  // A new password needs three characters and a blank counts as one: "n w" passes, "nw" does not.
  // The current password only has to be filled in for OK to be enabled; whether it is right is
  // found out on the click.
  const Case cases[] = {
      {"all good, blanks allowed", "Old pw", "n w", "n w", true},
      {"new password of two characters", "Old pw", "nw", "nw", false},
      {"current password in other case: said so on OK", "old pw", "new", "new", true},
      {"current password empty", "", "new", "new", false},
      {"repetition differs in case", "Old pw", "new", "NEW", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three fields are retyped for each case, so nothing carries over from the one before.
    Type(dialog.Item<QLineEdit>(IDC_ACCOUNT_CURRENT), c.current);
    Type(dialog.Item<QLineEdit>(IDC_ACCOUNT_PASSWORD), c.password);
    Type(dialog.Item<QLineEdit>(IDC_ACCOUNT_REPEAT), c.repeat);
    EXPECT_EQ(dialog.Button(IDOK)->isEnabled(), c.ok);
  }
  // The wrong current password of the case above: told, nothing closes.
  Type(dialog.Item<QLineEdit>(IDC_ACCOUNT_CURRENT), QStringLiteral("old pw"));
  Type(dialog.Item<QLineEdit>(IDC_ACCOUNT_PASSWORD), QStringLiteral("new"));
  Type(dialog.Item<QLineEdit>(IDC_ACCOUNT_REPEAT), QStringLiteral("new"));
  // Emptied so that the comparison below sees just the box this click brings up, and exactly one
  // of it.
  boxes_.clear();
  Click(dialog.Button(IDOK));
  EXPECT_EQ(boxes_, std::vector<std::u16string>{ResString(IDS_WRONGCURRENTPASSWORD).toStdU16String()});
  EXPECT_TRUE(dialog.isVisible());
  Click(dialog.Button(IDCANCEL));
  EXPECT_EQ(dialog.result(), IDCANCEL);
}

}  // namespace
}  // namespace kestruneui::panes::test
