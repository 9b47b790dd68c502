#include "WideKeyText.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWebEngineView>

#include <algorithm>

namespace kestruneui {
namespace {

class CWideKeyText : public QObject {
public:
  explicit CWideKeyText(QWebEngineView* view) : QObject(view), m_view(view) { qApp->installEventFilter(this); }

  // Key presses go to the widget the page draws on, the view's focus proxy,
  // which is the engine's own: it is only compared, never called. The view
  // is kept as a plain widget: focus moves while it is being destroyed, when
  // it is no longer a web view.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !m_view || watched != m_view->focusProxy()) return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); })) return false;
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(watched, &commit);
    return true;
  }

private:
  QPointer<QWidget> m_view;
};

}  // namespace

void KeepWideKeyText(QWebEngineView* view) { new CWideKeyText(view); }

}  // namespace kestruneui
