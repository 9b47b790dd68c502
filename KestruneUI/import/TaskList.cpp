/*
 * Turns the engine's tasks into rows, draws them in two panels and maps a button or row number
 * back to a task. Rebuild takes a snapshot under the engine's lock, and drawing, cancelling and
 * publishing work from its indexes until the next one. A paint needs Rebuild first, then
 * PaintTitle, then Paint, with the finished rows' texts passed along in the caller's vector.
 * Cancelling or importing posts a check that may publish the first finished row. While the lead
 * task downloads, a timer moves its band and spinner and asks for the next paint.
 */
#include "import/TaskList.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>

#include "KestruneRes/ResourceIds.h"
#include "platform/critsec.h"
#include "platform/diag.h"
#include "platform/ui/modal.h"
#include "platform/ui/timers.h"

namespace kestruneui {
namespace {

constexpr COLORREF kMoreColour = 0x808080;
// Grey enough to read on the pane's white background.
constexpr COLORREF kWatermarkColour = 0xA0A0A0;
constexpr COLORREF kPanelColour = 0x404040;

}  // namespace

CTaskList::CTaskList(PaneKit& kit) : m_kit(kit) {
  m_watermarks = m_kit.Parts(IDS_TASKS_WATERMARKS);
  m_rowTexts = {m_kit.String(IDS_TASK_SEARCHING).toStdU16String(), m_kit.String(IDS_TASK_FILM_PAGES).toStdU16String(),
                m_kit.String(IDS_TASK_PICTURES).toStdU16String(), m_kit.String(IDS_TASK_WAITING).toStdU16String(),
                m_kit.Parts(IDS_TASK_FINISHED_ROWS)};
}

void CTaskList::Rebuild() {
  CritSecLock lock(m_kit.engine.Lock());
  m_rows = BuildTaskRows(m_kit.engine.Tasks(), m_kit.engine.shownTask, m_rowTexts);
}

void CTaskList::PostPublishCheck() {
  if (m_publishPosted) return;
  // The flag folds several requests into one waiting message. If posting fails it stays false, so
  // the next request tries again.
  m_publishPosted = PostMessageW(m_kit.host, UWM_PANE_PUBLISHCHECK, 0, 0);
}

void CTaskList::PublishFirstIfNone() {
  // Cleared before the mode test, or a check arriving in another mode would block all later ones.
  m_publishPosted = false;
  if (m_kit.mode != 1) return;
  Rebuild();
  // A negative markedRow means that no finished row is shown. The rows were built before
  // publishing, so the mark is set by hand for the coming paint.
  if (m_rows.finished > 0 && m_rows.markedRow < 0 && PublishTaskResults(0)) m_rows.markedRow = 0;
  m_kit.host->update();
}

RECT CTaskList::PaintTitle(HDC dc, std::vector<std::u16string>& texts, int first, int x) {
  for (std::size_t i = 0; i < m_rows.finishedTexts.size(); ++i)
    texts[static_cast<std::size_t>(first) + i] = m_rows.finishedTexts[i];
  dc->setFont(m_kit.titleFont);
  dc->setPen(Qt::black);
  // The hovered index counts links across the title and the rows together, so the row texts must
  // be in place before this, and the underline before anything is measured or drawn.
  HighlightLink(texts, first + 4, m_kit.hoverLink);
  RECT title{x, m_kit.margin, m_kit.host->width(), m_kit.host->height()};
  m_kit.DrawText(dc, texts[0], &title, DT_CALCRECT | DT_SINGLELINE);
  RECT drawn = title;
  m_kit.DrawText(dc, texts[0], &drawn, DT_SINGLELINE);
  // True starts the link areas afresh, while Paint passes false and appends, so the title's links
  // keep the lowest indexes.
  CollectLinkRects(dc, texts[0], title, &m_kit.links, true);
  return title;
}

void CTaskList::Paint(HDC dc, std::vector<std::u16string>& texts, int first, int left) {
  const int m = m_kit.margin;
  CImportMan& engine = m_kit.engine;
  std::u16string leftCaption = m_kit.String(IDS_TASKS_RUNNING).toStdU16String();
  bool noTasks = false;
  {
    // The lock covers just these reads; the drawing below works from the snapshot in m_rows.
    CritSecLock lock(engine.Lock());
    if (!engine.StatusText().empty()) leftCaption += FormatText(u" (%s)", engine.StatusText());
    noTasks = engine.Tasks().empty();
  }
  const std::u16string rightCaption = m_kit.String(IDS_TASKS_FINISHED).toStdU16String();
  const RECT r{left, m, m_kit.host->width() - m, m_kit.host->height() - m};
  const int w = r.right - r.left;
  dc->setFont(m_kit.statusFont);
  const QFontMetrics metrics(m_kit.statusFont);
  const int captionHeight = metrics.height();
  const int rightWidth = metrics.horizontalAdvance(QString::fromStdU16String(rightCaption));
  const int leftWidth = metrics.horizontalAdvance(QString::fromStdU16String(leftCaption));
  const RECT rightCap{r.right - rightWidth, r.bottom - captionHeight, r.right, r.bottom};
  // With r from 100 to 700 and a margin of 9, the left panel ends at 391 and the right one starts
  // at 409, two margins apart.
  const int leftRight = r.left + w / 2 - m;
  const RECT leftCap{leftRight - leftWidth, rightCap.top, leftRight, r.bottom};

  // The two panels, blended at a low opacity.
  {
    const int previous = static_cast<int>(dc->opacity() * 255);
    dc->setOpacity(80.0 / 255.0);
    for (const auto& [panelLeft, cap] : {std::pair{r.left, leftCap}, std::pair{r.left + w / 2 + m, rightCap}}) {
      // A rectangle with its lower right corner cut out, where the caption stands.
      QPolygon shape;
      shape << QPoint(panelLeft, r.top) << QPoint(cap.right, r.top) << QPoint(cap.right, cap.top - 2)
            << QPoint(cap.left - 5, cap.top - 2) << QPoint(cap.left - 5, r.bottom - 1) << QPoint(panelLeft, r.bottom - 1);
      dc->setBrush(Qt::white);
      dc->setPen(plat::ToQColor(kPanelColour));
      dc->drawPolygon(shape);
    }
    dc->setOpacity(previous / 255.0);
    dc->setBrush(Qt::NoBrush);
  }
  dc->setPen(Qt::black);
  RECT lc = leftCap, rc = rightCap;
  m_kit.DrawText(dc, leftCaption, &lc, DT_SINGLELINE);
  m_kit.DrawText(dc, rightCaption, &rc, DT_SINGLELINE);

  // The 16 pixels at each side hold the spinner or marker on the left and the remove button on the
  // right.
  const RECT lr{r.left + m + 16, r.top + 5, leftCap.right - m - 16, leftCap.top};
  const RECT rr{r.left + w / 2 + 2 * m + 16, r.top + 5, r.right - m - 16, rightCap.top};
  const int rowHeight = captionHeight;
  // The width of the clip below, kept for the timer. With r from 100 to 700 and a margin of 9 it
  // is 386 - 105 = 281.
  m_bandWidth = (leftCap.right - m + m / 2) - (lr.left - m / 2 - 16);
  if (m_rows.LeadDownloading()) {
    dc->save();
    // The band is drawn at its full width wherever it stands, and the clip lets it slide in and
    // out at the panel's edges. It comes before the row texts so that they lie on top.
    dc->setClipRect(QRect(QPoint(lr.left - m / 2 - 16, lr.top), QPoint(leftCap.right - m + m / 2, leftCap.top)));
    const FRAMESTATE bar{1, m_rows.leadState == IMPORTTASK_IMAGES ? 1 : 0};
    if (m_kit.painter)
      m_kit.painter->Paint(u"Progress", dc, lr.left - m - 16 + m_barPosition, lr.top, 15 * m_kit.textHeight, rowHeight,
                           &bar);
    dc->restore();
    // Setting the same timer again replaces it, so repeated paints do not pile timers up. The
    // first paint without a download stops it.
    SetTimer(m_kit.host, TIMER_PROGRESS, 40);
  } else {
    KillTimer(m_kit.host, TIMER_PROGRESS);
  }

  // A panel without rows says why in big grey letters.
  const auto watermark = [&](RECT mark, std::size_t part) {
    dc->setFont(m_kit.bigFont);
    dc->setPen(plat::ToQColor(kWatermarkColour));
    m_kit.DrawText(dc, part < m_watermarks.size() ? m_watermarks[part] : u"", &mark,
                   DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  };
  // Parts 0 and 1 serve the left panel, 2 and 3 the right. The lower of each pair is for an engine
  // without tasks, the higher for tasks that are all in the other panel.
  if (m_rows.runningIndexes.empty()) {
    watermark(lr, noTasks ? 0 : 1);
  } else {
    RECT lead = lr;
    dc->setFont(m_kit.boldFont);
    dc->setPen(Qt::black);
    m_kit.DrawText(dc, m_rows.leadLine, &lead, DT_SINGLELINE | DT_END_ELLIPSIS);
    // Mini-HTML breaks lines at tags only.
    QString further = QString::fromStdU16String(m_rows.furtherLines);
    further.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    // This starts at the same top as the lead line, so only breaks in the text itself move the
    // further lines down.
    RECT furtherRect = lr;
    dc->setFont(m_kit.statusFont);
    m_kit.DrawText(dc, further.toStdU16String(), &furtherRect, DT_END_ELLIPSIS);
  }
  dc->setFont(m_kit.italicFont);
  dc->setPen(plat::ToQColor(kMoreColour));
  // Counts just the tasks beyond the kTaskRows that get a row, and ends at the caption's left edge
  // to keep clear of it.
  if (m_rows.running > kTaskRows) {
    RECT more{lr.left, lr.top, leftCap.left, leftCap.bottom};
    m_kit.DrawText(dc, FormatText(m_kit.String(IDS_TASKS_MORE_RUNNING).toStdU16String(), m_rows.running - kTaskRows),
                   &more, DT_END_ELLIPSIS);
  }
  if (m_rows.finished > kTaskRows) {
    RECT more{rr.left, rr.top, rightCap.left, rightCap.bottom};
    m_kit.DrawText(dc, FormatText(m_kit.String(IDS_TASKS_MORE_FINISHED).toStdU16String(), m_rows.finished - kTaskRows),
                   &more, DT_END_ELLIPSIS);
  }
  if (m_rows.LeadDownloading() && m_kit.painter) {
    const FRAMESTATE spin{1, m_spinner};
    m_kit.painter->Paint(u"ProgressCircle", dc, lr.left - m / 2 - rowHeight, lr.top, rowHeight, rowHeight, &spin);
  }
  const int runningRows = std::min(m_rows.running, kTaskRows);
  // Running rows record their buttons before the finished ones, and CancelRow relies on that
  // order.
  for (int i = 0; i < runningRows; ++i)
    m_kit.DrawButton(dc, u"PaneButtons", 4, lr.right + m / 2, lr.top + i * rowHeight, 15, 15);
  const int finishedRows = static_cast<int>(m_rows.finishedIndexes.size());
  for (int j = 0; j < finishedRows; ++j)
    m_kit.DrawButton(dc, u"PaneButtons", 4, rr.right + m / 2, rr.top + j * rowHeight, 15, 15);
  // Painted directly and not through DrawButton, since a recorded area would make the marker
  // clickable.
  if (m_rows.markedRow >= 0 && m_kit.painter) {
    const FRAMESTATE marker{1, 3};
    m_kit.painter->Paint(u"PaneButtons", dc, rr.left - m / 2 - 16, rr.top + m_rows.markedRow * rowHeight, 15, 15,
                         &marker);
  }

  dc->save();
  dc->setClipRect(plat::ToQRect(rr));
  dc->setFont(m_kit.statusFont);
  dc->setPen(Qt::black);
  int top = rr.top;
  int drawnRows = 0;
  for (int i = 0; i < kTaskRows; ++i) {
    const std::u16string& text = texts[static_cast<std::size_t>(first + i)];
    if (text.empty()) continue;
    RECT row{rr.left, top, rr.right, rr.bottom};
    // The measured row gives the link areas and the top of the next row, so the drawing gets a
    // copy. An empty text takes no height.
    m_kit.DrawText(dc, text, &row, DT_CALCRECT | DT_SINGLELINE);
    RECT rowDrawn = row;
    m_kit.DrawText(dc, text, &rowDrawn, DT_SINGLELINE | DT_END_ELLIPSIS);
    CollectLinkRects(dc, text, row, &m_kit.links, false);
    top = row.bottom;
    ++drawnRows;
  }
  dc->restore();
  if (drawnRows == 0) watermark(rr, noTasks ? 2 : 3);
}

void CTaskList::OnProgressTimer() {
  // The width is zero until Paint has laid out the panels.
  if (m_bandWidth <= 0) return;
  QWidget* host = m_kit.host;
  const int scanOffset = *m_kit.options.webcamActive ? (host->height() - kPreviewHeight) / 2 + kPreviewWidth : 0;
  // Repaints only from this x on, past the edit area and the camera preview. With a height of 200
  // and the camera active, the preview adds 41 + 157 = 198.
  host->update(QRect(m_kit.editWidth + host->height() - 102 + scanOffset, 0, host->width(), host->height()));
  m_barPosition += m_bandWidth / 10;
  // With a band width of 281 the step is 28. The band runs on unseen until it passes 843, a pause
  // between sweeps, then restarts one full bar length left of the panel.
  if (m_barPosition > 3 * m_bandWidth) m_barPosition = -15 * m_kit.textHeight;
  m_spinner = (m_spinner + 1) % 18;
}

void CTaskList::CancelRow(int button) {
  CImportMan& engine = m_kit.engine;
  const int running = std::min(m_rows.running, kTaskRows);
  if (button < running && button < static_cast<int>(m_rows.runningIndexes.size())) {
    engine.CancelTask(m_rows.runningIndexes[static_cast<std::size_t>(button)]);
  } else {
    // With 2 running and 3 finished rows, button 3 is finished row 1.
    const int row = button - running;
    if (row < 0 || row >= static_cast<int>(m_rows.finishedIndexes.size())) return;
    const int task = m_rows.finishedIndexes[static_cast<std::size_t>(row)];
    engine.CancelTask(task);
    CritSecLock lock(engine.Lock());
    // Removing any finished row, not just the marked one, leaves none shown, so in the import bar
    // the posted check publishes the first one left.
    engine.shownTask = -1;
  }
  m_kit.host->update();
  PostPublishCheck();
}

LRESULT CTaskList::OnImportResult(WPARAM index, VARIANT_BOOL* flag) {
  CImportMan& engine = m_kit.engine;
  int shown = -1;
  {
    CritSecLock lock(engine.Lock());
    shown = engine.shownTask;
  }
  const HRESULT hr = engine.ImportResult(static_cast<int>(index), flag && *flag == VARIANT_TRUE, shown);
  // The flag carries the caller's choice in and the outcome back. The test is for S_OK itself, so
  // S_FALSE also counts as not added.
  if (flag) *flag = hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
  if (hr != S_OK)
    MessageBoxW(m_kit.host, u"The result could not be added to the library; it stays in the list.", u"Kestrune",
                MB_OK | MB_ICONWARNING);
  m_kit.host->update();
  PostPublishCheck();
  return 0;
}

bool CTaskList::PublishTaskResults(int row) {
  if (row < 0 || row >= static_cast<int>(m_rows.finishedIndexes.size())) return false;
  const int task = m_rows.finishedIndexes[static_cast<std::size_t>(row)];
  CImportMan& engine = m_kit.engine;
  {
    CritSecLock lock(engine.Lock());
    const auto& tasks = engine.Tasks();
    // The rows may be older than the engine's list, so the index is tested again under the lock.
    if (task < 0 || task >= static_cast<int>(tasks.size())) return false;
    CImportTask& entry = *tasks[static_cast<std::size_t>(task)];
    if (entry.ResultCount() <= 0) return false;
    // The task keeps ownership and only the bare pointer is handed over. It changes under the same
    // lock as shownTask, so the two stay in step.
    m_kit.SetShownResults(entry.results.get());
    engine.shownTask = task;
  }
  // Sent after the lock is released, so the receiver does not run while it is held here.
  if (IKestruneCtlPool* pool = m_kit.Pool())
    pool->SendControlMessage(CTLKIND_HTML, IDC_HTML, UWM_HTML_SHOWIMPORTRESULT, 0, 0);
  return true;
}

}  // namespace kestruneui
