/*
 * Gathers, in one constructor, the services, option cells, fonts and texts with which the bars of
 * the import pane draw and act. An option cell is a pointer into the store's own integer, so a bar
 * reads or changes an option by dereferencing it. DrawButton appends an area for each button
 * painted, and FindHit turns a click back into an index. That index is the button's number, so
 * drawing order and click handling have to agree.
 */
#include "import/PaneKit.h"

#include <utility>

#include "ISysInfo.h"
#include "KestruneRes/ResourceIds.h"
#include "QuorPublished.h"
#include "controls/AlphaMemDC.h"
#include "controls/DrawMiniHtml.h"
#include "import/ImportSupport.h"
#include "platform/resource.h"

namespace kestruneui {
namespace {

QFont Sized(const QFont& base, int points) {
  QFont font = base;
  font.setPointSize(points);
  return font;
}

}  // namespace

// The right and bottom edges lie outside: a 15 wide button at x = 100 takes 100 to 114, so two
// touching areas never claim the same point.
bool Contains(const RECT& r, QPoint p) { return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom; }
int FindHit(const std::vector<RECT>& areas, QPoint p) {
  for (std::size_t i = 0; i < areas.size(); ++i)
    if (Contains(areas[i], p)) return static_cast<int>(i);
  return -1;
}

PaneOptions::PaneOptions(IKestruneInfo* info) {
  if (!info) return;
  const std::pair<InfoIntOption, int**> options[] = {
      {InfoIntOption::VSZoomPercentage, &zoom},
      {InfoIntOption::OrganizeMode, &organizeMode},
      {InfoIntOption::ViewType, &viewType},
      {InfoIntOption::TagModeSort, &tagSort},
      {InfoIntOption::TagModeSortDir, &tagSortDir},
      {InfoIntOption::StatusModeSort, &statusSort},
      {InfoIntOption::StatusModeSortDir, &statusSortDir},
      {InfoIntOption::QuickviewSort, &quickSort},
      {InfoIntOption::QuickviewSortDir, &quickSortDir},
      {InfoIntOption::AmazonECSSite, &site},
      {InfoIntOption::SecondaryAmazonECSSite, &secondarySite},
      {InfoIntOption::Edition, &edition},
      {InfoIntOption::LibraryOpen, &libraryOpen},
      {InfoIntOption::WebcamImportActive, &webcamActive},
      {InfoIntOption::ImportTreatKeywordAs, &treatKeywordAs},
      {InfoIntOption::ImportSearchCatalog, &searchCatalog},
      {InfoIntOption::ImportUseIMDb, &useFilmSite},
  };
  for (const auto& [id, cell] : options) {
    int* value = nullptr;
    // A cell is redirected only when the lookup gives a real pointer, so the cells can be
    // dereferenced without a check even when info is null.
    if (SUCCEEDED(info->GetIntPtr(id, &value)) && value) *cell = value;
  }
}

// Members initialise in the order of their declaration, so info must stay declared before options,
// which is built from it.
PaneKit::PaneKit(QWidget* host, IKestruneCtlPool* const* pool, CImportMan& engine)
    : host(host),
      pool(pool),
      engine(engine),
      info(quor::Find<IKestruneInfo>()),
      tree(quor::Find<IKestruneTreeController>()),
      list(quor::Find<IKestruneItemListController>()),
      painter(quor::CreateObject<IFramePainter>(u"QuorRTG", u"IFramePainter")),
      options(info) {
  QuorGetResource(&resources);
  // String answers an empty text while resources is null, so the handle is fetched first.
  siteNames = Parts(IDS_IMPORT_SITES);
  QFont status;
  GetStatusLogFont(&status);
  statusFont = status;
  bigFont = Sized(status, 18);
  titleFont = Sized(status, 12);
  editFont = Sized(status, 10);
  boldFont = status;
  boldFont.setWeight(QFont::Bold);
  italicFont = status;
  italicFont.setItalic(true);
  if (auto* sysInfo = quor::Find<ISysInfo>()) sysInfo->GetValue(SYSINFO_TEXTHEIGHT, &textHeight);
}

QString PaneKit::String(UINT id) const {
  return resources ? QString::fromStdU16String(plat::LoadResString(resources, id)) : QString();
}

std::vector<std::u16string> PaneKit::Parts(UINT id) const {
  std::vector<std::u16string> parts;
  // Empty parts are kept, so positions hold: "a||b" gives three parts, and an empty text gives one
  // empty part.
  for (const QString& part : String(id).split(QLatin1Char('|'))) parts.push_back(part.toStdU16String());
  return parts;
}

void PaneKit::DrawText(HDC dc, const std::u16string& text, RECT* rect, UINT format) const {
  DrawMiniHtml(dc, text.c_str(), static_cast<int>(text.size()), rect, format);
}

void PaneKit::DrawButton(HDC dc, const char16_t* part, int image, int x, int y, int width, int height) {
  // Recorded even without a painter, which keeps the indexes in step with the rows.
  buttons.push_back(RECT{x, y, x + width, y + height});
  const FRAMESTATE state{1, image};
  if (painter) painter->Paint(part, dc, x, y, width, height, &state);
}

std::u16string PaneKit::SiteName() const {
  const int site = engine.primarySite;
  if (site >= kDataSourceSiteBase) {
    const auto index = static_cast<std::size_t>(site - kDataSourceSiteBase);
    // An index past the data sources falls through to the plain site names, and to N/A when those
    // do not reach that far either.
    if (index < engine.DataSources().size()) return engine.DataSources()[index].name;
  }
  if (site >= 0 && static_cast<std::size_t>(site) < siteNames.size()) return siteNames[static_cast<std::size_t>(site)];
  return u"N/A";
}

void PaneKit::SetShownResults(void* results) const {
  InfoLock infoLock(info);
  void** slot = nullptr;
  if (info && SUCCEEDED(info->GetSharedPtr(ImportResultSetPointer, &slot)) && slot) *slot = results;
}

}  // namespace kestruneui
