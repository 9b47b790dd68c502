#pragma once
// Two single-line edits: CAdvEditCtrl with a "..." button inside its frame
// that posts a command to its parent, and CEnhancedEdit with commit on
// Enter/Tab, a grey hint, a history and a character filter.
#include <QLineEdit>
#include <QString>

#include <vector>

#include "platform/ui/message.h"

class QToolButton;

namespace kestruneui {

constexpr UINT WM_ENHANCEDEDIT_COMMIT = 0xF401;

class CAdvEditCtrl : public plat::MessageWindow<QLineEdit> {
public:
  explicit CAdvEditCtrl(QWidget* parent = nullptr) : MessageWindow(parent) {}

  // Puts the button in; each click posts WM_COMMAND (wParam the command id,
  // lParam 0) to the parent window.
  void AttachEllipsisButton();
  QToolButton* EllipsisButton() const { return m_button; }

  int m_commandId = 1003;
  static constexpr int kButtonWidth = 18;

  bool ProcessWindowMessage(UINT, WPARAM, LPARAM, LRESULT&) override { return false; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void PlaceButton();
  QToolButton* m_button = nullptr;
};

class CEnhancedEdit : public plat::MessageWindow<QLineEdit> {
public:
  enum : int {
    OPTION_COMMIT = 1,   // Enter or Tab with text sends WM_ENHANCEDEDIT_COMMIT to the target
    OPTION_HINT = 2,     // the hint, grey and italic, while empty and not focused
    OPTION_HISTORY = 4,  // committed texts are kept; Up and Down recall them
    OPTION_FILTER = 8,   // only allowed characters get in, typed, pasted or dropped
    OPTION_PRINTABLE = 16,  // with OPTION_FILTER: every character but control characters is allowed
  };

  explicit CEnhancedEdit(QWidget* parent = nullptr);

  int m_options = 0;
  QString m_hintText;      // the hint, and the text of the error balloon
  QString m_allowedChars;  // OPTION_FILTER
  HWND m_target = nullptr; // OPTION_COMMIT
  std::vector<QString> m_history;
  int m_historyPos = -1;

  bool ProcessWindowMessage(UINT, WPARAM, LPARAM, LRESULT&) override { return false; }

  // Whether the filter lets the character in.
  bool Allows(QChar c) const;
  // Beeps and shows the error balloon for a refused character.
  void RejectInput();

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  bool HandleKey(int key);
};

}  // namespace kestruneui
