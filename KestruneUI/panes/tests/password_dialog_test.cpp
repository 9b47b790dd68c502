// The change-password dialog's rules for OK, without a library.
#include <QLabel>
#include <QPushButton>

#include "DlgAccounts.h"
#include "pane_support.h"

namespace kestruneui::panes::test {
namespace {

class ChangePasswordTest : public PaneTest {};

TEST_F(ChangePasswordTest, OkNeedsTheCurrentPasswordAndTwoEqualNewOnes) {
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
  const Case cases[] = {
      {"all good, blanks allowed", "Old pw", "n w", "n w", true},
      {"new password of two characters", "Old pw", "nw", "nw", false},
      {"current password in other case", "old pw", "new", "new", false},
      {"current password empty", "", "new", "new", false},
      {"repetition differs in case", "Old pw", "new", "NEW", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Type(dialog.Item<QLineEdit>(IDC_ACCOUNT_CURRENT), c.current);
    Type(dialog.Item<QLineEdit>(IDC_ACCOUNT_PASSWORD), c.password);
    Type(dialog.Item<QLineEdit>(IDC_ACCOUNT_REPEAT), c.repeat);
    EXPECT_EQ(dialog.Button(IDOK)->isEnabled(), c.ok);
  }
  Click(dialog.Button(IDCANCEL));
  EXPECT_EQ(dialog.result(), IDCANCEL);
}

}  // namespace
}  // namespace kestruneui::panes::test
