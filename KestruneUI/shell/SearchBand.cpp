/*
 * Runs a search box whose text goes either to the parent window as a library search or to an
 * opener as a web address. While engine 0 is chosen, a text change restarts a one-shot timer, and
 * the timer, Enter, Escape and the clear button all lead to SearchNow, which messages the parent.
 * With engines 1 to 3, Enter builds an address in WebSearchUrl and passes it to the replaceable
 * opener. The chosen engine is shared state: it selects the path, the checked menu entry and the
 * painted icon.
 */
#include "SearchBand.h"

#include <QDesktopServices>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include "AlphaButton.h"
#include "ControlTable.h"
#include "KestruneRes/ResourceIds.h"
#include "QuorPublished.h"
#include "controls/Edits.h"
#include "ToolbarKit.h"
#include "platform/ui/commands.h"
#include "platform/ui/menu.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/ui/res_text.h"

namespace kestruneui {
namespace {

constexpr int kSearchDelayMs = 1000;
constexpr int kIconSize = 16;
constexpr const char16_t* kEditBackground = u"WindowFrameEditBackground";

// The fixed search addresses of engines 1-3, set when the program is built.
constexpr const char* kEngineAddresses[] = {KESTRUNE_SEARCH_WEB_URL, KESTRUNE_SEARCH_FILMDB_URL,
                                            KESTRUNE_SEARCH_STORE_URL};

// A function-local static, so it is built on first use and SetUrlOpener can swap it through the
// returned reference.
UrlOpener& Opener() {
  static UrlOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  return opener;
}

class CAeroSearchBand final : public plat::MessageWindow<QWidget> {
public:
  explicit CAeroSearchBand(QWidget* parent);
  ~CAeroSearchBand() override;
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SendToPool(CtlKind kind, UINT id, UINT message);
  // Hands the box's text to the frame now: a search, or the end of one.
  void SearchNow();
  void ChooseEngine();

  // Declared before m_icons and m_margin because their initializers read it; members are
  // initialized in declaration order.
  ShellServices m_services;
  CEnhancedEdit* m_edit;
  CAlphaButton* m_drop;
  CAlphaButton* m_clear;
  QTimer m_delay;
  std::vector<QImage> m_icons;
  int m_engine = 0;  // 0 library, 1 web, 2 film database, 3 web store; not stored
  // A third of the text height in whole pixels: 5 for a height of 15.
  int m_margin;
};

CAeroSearchBand::CAeroSearchBand(QWidget* parent)
    : MessageWindow(parent),
      m_edit(new CEnhancedEdit(this)),
      m_drop(new CAlphaButton(this)),
      m_clear(new CAlphaButton(this)),
      m_icons(LoadImageStrip(m_services.resources, u"SEARCHICONS")),
      m_margin(m_services.textHeight * 5 / 15) {
  setObjectName(QStringLiteral("SearchBand"));
  m_edit->setObjectName(QStringLiteral("EnhancedEdit"));
  m_edit->setFrame(false);
  QPalette palette = m_edit->palette();
  // The frameless, transparent edit lets the background painted by the band's paintEvent show
  // through.
  palette.setColor(QPalette::Base, Qt::transparent);
  m_edit->setPalette(palette);
  m_edit->m_options = CEnhancedEdit::OPTION_COMMIT | CEnhancedEdit::OPTION_HINT;
  m_edit->m_hintText = plat::ResText(m_services.resources, IDS_SEARCH_CUE);
  // Makes the band the receiver of the edit's commit message, handled in ProcessWindowMessage.
  m_edit->m_target = this;
  m_edit->installEventFilter(this);
  // Goes in as a QWidget pointer because the destructor reads it back as one; through a void
  // pointer, another static type could give another address.
  QuorRegisterReference(u"SearchEdit", static_cast<QWidget*>(m_edit));

  m_drop->setProperty(kControlIdProperty, IDC_SEARCH_DROP);
  m_drop->SetImages(m_services.painter.get(), u"SearchDrop", 0, 1, 2, 3);
  m_clear->setProperty(kControlIdProperty, IDC_SEARCH_CLEAR);
  m_clear->SetImages(m_services.painter.get(), u"SearchDelete", 0, 1, 2, 3);

  m_delay.setSingleShot(true);
  m_delay.setTimerType(Qt::PreciseTimer);  // a full second after the last change
  m_delay.setInterval(kSearchDelayMs);
  connect(&m_delay, &QTimer::timeout, this, [this] { SearchNow(); });
  // textChanged, not textEdited: a code the scanner puts in searches too.
  connect(m_edit, &QLineEdit::textChanged, this, [this] {
    // The clear button and the engine icon share one place, so a change between empty and filled
    // text must switch the button and repaint the icon.
    m_clear->setVisible(!m_edit->text().isEmpty());
    update();
    // Starting a running timer restarts it, so a burst of typing ends in one search. With a web
    // engine, typing alone searches nothing.
    if (m_engine == 0) m_delay.start();
  });
  m_clear->setVisible(false);
}

// Withdraws the published edit only while it is still this band's own, so an edit published later
// by another band keeps its registration.
CAeroSearchBand::~CAeroSearchBand() {
  QWidget* published = nullptr;
  if (SUCCEEDED(QuorGetReference(u"SearchEdit", reinterpret_cast<void**>(&published))) && published == m_edit)
    QuorRemoveReference(u"SearchEdit");
}

bool CAeroSearchBand::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case UWM_SEARCHBAND_GETEDIT:
      if (lParam) *reinterpret_cast<HWND*>(lParam) = m_edit;
      return true;
    case WM_ENHANCEDEDIT_COMMIT: {
      // wParam is the length in UTF-16 units and lParam the characters. The text is copied before
      // SearchNow runs other code.
      const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(lParam), static_cast<qsizetype>(wParam));
      // Enter searches the library at once, without the typing delay.
      if (m_engine == 0) SearchNow();
      // WebSearchUrl answers an empty address for engine 0 and for empty text, so a library search
      // never reaches the opener.
      if (const QUrl url = WebSearchUrl(m_engine, text); url.isValid() && !url.isEmpty()) Opener()(url);
      return true;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_SEARCH_CLEAR) {
        m_edit->clear();
        // Clearing the edit has just restarted the delay through textChanged when engine 0 is
        // chosen. SearchNow stops it, so the frame is told once and not again a second later.
        SearchNow();  // the frame ends the search
      } else if (LOWORD(wParam) == IDC_SEARCH_DROP) {
        ChooseEngine();
      } else {
        return false;
      }
      update();
      return true;
    default:
      return false;
  }
}

void CAeroSearchBand::SendToPool(CtlKind kind, UINT id, UINT message) {
  if (auto* pool = quor::Find<IKestruneCtlPool>())
    pool->SendControlMessage(kind, id, message, 0, 0);
}

// The engine menu, right-aligned under the drop button, the current engine's
// entry checked (found by its command, not its position).
void CAeroSearchBand::ChooseEngine() {
  // The menu commands run in engine order from ID_SEARCH_LIBRARY, so 40132 stands for engine 2. A
  // new engine has to keep that order and widen the range check below.
  QMenu* menu = plat::LoadPopupMenu(m_services.resources, u"MENU_SEARCH", 0, this);
  if (!menu) return;
  for (QAction* action : menu->actions())
    if (plat::CommandId(action) == ID_SEARCH_LIBRARY + static_cast<UINT>(m_engine)) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  const QPoint corner = m_drop->mapToGlobal(QPoint(m_drop->width(), m_drop->height()));
  const UINT chosen = plat::TrackPopupMenu(menu, corner - QPoint(menu->sizeHint().width(), 0));
  delete menu;
  // A result outside the range, such as 0 for a dismissed menu, keeps the current engine. The
  // choice itself starts no search.
  if (chosen >= ID_SEARCH_LIBRARY && chosen <= ID_SEARCH_STORE) m_engine = static_cast<int>(chosen - ID_SEARCH_LIBRARY);
}

// Stops a pending delay first so the same text is not searched twice. The message carries no text,
// and a band without a parent sends nothing.
void CAeroSearchBand::SearchNow() {
  m_delay.stop();
  if (parentWidget()) SendMessageW(parentWidget(), WM_FRAME_SEARCH, 0, 0);
}

// Watches the edit without taking its events, except for Escape on a filled box. Escape on an
// empty box passes on to the edit.
bool CAeroSearchBand::eventFilter(QObject* watched, QEvent* event) {
  // Escape empties the box, which ends the search.
  if (watched == m_edit && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_edit->text().isEmpty()) {
    m_edit->clear();
    SearchNow();
    return true;
  }
  if (watched == m_edit && event->type() == QEvent::FocusIn) SendToPool(CTLKIND_HTML, IDC_HTML, UWM_HTML_UIDEACTIVATE);
  // The background is drawn in another state with focus, so both focus changes need a repaint.
  if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
  return false;
}

void CAeroSearchBand::resizeEvent(QResizeEvent*) {
  const int h = m_services.textHeight;
  const int m = m_margin;
  // The clear button is five thirds of the text height wide. With height 15, margin 5 and band
  // width 300, the edit covers x 5 to 259, the clear button 260 to 285 and the drop button 285 to
  // 300.
  const int c = h + 2 * h / 3;
  m_edit->setGeometry(m, m, width() - 3 * m - kIconSize - h, height() - 2 * m);
  m_drop->setGeometry(width() - h, 0, h, height());
  m_clear->setGeometry(width() - h - c, 0, c, height());
}

void CAeroSearchBand::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  m_services.PaintPart(painter, kEditBackground, m_edit->hasFocus() ? 1 : 0, rect());
  const auto engine = static_cast<std::size_t>(m_engine);
  // Drawn only for an empty box, since the clear button covers this place otherwise: in the 300
  // wide example the icon starts at x 264. An engine without a picture in the strip draws none.
  if (m_edit->text().isEmpty() && engine < m_icons.size())
    painter.drawImage(width() - kIconSize - m_services.textHeight - m_margin, (height() - kIconSize) / 2, m_icons[engine]);
}

}  // namespace

// Encodes each word by itself and then joins with plus signs, so a plus that was typed stays
// distinct from a space: "a+b c" ends as "a%2Bb+c". Repeated spaces give empty words and so
// repeated plus signs.
QUrl WebSearchUrl(int engine, const QString& text) {
  if (engine < 1 || engine > 3 || text.isEmpty()) return {};
  QStringList words = text.split(u' ');
  for (QString& word : words) word = QString::fromLatin1(QUrl::toPercentEncoding(word));
  return QUrl(QString::fromLatin1(kEngineAddresses[engine - 1]) + words.join(u'+'), QUrl::StrictMode);
}

// The opener given must be callable, because calling an empty std::function throws.
UrlOpener SetUrlOpener(UrlOpener opener) { return std::exchange(Opener(), std::move(opener)); }

// The parent owns the band. The explicit show is needed because a child added to a parent already
// visible stays hidden.
QWidget* MakeSearchBand(QWidget* parent) {
  auto* band = new CAeroSearchBand(parent);
  band->show();
  return band;
}

}  // namespace kestruneui
