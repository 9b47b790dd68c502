/*
 * Computes positions, link areas and task rows from its arguments and keeps no state between
 * calls. The link functions look for the same opening tag in text order, so the index of a hit
 * area is also the index to highlight. The task rows come from one pass over the running tasks and
 * two over the ready ones; the index lists stop at kTaskRows while the totals go on counting.
 */
#include "BottomPaneModel.h"

#include <algorithm>

#include "controls/DrawMiniHtml.h"
#include "platform/muldiv.h"
#include "platform/ui/dc.h"

namespace kestruneui {

int NextFadeOpacity(int opacity) { return opacity <= 220 ? opacity + 35 : 255; }

// At height 150 the margin is 59 in mode 0 and 16 otherwise. At height 100 the preview would give
// -9, so 2 is used.
int PaneMargin(int clientHeight, int mode) { return std::max(2, (clientHeight - (mode == 0 ? 32 : 118)) / 2); }

int SliderLength(int textHeight) { return MulDiv(65, textHeight, 8); }

// The thumb is 16 pixels wide, hence the shorter run: with length 130, zoom 75 gives 0, 100 gives
// 22 and 200 gives 114. The zoom must already be in range, or the thumb leaves the track.
int ThumbPosition(int sliderLength, int zoom) { return (sliderLength - 16) * (zoom - kZoomMin) / (kZoomMax - kZoomMin); }

int ZoomFromDrag(int x, int a, int b, int sliderLength) {
  if (x <= a + 1) return kZoomMin;
  // With a = 100, b = 230 and length 130, x = 152 gives 52 * 125 / 130 + 75 = 125; from x = 229 on
  // the result is 200.
  if (x < b - 1 && sliderLength > 0) return std::min(kZoomMax, (x - a) * (kZoomMax - kZoomMin) / sliderLength + kZoomMin);
  return kZoomMax;
}

namespace {

// The right edge of the first `count` characters measured single-line in `rect`.
RECT Measure(HDC dc, std::u16string_view text, std::size_t count, const RECT& rect) {
  RECT measured = rect;
  DrawMiniHtml(dc, text.data(), static_cast<int>(count), &measured, DT_CALCRECT | DT_SINGLELINE);
  return measured;
}

}  // namespace

void CollectLinkRects(HDC dc, std::u16string_view text, const RECT& rect, std::vector<RECT>* areas, bool clear) {
  if (clear) areas->clear();
  const std::u16string_view open = kLinkOpen;
  const std::u16string_view close = kLinkClose;
  for (std::size_t at = 0;;) {
    const std::size_t start = text.find(open, at);
    if (start == std::u16string_view::npos) return;
    const std::size_t end = text.find(close, start + open.size());
    if (end == std::u16string_view::npos) return;
    const RECT before = Measure(dc, text, start, rect);
    RECT area = Measure(dc, text, end + close.size(), rect);
    // The link starts where the text before its tag ends: if that text measures to 50 and the text
    // through the closing tag to 100, the area spans 50 to 100.
    area.left = before.right;
    areas->push_back(area);
    at = end + close.size();
  }
}

void HighlightLink(std::span<std::u16string> texts, int count, int hovered) {
  if (hovered < 0) return;
  const auto mark = [&](std::u16string_view tag, bool after, std::u16string_view insert) {
    int number = 0;
    for (int t = 0; t < count && t < static_cast<int>(texts.size()); ++t) {
      std::u16string& text = texts[static_cast<std::size_t>(t)];
      for (std::size_t at = text.find(tag); at != std::u16string::npos; at = text.find(tag, at + tag.size())) {
        // Opening and closing tags are counted in separate runs, so the same number finds the same
        // link only while the tags are paired and not nested.
        if (number++ == hovered) {
          text.insert(after ? at + tag.size() : at, insert);
          return;
        }
      }
    }
  };
  mark(kLinkOpen, true, u"<u>");
  mark(kLinkClose, false, u"</u>");
}

std::u16string BrowseSummary(std::u16string_view format, int selected, int statusCount,
                             std::span<const MediaGroup> groups) {
  std::u16string summary = FormatText(format, selected, statusCount);
  for (const MediaGroup& group : groups) summary += FormatText(u"%d %s, ", group.count, group.name);
  // The cut also happens without groups, so the format itself has to end in two characters that
  // may go.
  if (summary.size() > 2) summary.resize(summary.size() - 2);
  return summary;
}

TaskRows BuildTaskRows(const std::vector<std::unique_ptr<CImportTask>>& tasks, int shownTask,
                       const TaskRowTexts& texts) {
  TaskRows rows;
  const int count = static_cast<int>(tasks.size());
  for (int i = 0; i < count; ++i) {
    const CImportTask& task = *tasks[static_cast<std::size_t>(i)];
    if (task.Finished()) continue;
    ++rows.running;
    if (static_cast<int>(rows.runningIndexes.size()) >= kTaskRows) continue;
    if (rows.runningIndexes.empty()) {
      rows.leadIndex = i;
      rows.leadState = task.state;
      const std::u16string* format = task.state == IMPORTTASK_RESULTPAGES ? &texts.resultPages
                                     : task.state == IMPORTTASK_FILMPAGES ? &texts.filmPages
                                     : task.state == IMPORTTASK_IMAGES    ? &texts.images
                                                                          : nullptr;
      if (format) rows.leadLine = FormatText(*format, task.keyword);
      if (task.onSecondSite) rows.leadLine.insert(0, u"*");
      rows.furtherLines = u"\r\n";
    } else {
      rows.furtherLines += FormatText(texts.further, task.searchType);
    }
    rows.runningIndexes.push_back(i);
  }
  const auto part = [&](std::size_t index) { return index < texts.finished.size() ? texts.finished[index] : u""; };
  const auto take = [&](int i, std::u16string text) {
    rows.finishedIndexes.push_back(i);
    rows.finishedTexts.push_back(std::move(text));
  };
  for (int i = count - 1; i >= 0; --i) {
    const CImportTask& task = *tasks[static_cast<std::size_t>(i)];
    if (task.state != IMPORTTASK_READY || task.ResultCount() < 1) continue;
    if (static_cast<int>(rows.finishedIndexes.size()) >= kTaskRows) break;
    // The list's size before the task is added is the row it is about to get.
    if (i == shownTask) rows.markedRow = static_cast<int>(rows.finishedIndexes.size());
    take(i, FormatText(part(0), kLinkOpen, task.keyword, task.searchType, kLinkClose));
  }
  for (int i = count - 1; i >= 0; --i) {
    const CImportTask& task = *tasks[static_cast<std::size_t>(i)];
    if (task.state != IMPORTTASK_READY) continue;
    // Counts each ready task, including those listed by the loop above, which is why a full list
    // continues here instead of breaking.
    ++rows.finished;
    if (static_cast<int>(rows.finishedIndexes.size()) >= kTaskRows) continue;
    // Text 2 is for a task in the library; without results it is 3 after a failed download and 1
    // otherwise.
    if (task.inLibrary)
      take(i, FormatText(part(2), task.keyword));
    else if (task.ResultCount() < 1)
      take(i, FormatText(part(task.downloadFailed ? 3 : 1), task.keyword));
  }
  return rows;
}

}  // namespace kestruneui
