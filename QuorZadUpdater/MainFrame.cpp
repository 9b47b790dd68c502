/*
 * Shows the updater's small window and leads an update through waiting, installing and closing. A
 * timer polls until the program to be replaced has ended and any download is done; then it starts
 * the install or reports the download's failure. The download merely leaves its result in members
 * for the timer to find. The install's end reaches OnClose as a close message, and Finish starts
 * the program again, reports a failure and closes the window. Painting works from a snapshot of
 * the setup's state, and the window refuses to close until `m_finished` is set.
 */
#include "MainFrame.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

#include "FeedDownload.h"
#include "Launch.h"
#include "Strings.h"
#include "platform/diag.h"
#include "platform/format.h"
#include "platform/ui/timers.h"

namespace quorzad {
namespace {

constexpr UINT_PTR kWaitTimer = 1;

QString Formatted(const char16_t* format, const QString& value) {
  std::u16string text;
  plat::Format(text, format, value.toStdU16String());
  return QString::fromStdU16String(text);
}

// The diameter is cut down to the box's shorter side, so a box 100 by 16 with diameter 32 gets d =
// 16 and half-circle ends. Qt counts angles counter-clockwise; the four sweeps of -90 therefore
// run clockwise from the middle of the left end, and arcTo draws the straight edges between them.
void AddRoundRectPath(QPainterPath& path, const QRectF& box, qreal diameter) {
  const qreal d = std::min({diameter, box.width(), box.height()});
  path.arcMoveTo(box.left(), box.top(), d, d, 180);
  path.arcTo(box.left(), box.top(), d, d, 180, -90);
  path.arcTo(box.right() - d, box.top(), d, d, 90, -90);
  path.arcTo(box.right() - d, box.bottom() - d, d, d, 0, -90);
  path.arcTo(box.left(), box.bottom() - d, d, d, 270, -90);
  path.closeSubpath();
}

QLinearGradient Vertical(const QRectF& box, const QColor& top, const QColor& bottom) {
  QLinearGradient gradient(box.topLeft(), box.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  return gradient;
}

}  // namespace

CMainFrame::CMainFrame(UpdaterOptions options) : m_options(std::move(options)) {
  setWindowTitle(QString::fromUtf16(kStringTitle));
  // No minimize or maximize box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  const QPalette colors = palette();
  m_buttonHighlight = colors.color(QPalette::Light);
  m_buttonFace = colors.color(QPalette::Button);
  m_buttonText = colors.color(QPalette::ButtonText);
  m_highlight = colors.color(QPalette::Highlight);
  m_normalFont = font();
  m_largeFont = m_normalFont;
  m_largeFont.setPointSizeF(m_normalFont.pointSizeF() * 4 / 3);
  if (m_options.waitPid > 0) m_pidWatch = std::make_unique<ProcessIdWatch>(m_options.waitPid);
  m_setup.SetNotifyWindow(this);
}

CMainFrame::~CMainFrame() {
  // The download holds a reference to `m_setup` as its display, so it has to go before the setup
  // is stopped and destroyed.
  m_download.reset();
  m_setup.Stop();
}

void CMainFrame::Start() {
  // 200 x 110 dialog units of the window's font.
  const QFontMetrics metrics(m_normalFont);
  // The base width is the average over 52 letters; a unit is a quarter of it across and an eighth
  // of the font height down. With 7 and 16 the window becomes 350 by 220.
  const int baseX = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
  resize(200 * baseX / 4, 110 * metrics.height() / 8);
  SetTimer(this, kWaitTimer, 500);
  if (m_options.package.empty()) {
    m_download = std::make_unique<CFeedDownload>(m_setup, m_options.key,
                                                 [this](bool ok, const std::string& error) { OnDownloaded(ok, error); });
    std::string error;
    // A download that cannot start takes the same path as one that fails later: the reason is
    // stored, and OnTimer reports it once the program has ended.
    if (!m_download->Start(m_options.feed, error)) OnDownloaded(false, error);
  }
}

bool CMainFrame::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_TIMER:
      if (wParam == kWaitTimer) OnTimer();
      return true;
    case WM_CLOSE:
      OnClose(wParam);
      return true;
    case UWM_UPDATER_REPAINT:
      update();
      return true;
    default:
      return false;
  }
}

bool CMainFrame::IsWaitedProgramRunning() const {
  // Either sign is enough to keep waiting: a process found by the program's path, or the watched
  // process id when one was given.
  return IsProcessRunning(m_options.waitFor) || (m_pidWatch && m_pidWatch->IsRunning());
}

// The tick that finds the program gone just sets `m_ready` and repaints, so the new status can
// show before the install starts. With ticks at 500 ms, a program found gone at 1000 leads to an
// install at 1500 at the earliest, or later if a download is still going.
void CMainFrame::OnTimer() {
  if (!m_ready) {
    m_ready = !IsWaitedProgramRunning();
    update();
    return;
  }
  if (m_download && !m_downloadDone) return;  // the program is gone; the download goes on
  update();
  // Stopped before either way on, so that no further tick can report the failure or start the
  // install a second time.
  KillTimer(this, kWaitTimer);
  if (!m_downloadFailure.empty()) return Finish(false, m_downloadFailure);
  StartInstall();
}

void CMainFrame::OnDownloaded(bool ok, const std::string& error) {
  m_downloadDone = true;
  // A failure without a reason gets a text of its own, because OnTimer takes an empty string as
  // success.
  m_downloadFailure = ok ? std::string() : (error.empty() ? std::string("The download failed.") : error);
}

void CMainFrame::StartInstall() {
  InstallRequest request;
  request.package = m_download ? m_download->Package() : m_options.package;
  request.signature = m_download ? m_download->Signature() : std::filesystem::path(m_options.package.string() + ".sig");
  request.programFolder = m_options.waitFor.parent_path();
  request.key = m_options.key;
  request.architecture = m_options.architecture;
  m_setup.Install(std::move(request));
}

void CMainFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Placed once shown, when the frame around the window is known.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect work = screen->availableGeometry();
    const QSize frame = frameGeometry().size();
    // QRect's right() is the last pixel inside, hence the + 1: in a work area of columns 0 to
    // 1919, a frame 400 wide goes to x = 1520 and touches the right edge.
    move(work.right() + 1 - frame.width(), work.bottom() + 1 - frame.height());
  }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!m_finished) {
    event->ignore();
    OnClose(0);
    return;
  }
  event->accept();
  if (m_closed) QMetaObject::invokeMethod(this, m_closed, Qt::QueuedConnection);
}

// A wParam of 0, which closeEvent passes for the window's close button, is ignored while the
// install runs; another value gets through even then. If an install was started, the setup is
// stopped and its result goes to Finish. Closing before that ends with exit code 1, without a
// message and without launching the program.
void CMainFrame::OnClose(WPARAM wParam) {
  if (m_finished) return;
  if (m_setup.IsRunning() && wParam == 0) return;  // no close during the install
  if (m_setup.HasHandle()) {
    m_setup.Stop();
    return Finish(m_setup.Succeeded(), m_setup.FailureReason());
  }
  // Closed while waiting: nothing was installed.
  KillTimer(this, kWaitTimer);
  m_exitCode = 1;
  m_finished = true;
  CloseLater();
}

void CMainFrame::CloseLater() {
  // Also reached from inside a close event, which a nested close() would not end.
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// The program is started before the message box, so it does not wait for the user to dismiss the
// message. A failed launch is just logged and leaves the exit code alone. `m_finished` must be set
// before the close is posted, as closeEvent would refuse it otherwise.
void CMainFrame::Finish(bool installed, const std::string& failure) {
  m_exitCode = installed ? 0 : 1;
  if (m_options.launchAfterSetup) {
    // After a failure too: the old program comes back.
    std::string error;
    if (!LaunchProgram(m_options.waitFor, error)) plat::DebugPrint(u"QuorZad Updater: %S", error);
  }
  if (!installed) {
    const std::u16string text = QString::fromUtf8("The update was not installed, and the program was left as it was.\n\n" +
                                                  failure)
                                    .toStdU16String();
    MessageBoxW(this, text.c_str(), kStringTitle, MB_OK | MB_ICONERROR);
  }
  m_finished = true;
  CloseLater();
}

QString CMainFrame::StatusText(const SetupSnapshot& snapshot) const {
  if (!m_ready) return Formatted(kStringWaiting, QFileInfo(QString::fromStdString(m_options.waitFor.string())).fileName());
  if (!snapshot.productName.isEmpty()) return Formatted(kStringConfiguring, snapshot.productName);
  const QString package = m_options.package.empty() ? QUrl(m_options.feed).fileName()
                                                    : QString::fromStdString(m_options.package.filename().string());
  return Formatted(kStringConfiguring, package);
}

void CMainFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DoPaint(painter);
}

void CMainFrame::DoPaint(QPainter& painter) {
  const SetupSnapshot s = m_setup.Snapshot();
  const QString step =
      !s.stepDescription.isEmpty() && !s.stepData.isEmpty() ? s.stepDescription + "\n" + s.stepData + "\n" : QString();
  const QString title =
      !s.productName.isEmpty() && !s.productVersion.isEmpty() ? s.productName + " " + s.productVersion : QString();
  const QString status = StatusText(s);

  const QRectF client = rect();
  painter.fillRect(client, Vertical(client, m_buttonHighlight, m_buttonFace));
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.setPen(m_buttonText);

  const QRectF layout(25, 10, client.width() - 50, 200);
  const QFontMetricsF normal(m_normalFont);
  const qreal line = normal.height();
  qreal y = layout.top();
  if (!title.isEmpty() && !s.manufacturer.isEmpty()) {
    const QFontMetricsF large(m_largeFont);
    const qreal block = large.height() + line;
    qreal textX = layout.left();
    if (!s.icon.isNull()) {
      const int size = style()->pixelMetric(QStyle::PM_LargeIconSize);
      // The icon is centred on the two text lines beside it: with 40 pixels of text and a 32-pixel
      // icon it starts 4 lower, and the text begins 36 to the right.
      painter.drawImage(QRectF(layout.left(), y + (block - size) / 2, size, size), s.icon);
      textX += size + size / 8.0;
    }
    painter.setFont(m_largeFont);
    painter.drawText(QPointF(textX, y + large.ascent()), title);
    painter.setFont(m_normalFont);
    painter.drawText(QPointF(textX, y + large.height() + normal.ascent()), s.manufacturer);
    y += large.height() + 1.5 * line;
  }
  painter.setFont(m_normalFont);
  painter.drawText(QRectF(layout.left(), y, layout.width(), line), Qt::AlignLeft | Qt::AlignTop,
                   normal.elidedText(status, Qt::ElideRight, layout.width()));
  const QRectF bar(layout.left() - 0.5 * line, y + 1.5 * line, layout.width() + line, line);
  DrawRoundProgressBar(painter, bar, s.progressPosition, s.progressTotal);
  painter.setPen(m_buttonText);
  painter.drawText(QRectF(25, bar.top() + 1.5 * line, layout.width(), client.height() - 15 - (bar.top() + 1.5 * line)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, step);
}

void CMainFrame::DrawRoundProgressBar(QPainter& painter, const QRectF& bar, std::int32_t position,
                                      std::int32_t total) {
  const qreal diameter = 2 * bar.height();
  QPainterPath trough;
  AddRoundRectPath(trough, bar, diameter);
  painter.fillPath(trough, Vertical(bar, m_buttonFace, m_buttonHighlight));
  painter.strokePath(trough, QPen(m_buttonFace, 1));
  const QRectF inner = bar.adjusted(2, 2, -2, -2);
  if (total > 0) {
    // Multiplied in 64 bits, since a position above 21,474,836 times 100 would overflow 32. The
    // division drops the fraction, so 1 of 3 fills 33 percent of the width.
    const qreal percent = static_cast<qreal>(static_cast<std::int64_t>(position) * 100 / total);
    const QRectF filled(inner.left(), inner.top(), percent * inner.width() / 100, inner.height());
    if (filled.width() <= 0) return;
    QPainterPath path;
    AddRoundRectPath(path, filled, diameter);
    const QColor half(m_highlight.red() / 2, m_highlight.green() / 2, m_highlight.blue() / 2);
    painter.fillPath(path, Vertical(filled, m_highlight, half));
    painter.strokePath(path, QPen(m_highlight, 1));
    return;
  }
  // With no total known there is no share to show, so the whole bar is filled with a translucent
  // tint and diagonal hatching instead.
  QPainterPath path;
  AddRoundRectPath(path, inner, diameter);
  QColor back = m_highlight;
  back.setAlpha(0x60);
  QColor fore = m_highlight;
  fore.setAlpha(0x30);
  painter.fillPath(path, back);
  painter.fillPath(path, QBrush(fore, Qt::BDiagPattern));
}

}  // namespace quorzad
