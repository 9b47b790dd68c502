// MessageBoxW of components without a window shows a Qt message box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include "platform/diag.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"

namespace plat {
namespace {

// Each case goes the whole way from the type flags to the answer: MB_YESNO with a question icon
// must show Yes and No, and choosing No must come back as IDNO. The last case has no icon flag and
// expects no icon.
TEST(QtMessageBoxTest, BoxesShowTheirTextButtonsAndIconAndAnswerTheChosenButton) {
  const struct {
    UINT type;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButton chosen;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok, IDOK},
      {MB_OKCANCEL | MB_ICONERROR, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical, QMessageBox::Cancel,
       IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::No, IDNO},
      {MB_YESNOCANCEL | MB_ICONWARNING, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning,
       QMessageBox::Yes, IDYES},
      {MB_RETRYCANCEL, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::NoIcon, QMessageBox::Retry, IDRETRY},
  };
  QuorSetMessageBoxHook(&ShowQtMessageBox, nullptr);
  for (const auto& c : cases) {
    QMessageBox* shown = nullptr;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon{};
    QString title;
    QString text;
    // The hook runs in place of the modal loop and answers with the chosen button. It copies what
    // the box shows while the box surely exists; later the pointer is only compared with null.
    const plat::ModalHooks previous = plat::SetModalHooks({[&](QDialog* dialog) {
      shown = qobject_cast<QMessageBox*>(dialog);
      // A dialog of another kind leaves `shown` null, which the assertion after the call reports.
      if (!shown) return 0;
      buttons = shown->standardButtons();
      icon = shown->icon();
      title = shown->windowTitle();
      text = shown->text();
      return static_cast<int>(c.chosen);
    }, {}, {}, {}, {}});
    EXPECT_EQ(MessageBoxW(nullptr, u"Something happened.", u"Kestrune", c.type), c.answer) << c.type;
    // The hooks go back before the assertion, because a failing ASSERT leaves the test at once and
    // these lambdas refer to locals of the loop.
    plat::SetModalHooks(previous);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(title, "Kestrune");
    EXPECT_EQ(text, "Something happened.");
  }
  QuorSetMessageBoxHook(nullptr, nullptr);
}

}  // namespace
}  // namespace plat
