#pragma once
// What the bars of the import pane share: the host window, the engine, the
// option cells, the resources, the painter and fonts, and the link and
// button areas of the last paint, which clicks then hit-test.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QWidget>

#include <string>
#include <vector>

#include "IFramePainter.h"
#include "IKestruneCtlPool.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestruneTreeController.h"
#include "import/ImportMan.h"
#include "platform/geometry.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/handles.h"
#include "platform/ui/message.h"

namespace kestruneui {

enum : UINT {
  IDC_PANE_KEYWORDS = 501,
  IDC_PANE_FIELDLIST = 502,
  IDC_PANE_RELOAD = 503,
};

// The timers of the pane's window; the host hands each to its bar.
enum : UINT_PTR {
  TIMER_FADE = 10,
  TIMER_AFTERFADE = 11,
  TIMER_SCAN = 12,
  TIMER_CAMERASTART = 13,
  TIMER_SCANAGAIN = 14,
  TIMER_PROGRESS = 15,
};

// Posted to itself after the engine's repaints, cancels, removals and
// imports: publishes the first finished row when none is shown.
constexpr UINT UWM_PANE_PUBLISHCHECK = 0x14F0;

constexpr int kPreviewWidth = 157;
constexpr int kPreviewHeight = 118;

bool Contains(const RECT& r, QPoint p);
// The first area holding p; -1 when none does.
int FindHit(const std::vector<RECT>& areas, QPoint p);

// Holds the control pool's lock for a scope; nothing without a pool.
class PoolLock {
public:
  explicit PoolLock(IKestruneCtlPool* pool) : m_pool(pool) {
    if (m_pool) m_pool->Lock();
  }
  ~PoolLock() {
    if (m_pool) m_pool->Unlock();
  }
  PoolLock(const PoolLock&) = delete;
  PoolLock& operator=(const PoolLock&) = delete;

private:
  IKestruneCtlPool* m_pool;
};

// The options-store cells the pane reads and writes; an option the store
// does not have reads and writes one shared fallback cell.
struct PaneOptions {
  explicit PaneOptions(IKestruneInfo* info);
  PaneOptions(const PaneOptions&) = delete;
  PaneOptions& operator=(const PaneOptions&) = delete;

  int fallback = 0;
  int* zoom = &fallback;
  int* organizeMode = &fallback;
  int* viewType = &fallback;
  int* tagSort = &fallback;
  int* tagSortDir = &fallback;
  int* statusSort = &fallback;
  int* statusSortDir = &fallback;
  int* quickSort = &fallback;
  int* quickSortDir = &fallback;
  int* site = &fallback;
  int* secondarySite = &fallback;
  int* edition = &fallback;
  int* libraryOpen = &fallback;
  int* webcamActive = &fallback;
  int* treatKeywordAs = &fallback;
  int* searchCatalog = &fallback;
  int* useFilmSite = &fallback;
};

struct PaneKit {
  // pool: where the pool writes its own pointer.
  PaneKit(QWidget* host, IKestruneCtlPool* const* pool, CImportMan& engine);
  PaneKit(const PaneKit&) = delete;
  PaneKit& operator=(const PaneKit&) = delete;

  QString String(UINT id) const;
  // A resource text split at '|'.
  std::vector<std::u16string> Parts(UINT id) const;
  IKestruneCtlPool* Pool() const { return *pool; }
  void DrawText(HDC dc, const std::u16string& text, RECT* rect, UINT format) const;
  // Paints one frame of a painter part and records it as a button area.
  void DrawButton(HDC dc, const char16_t* part, int image, int x, int y, int width, int height);
  // The name of the engine's primary site; the caller holds the engine's lock.
  std::u16string SiteName() const;
  // Hands the records the result view shows to the data service (null: none).
  void SetShownResults(void* results) const;

  QWidget* const host;
  IKestruneCtlPool* const* const pool;
  CImportMan& engine;
  IKestruneInfo* const info;
  IKestruneTreeController* const tree;
  IKestruneItemListController* const list;
  HMODULE resources = nullptr;
  quor::RootPtr<IFramePainter> painter;
  PaneOptions options;
  QFont bigFont, titleFont, statusFont, editFont, boldFont, italicFont;
  std::vector<std::u16string> siteNames;
  int mode = 0;  // 0 browse, 1 import, 2 reload
  int textHeight = 16;
  int margin = 9;
  int editWidth = 0;
  // The areas of the last paint in drawing order, and the hovered ones.
  std::vector<RECT> links;
  std::vector<RECT> buttons;
  int hoverLink = -1;
  int hoverButton = -1;
};

}  // namespace kestruneui
