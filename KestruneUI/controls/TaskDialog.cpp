/*
 * Shows a modal dialog described by a TASKDIALOGCONFIG and hands back the pressed button, the
 * chosen radio button and the check box state. The constructor fills in defaults, builds the
 * widgets and applies the initial state before callbacks are enabled. StartNotifications queues
 * the enabling for the event loop, and Finish has to run after that loop to send the last
 * notification and read the check box. User actions go through Notify to the caller's callback,
 * which can steer the dialog with the messages handled in ProcessWindowMessage.
 */
#include "TaskDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCommandLinkButton>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include "KestruneRes/ResourceIds.h"
#include "QuorCom.h"
#include "platform/diag.h"
#include "platform/resource.h"
#include "platform/ui/beep.h"
#include "platform/ui/modal.h"
#include "platform/ui/timers.h"

namespace kestruneui {
namespace {

constexpr UINT_PTR kNotificationTimer = 1;
// Applies to the custom buttons and to the radio buttons separately; a config that exceeds it in
// either is refused.
constexpr int kMaxButtons = 20;
constexpr int kMaxText = 2047;
constexpr int kMaxTitle = 119;

struct CommonButton {
  DWORD flag;
  int id;
  UINT caption;
};
// The order of the rows is the order in which the buttons are added, whatever the order of the
// flag bits.
constexpr CommonButton kCommonButtons[] = {
    {TDCBF_OK_BUTTON, IDOK, IDS_BUTTON_OK},           {TDCBF_YES_BUTTON, IDYES, IDS_BUTTON_YES},
    {TDCBF_NO_BUTTON, IDNO, IDS_BUTTON_NO},           {TDCBF_RETRY_BUTTON, IDRETRY, IDS_BUTTON_RETRY},
    {TDCBF_CANCEL_BUTTON, IDCANCEL, IDS_BUTTON_CANCEL}, {TDCBF_CLOSE_BUTTON, IDCLOSE, IDS_BUTTON_CLOSE}};

// A pointer parameter may carry a 16-bit resource number instead of an address. Null passes this
// test too, so Text checks for null first.
bool IsResourceId(const void* p) { return reinterpret_cast<std::uintptr_t>(p) <= 0xFFFF; }

HMODULE ComponentResources() {
  HMODULE module = nullptr;
  QuorGetResource(&module);
  return module;
}

QString ToQString(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

// Escaping comes first, or the inserted tag would be escaped as well: "a<b", a line feed and "c"
// become "a&lt;b<br>c".
QString Escaped(const QString& text) { return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")); }

// A plain QWidget does not fill its background unless autoFillBackground is set. The widget has no
// parent yet; the layout it is added to gives it one.
QWidget* Separator(const QColor& colour) {
  auto* line = new QWidget;
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, colour);
  line->setPalette(palette);
  return line;
}

QWidget* Area(const QColor& colour) {
  auto* area = new QWidget;
  area->setAutoFillBackground(true);
  QPalette palette = area->palette();
  palette.setColor(QPalette::Window, colour);
  area->setPalette(palette);
  return area;
}

}  // namespace

// `*button` is cleared before the checks, so a refused call leaves 0 there, while `*radio` and
// `*verification` stay untouched. Command links need at least one custom button to show.
HRESULT Task98DialogIndirect(const TASKDIALOGCONFIG* config, int* button, int* radio, BOOL* verification) {
  if (button != nullptr) *button = 0;
  if (config == nullptr || config->cButtons > kMaxButtons || config->cRadioButtons > kMaxButtons) return E_FAIL;
  if ((config->dwFlags & (TDF_USE_COMMAND_LINKS | TDF_USE_COMMAND_LINKS_NO_ICON)) && config->cButtons == 0) return E_FAIL;
  CTask98Dialog dialog(*config);
  // Has to come before the modal loop, which delivers the queued call. Finish follows the loop
  // because it sets m_verification, read below.
  dialog.StartNotifications();
  plat::RunModalDialog(&dialog);
  dialog.Finish();
  if (button != nullptr) *button = dialog.m_button;
  if (radio != nullptr) *radio = dialog.m_radio;
  if (verification != nullptr) *verification = dialog.m_verification;
  return S_OK;
}

CTask98Dialog::CTask98Dialog(const TASKDIALOGCONFIG& config) : MessageWindow(config.hwndParent), m_config(config) {
  // The entries are copied into the dialog's own lists. A null array leaves its list empty
  // whatever the count says.
  if (config.pButtons != nullptr) m_buttons.assign(config.pButtons, config.pButtons + config.cButtons);
  if (config.pRadioButtons != nullptr) m_radios.assign(config.pRadioButtons, config.pRadioButtons + config.cRadioButtons);
  if (m_config.pszExpandedInformation != nullptr) {
    if (m_config.pszExpandedControlText == nullptr) m_config.pszExpandedControlText = u"Hide details";
    if (m_config.pszCollapsedControlText == nullptr) m_config.pszCollapsedControlText = u"Show details";
  }
  // A dialog with neither common nor custom buttons gets an OK button, so that there is something
  // to press.
  if (m_config.dwCommonButtons == 0 && m_buttons.empty()) m_config.dwCommonButtons = TDCBF_OK_BUTTON;
  // A Cancel button implies that closing the window is allowed, which closeEvent checks.
  if (m_config.dwCommonButtons & TDCBF_CANCEL_BUTTON) m_config.dwFlags |= TDF_ALLOW_DIALOG_CANCELLATION;

  m_messageFont = QApplication::font("QMessageBox");
  const QFontMetrics metrics(m_messageFont);
  // Average letter width, rounded to nearest by adding half of 52: a total of 364 gives (364 + 26)
  // / 52 = 7. Build expresses its spacings in this width and in m_y, the line height, so both must
  // be set before it runs.
  m_x = (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) + 26) / 52;
  m_y = metrics.height() + metrics.leading();
  m_instructionFont = m_messageFont;
  // QFontInfo is asked because QFont::pixelSize answers -1 for a font that was set in points.
  m_instructionFont.setPixelSize(QFontInfo(m_messageFont).pixelSize() + 4);
  setFont(m_messageFont);
  m_timerStart = QDateTime::currentMSecsSinceEpoch();
  Build();

  // What the dialog does before it is shown, with the callbacks still off.
  if (m_config.dwFlags & TDF_CALLBACK_TIMER) SetTimer(this, kNotificationTimer, 200);
  if (m_check != nullptr) m_check->setChecked(m_config.dwFlags & TDF_VERIFICATION_FLAG_CHECKED);
  if (m_progress != nullptr && (m_config.dwFlags & TDF_SHOW_MARQUEE_PROGRESS_BAR)) m_progress->setRange(0, 0);
  if (!m_radioWidgets.empty() && !(m_config.dwFlags & TDF_NO_DEFAULT_RADIO_BUTTON)) {
    // click() runs the same handler as the user's click, which sets m_radio. A default id that
    // matches no radio button selects the first one.
    QAbstractButton* first = FindRadio(m_config.nDefaultRadioButton);
    (first != nullptr ? first : m_radioWidgets.front().second)->click();
  }
  // Build gives the expander its open look, so a collapsed start is reached by toggling once,
  // without a notification. This changes the height and therefore comes before the centring.
  if (m_expandedBox != nullptr && !(m_config.dwFlags & TDF_EXPANDED_BY_DEFAULT)) ToggleExpanded(false);
  const WORD iconValue = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(m_config.pszMainIcon));
  // The sound goes with the predefined icons. An icon given by handle or by a real pointer is
  // silent.
  if (!(m_config.dwFlags & TDF_USE_HICON_MAIN) && IsResourceId(m_config.pszMainIcon)) {
    if (iconValue == TD_ERROR_ICON) MessageBeep(MB_ICONERROR);
    else if (iconValue == TD_WARNING_ICON) MessageBeep(MB_ICONWARNING);
    else if (iconValue == TD_INFORMATION_ICON) MessageBeep(MB_ICONINFORMATION);
  }

  // Centred over the owner or the screen's work area.
  const QRect area = (m_config.dwFlags & TDF_POSITION_RELATIVE_TO_WINDOW) && parentWidget() != nullptr
                         ? parentWidget()->window()->frameGeometry()
                         : (screen() != nullptr ? screen()->availableGeometry() : QRect());
  if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
}

CTask98Dialog::~CTask98Dialog() = default;

// Accepts either a string or a resource number. Numbers are looked up in the caller's module when
// there is one, else in the component's own. Null gives an empty text, and the result is cut to
// kMaxText characters.
QString CTask98Dialog::Text(const char16_t* textOrId) const {
  if (textOrId == nullptr) return {};
  QString text;
  if (IsResourceId(textOrId)) {
    HMODULE module = m_config.hInstance != nullptr ? m_config.hInstance : ComponentResources();
    text = ToQString(plat::LoadResString(module, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(textOrId))));
  } else {
    text = QString::fromUtf16(textOrId);
  }
  return text.left(kMaxText);
}

// With `useHandle` set, `value` is ignored and a null handle means no icon. Build leaves out the
// icon label and its space when the result is null.
QIcon CTask98Dialog::LoadIcon(bool useHandle, HICON handle, const char16_t* value) {
  if (useHandle) return handle != nullptr ? *handle : QIcon();
  switch (static_cast<WORD>(reinterpret_cast<std::uintptr_t>(value))) {
    case 0: return {};
    case TD_INFORMATION_ICON: return style()->standardIcon(QStyle::SP_MessageBoxInformation);
    case TD_ERROR_ICON: return style()->standardIcon(QStyle::SP_MessageBoxCritical);
    case TD_WARNING_ICON: return style()->standardIcon(QStyle::SP_MessageBoxWarning);
    default: break;  // no icon resources here: the application's icon stands in
  }
  const QIcon application = QApplication::windowIcon();
  return application.isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : application;
}

// A label of the dialog's texts: <a> links become clickable links that report
// their id or URL, everything else is shown as it stands.
QLabel* CTask98Dialog::MakeTextLabel(const QString& text) {
  // Groups 2, 3 and 4 catch a value in double quotes, in single quotes or bare. One of them at
  // most has text per match, so joining the three below yields the value.
  static const QRegularExpression attribute(QStringLiteral(R"re((\w+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"));
  QString html;
  qsizetype pos = 0;
  while (true) {
    const qsizetype open = text.indexOf(QStringLiteral("<a"), pos, Qt::CaseInsensitive);
    // "<a" has to be followed by white space or ">", so "<abbr>" is not taken for a link. The
    // length test comes first, since text[open + 2] must exist.
    if (open < 0 || open + 2 >= text.size() || !(text[open + 2].isSpace() || text[open + 2] == u'>')) break;
    const qsizetype close = text.indexOf(u'>', open);
    const qsizetype end = close < 0 ? -1 : text.indexOf(QStringLiteral("</a>"), close, Qt::CaseInsensitive);
    // A link without its ">" or "</a>" is left to be shown as plain text.
    if (end < 0) break;
    Link link;
    for (auto it = attribute.globalMatch(text.mid(open + 2, close - open - 2)); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      const QString value = m.captured(2) + m.captured(3) + m.captured(4);
      if (m.captured(1).compare(u"href", Qt::CaseInsensitive) == 0) link.href = value.toStdU16String();
      if (m.captured(1).compare(u"id", Qt::CaseInsensitive) == 0) link.id = value.toStdU16String();
    }
    html += Escaped(text.mid(pos, open - pos));
    // The label gets the link's index in m_links as its target, not the real address, so the index
    // has to be read before push_back below. The caption goes in last, so a "%1" inside it is not
    // taken for a placeholder.
    html += QStringLiteral("<a href=\"%1\">%2</a>").arg(m_links.size()).arg(Escaped(text.mid(close + 1, end - close - 1)));
    m_links.push_back(std::move(link));
    pos = end + 4;
  }
  html += Escaped(text.mid(pos));
  auto* label = new QLabel(html);
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  // With external opening off, QLabel emits linkActivated, and the callback decides what a click
  // does.
  label->setOpenExternalLinks(false);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  QObject::connect(label, &QLabel::linkActivated, this, [this](const QString& index) {
    const std::size_t i = index.toULongLong();
    // The text and its links can be replaced while the dialog is open, so the index is checked
    // before use.
    if (i >= m_links.size()) return;
    const Link& link = m_links[i];
    // The id is reported when the link has one, else the href.
    Notify(TDN_HYPERLINK_CLICKED, 0, reinterpret_cast<LPARAM>((link.id.empty() ? link.href : link.id).c_str()));
  });
  return label;
}

// Creates the widgets top down: the upper area, a separator, then the lower area. Widgets made
// without a parent get one from the layout they join. The order of creation matters for the
// default button and for the focus, which is set near the end.
void CTask98Dialog::Build() {
  const int X = m_x, Y = m_y;
  const QPalette system = palette();
  setWindowTitle(Text(m_config.pszWindowTitle).left(kMaxTitle));
  setLayoutDirection((m_config.dwFlags & TDF_RTL_LAYOUT) ? Qt::RightToLeft : Qt::LeftToRight);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // Upper area: icon, instruction, content, expanded information, progress,
  // radios and command links.
  QWidget* upper = Area(system.color(QPalette::Base));
  auto* upperRow = new QHBoxLayout(upper);
  // With X = 7 and Y = 16 the side margins are 10 and the top margin is 10, as integer division
  // drops the fractions.
  upperRow->setContentsMargins(3 * X / 2, 2 * Y / 3, 3 * X / 2, 0);
  upperRow->setSpacing(3 * X / 2);
  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  const QIcon mainIcon = LoadIcon(m_config.dwFlags & TDF_USE_HICON_MAIN, m_config.hMainIcon, m_config.pszMainIcon);
  if (!mainIcon.isNull()) {
    auto* icon = new QLabel;
    icon->setPixmap(mainIcon.pixmap(iconSize, iconSize));
    icon->setFixedSize(iconSize, iconSize);
    upperRow->addWidget(icon, 0, Qt::AlignTop);
    // An owned dialog does not replace its window icon.
    if (parentWidget() == nullptr) setWindowIcon(mainIcon);
  }
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  upperRow->addLayout(column, 1);
  // cxWidth counts quarters of the average letter width: 200 with X = 7 gives 350 pixels. Zero
  // leaves the width to the content.
  const int width = m_config.cxWidth != 0 ? static_cast<int>(m_config.cxWidth) * X / 4 : 0;
  // What remains after the two side margins, the icon and its gap. With X = 7, a 32-pixel icon and
  // no given width: 420 - 21 - (32 + 10) = 357.
  const int columnWidth = (width > 0 ? width : 60 * X) - 3 * X - (mainIcon.isNull() ? 0 : iconSize + 3 * X / 2);
  if (m_config.pszMainInstruction != nullptr) {
    m_instruction = new QLabel(Text(m_config.pszMainInstruction));
    m_instruction->setTextFormat(Qt::PlainText);
    m_instruction->setWordWrap(true);
    m_instruction->setFont(m_instructionFont);
    // At least as tall as the icon, so that the content starts below it even when the instruction
    // has one line.
    m_instruction->setMinimumHeight(iconSize);
    m_instruction->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = m_instruction->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 51, 153));
    m_instruction->setPalette(palette);
    column->addWidget(m_instruction);
    column->addSpacing(3 * Y / 4);
  }
  if (m_config.pszContent != nullptr) {
    m_content = MakeTextLabel(Text(m_config.pszContent));
    column->addWidget(m_content);
  }
  column->addSpacing(3 * Y / 4);
  if (m_config.pszExpandedInformation != nullptr) {
    m_expandedBox = new QWidget;
    auto* box = new QVBoxLayout(m_expandedBox);
    m_expandedText = MakeTextLabel(Text(m_config.pszExpandedInformation));
    box->addWidget(m_expandedText);
    // For the footer placement the box stays outside any layout for now and is added to the lower
    // area at the end.
    if (m_config.dwFlags & TDF_EXPAND_FOOTER_AREA) {
      box->setContentsMargins(0, 2 * Y / 3, 0, 0);
    } else {
      box->setContentsMargins(0, 0, 0, 2 * Y / 3);
      column->addWidget(m_expandedBox);
    }
  }
  if (m_config.dwFlags & (TDF_SHOW_PROGRESS_BAR | TDF_SHOW_MARQUEE_PROGRESS_BAR)) {
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(Y);
    column->addWidget(m_progress);
    column->addSpacing(3 * Y / 4);
  }
  auto* indented = new QVBoxLayout;
  indented->setContentsMargins(3 * X / 2, 0, 0, 0);
  indented->setSpacing(0);
  column->addLayout(indented);
  if (!m_radios.empty()) {
    auto* group = new QButtonGroup(this);
    for (std::size_t i = 0; i < m_radios.size(); ++i) {
      auto* radio = new QRadioButton(Text(m_radios[i].pszButtonText));
      const int id = m_radios[i].nButtonID;
      group->addButton(radio);
      // `clicked` is used rather than `toggled`, so the button that loses its mark reports
      // nothing. The id is captured by value because it has to outlive the loop.
      QObject::connect(radio, &QRadioButton::clicked, this, [this, id] {
        m_radio = id;
        Notify(TDN_RADIO_BUTTON_CLICKED, static_cast<WPARAM>(id), 0);
      });
      indented->addWidget(radio);
      indented->addSpacing(i + 1 < m_radios.size() ? Y / 2 : 3 * Y / 4);
      m_radioWidgets.emplace_back(id, radio);
    }
  }
  const bool commandLinks = m_config.dwFlags & (TDF_USE_COMMAND_LINKS | TDF_USE_COMMAND_LINKS_NO_ICON);
  QAbstractButton* focus = nullptr;
  if (commandLinks) {
    for (const TASKDIALOG_BUTTON& b : m_buttons) {
      const QString text = Text(b.pszButtonText);
      const qsizetype feed = text.indexOf(u'\n');
      // The first line is the link's title and the text after the first line feed is its smaller
      // note. "Save", a line feed and "Keep a copy" give the title "Save".
      auto* link = new QCommandLinkButton(feed < 0 ? text : text.left(feed), feed < 0 ? QString() : text.mid(feed + 1));
      if (m_config.dwFlags & TDF_USE_COMMAND_LINKS_NO_ICON) link->setIcon(QIcon());
      const int id = b.nButtonID;
      QObject::connect(link, &QAbstractButton::clicked, this, [this, id] { OnButton(id); });
      // A command link becomes the default when its id is asked for. If none matches, `focus`
      // stays null and a push button can take the role further down.
      if (id == m_config.nDefaultButton) {
        link->setDefault(true);
        focus = link;
      }
      indented->addWidget(link);
      m_buttonWidgets.emplace_back(id, link);
    }
    indented->addSpacing(3 * Y / 4);
  }
  // Word-wrapped labels have no natural width, so a minimum keeps them from becoming narrow and
  // tall.
  for (QLabel* label : {m_instruction, m_content, m_expandedText})
    if (label != nullptr) label->setMinimumWidth(std::max(columnWidth, 1));
  root->addWidget(upper);
  root->addWidget(Separator(system.color(QPalette::Mid)));

  // Lower area: expander and check box at the left, the push buttons at the
  // right, then the footer.
  m_lower = Area(system.color(QPalette::Button));
  auto* lower = new QVBoxLayout(m_lower);
  lower->setContentsMargins(3 * X / 2, 2 * Y / 3, 3 * X / 2, 2 * Y / 3);
  lower->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setSpacing(40);
  lower->addLayout(row);
  auto* left = new QVBoxLayout;
  left->setSpacing(Y / 3);
  row->addLayout(left);
  // The expander exists exactly when the expanded box does, so ToggleExpanded can use both without
  // a test.
  if (m_expandedBox != nullptr) {
    m_expander = new QToolButton;
    m_expander->setAutoRaise(true);
    m_expander->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_expander->setArrowType(Qt::UpArrow);
    m_expander->setText(Text(m_config.pszExpandedControlText));
    QObject::connect(m_expander, &QToolButton::clicked, this, [this] { ToggleExpanded(true); });
    left->addWidget(m_expander, 0, Qt::AlignLeft);
  }
  if (m_config.pszVerificationText != nullptr) {
    m_check = new QCheckBox(Text(m_config.pszVerificationText));
    // `clicked` is not emitted by setChecked, so the initial state and changes made by message are
    // not reported here.
    QObject::connect(m_check, &QCheckBox::clicked, this,
                     [this](bool checked) { Notify(TDN_VERIFICATION_CLICKED, checked ? 1 : 0, 0); });
    left->addWidget(m_check, 0, Qt::AlignLeft);
  }
  left->addStretch(1);
  row->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(X);
  row->addLayout(buttons);
  QPushButton* defaultButton = nullptr;
  const QFontMetrics metrics(m_messageFont);
  auto addPushButton = [&](int id, const QString& caption) {
    auto* button = new QPushButton(caption);
    // "&" marks the shortcut letter and takes no room, so it is not measured. With X = 7 a
    // 14-pixel caption counts as 28, and the button is at least 28 + 42 = 70 wide.
    const int textWidth = std::max(metrics.horizontalAdvance(QString(caption).remove(u'&')), 4 * X);
    button->setMinimumWidth(textWidth + 6 * X);
    button->setMinimumHeight(metrics.height() + 2 * (3 * Y / 10));
    QObject::connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
    // The first button holds the role until one with the requested id comes along, so an id that
    // matches nothing still leaves a default.
    if (defaultButton == nullptr || id == m_config.nDefaultButton) defaultButton = button;
    buttons->addWidget(button);
    m_buttonWidgets.emplace_back(id, button);
  };
  // Command links were added above, so here they must not appear a second time. The common buttons
  // stay push buttons in both modes.
  if (!commandLinks)
    for (const TASKDIALOG_BUTTON& b : m_buttons) addPushButton(b.nButtonID, Text(b.pszButtonText));
  for (const CommonButton& common : kCommonButtons)
    if (m_config.dwCommonButtons & common.flag)
      addPushButton(common.id, ToQString(plat::LoadResString(ComponentResources(), common.caption)));
  if (defaultButton != nullptr && focus == nullptr) {
    defaultButton->setDefault(true);
    focus = defaultButton;
  }
  if (m_config.pszFooter != nullptr) {
    lower->addSpacing(2 * Y / 3);
    // A dark line directly above a light one looks like an etched groove.
    lower->addWidget(Separator(system.color(QPalette::Mid)));
    lower->addWidget(Separator(system.color(QPalette::Light)));
    lower->addSpacing(2 * Y / 3);
    auto* footerRow = new QHBoxLayout;
    footerRow->setSpacing(3 * X / 2);
    const QIcon footerIcon = LoadIcon(m_config.dwFlags & TDF_USE_HICON_FOOTER, m_config.hFooterIcon, m_config.pszFooterIcon);
    if (!footerIcon.isNull()) {
      const int small = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
      auto* icon = new QLabel;
      icon->setPixmap(footerIcon.pixmap(small, small));
      footerRow->addWidget(icon, 0, Qt::AlignTop);
    }
    m_footer = MakeTextLabel(Text(m_config.pszFooter));
    footerRow->addWidget(m_footer, 1);
    lower->addLayout(footerRow);
  }
  if (m_expandedBox != nullptr && (m_config.dwFlags & TDF_EXPAND_FOOTER_AREA)) {
    lower->addSpacing(2 * Y / 3);
    lower->addWidget(Separator(system.color(QPalette::Mid)));
    lower->addWidget(m_expandedBox);
  }
  root->addWidget(m_lower);
  if (focus != nullptr) focus->setFocus();
  const QSize natural = sizeHint();
  // A width from the config is taken as it is. Otherwise the dialog is at least 60 letters wide,
  // 420 pixels with X = 7, and wider if its content asks for it.
  setFixedSize(width > 0 ? width : std::max(natural.width(), 60 * X), natural.height());
}

// The call is queued so that the callback first hears from the dialog inside the running event
// loop, when it can already send messages back. Until then Notify drops what it is given.
void CTask98Dialog::StartNotifications() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_callbacksEnabled = true;
        Notify(TDN_DIALOG_CONSTRUCTED, 0, 0);
        Notify(TDN_CREATED, 0, 0);
      },
      Qt::QueuedConnection);
}

void CTask98Dialog::Finish() {
  // Stopped first, so that no TDN_TIMER follows TDN_DESTROYED.
  KillTimer(this, kNotificationTimer);
  m_callbacksEnabled = true;  // TDN_DESTROYED goes out even when the dialog never ran
  Notify(TDN_DESTROYED, 0, 0);
  m_callbacksEnabled = false;
  // Read after the last notification, so a change the callback makes there still counts.
  m_verification = m_check != nullptr && m_check->isChecked();
}

// Without a callback, or while callbacks are off, the answer is S_OK, which the callers take as
// consent to go on.
HRESULT CTask98Dialog::Notify(UINT notification, WPARAM wParam, LPARAM lParam) {
  if (!m_callbacksEnabled || m_config.pfCallback == nullptr) return S_OK;
  return m_config.pfCallback(this, notification, wParam, lParam, m_config.lpCallbackData);
}

void CTask98Dialog::OnButton(int id) {
  // S_FALSE from the callback keeps the dialog open and m_button unchanged. Other answers end the
  // modal loop with this id.
  if (Notify(TDN_BUTTON_CLICKED, static_cast<WPARAM>(id), 0) == S_FALSE) return;
  m_button = id;
  done(id);
}

// QDialog calls this for the Escape key. Going through OnButton lets the callback refuse and
// records IDCANCEL as the result.
void CTask98Dialog::reject() { OnButton(IDCANCEL); }

void CTask98Dialog::closeEvent(QCloseEvent* event) {
  event->ignore();  // the dialog ends through done() or not at all
  // A permitted close is treated as a press of Cancel, even when the dialog has no such button.
  if (m_config.dwFlags & TDF_ALLOW_DIALOG_CANCELLATION) OnButton(IDCANCEL);
}

void CTask98Dialog::keyPressEvent(QKeyEvent* event) {
  // F1 goes to the callback alone and is not passed on to QDialog.
  if (event->key() == Qt::Key_F1) {
    Notify(TDN_HELP, 0, 0);
    return;
  }
  QDialog::keyPressEvent(event);
}

// The flag flips before the notification, so the callback gets the new state while the box still
// has its old visibility. The constructor passes false, as that toggle is not the user's.
void CTask98Dialog::ToggleExpanded(bool notify) {
  m_expanded = !m_expanded;
  if (notify) Notify(TDN_EXPANDO_BUTTON_CLICKED, m_expanded ? 1 : 0, 0);
  m_expandedBox->setVisible(m_expanded);
  m_expander->setArrowType(m_expanded ? Qt::UpArrow : Qt::DownArrow);
  m_expander->setText(Text(m_expanded ? m_config.pszExpandedControlText : m_config.pszCollapsedControlText));
  // The nested layouts learn of the hidden or shown box through posted
  // layout requests: run those before measuring.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  layout()->invalidate();
  // Wrapped labels make the height depend on the width, so it is computed for the present width.
  // The invalidate above drops sizes cached for the former state.
  setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height());
}

// Command links and push buttons share one list, and the first entry with the id wins. Null means
// there is no such button.
QAbstractButton* CTask98Dialog::FindButton(int id) const {
  for (const auto& [buttonId, widget] : m_buttonWidgets)
    if (buttonId == id) return widget;
  return nullptr;
}

// Radio buttons have a list of their own, so their ids may repeat those of the push buttons.
QAbstractButton* CTask98Dialog::FindRadio(int id) const {
  for (const auto& [radioId, widget] : m_radioWidgets)
    if (radioId == id) return widget;
  return nullptr;
}

// A known message counts as handled even when the widget it addresses does not exist; the result
// is then 0.
bool CTask98Dialog::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  const int id = static_cast<int>(wParam);
  switch (message) {
    case WM_TIMER:
      // Timers with another id are left unhandled here.
      if (wParam != kNotificationTimer) return false;
      if (m_callbacksEnabled) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The callback gets the milliseconds since m_timerStart, and an answer other than S_OK
        // restarts the count. After 200 ms such an answer makes the next report about 200 again
        // instead of about 400.
        if (Notify(TDN_TIMER, static_cast<WPARAM>(now - m_timerStart), 0) != S_OK) m_timerStart = now;
      }
      return true;
    case TDM_CLICK_BUTTON:
      // click() takes the same path as the user's click, callback included, and does nothing on a
      // disabled button.
      if (QAbstractButton* button = FindButton(id)) button->click();
      return true;
    case TDM_CLICK_RADIO_BUTTON:
      if (QAbstractButton* radio = FindRadio(id)) radio->click();
      return true;
    case TDM_ENABLE_BUTTON:
    case TDM_ENABLE_RADIO_BUTTON:
      if (QAbstractButton* button = message == TDM_ENABLE_BUTTON ? FindButton(id) : FindRadio(id)) {
        // Reports the former state, 1 for disabled, so it has to be read before setEnabled.
        result = button->isEnabled() ? 0 : 1;
        button->setEnabled(lParam != 0);
      }
      return true;
    case TDM_CLICK_VERIFICATION:
      if (m_check != nullptr) {
        m_check->setChecked(wParam != 0);
        if (lParam != 0) m_check->setFocus();
      }
      return true;
    case TDM_SET_MARQUEE_PROGRESS_BAR:
    case TDM_SET_PROGRESS_BAR_MARQUEE:
      if (m_progress != nullptr) {
        // QProgressBar shows its busy animation when minimum and maximum are both 0. Leaving that
        // mode sets the range to 0 to 100.
        if (wParam != 0) m_progress->setRange(0, 0);
        else m_progress->setRange(0, 100);
        result = message == TDM_SET_PROGRESS_BAR_MARQUEE ? 1 : 0;
      }
      return true;
    case TDM_SET_PROGRESS_BAR_STATE:
      result = m_progress != nullptr ? 1 : 0;
      return true;
    case TDM_SET_PROGRESS_BAR_RANGE:
      // The low word is the minimum and the high word the maximum: 0x00640000 gives 0 to 100.
      if (m_progress != nullptr) m_progress->setRange(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
      return true;
    case TDM_SET_PROGRESS_BAR_POS:
      // QProgressBar ignores a position outside its range, so the range has to be set first.
      if (m_progress != nullptr) m_progress->setValue(id);
      return true;
    case TDM_SET_ELEMENT_TEXT:
    case TDM_UPDATE_ELEMENT_TEXT: {
      // The order follows the element number in wParam, 0 for the content to 3 for the main
      // instruction. A higher number, or an element the dialog was built without, changes nothing
      // and answers 0.
      QLabel* const elements[] = {m_content, m_expandedText, m_footer, m_instruction};
      QLabel* label = wParam < 4 ? elements[wParam] : nullptr;
      if (label == nullptr) return true;
      const QString text = Text(reinterpret_cast<const char16_t*>(lParam));
      // The instruction is a plain text label, so its text is set directly, without a search for
      // links.
      if (label == m_instruction) {
        label->setText(text);
      } else {
        m_links.clear();  // indexes of the old text's links are gone with it
        // The temporary label is used to convert the markup and to record its links. The visible
        // label takes over the converted text and keeps its own link handler.
        QLabel* fresh = MakeTextLabel(text);
        label->setText(fresh->text());
        delete fresh;
      }
      result = 1;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace kestruneui
