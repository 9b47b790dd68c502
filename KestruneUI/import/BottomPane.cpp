#include "BottomPane.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>

#include "controls/AlphaMemDC.h"
#include "shell/BarcodeCamera.h"
#include "controls/DrawMiniHtml.h"
#include "controls/Edits.h"
#include "FieldSetOrder.h"
#include "ImportSupport.h"
#include "KestruneQueryIds.h"
#include "KestruneSkinParts.h"
#include "panes/LendingStore.h"
#include "shell/Pickers.h"
#include "Recommendations.h"
#include "controls/TextFileRead.h"
#include "shell/ToolbarKit.h"
#include "platform/critsec.h"
#include "platform/diag.h"
#include "platform/resource.h"
#include "platform/taskmem.h"
#include "platform/text.h"
#include "platform/ui/commands.h"
#include "platform/ui/dc.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"
#include "platform/ui/sound.h"
#include "platform/ui/timers.h"
#include "platform/variant.h"

namespace kestruneui {
namespace {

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

constexpr COLORREF kSummaryColour = 0x5A5A5A;
constexpr int kSearchTitle = 5090;        // %s the search text, %s the item count
constexpr int kSearchNothingFound = 5091;  // %s the search text
constexpr int kItemCount = 5092;          // "one|many", each with %d
constexpr COLORREF kZoomLabelColour = 0x787878;
constexpr COLORREF kMoreColour = 0x808080;
// Grey enough to read on the pane's white background.
constexpr COLORREF kWatermarkColour = 0xA0A0A0;
constexpr COLORREF kFrameColour = 0x969696;
constexpr COLORREF kPanelColour = 0x404040;

constexpr int kIconSize = 32;
constexpr int kTagModeImage = 2;  // of the large sub-toolbar strip
constexpr int kPreviewWidth = 157;
constexpr int kPreviewHeight = 118;

QColor Colour(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
QRect ToQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
bool Contains(const RECT& r, QPoint p) { return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom; }
int FindHit(const std::vector<RECT>& areas, QPoint p) {
  for (std::size_t i = 0; i < areas.size(); ++i)
    if (Contains(areas[i], p)) return static_cast<int>(i);
  return -1;
}
WebStoreSettings InstalledSettings() {
  WebStoreSettings settings;
  LoadWebStoreSettings(DefaultWebStoreSettingsPath(), &settings);
  return settings;
}

bool IsQuickView(int node) { return (node >= NODE_UNFILED && node <= NODE_FAVORITES) || node == NODE_HOLDING; }
bool IsPageNode(int node) { return node == NODE_PAGE_A || node == NODE_PAGE_B; }

QFont Sized(const QFont& base, int points) {
  QFont font = base;
  font.setPointSize(points);
  return font;
}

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

}  // namespace

CCtlBottomPane::CCtlBottomPane(QWidget* parent, IKestruneCtlPool* const* pool, std::unique_ptr<CImportMan> engine,
                               std::unique_ptr<CBarcodeCamera> camera)
    : plat::MessageWindow<QWidget>(parent),
      m_pool(pool),
      m_engine(engine ? std::move(engine) : std::make_unique<CImportMan>(InstalledSettings())),
      m_info(quor::FindReference<IKestruneInfo>(u"IKestruneInfo")),
      m_sysInfo(quor::FindReference<ISysInfo>(u"ISysInfo")),
      m_dataLayer(quor::FindReference<IKestruneDataLayer>(u"IKestruneDataLayer")),
      m_sql(quor::FindReference<IKestruneSQL>(u"IKestruneSQL")),
      m_tree(quor::FindReference<IKestruneTreeController>(u"IKestruneTreeController")),
      m_tags(quor::FindReference<IKestruneTagController>(u"IKestruneTagController")),
      m_list(quor::FindReference<IKestruneItemListController>(u"IKestruneItemListController")),
      m_painter(quor::CreateObject<IFramePainter>(u"QuorRTG", u"IFramePainter")),
      m_fields(quor::CreateObject<IKestruneDataLayerInfo>(u"KestruneDL", u"IKestruneDataLayerInfo")),
      m_camera(camera ? std::move(camera) : std::make_unique<CBarcodeCamera>(InfoIntOption::WebcamImport)) {
  QuorGetResource(&m_resources);
  m_camera->SetPreviewSize(kPreviewWidth, kPreviewHeight);
  m_treeIcons = LoadImageStrip(m_resources, u"TREEICONSET-MEDIUM", kIconSize);
  m_tagIcons = LoadImageStrip(m_resources, u"TOOLBARSUB1L", kIconSize);
  if (m_info) {
    const std::pair<InfoIntOption, int**> options[] = {
        {InfoIntOption::VSZoomPercentage, &m_zoom},
        {InfoIntOption::OrganizeMode, &m_organizeMode},
        {InfoIntOption::ViewType, &m_viewType},
        {InfoIntOption::TagModeSort, &m_tagSort},
        {InfoIntOption::TagModeSortDir, &m_tagSortDir},
        {InfoIntOption::StatusModeSort, &m_statusSort},
        {InfoIntOption::StatusModeSortDir, &m_statusSortDir},
        {InfoIntOption::QuickviewSort, &m_quickSort},
        {InfoIntOption::QuickviewSortDir, &m_quickSortDir},
        {InfoIntOption::AmazonECSSite, &m_site},
        {InfoIntOption::SecondaryAmazonECSSite, &m_secondarySite},
        {InfoIntOption::Edition, &m_edition},
        {InfoIntOption::LibraryOpen, &m_libraryOpen},
        {InfoIntOption::WebcamImportActive, &m_webcamActive},
        {InfoIntOption::ImportTreatKeywordAs, &m_treatKeywordAs},
        {InfoIntOption::ImportSearchCatalog, &m_searchCatalog},
        {InfoIntOption::ImportUseIMDb, &m_useFilmSite},
    };
    for (const auto& [id, cell] : options) {
      int* value = nullptr;
      if (SUCCEEDED(m_info->GetIntPtr(id, &value)) && value) *cell = value;
    }
  }
  m_siteNames = Parts(6001);
  m_scannerTexts = Parts(5010);
  m_watermarks = Parts(5022);
  m_editionNames = Parts(524);
  m_rowTexts = {String(5016).toStdU16String(), String(5023).toStdU16String(), String(5017).toStdU16String(),
                String(5013).toStdU16String(), Parts(5024)};

  QFont status;
  GetStatusLogFont(&status);
  m_statusFont = status;
  m_bigFont = Sized(status, 18);
  m_titleFont = Sized(status, 12);
  m_editFont = Sized(status, 10);
  m_boldFont = status;
  m_boldFont.setWeight(QFont::Bold);
  m_italicFont = status;
  m_italicFont.setItalic(true);
  if (m_sysInfo) m_sysInfo->GetValue(SYSINFO_TEXTHEIGHT, &m_textHeight);
  m_sliderLength = SliderLength(m_textHeight);
  m_thumb = ThumbPosition(m_sliderLength, std::clamp(*m_zoom, kZoomMin, kZoomMax));
  m_caretHeight = QFontMetrics(m_editFont).height();

  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_keywords = new CEnhancedEdit(this);
  m_keywords->setObjectName(QStringLiteral("keywords"));
  m_keywords->setProperty("controlId", IDC_PANE_KEYWORDS);
  m_keywords->m_options = CEnhancedEdit::OPTION_COMMIT | CEnhancedEdit::OPTION_HINT | CEnhancedEdit::OPTION_HISTORY;
  m_keywords->m_hintText = String(5009);
  m_keywords->m_target = this;
  m_keywords->setFont(m_editFont);
  m_keywords->setFrame(false);
  m_keywords->hide();
  m_fieldList = new QListWidget(this);
  m_fieldList->setProperty("controlId", IDC_PANE_FIELDLIST);
  m_fieldList->setFont(m_statusFont);
  m_fieldList->hide();
  m_reload = new QPushButton(String(5021), this);
  m_reload->setProperty("controlId", IDC_PANE_RELOAD);
  m_reload->setFont(m_statusFont);
  m_reload->hide();
  QObject::connect(m_reload, &QPushButton::clicked, this, [this] { OnCommand(IDC_PANE_RELOAD); });

  m_engine->SetPaneWindow(this);
  void* folder = nullptr;
  int count = 0;
  if (m_info && SUCCEEDED(m_info->GetBuffer(InfoBufferOption::TempFolder, &folder, &count)) && folder)
    m_engine->SetTempFolder(std::filesystem::path(std::u16string(static_cast<const char16_t*>(folder))));
  m_engine->LoadDataSources();
  // The reload list opens on the stored choice of fields to refresh.
  std::set<FieldId> ids;
  std::vector<std::int32_t> order;
  Helper_InitializeFieldIDOrder(ids, order, kReloadFieldSetOptions);
  InitFieldList(m_fieldList, std::vector<int>(ids.begin(), ids.end()), order, panes::FIELDSETKIND_RELOAD);
  m_fieldList->setSelectionMode(QAbstractItemView::SingleSelection);
}

CCtlBottomPane::~CCtlBottomPane() {
  SaveReloadFields();
  // The list goes first: its signals reach this pane's chooser.
  delete m_fieldList;
  StopCamera();
  // The data service must never read records of tasks that are gone.
  {
    CritSecLock lock(m_engine->Lock());
    InfoLock infoLock(m_info);
    void** slot = nullptr;
    if (m_info && SUCCEEDED(m_info->GetSharedPtr(ImportResultSetPointer, &slot)) && slot) *slot = nullptr;
  }
  m_engine.reset();
}

QString CCtlBottomPane::String(UINT id) const {
  return m_resources ? QString::fromStdU16String(plat::LoadResString(m_resources, id)) : QString();
}

void CCtlBottomPane::TakeReloadFields() {
  std::vector<int> ids, order;
  GetFieldSetAndOrder(ids, order);
  CritSecLock lock(m_engine->Lock());
  m_engine->reloadFieldIds = std::move(ids);
  m_engine->reloadFieldOrder = std::move(order);
}

void CCtlBottomPane::SaveReloadFields() const {
  if (!m_info) return;
  std::vector<int> ids, order;
  GetFieldSetAndOrder(ids, order);
  for (const auto& [option, values] : {std::pair{kReloadFieldSetOptions.fieldSet, &ids},
                                       std::pair{kReloadFieldSetOptions.order, &order}}) {
    void* data = nullptr;
    int count = 0;
    if (SUCCEEDED(m_info->ResizeBuffer(option, static_cast<unsigned>(values->size()))) && !ids.empty() &&
        ids.size() == order.size() && SUCCEEDED(m_info->GetBuffer(option, &data, &count)) && data &&
        count == static_cast<int>(values->size()))
      std::copy(values->begin(), values->end(), static_cast<std::int32_t*>(data));
  }
}

std::vector<std::u16string> CCtlBottomPane::Parts(UINT id) const {
  std::vector<std::u16string> parts;
  for (const QString& part : String(id).split(QLatin1Char('|'))) parts.push_back(part.toStdU16String());
  return parts;
}

bool CCtlBottomPane::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case UWM_PANE_INIT: Init(); return true;
    case UWM_PANE_REFRESH: Refresh(); return true;
    case UWM_PANE_GETMODE:
      if (lParam) *reinterpret_cast<int*>(lParam) = m_mode;
      return true;
    case UWM_PANE_SETMODE: SetMode(static_cast<int>(wParam)); return true;
    case UWM_PANE_REPAINT:
      update();
      PostPublishCheck();
      return true;
    case UWM_PANE_IMPORTRESULT: result = OnImportResult(wParam, reinterpret_cast<VARIANT_BOOL*>(lParam)); return true;
    case UWM_PANE_TOGGLESORTDIR: {
      int index = -1, direction = -1;
      GetSortState(&index, &direction);
      ToggleSortDirection(direction);
      return true;
    }
    case UWM_PANE_ZOOMCHANGED:
      if (m_mode == 0) {
        m_thumb = ThumbPosition(m_sliderLength, std::clamp(*m_zoom, kZoomMin, kZoomMax));
        update();
      }
      return true;
    case UWM_PANE_PUBLISHCHECK:
      m_publishPosted = false;
      PublishFirstIfNone();
      return true;
    case WM_ENHANCEDEDIT_COMMIT:
      OnKeywordCommit(std::u16string(reinterpret_cast<const char16_t*>(lParam), static_cast<std::size_t>(wParam)));
      return true;
    case WM_TIMER: OnTimer(wParam); return true;
    case WM_COMMAND: OnCommand(LOWORD(wParam)); return true;
    default: return false;
  }
}

void CCtlBottomPane::Init() {
  for (const SkinPart& part : kBottomPaneSkinParts) {
    if (m_painter) m_painter->LoadFromResource(part.name, m_resources, part.resource, &part.info);
  }
  if (IKestruneCtlPool* pool = *m_pool) pool->GetControlWindow(CTLKIND_LIST, IDC_LIST, &m_listWindow);
}

void CCtlBottomPane::Refresh() {
  KillTimer(this, TIMER_FADE);
  m_opacity = 0;
  update();
  SetTimer(this, TIMER_FADE, 20);
}

void CCtlBottomPane::Repaint() { update(); }

void CCtlBottomPane::PostPublishCheck() {
  if (m_publishPosted) return;
  m_publishPosted = PostMessageW(this, UWM_PANE_PUBLISHCHECK, 0, 0);
}

void CCtlBottomPane::PublishFirstIfNone() {
  if (m_mode != 1) return;
  {
    CritSecLock lock(m_engine->Lock());
    m_rows = BuildTaskRows(m_engine->Tasks(), m_engine->shownTask, m_rowTexts);
  }
  if (m_rows.finished > 0 && m_rows.markedRow < 0 && PublishTaskResults(0)) m_rows.markedRow = 0;
  update();
}

void CCtlBottomPane::SetMode(int mode) {
  m_mode = mode;
  m_links.clear();
  m_buttons.clear();
  m_hoverLink = m_hoverButton = -1;
  if (IMonikerMan* queue = m_engine->DownloadQueue()) {
    queue->Stop();
    queue->RemoveTask(-1);
  }
  {
    InfoLock infoLock(m_info);
    void** slot = nullptr;
    if (m_info && SUCCEEDED(m_info->GetSharedPtr(ImportResultSetPointer, &slot)) && slot) *slot = nullptr;
  }
  m_engine->ClearTasks();
  m_rows = TaskRows();
  m_margin = PaneMargin(height(), m_mode);
  if (mode == 0) {
    StopCamera();
    m_keywords->hide();
    m_fieldList->hide();
    m_reload->hide();
  } else if (mode == 1) {
    m_camera->SetScanning(true);
    {
      PoolLock poolLock(*m_pool);
      CritSecLock lock(m_engine->Lock());
      m_engine->primarySite = *m_site;
      m_engine->secondarySite = *m_secondarySite;
      m_engine->shownTask = -1;
      int* selected = nullptr;
      int node = 0;
      if (m_tree && SUCCEEDED(m_tree->GetSelection(1, &selected)) && selected) node = *selected;
      if (node <= 0 && node != NODE_HOLDING) node = NODE_UNFILED;
      m_engine->category = node;
      m_categoryName = CategoryName(node);
    }
    m_keywords->setGeometry(0, 0, 0, 0);
    m_keywords->show();
    m_keywords->setFocus();
    m_fieldList->hide();
    m_reload->hide();
  } else if (mode == 2) {
    {
      CritSecLock lock(m_engine->Lock());
      m_engine->primarySite = *m_site;
      m_engine->secondarySite = *m_secondarySite;
    }
    m_fieldList->setGeometry(0, 0, 0, 0);
    m_fieldList->show();
    m_reload->show();
    m_keywords->hide();
  }
  PostMessageW(this, UWM_PANE_REFRESH, 0, 0);
}

std::u16string CCtlBottomPane::CategoryName(int id) const {
  CCtlCategoryPicker picker(1);
  return picker.GetItemTextById(id).toStdU16String();
}

int CCtlBottomPane::NodeOrZero() const {
  if (!*m_libraryOpen || !m_tree) return 0;
  int* selected = nullptr;
  return SUCCEEDED(m_tree->GetSelection(1, &selected)) && selected ? *selected : 0;
}

std::u16string CCtlBottomPane::SiteName() const {
  const int site = m_engine->primarySite;
  if (site >= kDataSourceSiteBase) {
    const auto index = static_cast<std::size_t>(site - kDataSourceSiteBase);
    if (index < m_engine->DataSources().size()) return m_engine->DataSources()[index].name;
  }
  if (site >= 0 && static_cast<std::size_t>(site) < m_siteNames.size()) return m_siteNames[static_cast<std::size_t>(site)];
  return u"N/A";
}

// ---- painting ----

void CCtlBottomPane::resizeEvent(QResizeEvent* event) {
  m_margin = PaneMargin(height(), m_mode);
  QWidget::resizeEvent(event);
}

void CCtlBottomPane::DrawText(HDC dc, const std::u16string& text, RECT* rect, UINT format) {
  DrawMiniHtml(dc, text.c_str(), static_cast<int>(text.size()), rect, format);
}

void CCtlBottomPane::DrawButton(HDC dc, const char16_t* part, int image, int x, int y, int width, int height) {
  m_buttons.push_back(RECT{x, y, x + width, y + height});
  const FRAMESTATE state{1, image};
  if (m_painter) m_painter->Paint(part, dc, x, y, width, height, &state);
}

void CCtlBottomPane::paintEvent(QPaintEvent*) {
  // The whole pane is laid out and drawn at every paint; a fade blends the
  // new frame over the last full one.
  if (m_lastFrame.size() != size()) {
    m_lastFrame = QImage(size(), QImage::Format_RGB32);
    m_lastFrame.fill(Qt::white);
  }
  QImage canvas = m_lastFrame;
  {
    QPainter target(&canvas);
    CAlphaMemDC memory(&target, RECT{0, 0, width(), height()});
    memory.opacity = static_cast<BYTE>(m_opacity);
    CSavedDCObjects saved(memory.dc());
    PaintPane(memory.dc());
  }
  if (m_opacity == 255) m_lastFrame = canvas;
  QPainter(this).drawImage(0, 0, canvas);
}

void CCtlBottomPane::PaintPane(HDC dc) {
  if (auto* shared = quor::FindReference<IFramePainter>(u"IFramePainter")) {
    const FRAMESTATE state{1, 0};
    shared->Paint(u"PaneBackground", dc, 0, 0, width(), height() + 1, &state);
  } else {
    dc->fillRect(rect(), Qt::white);
  }
  m_editWidth = width() * 2 / 5;
  m_margin = PaneMargin(height(), m_mode);
  if (m_mode == 0) PaintBrowseBar(dc);
  else if (m_mode == 1) PaintImportBar(dc);
  else if (m_mode == 2) PaintReloadBar(dc);
}

bool CCtlBottomPane::SliderShown() const {
  if (*m_viewType != 3) return false;
  if (*m_organizeMode == 1 || *m_organizeMode == 2) return true;
  const int node = NodeOrZero();
  return node != 0 && (static_cast<std::uint32_t>(node) < 0xA0000001u || IsQuickView(node));
}

void CCtlBottomPane::PaintBrowseBar(HDC dc) {
  const int m = m_margin;
  const int node = NodeOrZero();
  const std::int64_t* ids = nullptr;
  int selected = 0, statusCount = 0, groupCount = 0, itemCount = 0;
  const char16_t* const* groupNames = nullptr;
  const int* groupCounts = nullptr;
  if (m_list) {
    m_list->GetSelection(1, &ids, &selected);
    m_list->GetInfo(ILC_INFO_STATUSCOUNT, &statusCount);
    m_list->GetGroupCounts(3, &groupNames, &groupCounts, &groupCount);
    m_list->GetItemCount(&itemCount);
  }
  const RECT titleBand{2 * m + 32, 0, width() - 100 - m_sliderLength, height() * 5 / 9};
  const RECT summaryBand{titleBand.left, titleBand.bottom, titleBand.right, height()};
  std::vector<std::u16string> texts(2);
  std::u16string& title = texts[0];
  std::u16string& summary = texts[1];
  if ((*m_edition == 1 || *m_edition == 2) && m_editionNames.size() > static_cast<std::size_t>(*m_edition - 1)) {
    title = m_editionNames[static_cast<std::size_t>(*m_edition - 1)];
    summary = FormatText(String(5026).toStdU16String(), title);
  }
  const bool empty = selected < 1 && statusCount < 1 && groupCount < 1;
  if (!empty) {
    std::vector<MediaGroup> groups;
    for (int i = 0; i < groupCount && groupNames && groupCounts; ++i) groups.push_back({groupNames[i], groupCounts[i]});
    summary = BrowseSummary(String(5002).toStdU16String(), selected, statusCount, groups);
  }
  const std::u16string emptyText = String(703).toStdU16String();
  int icon = 19;
  int direction = -1;
  const auto sortName = [&](int index) -> std::u16string {
    const char16_t* name = nullptr;
    if (m_fields && SUCCEEDED(m_fields->GetFieldNameByIndex(index, &name)) && name) return name;
    return {};
  };
  const QStringList countForms = String(kItemCount).split(u'|');
  const std::u16string countText =
      FormatText((countForms.size() == 2 ? countForms[itemCount == 1 ? 0 : 1] : QStringLiteral("%d")).toStdU16String(),
                 itemCount);
  const auto viewTitle = [&](const std::u16string& view, const std::u16string& sort) {
    return FormatText(String(5001).toStdU16String(), view, countText, sort);
  };
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  if (*m_organizeMode == 0) {
    if (node == 0) {
      if (m_tree && SUCCEEDED(m_tree->GetNode(TREEKIND_CATEGORY, 0, &name, &info)) && info) {
        title = FormatText(String(5025).toStdU16String(), name ? name : u"");
        icon = info->icon + 19;
      }
    } else if (IsQuickView(node)) {
      if (m_tree && SUCCEEDED(m_tree->GetNode(TREEKIND_FIXED, node, &name, &info)) && info) {
        std::u16string sort = sortName(*m_quickSort);
        if (sort.empty()) {
          *m_quickSort = 0;
          sort = sortName(0);
        }
        if (!sort.empty()) title = viewTitle(name ? name : u"", sort);
        if (empty) summary = emptyText;
        icon = info->icon;
      }
      direction = *m_quickSortDir;
    } else if (IsPageNode(node)) {
      summary = String(3015).toStdU16String();
      if (m_tree && SUCCEEDED(m_tree->GetNode(TREEKIND_FIXED, node, &name, &info)) && info) {
        title = FormatText(String(5018).toStdU16String(), name ? name : u"");
        icon = info->icon;
      }
    } else if (m_tree && SUCCEEDED(m_tree->GetNode(TREEKIND_CATEGORY, node, &name, &info)) && info) {
      title = viewTitle(name ? name : u"", sortName(info->sort));
      direction = info->direction;
      icon = info->icon + 19;
      if (empty) summary = emptyText;
    }
  } else if (*m_organizeMode == 1) {
    PoolLock poolLock(*m_pool);
    direction = *m_statusSortDir;
    if (m_tree && SUCCEEDED(m_tree->GetNode(TREEKIND_STATUS, node, &name, &info)) && info) {
      title = viewTitle(name ? name : u"", sortName(*m_statusSort));
      icon = info->icon;
      if (empty) summary = emptyText;
    }
  } else if (*m_organizeMode == 2) {
    const int* indexes = nullptr;
    int selectedCount = 0, tagCount = 0;
    const char16_t* const* tagNames = nullptr;
    const int* tagCounts = nullptr;
    if (m_tags && SUCCEEDED(m_tags->GetSelectedTagIndexes(1, &indexes, &selectedCount)) &&
        SUCCEEDED(m_tags->GetTags(1, &tagNames, &tagCounts, &tagCount)) && tagCount > 0) {
      std::u16string view;
      for (int i = 0; i < selectedCount; ++i) {
        if (indexes[i] < 0 || indexes[i] >= tagCount) continue;
        if (!view.empty()) view += u"+";
        view += tagNames[indexes[i]];
      }
      title = viewTitle(view, sortName(*m_tagSort));
    }
    if (empty) summary = emptyText;
    direction = *m_tagSortDir;
  }
  // Search results are titled as such, whatever node is selected.
  int searching = 0;
  if (m_list && SUCCEEDED(m_list->GetInfo(ILC_INFO_SEARCHING, &searching)) && searching) {
    QString typed;
    if (auto* box = quor::FindReference<QWidget>(u"SearchEdit")) typed = box->property("text").toString().trimmed();
    const std::u16string text = MiniHtmlLiteral(typed.toStdU16String());
    title = FormatText(String(kSearchTitle).toStdU16String(), text, countText);
    if (empty) summary = FormatText(String(kSearchNothingFound).toStdU16String(), text);
    direction = -1;
  }
  const std::vector<QImage>& icons = *m_organizeMode == 2 ? m_tagIcons : m_treeIcons;
  if (*m_organizeMode == 2) icon = kTagModeImage;
  if (icon >= 0 && static_cast<std::size_t>(icon) < icons.size())
    dc->drawImage(QPoint(m, m), icons[static_cast<std::size_t>(icon)]);
  m_browseTexts = texts;

  dc->setFont(m_titleFont);
  HighlightLink(texts, 2, m_hoverLink);
  RECT measured = titleBand;
  DrawText(dc, title, &measured, DT_CALCRECT | DT_SINGLELINE);
  const int shift = titleBand.bottom - measured.bottom;
  measured.top += shift;
  measured.bottom += shift;
  RECT titleRect = measured;
  DrawText(dc, title, &titleRect, DT_SINGLELINE);
  m_buttons.clear();
  const bool noSort = *m_organizeMode == 0 && (node == 0 || IsPageNode(node));
  if (!noSort && direction != -1)
    DrawButton(dc, u"PaneButtons", direction != 0 ? 1 : 0, measured.right + m / 2,
               (measured.top + measured.bottom) / 2 - 7, 15, 15);
  CollectLinkRects(dc, title, measured, &m_links, true);

  dc->setFont(m_statusFont);
  dc->setPen(Colour(kSummaryColour));
  RECT summaryRect = summaryBand;
  DrawText(dc, summary, &summaryRect, DT_SINGLELINE | DT_END_ELLIPSIS);

  m_sliderShown = SliderShown();
  if (!m_sliderShown) return;
  if (m_buttons.empty()) m_buttons.push_back(RECT{0, 0, 0, 0});  // the sort button's place stays area 0
  const int x = width() - m - m_sliderLength;
  const int y = height() - m - 16;
  DrawButton(dc, u"PaneZoomButtons", 0, x - 32, y, 16, 16);
  DrawButton(dc, u"PaneZoomButtons", 1, width() - m - 16, y, 16, 16);
  const FRAMESTATE track{1, 3};
  const FRAMESTATE thumb{1, 2};
  if (m_painter) {
    m_painter->Paint(u"PaneZoomButtons", dc, x - 16, y, m_sliderLength, 16, &track);
    m_painter->Paint(u"PaneZoomButtons", dc, x - 16 + m_thumb, y, 16, 16, &thumb);
  }
  dc->setPen(Colour(kZoomLabelColour));
  RECT label{x - 16, 0, x - 16 + m_sliderLength, y};
  DrawText(dc, FormatText(String(5003).toStdU16String(), *m_zoom), &label, DT_SINGLELINE | DT_BOTTOM | DT_CENTER);
}

void CCtlBottomPane::PaintImportBar(HDC dc) {
  const int m = m_margin;
  const int w = m_editWidth;
  const int h = m_caretHeight;
  const bool scanning = *m_webcamActive != 0;
  const int x = scanning ? 2 * m + kPreviewWidth : m;
  std::vector<std::u16string> texts(8);
  {
    PoolLock poolLock(*m_pool);
    CritSecLock lock(m_engine->Lock());
    texts[0] = FormatText(String(5004).toStdU16String(), SiteName(), m_categoryName);
  }
  const std::size_t scannerPart = scanning ? 1 : 0;
  texts[1] = FormatText(String(5005).toStdU16String(),
                        scannerPart < m_scannerTexts.size() ? m_scannerTexts[scannerPart] : std::u16string());
  // The rows are built before the underline so the hover counts their links too.
  {
    CritSecLock lock(m_engine->Lock());
    m_rows = BuildTaskRows(m_engine->Tasks(), m_engine->shownTask, m_rowTexts);
  }
  for (std::size_t i = 0; i < m_rows.finishedTexts.size(); ++i) texts[2 + i] = m_rows.finishedTexts[i];
  dc->setFont(m_titleFont);
  dc->setPen(Qt::black);
  HighlightLink(texts, 6, m_hoverLink);
  RECT title{x, m, width(), height()};
  DrawText(dc, texts[0], &title, DT_CALCRECT | DT_SINGLELINE);
  RECT drawn = title;
  DrawText(dc, texts[0], &drawn, DT_SINGLELINE);
  CollectLinkRects(dc, texts[0], title, &m_links, true);

  const int y = title.bottom + 2 * m / 3;
  dc->setPen(Colour(kFrameColour));
  dc->setBrush(Qt::NoBrush);
  dc->drawRect(QRect(x - 1, y - 1, w + 2, h + 2));
  m_keywords->setGeometry(x, y, w, h);

  dc->setFont(m_statusFont);
  dc->setPen(Qt::black);
  RECT hint{x, y + h + 2 * m / 3, x + w, height()};
  RECT hintDrawn = hint;
  DrawText(dc, texts[1], &hintDrawn, DT_WORDBREAK);
  CollectLinkRects(dc, texts[1], hint, &m_links, false);

  m_buttons.clear();
  DrawButton(dc, u"PaneButtons", 2, x + w + 2, y + (h - 15) / 2, 15, 15);
  PaintTaskList(dc, texts, 2, x + w + 2 + 5 * m);

  if (scanning) {
    dc->setPen(Colour(kFrameColour));
    dc->drawRect(QRect(m, m, kPreviewWidth, height() - 2 * m));
    dc->setPen(Qt::black);
    RECT preview{m + 15, m + 15, m + kPreviewWidth - 15, m + kPreviewHeight - 15};
    IWebCam* webcam = m_camera->WebCam();
    int cameras = 0;
    if (webcam) webcam->GetDeviceCount(&cameras);
    if (cameras <= 0) {
      DrawText(dc, String(5027).toStdU16String(), &preview, DT_WORDBREAK | DT_CENTER);
    } else if (!m_camera->FrameAvailable()) {
      const char16_t* name = nullptr;
      webcam->GetDeviceName(m_camera->CameraIndex(), &name);
      DrawText(dc, FormatText(String(5006).toStdU16String(), name ? name : u""), &preview, DT_WORDBREAK | DT_CENTER);
    } else {
      const RECT area = PreviewRect();
      m_camera->DrawPreview(dc, &area, m);
    }
  }
}

void CCtlBottomPane::PaintReloadBar(HDC dc) {
  const int m = m_margin;
  std::vector<std::u16string> texts(7);
  {
    CritSecLock lock(m_engine->Lock());
    texts[0] = FormatText(String(5019).toStdU16String(), SiteName());
    m_rows = BuildTaskRows(m_engine->Tasks(), m_engine->shownTask, m_rowTexts);
  }
  for (std::size_t i = 0; i < m_rows.finishedTexts.size(); ++i) texts[1 + i] = m_rows.finishedTexts[i];
  dc->setFont(m_titleFont);
  dc->setPen(Qt::black);
  HighlightLink(texts, 5, m_hoverLink);
  RECT title{m, m, width(), height()};
  DrawText(dc, texts[0], &title, DT_CALCRECT | DT_SINGLELINE);
  RECT drawn = title;
  DrawText(dc, texts[0], &drawn, DT_SINGLELINE);
  CollectLinkRects(dc, texts[0], title, &m_links, true);

  dc->setFont(m_statusFont);
  dc->setPen(Colour(kSummaryColour));
  RECT hint{m, title.bottom, width(), height()};
  const std::u16string hintText = String(5020).toStdU16String();
  DrawText(dc, hintText, &hint, DT_CALCRECT | DT_SINGLELINE);
  RECT hintDrawn = hint;
  DrawText(dc, hintText, &hintDrawn, DT_SINGLELINE);
  const int t = m_textHeight;
  m_fieldList->setGeometry(m, hint.bottom, hint.right - hint.left, height() - m - hint.bottom);
  m_reload->setGeometry(hint.right + m, height() - m - 3 * t / 2, 5 * t, 3 * t / 2);
  m_buttons.clear();
  PaintTaskList(dc, texts, 1, 16 + 2 * m + m_editWidth);
}

void CCtlBottomPane::PaintTaskList(HDC dc, std::vector<std::u16string>& texts, int first, int left) {
  const int m = m_margin;
  std::u16string leftCaption = String(5007).toStdU16String();
  bool noTasks = false;
  {
    CritSecLock lock(m_engine->Lock());
    if (!m_engine->StatusText().empty()) leftCaption += FormatText(u" (%s)", m_engine->StatusText());
    noTasks = m_engine->Tasks().empty();
  }
  const std::u16string rightCaption = String(5008).toStdU16String();
  const RECT r{left, m, width() - m, height() - m};
  const int w = r.right - r.left;
  dc->setFont(m_statusFont);
  const QFontMetrics metrics(m_statusFont);
  const int captionHeight = metrics.height();
  const int rightWidth = metrics.horizontalAdvance(QString::fromStdU16String(rightCaption));
  const int leftWidth = metrics.horizontalAdvance(QString::fromStdU16String(leftCaption));
  const RECT rightCap{r.right - rightWidth, r.bottom - captionHeight, r.right, r.bottom};
  const int leftRight = r.left + w / 2 - m;
  const RECT leftCap{leftRight - leftWidth, rightCap.top, leftRight, r.bottom};

  // The two panels, blended at a low opacity.
  {
    const int previous = static_cast<int>(dc->opacity() * 255);
    dc->setOpacity(80.0 / 255.0);
    for (const auto& [panelLeft, cap] : {std::pair{r.left, leftCap}, std::pair{r.left + w / 2 + m, rightCap}}) {
      QPolygon shape;
      shape << QPoint(panelLeft, r.top) << QPoint(cap.right, r.top) << QPoint(cap.right, cap.top - 2)
            << QPoint(cap.left - 5, cap.top - 2) << QPoint(cap.left - 5, r.bottom - 1) << QPoint(panelLeft, r.bottom - 1);
      dc->setBrush(Qt::white);
      dc->setPen(Colour(kPanelColour));
      dc->drawPolygon(shape);
    }
    dc->setOpacity(previous / 255.0);
    dc->setBrush(Qt::NoBrush);
  }
  dc->setPen(Qt::black);
  RECT lc = leftCap, rc = rightCap;
  DrawText(dc, leftCaption, &lc, DT_SINGLELINE);
  DrawText(dc, rightCaption, &rc, DT_SINGLELINE);

  const RECT lr{r.left + m + 16, r.top + 5, leftCap.right - m - 16, leftCap.top};
  const RECT rr{r.left + w / 2 + 2 * m + 16, r.top + 5, r.right - m - 16, rightCap.top};
  const int rowHeight = captionHeight;
  m_bandWidth = (leftCap.right - m + m / 2) - (lr.left - m / 2 - 16);
  if (m_rows.LeadDownloading()) {
    dc->save();
    dc->setClipRect(QRect(QPoint(lr.left - m / 2 - 16, lr.top), QPoint(leftCap.right - m + m / 2, leftCap.top)));
    const FRAMESTATE bar{1, m_rows.leadState == IMPORTTASK_IMAGES ? 1 : 0};
    if (m_painter)
      m_painter->Paint(u"Progress", dc, lr.left - m - 16 + m_barPosition, lr.top, 15 * m_textHeight, rowHeight, &bar);
    dc->restore();
    SetTimer(this, TIMER_PROGRESS, 40);
  } else {
    KillTimer(this, TIMER_PROGRESS);
  }

  if (m_rows.runningIndexes.empty()) {
    dc->setFont(m_bigFont);
    dc->setPen(Colour(kWatermarkColour));
    RECT mark = lr;
    const std::size_t part = noTasks ? 0 : 1;
    DrawText(dc, part < m_watermarks.size() ? m_watermarks[part] : u"", &mark, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  } else {
    RECT lead = lr;
    dc->setFont(m_boldFont);
    dc->setPen(Qt::black);
    DrawText(dc, m_rows.leadLine, &lead, DT_SINGLELINE | DT_END_ELLIPSIS);
    // Mini-HTML breaks lines at tags only.
    QString further = QString::fromStdU16String(m_rows.furtherLines);
    further.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    RECT furtherRect = lr;
    dc->setFont(m_statusFont);
    DrawText(dc, further.toStdU16String(), &furtherRect, DT_END_ELLIPSIS);
  }
  dc->setFont(m_italicFont);
  dc->setPen(Colour(kMoreColour));
  if (m_rows.running > kTaskRows) {
    RECT more{lr.left, lr.top, leftCap.left, leftCap.bottom};
    DrawText(dc, FormatText(String(5014).toStdU16String(), m_rows.running - kTaskRows), &more, DT_END_ELLIPSIS);
  }
  if (m_rows.finished > kTaskRows) {
    RECT more{rr.left, rr.top, rightCap.left, rightCap.bottom};
    DrawText(dc, FormatText(String(5015).toStdU16String(), m_rows.finished - kTaskRows), &more, DT_END_ELLIPSIS);
  }
  if (m_rows.LeadDownloading() && m_painter) {
    const FRAMESTATE spin{1, m_spinner};
    m_painter->Paint(u"ProgressCircle", dc, lr.left - m / 2 - rowHeight, lr.top, rowHeight, rowHeight, &spin);
  }
  const int runningRows = std::min(m_rows.running, kTaskRows);
  for (int i = 0; i < runningRows; ++i) DrawButton(dc, u"PaneButtons", 4, lr.right + m / 2, lr.top + i * rowHeight, 15, 15);
  const int finishedRows = static_cast<int>(m_rows.finishedIndexes.size());
  for (int j = 0; j < finishedRows; ++j) DrawButton(dc, u"PaneButtons", 4, rr.right + m / 2, rr.top + j * rowHeight, 15, 15);
  if (m_rows.markedRow >= 0 && m_painter) {
    const FRAMESTATE marker{1, 3};
    m_painter->Paint(u"PaneButtons", dc, rr.left - m / 2 - 16, rr.top + m_rows.markedRow * rowHeight, 15, 15, &marker);
  }

  dc->save();
  dc->setClipRect(ToQRect(rr));
  dc->setFont(m_statusFont);
  dc->setPen(Qt::black);
  int top = rr.top;
  int drawnRows = 0;
  for (int i = 0; i < kTaskRows; ++i) {
    const std::u16string& text = texts[static_cast<std::size_t>(first + i)];
    if (text.empty()) continue;
    RECT row{rr.left, top, rr.right, rr.bottom};
    DrawText(dc, text, &row, DT_CALCRECT | DT_SINGLELINE);
    RECT rowDrawn = row;
    DrawText(dc, text, &rowDrawn, DT_SINGLELINE | DT_END_ELLIPSIS);
    CollectLinkRects(dc, text, row, &m_links, false);
    top = row.bottom;
    ++drawnRows;
  }
  dc->restore();
  if (drawnRows == 0) {
    dc->setFont(m_bigFont);
    dc->setPen(Colour(kWatermarkColour));
    RECT mark = rr;
    const std::size_t part = noTasks ? 2 : 3;
    DrawText(dc, part < m_watermarks.size() ? m_watermarks[part] : u"", &mark, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
}

// ---- timers, hover and clicks ----

void CCtlBottomPane::OnTimer(UINT_PTR id) {
  switch (id) {
    case TIMER_FADE:
      m_opacity = NextFadeOpacity(m_opacity);
      update();
      if (m_opacity == 255) {
        KillTimer(this, TIMER_FADE);
        SetTimer(this, TIMER_AFTERFADE, 100);
      }
      break;
    case TIMER_AFTERFADE:
      KillTimer(this, TIMER_AFTERFADE);
      if (m_mode == 1) {
        update();
        if (*m_webcamActive) StartCamera();
      }
      break;
    case TIMER_CAMERASTART:
      KillTimer(this, TIMER_CAMERASTART);
      StartCamera();
      break;
    case TIMER_SCAN: OnScanTimer(); break;
    case TIMER_SCANAGAIN:
      KillTimer(this, TIMER_SCANAGAIN);
      m_camera->SetScanning(true);
      break;
    case TIMER_PROGRESS:
      if (m_bandWidth > 0) {
        const int scanOffset = *m_webcamActive ? (height() - kPreviewHeight) / 2 + kPreviewWidth : 0;
        update(QRect(m_editWidth + height() - 102 + scanOffset, 0, width(), height()));
        m_barPosition += m_bandWidth / 10;
        if (m_barPosition > 3 * m_bandWidth) m_barPosition = -15 * m_textHeight;
        m_spinner = (m_spinner + 1) % 18;
      }
      break;
    default: break;
  }
}

void CCtlBottomPane::mouseMoveEvent(QMouseEvent* event) {
  if (m_opacity < 255) return;
  const QPoint p = event->position().toPoint();
  if (m_mode == 0 && m_dragging && m_buttons.size() > 2) {
    SetZoom(ZoomFromDrag(p.x(), m_buttons[1].right, m_buttons[2].left, m_sliderLength));
    if (IKestruneCtlPool* pool = *m_pool) pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ZOOM, 0, 0);
    return;
  }
  const int link = FindHit(m_links, p);
  const int button = FindHit(m_buttons, p);
  if (link >= 0 || button >= 0) setCursor(Qt::PointingHandCursor);
  else unsetCursor();
  if (link != m_hoverLink || button != m_hoverButton) {
    m_hoverLink = link;
    m_hoverButton = button;
    update();
  }
}

void CCtlBottomPane::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::RightButton && *m_webcamActive && Contains(PreviewRect(), p)) {
    m_camera->ShowCameraMenu(this);
    return;
  }
  if (event->button() == Qt::LeftButton) {
    if (m_mode == 0) OnClickBrowseBar(p);
    else if (m_mode == 1) OnClickImportBar(p);
    else if (m_mode == 2) OnClickImportStatus(p);
    setFocus();
  }
}

void CCtlBottomPane::mouseReleaseEvent(QMouseEvent* event) {
  if (m_mode == 0 && m_dragging && event->button() == Qt::LeftButton) {
    m_dragging = false;
    releaseMouse();
    if (IKestruneCtlPool* pool = *m_pool) pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ZOOMEND, 0, 0);
  }
}

void CCtlBottomPane::hideEvent(QHideEvent* event) {
  StopCamera();
  QWidget::hideEvent(event);
}

RECT CCtlBottomPane::PreviewRect() const {
  const int a = (height() - kPreviewHeight) / 2;
  return RECT{a, a, a + kPreviewWidth, a + kPreviewHeight};
}

void CCtlBottomPane::StartCamera() {
  // A start timer may still fire after the import bar was left or hidden.
  if (m_mode != 1 || !isVisible()) return;
  m_camera->StartCapture();
  *m_webcamActive = 1;
  SetTimer(this, TIMER_SCAN, 100);
}

void CCtlBottomPane::StopCamera() {
  KillTimer(this, TIMER_SCAN);
  if (*m_webcamActive && m_camera->WebCam()) m_camera->WebCam()->Stop();
}

void CCtlBottomPane::OnScanTimer() {
  IWebCam* webcam = m_camera->WebCam();
  m_camera->SetFrameAvailable(webcam && SUCCEEDED(webcam->GrabFrame()));
  OnBarcode();
  update(ToQRect(PreviewRect()));
}

void CCtlBottomPane::OnBarcode() {
  if (!m_camera->Scanning()) return;
  char16_t code[260] = {};
  int kind = 0;
  if (!m_camera->ScanFrame(code, 260, &kind)) return;
  m_camera->SetScanning(false);
  if (!SearchOrStop(code, 0, u"Keywords")) return;
  SetTimer(this, TIMER_SCANAGAIN, 3000);
  PlaySoundW(u"BARCODEBEEP.WAV", m_resources, SND_RESOURCE | SND_ASYNC);
}

void CCtlBottomPane::SetZoom(int zoom) {
  *m_zoom = std::clamp(zoom, kZoomMin, kZoomMax);
  SendMessageW(this, UWM_PANE_ZOOMCHANGED, 0, 0);
}

void CCtlBottomPane::OnClickBrowseBar(QPoint point) {
  IKestruneCtlPool* pool = *m_pool;
  if (!m_dragging && m_sliderShown && m_buttons.size() > 2) {
    const RECT& out = m_buttons[1];
    const RECT thumb{out.right + m_thumb, out.top, out.right + m_thumb + 16, out.bottom};
    if (Contains(thumb, point)) {
      m_dragging = true;
      grabMouse();
      if (pool) pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ZOOMBEGIN, 0, 0);
      return;
    }
  }
  const QPoint screen = mapToGlobal(point);
  int index = -1, direction = -1;
  GetSortState(&index, &direction);
  const int link = FindHit(m_links, point);
  if (link == 0) {
    if (*m_organizeMode == 0 || *m_organizeMode == 1) {
      int current = 0;
      {
        PoolLock lock(pool);
        current = NodeOrZero();
      }
      std::unique_ptr<CPopupListBox> picker;
      if (*m_organizeMode == 0) picker = std::make_unique<CCtlCategoryPicker>(0);
      else picker = std::make_unique<CCtlFlagPicker>();
      const int picked = picker->TrackPopup(this, screen, current);
      if (picked != current && pool)
        pool->SendControlMessage(CTLKIND_TREE, IDC_TREE, UWM_TREE_SELECTNODE, static_cast<WPARAM>(picked), 0);
    }
  } else if (link == 1) {
    ShowSortMenu(index, screen);
  }
  const int button = FindHit(m_buttons, point);
  if (button == 0 && !(m_buttons[0].left == 0 && m_buttons[0].right == 0)) {
    ToggleSortDirection(direction);
  } else if (m_sliderShown && (button == 1 || button == 2)) {
    if (button == 1 && *m_zoom > kZoomMin) --*m_zoom;
    if (button == 2 && *m_zoom < kZoomMax) ++*m_zoom;
    SendMessageW(this, UWM_PANE_ZOOMCHANGED, 0, 0);
    if (pool) pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_ZOOMEND, 0, 0);
  }
}

// The cells holding the current view's sort field and direction: the
// option cells of the status, tag and quick views, or the category node's
// information (changed in place); none for page nodes and unknown nodes.
// The caller holds the pool's lock.
CCtlBottomPane::SortCells CCtlBottomPane::CurrentSortCells() {
  const int node = NodeOrZero();
  if (*m_organizeMode == 1) return {m_statusSort, m_statusSortDir, false};
  if (*m_organizeMode == 2) return {m_tagSort, m_tagSortDir, false};
  if (IsQuickView(node)) return {m_quickSort, m_quickSortDir, false};
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  if (!IsPageNode(node) && m_tree && SUCCEEDED(m_tree->GetNode(TREEKIND_CATEGORY, node, &name, &info)) && info)
    return {&info->sort, &info->direction, true};
  return {};
}

void CCtlBottomPane::GetSortState(int* index, int* direction) {
  PoolLock lock(*m_pool);
  const SortCells cells = CurrentSortCells();
  *index = cells.index ? *cells.index : -1;
  *direction = cells.direction ? *cells.direction : -1;
}

void CCtlBottomPane::ToggleSortDirection(int direction) {
  IKestruneCtlPool* pool = *m_pool;
  {
    PoolLock lock(pool);
    const SortCells cells = CurrentSortCells();
    if (cells.direction) *cells.direction = direction == 0 ? 1 : 0;
    if (cells.category) m_tree->SaveCategories(1, nullptr, nullptr, nullptr, nullptr, 0);
  }
  if (pool) pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_UPDATECOLUMNS, 0, 0);
  if (m_listWindow) m_listWindow->update();
  PostMessageW(this, UWM_PANE_REFRESH, 0, 0);
}

void CCtlBottomPane::ShowSortMenu(int index, QPoint screen) {
  plat::MenuDescription description;
  if (!m_resources || !plat::LoadMenuDescription(m_resources, u"MENU_ITEMSORT", &description) ||
      description.items.empty())
    return;
  int command = 0;
  if (m_fields) m_fields->GetSortCommandByIndex(index, &command);
  const auto mark = [command](std::vector<plat::MenuItem>& items) {
    for (plat::MenuItem& item : items)
      if (item.id >= 30500 && item.id <= 30530) item.checked = static_cast<int>(item.id) == command;
  };
  mark(description.items[0].children);
  if (description.items[0].children.size() > 18) mark(description.items[0].children[18].children);
  std::unique_ptr<QMenu> menu(plat::BuildMenu(description.items[0].children, nullptr));
  const UINT chosen = plat::TrackPopupMenu(menu.get(), screen);
  menu.reset();
  if (chosen && parentWidget()) SendMessageW(parentWidget(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}

void CCtlBottomPane::OnClickImportBar(QPoint point) {
  const QPoint screen = mapToGlobal(point);
  const int link = FindHit(m_links, point);
  if (!m_buttons.empty() && Contains(m_buttons[0], point)) {
    ShowOptionsMenu(screen);
  } else if (link == 0) {
    m_engine->BuildImportSitesMenu(screen.x(), screen.y(), this, 1);
  } else if (link == 1) {
    CCtlCategoryPicker picker(1);
    int picked = picker.TrackPopup(this, screen, m_engine->category);
    if (picked == 0) picked = NODE_UNFILED;
    {
      CritSecLock lock(m_engine->Lock());
      m_engine->category = picked;
    }
    m_categoryName = picker.GetItemTextById(picked).toStdU16String();
    update();
  } else if (link == 2) {
    if (*m_webcamActive) {
      StopCamera();
      *m_webcamActive = 0;
    } else {
      *m_webcamActive = 1;
      SetTimer(this, TIMER_CAMERASTART, 500);
    }
    update();
  } else if (link == 3) {
    const QString filter = String(525).left(260);
    const QString path = plat::GetOpenFileName(this, QString(), filter, QString());
    if (!path.isEmpty()) ImportKeywordFile(path);
  } else if (link == 4) {
    std::unique_ptr<QMenu> menu(m_resources ? plat::LoadPopupMenu(m_resources, u"MENU_RECOMMENDATION", 0, nullptr)
                                            : nullptr);
    if (menu) OnRecommendationCommand(static_cast<int>(plat::TrackPopupMenu(menu.get(), screen)));
  } else if (link >= 5) {
    if (PublishTaskResults(link - 5)) update();
  }
  if (m_buttons.size() >= 2) {
    const int button = FindHit(m_buttons, point);
    if (button >= 1) CancelRow(button - 1);
  }
}

void CCtlBottomPane::CancelRow(int button) {
  const int running = std::min(m_rows.running, kTaskRows);
  if (button < running && button < static_cast<int>(m_rows.runningIndexes.size())) {
    m_engine->CancelTask(m_rows.runningIndexes[static_cast<std::size_t>(button)]);
  } else {
    const int row = button - running;
    if (row < 0 || row >= static_cast<int>(m_rows.finishedIndexes.size())) return;
    const int task = m_rows.finishedIndexes[static_cast<std::size_t>(row)];
    m_engine->CancelTask(task);
    CritSecLock lock(m_engine->Lock());
    m_engine->shownTask = -1;
  }
  update();
  PostPublishCheck();
}

void CCtlBottomPane::OnClickImportStatus(QPoint point) {
  if (FindHit(m_links, point) == 0) {
    const QPoint screen = mapToGlobal(point);
    m_engine->BuildImportSitesMenu(screen.x(), screen.y(), this, 0);
    return;
  }
  const int button = FindHit(m_buttons, point);
  if (button >= 0 && button < std::min(m_rows.running, kTaskRows)) CancelRow(button);
}

void CCtlBottomPane::ShowOptionsMenu(QPoint screen) {
  plat::MenuDescription description;
  if (!m_resources || !plat::LoadMenuDescription(m_resources, u"MENU_AMAZONIMPORTOPTIONS", &description) ||
      description.items.empty())
    return;
  std::vector<plat::MenuItem>& items = description.items[0].children;
  {
    CritSecLock lock(m_engine->Lock());
    for (std::size_t position = 1; position <= 5 && position < items.size(); ++position)
      items[position].checked = static_cast<int>(position) == *m_treatKeywordAs + 1;
    const std::pair<UINT, int> bits[] = {{30108, 1}, {30109, 2}, {30110, 4}, {30111, 8}, {40227, 0x10}};
    for (plat::MenuItem& item : items)
      for (const auto& [command, bit] : bits)
        if (item.id == command) item.checked = (*m_searchCatalog & bit) != 0;
    if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) && !items.empty()) items.pop_back();
  }
  std::unique_ptr<QMenu> menu(plat::BuildMenu(items, nullptr));
  const UINT chosen = plat::TrackPopupMenu(menu.get(), screen);
  menu.reset();
  if (chosen) OnCommand(static_cast<int>(chosen));
}

// ---- commands and searches ----

void CCtlBottomPane::OnCommand(int id) {
  if (id >= 30102 && id <= 30106) {
    CritSecLock lock(m_engine->Lock());
    *m_treatKeywordAs = id - 30102;
  } else if (id >= 30108 && id <= 30111) {
    CritSecLock lock(m_engine->Lock());
    *m_searchCatalog ^= 1 << (id - 30108);
  } else if (id == 40227) {
    CritSecLock lock(m_engine->Lock());
    *m_searchCatalog ^= 0x10;
  } else if (id >= 30121 && id <= 30126) {
    {
      CritSecLock lock(m_engine->Lock());
      m_engine->primarySite = *m_site = id - 30121;
    }
    update();
  } else if (id >= 40153 && id <= 40159) {
    {
      CritSecLock lock(m_engine->Lock());
      m_engine->secondarySite = *m_secondarySite = id == 40159 ? -1 : id - 40153;
    }
    update();
  } else if (id == 40162) {
    {
      CritSecLock lock(m_engine->Lock());
      *m_useFilmSite = *m_useFilmSite ? 0 : 1;
    }
    update();
  } else if (id == IDC_PANE_RELOAD) {
    OnReload();
  } else if (id >= kDataSourceSiteBase) {
    {
      CritSecLock lock(m_engine->Lock());
      m_engine->primarySite = id;
    }
    update();
  }
}

void CCtlBottomPane::OnKeywordCommit(const std::u16string& text) {
  m_keywords->clear();
  if (!m_engine->Search(text, 0, u"Keywords", nullptr)) {
    StopCamera();
    *m_webcamActive = 0;
  }
}

void CCtlBottomPane::OnRecommendationCommand(int command) {
  const RecommendedCategory* row = FindRecommendedCategory(command);
  if (row && row->browseNode[0]) m_engine->Search(row->browseNode, row->site, u"BrowseNode", row->searchIndex);
}

bool CCtlBottomPane::SearchOrStop(const std::u16string& text, std::int64_t parameter, const char16_t* type) {
  if (m_engine->Search(text, parameter, type, nullptr)) return true;
  // Refused for missing keys: the engine said so once; scanning stops too.
  StopCamera();
  *m_webcamActive = 0;
  return false;
}

void CCtlBottomPane::ImportKeywordFile(const QString& path) {
  std::vector<std::u16string> lines;
  CTextFileRead file(path.toStdU16String().c_str());
  for (std::u16string line; file.ReadLine(line);)
    if (!line.empty()) lines.push_back(line.substr(0, 150));
  const std::u16string caption = String(3905).toStdU16String();
  if (lines.empty()) {
    MessageBoxW(this, String(3024).toStdU16String().c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
    return;
  }
  const std::u16string question = FormatText(String(3023).toStdU16String(), static_cast<int>(lines.size()));
  if (MessageBoxW(this, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  QProgressDialog progress(QString(), QApplication::translate("QProgressDialog", "Cancel"), 0,
                           static_cast<int>(lines.size()), this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    progress.setValue(static_cast<int>(i));
    if (progress.wasCanceled() || !SearchOrStop(lines[i], 0, u"Keywords")) break;
  }
  progress.setValue(static_cast<int>(lines.size()));
}

void CCtlBottomPane::OnReload() {
  // The results of this reload refresh the fields checked now.
  TakeReloadFields();
  const std::int64_t* selection = nullptr;
  int count = 0;
  if (!m_list || FAILED(m_list->GetSelection(1, &selection, &count)) || !selection || count <= 0 || !m_sql ||
      !m_dataLayer)
    return;
  const std::vector<std::int64_t> ids(selection, selection + count);
  IKestruneDataWorker* worker = nullptr;
  if (FAILED(m_dataLayer->AcquireDataWorker(&worker)) || !worker) return;
  int savedSite = 0;
  {
    CritSecLock lock(m_engine->Lock());
    savedSite = m_engine->primarySite;
  }
  QProgressDialog progress(QString(), QApplication::translate("QProgressDialog", "Cancel"), 0, count, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  bool stop = false;
  // One statement binds at most kReloadChunk ids, well inside every server's limit.
  for (std::size_t first = 0; first < ids.size() && !stop; first += kReloadChunk) {
    const int chunk = static_cast<int>(std::min<std::size_t>(kReloadChunk, ids.size() - first));
    char* where = nullptr;
    if (FAILED(m_sql->BuildWhere(SQLFILTER_ITEMIDS, SQLTAIL_GROUPBY, &chunk, 1, nullptr, 0, nullptr, 0, &where)) || !where) break;
    SAFEARRAY* parameters = panes::IdParameters(std::span(ids).subspan(first, static_cast<std::size_t>(chunk)));
    IKestruneRecordSet* set = nullptr;
    if (SUCCEEDED(worker->AcquireRecordSet(&set, QUERY_ITEMS_ATTINFO_WHERE, where, parameters)) && set) {
      int records = 0;
      set->GetCount(&records);
      for (int i = 0; i < records && !stop; ++i) {
        IKestruneRecord* record = nullptr;
        const char16_t* asin = nullptr;
        std::int64_t id = 0;
        if (FAILED(set->GetRecord(i, &record)) || !record || FAILED(record->GetString(KFIELD_ASIN, &asin)) ||
            !asin || !*asin || FAILED(record->GetInt64(KFIELD_ID, &id)))
          continue;
        // An item without a stored site is searched on the user's site,
        // not on the one the item before it came from.
        std::int32_t site = savedSite;
        if (FAILED(record->GetInt(KFIELD_AMAZONSITE, &site))) site = savedSite;
        {
          CritSecLock lock(m_engine->Lock());
          m_engine->primarySite = site;
        }
        progress.setValue(std::min(count, static_cast<int>(first) + i));
        stop = progress.wasCanceled() || !SearchOrStop(asin, id, u"ReloadWithASIN");
      }
      worker->ReleaseRecordSet(&set);
    }
    CoTaskMemFree(where);  // the worker took the parameters
  }
  progress.setValue(count);
  m_dataLayer->ReleaseDataWorker(&worker);
  CritSecLock lock(m_engine->Lock());
  m_engine->primarySite = savedSite;
}

LRESULT CCtlBottomPane::OnImportResult(WPARAM index, VARIANT_BOOL* flag) {
  int shown = -1;
  {
    CritSecLock lock(m_engine->Lock());
    shown = m_engine->shownTask;
  }
  const HRESULT hr = m_engine->ImportResult(static_cast<int>(index), flag && *flag == VARIANT_TRUE, shown);
  if (flag) *flag = hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
  if (hr != S_OK)
    MessageBoxW(this, u"The result could not be added to the library; it stays in the list.", u"Kestrune",
                MB_OK | MB_ICONWARNING);
  update();
  PostPublishCheck();
  return 0;
}

bool CCtlBottomPane::PublishTaskResults(int row) {
  if (row < 0 || row >= static_cast<int>(m_rows.finishedIndexes.size())) return false;
  const int task = m_rows.finishedIndexes[static_cast<std::size_t>(row)];
  {
    CritSecLock lock(m_engine->Lock());
    const auto& tasks = m_engine->Tasks();
    if (task < 0 || task >= static_cast<int>(tasks.size())) return false;
    CImportTask& entry = *tasks[static_cast<std::size_t>(task)];
    if (entry.ResultCount() <= 0) return false;
    InfoLock infoLock(m_info);
    void** slot = nullptr;
    if (m_info && SUCCEEDED(m_info->GetSharedPtr(ImportResultSetPointer, &slot)) && slot)
      *slot = entry.results.get();
    m_engine->shownTask = task;
  }
  if (IKestruneCtlPool* pool = *m_pool) pool->SendControlMessage(CTLKIND_HTML, IDC_HTML, UWM_HTML_SHOWIMPORTRESULT, 0, 0);
  return true;
}

}  // namespace kestruneui
