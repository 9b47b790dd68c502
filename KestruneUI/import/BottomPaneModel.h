#pragma once
// What the import pane draws, computed without a window: the fade, the zoom
// slider, the margin, the link areas of mini-HTML texts, the browse bar's
// summary and the task rows of the import and reload bars.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ImportTask.h"
#include "platform/format.h"
#include "platform/geometry.h"
#include "platform/ui/handles.h"

namespace kestruneui {

constexpr int kZoomMin = 75;
constexpr int kZoomMax = 200;
constexpr int kTaskRows = 6;
constexpr const char16_t* kLinkOpen = u"<font color='#0054a6'>";
constexpr const char16_t* kLinkClose = u"</font>";

// A resource text formatted; a format that does not take the arguments is
// used unchanged.
template <class... Args>
std::u16string FormatText(std::u16string_view format, const Args&... args) {
  std::u16string text;
  if (!plat::Format(text, format, args...)) text = format;
  return text;
}

// The next fade opacity: +35 up to 220, then fully drawn.
int NextFadeOpacity(int opacity);
// The margin that centres the 32-pixel icon (mode 0) or the 118-pixel
// preview (modes 1 and 2); at least 2.
int PaneMargin(int clientHeight, int mode);
// The slider length for a text height.
int SliderLength(int textHeight);
// The thumb's offset on the track for a zoom of 75-200.
int ThumbPosition(int sliderLength, int zoom);
// The zoom for a drag at x between the zoom-out button's right (a) and the
// zoom-in button's left (b).
int ZoomFromDrag(int x, int a, int b, int sliderLength);

// Appends the areas of the text's links as drawn single-line in `rect` with
// the painter's font (cleared first when `clear`); stops at the first
// opening tag without its closing one.
void CollectLinkRects(HDC dc, std::u16string_view text, const RECT& rect, std::vector<RECT>* areas, bool clear);
// Underlines link `hovered`, counted over the first `count` texts in order.
void HighlightLink(std::span<std::u16string> texts, int count, int hovered);

// The browse bar's summary: `format` (selection, status count) followed by
// "count name, " per media group, the last two characters cut.
struct MediaGroup {
  std::u16string name;
  int count = 0;
};
std::u16string BrowseSummary(std::u16string_view format, int selected, int statusCount,
                             std::span<const MediaGroup> groups);

// The resource texts of the task rows.
struct TaskRowTexts {
  std::u16string resultPages;  // lead line per downloading state (keyword)
  std::u16string filmPages;
  std::u16string images;
  std::u16string further;                  // a further running task (search type)
  std::vector<std::u16string> finished;  // with results, without, in the library
};

// The rows of one paint of the task list.
struct TaskRows {
  int running = 0;   // every running task
  int finished = 0;  // every ready task
  std::vector<int> runningIndexes;   // at most six, in task order
  std::vector<int> finishedIndexes;  // at most six: with results first, newest first
  std::vector<std::u16string> finishedTexts;
  int leadIndex = -1;
  int leadState = -1;
  std::u16string leadLine;
  std::u16string furtherLines;
  int markedRow = -1;  // the row of the shown task

  bool LeadDownloading() const {
    return leadState == IMPORTTASK_RESULTPAGES || leadState == IMPORTTASK_FILMPAGES || leadState == IMPORTTASK_IMAGES;
  }
};

// Run under the engine's lock.
TaskRows BuildTaskRows(const std::vector<std::unique_ptr<CImportTask>>& tasks, int shownTask,
                       const TaskRowTexts& texts);

}  // namespace kestruneui
