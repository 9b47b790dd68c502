#pragma once
// Keeps the keys a text field uses for its own editing from the window's
// shortcuts while the field has the keyboard: Ctrl+A selects the field's
// text and Ctrl+Z takes back its typing, instead of selecting every item or
// undoing a change of the library. The window's other shortcuts (Ctrl+N,
// F1, Ctrl+F ...) work from a field as from anywhere else in the window.
#include <QObject>

class QWidget;

namespace kestrunefrm {

class CFieldKeyGuard final : public QObject {
public:
  // Guards the shortcuts of the window, which owns the guard.
  explicit CFieldKeyGuard(QWidget* window);
  ~CFieldKeyGuard() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* m_window;
};

}  // namespace kestrunefrm
