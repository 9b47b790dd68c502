// A test-only observer preloaded into the program by the end-to-end runner
// (LD_PRELOAD). It performs no action in the program: it answers questions
// over a Unix socket about what is on the screen (windows, widgets by object
// name, class or text, item view rows, text view links, menu entries, web
// page text and element rectangles, texts a widget paints itself, texts
// drawn into pictures), so the runner knows where to click. The input itself
// comes from the X server (xdotool).
//
// Protocol: one JSON object per line in each direction.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <mutex>

namespace {

constexpr int kMaxRows = 400;

// Texts a widget drew at its last paint, with where (widget coordinates) and
// in which colour: owner-drawn panes show their texts only as pixels.
struct PaintedText {
  QString text;
  QRect rect;
  QColor colour;
};
QHash<const QWidget*, QList<PaintedText>> g_painted;
QPointer<QWidget> g_painting;  // the widget whose paint event runs

// Texts drawn into pictures rather than on a widget (an item's shelf picture
// carries its title), from any thread, oldest first: such pictures are made
// in the background and reach the screen only as pixels.
constexpr qsizetype kMaxPictureTexts = 2000;
std::mutex g_pictureLock;
QStringList g_pictureTexts;

// Notes which widget paints, and forgets its texts of the paint before.
class PaintWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (!g_painted.contains(widget))
        connect(widget, &QObject::destroyed, this, [widget] { g_painted.remove(widget); });
      g_painted[widget].clear();
      g_painting = widget;
    }
    return false;
  }
};

QString Plain(QString text) {
  // Menu and button texts carry '&' for their access keys and '\t' before a shortcut.
  text = text.section(u'\t', 0, 0);
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(u'&');
  text.replace(u'\x01', u'&');
  return text;
}

QString WidgetText(const QWidget* w) {
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return Plain(b->text());
  if (auto* l = qobject_cast<const QLabel*>(w)) return Plain(l->text());
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->toPlainText();
  // Pictures in a text view (check boxes of a page) have no text.
  if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText().remove(QChar::ObjectReplacementCharacter);
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return Plain(g->title());
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
  if (auto* s = qobject_cast<const QStatusBar*>(w)) return s->currentMessage();
  if (w->isWindow()) return w->windowTitle();
  return {};
}

void AddRows(const QAbstractItemView* view, const QModelIndex& parent, const QString& prefix, QJsonArray& rows) {
  const QAbstractItemModel* model = view->model();
  if (!model) return;
  const int columns = model->columnCount(parent);
  for (int r = 0; r < model->rowCount(parent) && rows.size() < kMaxRows; ++r) {
    const QModelIndex index = model->index(r, 0, parent);
    QStringList cells;
    for (int c = 0; c < columns; ++c) cells << model->index(r, c, parent).data(Qt::DisplayRole).toString();
    const QString path = prefix.isEmpty() ? cells.value(0) : prefix + u'/' + cells.value(0);
    QJsonObject row{{"path", path}, {"cells", QJsonArray::fromStringList(cells)},
                    {"selected", view->selectionModel() && view->selectionModel()->isSelected(index)}};
    rows.append(row);
    if (model->hasChildren(index)) AddRows(view, index, path, rows);
  }
}

QJsonObject Describe(QWidget* w) {
  const QPoint origin = w->mapToGlobal(QPoint(0, 0));
  QJsonObject o{{"class", QString::fromLatin1(w->metaObject()->className())},
                {"name", w->objectName()},
                {"text", WidgetText(w)},
                {"visible", w->isVisible()},
                {"enabled", w->isEnabled()},
                {"focus", w->hasFocus()},
                {"x", origin.x()}, {"y", origin.y()}, {"w", w->width()}, {"h", w->height()},
                {"window", w->window()->windowTitle()}};
  if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) o["checked"] = b->isChecked();
  if (auto* g = qobject_cast<QGroupBox*>(w); g && g->isCheckable()) o["checked"] = g->isChecked();
  if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
    QJsonArray rows;
    AddRows(v, v->rootIndex(), QString(), rows);
    o["rows"] = rows;
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    QJsonArray entries;
    for (int i = 0; i < c->count(); ++i) entries.append(c->itemText(i));
    o["entries"] = entries;
  }
  if (auto* t = qobject_cast<QTabBar*>(w)) {
    QJsonArray tabs;
    for (int i = 0; i < t->count(); ++i) tabs.append(Plain(t->tabText(i)));
    o["tabs"] = tabs;
    o["current"] = t->currentIndex();
  }
  if (auto* view = qobject_cast<QWebEngineView*>(w)) o["url"] = view->url().toString();
  return o;
}

// Visible top-level widgets, the active one and modal ones first (the one on
// top of several modal dialogs first of them), popups (menus) before all.
QList<QWidget*> Windows() {
  QList<QWidget*> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) windows << w;
  auto rank = [](QWidget* w) {
    if (w == QApplication::activePopupWidget()) return 0;
    if (w == QApplication::activeModalWidget()) return 1;
    if (w->isModal()) return 2;
    if (w == QApplication::activeWindow()) return 3;
    return 4;
  };
  std::stable_sort(windows.begin(), windows.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
  return windows;
}

// The window a request names by a part of its title; none named: the topmost
// (popup, else modal, else active) window.
QWidget* FindWindow(const QJsonObject& request) {
  const QString title = request.value("window").toString();
  for (QWidget* w : Windows()) {
    if (qobject_cast<QMenu*>(w) && !title.isEmpty()) continue;
    if (title.isEmpty() || w->windowTitle().contains(title)) return w;
  }
  return nullptr;
}

bool Matches(QWidget* w, const QJsonObject& sel) {
  if (sel.contains("name") && w->objectName() != sel["name"].toString()) return false;
  if (sel.contains("class") && !w->inherits(sel["class"].toString().toLatin1().constData())) return false;
  if (sel.contains("text") && WidgetText(w) != sel["text"].toString()) return false;
  if (sel.contains("inside")) {
    const QString ancestor = sel["inside"].toString();
    QWidget* p = w->parentWidget();
    while (p && p->objectName() != ancestor) p = p->parentWidget();
    if (!p) return false;
  }
  return true;
}

QList<QWidget*> FindWidgets(QWidget* window, const QJsonObject& sel) {
  QList<QWidget*> found;
  if (Matches(window, sel) && !sel.isEmpty()) found << window;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->isVisible() && Matches(w, sel)) found << w;
  return found;
}

QJsonObject Error(const QString& text) { return QJsonObject{{"error", text}}; }

QJsonObject PaintedReply(QWidget* widget) {
  QJsonArray texts;
  for (const PaintedText& p : g_painted.value(widget)) {
    const QPoint origin = widget->mapToGlobal(p.rect.topLeft());
    texts.append(QJsonObject{{"text", p.text}, {"x", origin.x()}, {"y", origin.y()}, {"w", p.rect.width()},
                             {"h", p.rect.height()}, {"colour", p.colour.name()}});
  }
  return QJsonObject{{"texts", texts}};
}

QJsonObject WindowsReply() {
  QJsonArray list;
  for (QWidget* w : Windows()) {
    QJsonObject o = Describe(w);
    o["modal"] = w->isModal();
    o["active"] = w == QApplication::activeWindow();
    o["popup"] = (w->windowFlags() & Qt::WindowType_Mask) == Qt::Popup;
    list.append(o);
  }
  return QJsonObject{{"windows", list}};
}

// Entries of the open popup menu, else of the window's menu bar.
QJsonObject MenuReply(const QJsonObject& request) {
  QJsonArray entries;
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
    for (QAction* a : menu->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      const QRect r = menu->actionGeometry(a).translated(menu->mapToGlobal(QPoint(0, 0)));
      entries.append(QJsonObject{{"text", Plain(a->text())}, {"enabled", a->isEnabled()},
                                 {"checked", a->isCheckable() && a->isChecked()}, {"submenu", a->menu() != nullptr},
                                 {"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()}});
    }
    return QJsonObject{{"popup", true}, {"entries", entries}};
  }
  QWidget* window = FindWindow(request);
  QMenuBar* bar = window ? window->findChild<QMenuBar*>() : nullptr;
  if (!bar) return Error(QStringLiteral("no open menu and no menu bar"));
  for (QAction* a : bar->actions()) {
    if (!a->isVisible()) continue;
    const QRect r = bar->actionGeometry(a).translated(bar->mapToGlobal(QPoint(0, 0)));
    entries.append(QJsonObject{{"text", Plain(a->text())}, {"enabled", a->isEnabled()},
                               {"x", r.x()}, {"y", r.y()}, {"w", r.width()}, {"h", r.height()},
                               {"visible", bar->isVisible()}});
  }
  return QJsonObject{{"popup", false}, {"entries", entries}};
}

// The rectangle of an item view's row by its path ("Parent/Child") in column 0.
QJsonObject ItemReply(QWidget* view) {
  auto* v = qobject_cast<QAbstractItemView*>(view);
  if (!v) return Error(QStringLiteral("not an item view"));
  QJsonArray rects;
  std::function<void(const QModelIndex&, const QString&)> walk = [&](const QModelIndex& parent, const QString& prefix) {
    for (int r = 0; r < v->model()->rowCount(parent); ++r) {
      const QModelIndex index = v->model()->index(r, 0, parent);
      const QString path = prefix.isEmpty() ? index.data().toString() : prefix + u'/' + index.data().toString();
      const QRect rect = v->visualRect(index);
      if (rect.isValid() && v->viewport()->rect().intersects(rect)) {
        const QPoint p = v->viewport()->mapToGlobal(rect.topLeft());
        rects.append(QJsonObject{{"path", path}, {"x", p.x()}, {"y", p.y()}, {"w", rect.width()}, {"h", rect.height()}});
      }
      if (v->model()->hasChildren(index)) walk(index, path);
    }
  };
  if (v->model()) walk(v->rootIndex(), QString());
  return QJsonObject{{"items", rects}};
}

// The links of a text view (a QTextBrowser page): text, href and the screen
// rectangle of their first line.
QJsonObject LinkReply(QWidget* view) {
  auto* edit = qobject_cast<QTextEdit*>(view);
  if (!edit) return Error(QStringLiteral("not a text view"));
  QJsonArray links;
  auto add = [&](const QString& href, const QString& text, int from, int to) {
    QTextCursor cursor(edit->document());
    cursor.setPosition(from);
    const QRect start = edit->cursorRect(cursor);
    cursor.setPosition(to);
    const QRect end = edit->cursorRect(cursor);
    const int right = end.top() == start.top() ? end.left() : start.left() + start.height();
    const QPoint p = edit->viewport()->mapToGlobal(start.topLeft());
    links.append(QJsonObject{{"href", href}, {"text", text}, {"x", p.x()}, {"y", p.y()},
                             {"w", std::max(right - start.left(), 1)}, {"h", start.height()}});
  };
  for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
    QString href, text;
    int from = 0, to = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      const QString fragmentHref = f.charFormat().isAnchor() ? f.charFormat().anchorHref() : QString();
      if (fragmentHref != href && !href.isEmpty()) add(href, text, from, to);
      if (fragmentHref != href) {
        href = fragmentHref;
        text.clear();
        from = f.position();
      }
      text += f.text().remove(QChar::ObjectReplacementCharacter);
      to = f.position() + f.length();
    }
    if (!href.isEmpty()) add(href, text, from, to);
  }
  return QJsonObject{{"links", links}};
}

class Probe : public QObject {
 public:
  Probe(const QString& path, QObject* parent) : QObject(parent) {
    QLocalServer::removeServer(path);
    m_server.listen(path);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
      while (QLocalSocket* s = m_server.nextPendingConnection()) {
        connect(s, &QLocalSocket::readyRead, this, [this, s] { Read(s); });
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }

 private:
  void Read(QLocalSocket* s) {
    while (s->canReadLine()) {
      const QJsonObject request = QJsonDocument::fromJson(s->readLine()).object();
      Answer(s, request);
    }
  }

  static void Send(QLocalSocket* s, const QJsonObject& reply) {
    s->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
    s->flush();
  }

  void Answer(QLocalSocket* s, const QJsonObject& request) {
    const QString cmd = request.value("cmd").toString();
    if (cmd == "windows") return Send(s, WindowsReply());
    if (cmd == "menu") return Send(s, MenuReply(request));
    if (cmd == "pictures") {
      const std::lock_guard lock(g_pictureLock);
      return Send(s, QJsonObject{{"texts", QJsonArray::fromStringList(g_pictureTexts)}});
    }
    if (cmd == "focus") {
      QWidget* w = QApplication::focusWidget();
      if (!w) return Send(s, Error(QStringLiteral("no focused widget")));
      QJsonObject reply = Describe(w);
      reply["matches"] = Matches(w, request.value("sel").toObject());
      return Send(s, reply);
    }
    QWidget* window = FindWindow(request);
    if (!window) return Send(s, Error(QStringLiteral("no window titled \"%1\"").arg(request.value("window").toString())));
    const QList<QWidget*> found = FindWidgets(window, request.value("sel").toObject());
    if (cmd == "find") {
      QJsonArray list;
      for (QWidget* w : found) list.append(Describe(w));
      return Send(s, QJsonObject{{"widgets", list}});
    }
    if (found.isEmpty()) return Send(s, Error(QStringLiteral("no such widget in \"%1\"").arg(window->windowTitle())));
    QWidget* target = found.value(request.value("index").toInt(0));
    if (!target) return Send(s, Error(QStringLiteral("fewer widgets than the index")));
    if (cmd == "items") return Send(s, ItemReply(target));
    if (cmd == "links") return Send(s, LinkReply(target));
    if (cmd == "painted") {
      // An item view paints its rows on its viewport.
      if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();
      return Send(s, PaintedReply(target));
    }
    if (cmd == "js") return RunScript(s, target, request.value("js").toString());
    return Send(s, Error(QStringLiteral("unknown command ") + cmd));
  }

  // Runs a script in a web view's page; the reply carries its result and the
  // view's origin and zoom, so page rectangles can be turned into screen ones.
  void RunScript(QLocalSocket* s, QWidget* target, const QString& script) {
    auto* view = qobject_cast<QWebEngineView*>(target);
    if (!view) view = target->findChild<QWebEngineView*>();
    if (!view || !view->page()) return Send(s, Error(QStringLiteral("no web view there")));
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    const double zoom = view->page()->zoomFactor();
    QPointer<QLocalSocket> socket(s);
    view->page()->runJavaScript(script, [socket, origin, zoom](const QVariant& result) {
      if (!socket) return;
      Send(socket, QJsonObject{{"result", QJsonValue::fromVariant(result)},
                               {"x", origin.x()}, {"y", origin.y()}, {"zoom", zoom}});
    });
  }

  QLocalServer m_server;
};

void StartProbe() {
  const QByteArray path = qgetenv("KESTRUNE_E2E_PROBE");
  // Only the program's own application object gets the probe; processes it
  // starts do not inherit it.
  qunsetenv("LD_PRELOAD");
  qunsetenv("KESTRUNE_E2E_PROBE");
  if (path.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Made once the event loop runs; the application owns it.
  QTimer::singleShot(0, qApp, [path] { new Probe(QString::fromLocal8Bit(path), qApp); });
  qApp->installEventFilter(new PaintWatch(qApp));
}

}  // namespace

// Every text drawn in a rectangle (the program's DrawTextW, item delegates,
// Qt's own widgets) passes here first: the preloaded probe takes the place of
// Qt's function, notes the text for the widget being painted and calls Qt's.
void QPainter::drawText(const QRect& rect, int flags, const QString& text, QRect* bounds) {
  using Real = void (*)(QPainter*, const QRect&, int, const QString&, QRect*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_ZN8QPainter8drawTextERK5QRectiRK7QStringPS0_"));
  QRect drawn;
  real(this, rect, flags, text, &drawn);
  if (bounds) *bounds = drawn;
  if (device() && device()->devType() == QInternal::Image) {
    const std::lock_guard lock(g_pictureLock);
    if (g_pictureTexts.size() >= kMaxPictureTexts) g_pictureTexts.removeFirst();
    g_pictureTexts.append(text);
  }
  if (QThread::currentThread() == qApp->thread() && g_painting)
    g_painted[g_painting].append({text, transform().mapRect(drawn), pen().color()});
}

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
