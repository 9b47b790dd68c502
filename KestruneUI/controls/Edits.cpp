/*
 * Input handling for two edits built on QLineEdit. In CEnhancedEdit a key press passes event() and
 * HandleKey first, which may consume it as a commit or a history step; what is left reaches
 * QLineEdit, whose validator judges the resulting text. m_options is read at each use, so options
 * may be set after construction. CAdvEditCtrl keeps its button in place by working out the
 * geometry again on each resize.
 */
#include "Edits.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QValidator>

#include "platform/diag.h"
#include "platform/ui/beep.h"
#include "platform/ui/dc.h"

namespace kestruneui {
namespace {

// Lets a change through only when every character it adds is allowed, so
// typed, pasted and dropped text are filtered alike; a refusal beeps and
// shows the balloon.
class AllowedCharacters final : public QValidator {
public:
  explicit AllowedCharacters(CEnhancedEdit* edit) : QValidator(edit), m_edit(edit) {
    QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_accepted = text; });
  }
  // The change is what lies between the common start and the common end of the old and new text.
  // From "ab" to "axb" both are 1 long, so only "x" is checked; a pure deletion leaves nothing to
  // check.
  State validate(QString& input, int&) const override {
    if (!(m_edit->m_options & CEnhancedEdit::OPTION_FILTER)) return Acceptable;
    qsizetype prefix = 0, suffix = 0;
    while (prefix < input.size() && prefix < m_accepted.size() && input[prefix] == m_accepted[prefix]) ++prefix;
    // Both bounds subtract the prefix so the two runs cannot overlap: from "aa" to "aaa" the
    // prefix is 2, the suffix stays 0 and the third "a" is checked.
    while (suffix < input.size() - prefix && suffix < m_accepted.size() - prefix &&
           input[input.size() - 1 - suffix] == m_accepted[m_accepted.size() - 1 - suffix])
      ++suffix;
    for (const QChar c : QStringView(input).mid(prefix, input.size() - prefix - suffix))
      if (!m_edit->Allows(c)) {
        m_edit->RejectInput();
        return Invalid;
      }
    return Acceptable;
  }

private:
  CEnhancedEdit* m_edit;
  QString m_accepted;  // the text as it stood before the change
};

}  // namespace

void CAdvEditCtrl::AttachEllipsisButton() {
  if (m_button != nullptr) return;
  m_button = new QToolButton(this);
  m_button->setText(QStringLiteral("..."));
  m_button->setCursor(Qt::ArrowCursor);
  m_button->setFocusPolicy(Qt::NoFocus);
  QObject::connect(m_button, &QToolButton::clicked, this, [this] {
    if (parentWidget() != nullptr) PostMessageW(parentWidget(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_commandId), 0), 0);
  });
  // Keeps the text from running under the button.
  setTextMargins(0, 0, kButtonWidth, 0);
  PlaceButton();
  m_button->show();
}

void CAdvEditCtrl::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceButton();
}

void CAdvEditCtrl::PlaceButton() {
  if (m_button == nullptr) return;
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  // With a width of 200 and a frame of 2 the button starts at 180 and ends where the frame begins.
  m_button->setGeometry(width() - frame - kButtonWidth, frame, kButtonWidth, height() - 2 * frame);
}

CEnhancedEdit::CEnhancedEdit(QWidget* parent) : MessageWindow(parent) { setValidator(new AllowedCharacters(this)); }

bool CEnhancedEdit::Allows(QChar c) const {
  if (!(m_options & OPTION_FILTER)) return true;
  // OPTION_PRINTABLE wins over m_allowedChars, which is then not consulted.
  if (m_options & OPTION_PRINTABLE) return c.category() != QChar::Other_Control;
  return m_allowedChars.contains(c);
}

void CEnhancedEdit::RejectInput() {
  MessageBeep(MB_OK);
  QToolTip::showText(mapToGlobal(QPoint(0, height())), m_hintText, this);
}

// Keys are taken in event(): Qt moves the focus on Tab before keyPressEvent.
bool CEnhancedEdit::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (!key->text().isEmpty()) QToolTip::hideText();
    // Keypad Enter arrives with KeypadModifier set, so that modifier has to pass too.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      if (HandleKey(key->key())) {
        e->accept();
        return true;
      }
    }
  }
  return MessageWindow::event(e);
}

bool CEnhancedEdit::HandleKey(int key) {
  const bool commitKey = key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter;
  if ((m_options & OPTION_COMMIT) && m_target != nullptr && !text().isEmpty() && commitKey) {
    // The message carries a pointer into this copy, which stays valid during the call even if the
    // receiver changes the edit's text. The receiver must copy what it wants to keep.
    const QString sent = text();
    SendMessageW(m_target, WM_ENHANCEDEDIT_COMMIT, static_cast<WPARAM>(sent.size()), reinterpret_cast<LPARAM>(sent.utf16()));
    if (m_options & OPTION_HISTORY) {
      m_history.push_back(sent);
      // One past the newest entry, so the next Up recalls the text just committed.
      m_historyPos = static_cast<int>(m_history.size());
    }
    return true;
  }
  // With the history on, Up and Down are consumed even while it is empty; the text then stays as
  // it is.
  if (!(m_options & OPTION_HISTORY) || (key != Qt::Key_Up && key != Qt::Key_Down)) return false;
  if (key == Qt::Key_Up) m_historyPos = std::max(m_historyPos - 1, 0);
  else m_historyPos = std::min(m_historyPos + 1, static_cast<int>(m_history.size()) - 1);
  if (!m_history.empty()) setText(m_history[static_cast<std::size_t>(m_historyPos)]);
  return true;
}

// The hint is painted here: Qt's placeholder would stay while focused.
void CEnhancedEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (!(m_options & OPTION_HINT) || m_hintText.isEmpty() || !text().isEmpty() || hasFocus()) return;
  QPainter painter(this);
  QFont italic = font();
  italic.setItalic(true);
  painter.setFont(italic);
  SetTextColor(&painter, RGB(150, 150, 150));
  const QRect area = contentsRect().adjusted(2, 0, -2, 0);
  RECT box = plat::ToRect(area);
  DrawTextW(&painter, reinterpret_cast<const char16_t*>(m_hintText.utf16()), static_cast<int>(m_hintText.size()), &box,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace kestruneui
