#pragma once
// The base of the dialogs of this folder: a message window over QDialog laid
// out in code, whose controls are named by their dialog ids, and the helpers
// they share (resource texts, filtered edits, the mini-HTML caption, the
// options store).
#include <QDialog>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

#include "IKestruneInfo.h"
#include "platform/diag.h"
#include "platform/format.h"
#include "platform/ui/message.h"
#include "KestruneRes/ResourceIds.h"

class QBoxLayout;
class QPushButton;

namespace kestruneui {
class CEnhancedEdit;
class CMiniHtmlCtrl;
}  // namespace kestruneui

namespace kestruneui::panes {

// A string of the resource module; empty when it or the string is missing.
QString ResString(UINT id);
// The "|"-separated parts of a string of the resource module, empty parts
// dropped (plat::ResParts).
QStringList ResParts(UINT id);

// The resource string `format` filled printf-style; empty when it does not fit.
template <class... Args>
QString FormatResString(UINT format, const Args&... args) {
  std::u16string text;
  if (!plat::Format(text, ResString(format).toStdU16String(), args...)) return {};
  return QString::fromStdU16String(text);
}

// A warning box (OK) with the resource string `text`.
void ShowWarning(QWidget* owner, UINT text);
// A warning box (OK) with the text.
void ShowWarningText(QWidget* owner, const QString& text);
// Tells that something was done, with the string of the resources.
void ShowInformation(QWidget* owner, UINT text);

// The text height of the message font (SYSINFO_TEXTHEIGHT); 0 when unknown.
int MessageTextHeight();

// A mini-HTML label of the id under parent, with the inner margin of a third
// of the message font's text height on both axes.
CMiniHtmlCtrl* MakeMiniHtmlLabel(QWidget* parent, int id, const QString& markup);

// A text option as it stands; empty when the store or the option is empty.
std::u16string ReadTextOption(IKestruneInfo* options, InfoBufferOption id);
// Resizes the text option to the text and copies the characters in.
bool WriteTextOption(IKestruneInfo* options, InfoBufferOption id, std::u16string_view text);

// Names the widget by its dialog id (its object name) and answers it.
template <class T>
T* NameById(T* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

class CPaneDialog : public plat::MessageWindow<QDialog> {
public:
  explicit CPaneDialog(QWidget* parent);

  // The control of the id (its object name), or null.
  template <class T = QWidget>
  T* Item(int id) const {
    return findChild<T*>(QString::number(id));
  }
  QPushButton* Button(int id) const;

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  // A command of a button (BN_CLICKED), of a child control posting
  // WM_COMMAND, or IDCANCEL for Escape and the close box.
  virtual void OnCommand(int id) = 0;

  // Names the widget by its id and answers it.
  template <class T>
  T* Name(T* widget, int id) {
    return NameById(widget, id);
  }
  // The caption label of the id, with the inner margin of a third of the
  // message font's text height on both axes.
  CMiniHtmlCtrl* MakeCaption(int id, const QString& markup);
  // An enhanced edit of the id that lets only `allowed` in, with the balloon
  // of the refused-character string.
  CEnhancedEdit* MakeFilteredEdit(int id, const QString& allowed, bool password);
  // A password edit of the id: every printable character gets in, the same
  // set wherever a password is set or typed; a control character (a pasted
  // TAB or line break) is refused with a balloon that says so.
  CEnhancedEdit* MakePasswordEdit(int id);
  // A button of the id whose click runs OnCommand(id).
  QPushButton* MakeButton(int id, const QString& text);
  // OK and Cancel at the bottom right of the layout; answers their row.
  QBoxLayout* AddOkCancel(QBoxLayout* layout);

  void reject() override { OnCommand(IDCANCEL); }
};

}  // namespace kestruneui::panes
