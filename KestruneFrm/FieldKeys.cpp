#include "FieldKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kestrunefrm {
namespace {

// A line edit, a spin box, a text edit that is not read-only, or a widget (a
// web page's view) whose focused part takes input.
bool TakesText(const QWidget& widget) {
  // A password field takes no input method but is a text field all the same.
  if (qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget)) return true;
  if (const auto* edit = qobject_cast<const QTextEdit*>(&widget)) return !edit->isReadOnly();
  if (const auto* edit = qobject_cast<const QPlainTextEdit*>(&widget)) return !edit->isReadOnly();
  return widget.inputMethodQuery(Qt::ImEnabled).toBool();
}

bool IsTextFieldKey(const QKeyEvent& key) {
  static constexpr QKeySequence::StandardKey kEditing[] = {
      QKeySequence::SelectAll, QKeySequence::Undo,  QKeySequence::Redo,   QKeySequence::Copy,
      QKeySequence::Cut,       QKeySequence::Paste, QKeySequence::Delete,
  };
  for (QKeySequence::StandardKey standard : kEditing)
    if (key.matches(standard)) return true;
  // Redo as both conventions press it, whatever the desktop's key scheme says.
  const QKeyCombination combination = key.keyCombination();
  return combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
         combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

}  // namespace

CFieldKeyGuard::CFieldKeyGuard(QWidget* window) : QObject(window), m_window(window) {
  qApp->installEventFilter(this);
}

CFieldKeyGuard::~CFieldKeyGuard() { qApp->removeEventFilter(this); }

bool CFieldKeyGuard::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride) return false;
  // Sent before a key may run a shortcut, to the focused object (inside a
  // web page no widget): the widget that has the keyboard is judged.
  const QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != m_window || !IsTextFieldKey(*static_cast<QKeyEvent*>(event)) || !TakesText(*focus))
    return false;
  event->accept();  // the key goes to the field as a key press
  return true;
}

}  // namespace kestrunefrm
