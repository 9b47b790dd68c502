#include "import/ImportBar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <algorithm>

#include "KestruneRes/ResourceIds.h"
#include "controls/Edits.h"
#include "controls/TextFileRead.h"
#include "import/BottomPaneModel.h"
#include "import/Recommendations.h"
#include "shell/Pickers.h"
#include "platform/critsec.h"
#include "platform/diag.h"
#include "platform/ui/commands.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"
#include "platform/ui/sound.h"
#include "platform/ui/timers.h"

namespace kestruneui {
namespace {

constexpr COLORREF kFrameColour = 0x969696;

std::u16string CategoryName(int id) {
  CCtlCategoryPicker picker(1);
  return picker.GetItemTextById(id).toStdU16String();
}

}  // namespace

CImportBar::CImportBar(PaneKit& kit, CTaskList& tasks, std::unique_ptr<CBarcodeCamera> camera)
    : m_kit(kit),
      m_options(kit.options),
      m_tasks(tasks),
      m_camera(camera ? std::move(camera) : std::make_unique<CBarcodeCamera>(InfoIntOption::WebcamImport)) {
  m_camera->SetPreviewSize(kPreviewWidth, kPreviewHeight);
  m_scannerTexts = m_kit.Parts(IDS_IMPORT_SCANNER_SWITCH);
  m_caretHeight = QFontMetrics(m_kit.editFont).height();
  m_keywords = new CEnhancedEdit(m_kit.host);
  m_keywords->setObjectName(QStringLiteral("keywords"));
  m_keywords->setProperty("controlId", IDC_PANE_KEYWORDS);
  m_keywords->m_options = CEnhancedEdit::OPTION_COMMIT | CEnhancedEdit::OPTION_HINT | CEnhancedEdit::OPTION_HISTORY;
  m_keywords->m_hintText = m_kit.String(IDS_IMPORT_KEYWORDS_CUE);
  m_keywords->m_target = m_kit.host;
  m_keywords->setFont(m_kit.editFont);
  m_keywords->setFrame(false);
  m_keywords->hide();
}

void CImportBar::Show() {
  m_camera->SetScanning(true);
  {
    PoolLock poolLock(m_kit.Pool());
    CritSecLock lock(m_kit.engine.Lock());
    m_kit.engine.primarySite = *m_options.site;
    m_kit.engine.secondarySite = *m_options.secondarySite;
    m_kit.engine.shownTask = -1;
    int* selected = nullptr;
    int node = 0;
    if (m_kit.tree && SUCCEEDED(m_kit.tree->GetSelection(1, &selected)) && selected) node = *selected;
    if (node <= 0 && node != NODE_HOLDING) node = NODE_UNFILED;
    m_kit.engine.category = node;
    m_categoryName = CategoryName(node);
  }
  m_keywords->setGeometry(0, 0, 0, 0);
  m_keywords->show();
  m_keywords->setFocus();
}

void CImportBar::Hide() { m_keywords->hide(); }

bool CImportBar::OnRightClick(QPoint point) {
  if (!*m_options.webcamActive || !Contains(PreviewRect(), point)) return false;
  m_camera->ShowCameraMenu(m_kit.host);
  return true;
}

void CImportBar::OnFadeEnd() {
  m_kit.host->update();
  if (*m_options.webcamActive) StartCamera();
}

void CImportBar::OnTimer(UINT_PTR id) {
  switch (id) {
    case TIMER_CAMERASTART:
      KillTimer(m_kit.host, TIMER_CAMERASTART);
      StartCamera();
      break;
    case TIMER_SCAN: OnScanTimer(); break;
    case TIMER_SCANAGAIN:
      KillTimer(m_kit.host, TIMER_SCANAGAIN);
      m_camera->SetScanning(true);
      break;
    default: break;
  }
}

void CImportBar::Paint(HDC dc) {
  const int m = m_kit.margin;
  const int w = m_kit.editWidth;
  const int h = m_caretHeight;
  const bool scanning = *m_options.webcamActive != 0;
  const int x = scanning ? 2 * m + kPreviewWidth : m;
  std::vector<std::u16string> texts(8);
  {
    PoolLock poolLock(m_kit.Pool());
    CritSecLock lock(m_kit.engine.Lock());
    texts[0] = FormatText(m_kit.String(IDS_IMPORT_TITLE).toStdU16String(), m_kit.SiteName(), m_categoryName);
  }
  const std::size_t scannerPart = scanning ? 1 : 0;
  texts[1] = FormatText(m_kit.String(IDS_IMPORT_HINT).toStdU16String(),
                        scannerPart < m_scannerTexts.size() ? m_scannerTexts[scannerPart] : std::u16string());
  // The rows are built before the underline so the hover counts their links too.
  m_tasks.Rebuild();
  const RECT title = m_tasks.PaintTitle(dc, texts, 2, x);

  const int y = title.bottom + 2 * m / 3;
  dc->setPen(plat::ToQColor(kFrameColour));
  dc->setBrush(Qt::NoBrush);
  dc->drawRect(QRect(x - 1, y - 1, w + 2, h + 2));
  m_keywords->setGeometry(x, y, w, h);

  dc->setFont(m_kit.statusFont);
  dc->setPen(Qt::black);
  RECT hint{x, y + h + 2 * m / 3, x + w, m_kit.host->height()};
  RECT hintDrawn = hint;
  m_kit.DrawText(dc, texts[1], &hintDrawn, DT_WORDBREAK);
  CollectLinkRects(dc, texts[1], hint, &m_kit.links, false);

  m_kit.buttons.clear();
  m_kit.DrawButton(dc, u"PaneButtons", 2, x + w + 2, y + (h - 15) / 2, 15, 15);
  m_tasks.Paint(dc, texts, 2, x + w + 2 + 5 * m);

  if (scanning) {
    dc->setPen(plat::ToQColor(kFrameColour));
    dc->drawRect(QRect(m, m, kPreviewWidth, m_kit.host->height() - 2 * m));
    dc->setPen(Qt::black);
    RECT preview{m + 15, m + 15, m + kPreviewWidth - 15, m + kPreviewHeight - 15};
    IWebCam* webcam = m_camera->WebCam();
    int cameras = 0;
    if (webcam) webcam->GetDeviceCount(&cameras);
    if (cameras <= 0) {
      m_kit.DrawText(dc, m_kit.String(IDS_CAMERA_NONE).toStdU16String(), &preview, DT_WORDBREAK | DT_CENTER);
    } else if (!m_camera->FrameAvailable()) {
      const char16_t* name = nullptr;
      webcam->GetDeviceName(m_camera->CameraIndex(), &name);
      m_kit.DrawText(dc, FormatText(m_kit.String(IDS_CAMERA_WAITING).toStdU16String(), name ? name : u""), &preview,
                     DT_WORDBREAK | DT_CENTER);
    } else {
      const RECT area = PreviewRect();
      m_camera->DrawPreview(dc, &area, m);
    }
  }
}

void CImportBar::OnClick(QPoint point) {
  const QPoint screen = m_kit.host->mapToGlobal(point);
  const int link = FindHit(m_kit.links, point);
  if (!m_kit.buttons.empty() && Contains(m_kit.buttons[0], point)) {
    ShowOptionsMenu(screen);
  } else if (link == 0) {
    m_kit.engine.BuildImportSitesMenu(screen.x(), screen.y(), m_kit.host, 1);
  } else if (link == 1) {
    CCtlCategoryPicker picker(1);
    int picked = picker.TrackPopup(m_kit.host, screen, m_kit.engine.category);
    if (picked == 0) picked = NODE_UNFILED;
    {
      CritSecLock lock(m_kit.engine.Lock());
      m_kit.engine.category = picked;
    }
    m_categoryName = picker.GetItemTextById(picked).toStdU16String();
    m_kit.host->update();
  } else if (link == 2) {
    if (*m_options.webcamActive) {
      StopCamera();
      *m_options.webcamActive = 0;
    } else {
      *m_options.webcamActive = 1;
      SetTimer(m_kit.host, TIMER_CAMERASTART, 500);
    }
    m_kit.host->update();
  } else if (link == 3) {
    const QString filter = m_kit.String(IDS_KEYWORDFILE_FILTER).left(260);
    const QString path = plat::GetOpenFileName(m_kit.host, QString(), filter, QString());
    if (!path.isEmpty()) ImportKeywordFile(path);
  } else if (link == 4) {
    std::unique_ptr<QMenu> menu(m_kit.resources ? plat::LoadPopupMenu(m_kit.resources, u"MENU_RECOMMENDATION", 0, nullptr)
                                            : nullptr);
    if (menu) OnRecommendationCommand(static_cast<int>(plat::TrackPopupMenu(menu.get(), screen)));
  } else if (link >= 5) {
    if (m_tasks.PublishTaskResults(link - 5)) m_kit.host->update();
  }
  if (m_kit.buttons.size() >= 2) {
    const int button = FindHit(m_kit.buttons, point);
    if (button >= 1) m_tasks.CancelRow(button - 1);
  }
}

void CImportBar::ShowOptionsMenu(QPoint screen) {
  plat::MenuDescription description;
  if (!m_kit.resources || !plat::LoadMenuDescription(m_kit.resources, u"MENU_AMAZONIMPORTOPTIONS", &description) ||
      description.items.empty())
    return;
  std::vector<plat::MenuItem>& items = description.items[0].children;
  {
    CritSecLock lock(m_kit.engine.Lock());
    for (std::size_t position = 1; position <= 5 && position < items.size(); ++position)
      items[position].checked = static_cast<int>(position) == *m_options.treatKeywordAs + 1;
    const std::pair<UINT, int> bits[] = {{30108, 1}, {30109, 2}, {30110, 4}, {30111, 8}, {40227, 0x10}};
    for (plat::MenuItem& item : items)
      for (const auto& [command, bit] : bits)
        if (item.id == command) item.checked = (*m_options.searchCatalog & bit) != 0;
    if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) && !items.empty()) items.pop_back();
  }
  std::unique_ptr<QMenu> menu(plat::BuildMenu(items, nullptr));
  const UINT chosen = plat::TrackPopupMenu(menu.get(), screen);
  menu.reset();
  if (chosen) OnCommand(static_cast<int>(chosen));
}

RECT CImportBar::PreviewRect() const {
  const int a = (m_kit.host->height() - kPreviewHeight) / 2;
  return RECT{a, a, a + kPreviewWidth, a + kPreviewHeight};
}

void CImportBar::StartCamera() {
  // A start timer may still fire after the import bar was left or hidden.
  if (m_kit.mode != 1 || !m_kit.host->isVisible()) return;
  m_camera->StartCapture();
  *m_options.webcamActive = 1;
  SetTimer(m_kit.host, TIMER_SCAN, 100);
}

void CImportBar::StopCamera() {
  KillTimer(m_kit.host, TIMER_SCAN);
  if (*m_options.webcamActive && m_camera->WebCam()) m_camera->WebCam()->Stop();
}

void CImportBar::OnScanTimer() {
  IWebCam* webcam = m_camera->WebCam();
  m_camera->SetFrameAvailable(webcam && SUCCEEDED(webcam->GrabFrame()));
  OnBarcode();
  m_kit.host->update(plat::ToQRect(PreviewRect()));
}

void CImportBar::OnBarcode() {
  if (!m_camera->Scanning()) return;
  char16_t code[260] = {};
  int kind = 0;
  if (!m_camera->ScanFrame(code, 260, &kind)) return;
  m_camera->SetScanning(false);
  if (!SearchOrStop(code, 0, u"Keywords")) return;
  SetTimer(m_kit.host, TIMER_SCANAGAIN, 3000);
  PlaySoundW(u"BARCODEBEEP.WAV", m_kit.resources, SND_RESOURCE | SND_ASYNC);
}

void CImportBar::OnCommand(int id) {
  if (id >= 30102 && id <= 30106) {
    CritSecLock lock(m_kit.engine.Lock());
    *m_options.treatKeywordAs = id - 30102;
  } else if (id >= 30108 && id <= 30111) {
    CritSecLock lock(m_kit.engine.Lock());
    *m_options.searchCatalog ^= 1 << (id - 30108);
  } else if (id == 40227) {
    CritSecLock lock(m_kit.engine.Lock());
    *m_options.searchCatalog ^= 0x10;
  } else if (id >= 30121 && id <= 30126) {
    {
      CritSecLock lock(m_kit.engine.Lock());
      m_kit.engine.primarySite = *m_options.site = id - 30121;
    }
    m_kit.host->update();
  } else if (id >= 40153 && id <= 40159) {
    {
      CritSecLock lock(m_kit.engine.Lock());
      m_kit.engine.secondarySite = *m_options.secondarySite = id == 40159 ? -1 : id - 40153;
    }
    m_kit.host->update();
  } else if (id == 40162) {
    {
      CritSecLock lock(m_kit.engine.Lock());
      *m_options.useFilmSite = *m_options.useFilmSite ? 0 : 1;
    }
    m_kit.host->update();
  } else if (id >= kDataSourceSiteBase) {
    {
      CritSecLock lock(m_kit.engine.Lock());
      m_kit.engine.primarySite = id;
    }
    m_kit.host->update();
  }
}

void CImportBar::OnKeywordCommit(const std::u16string& text) {
  m_keywords->clear();
  if (!m_kit.engine.Search(text, 0, u"Keywords", nullptr)) {
    StopCamera();
    *m_options.webcamActive = 0;
  }
}

void CImportBar::OnRecommendationCommand(int command) {
  const RecommendedCategory* row = FindRecommendedCategory(command);
  if (row && row->browseNode[0]) m_kit.engine.Search(row->browseNode, row->site, u"BrowseNode", row->searchIndex);
}

bool CImportBar::SearchOrStop(const std::u16string& text, std::int64_t parameter, const char16_t* type) {
  if (m_kit.engine.Search(text, parameter, type, nullptr)) return true;
  // Refused for missing keys: the engine said so once; scanning stops too.
  StopCamera();
  *m_options.webcamActive = 0;
  return false;
}

void CImportBar::ImportKeywordFile(const QString& path) {
  std::vector<std::u16string> lines;
  CTextFileRead file(path.toStdU16String().c_str());
  for (std::u16string line; file.ReadLine(line);)
    if (!line.empty()) lines.push_back(line.substr(0, 150));
  const std::u16string caption = m_kit.String(IDS_KEYWORDFILE_TITLE).toStdU16String();
  if (lines.empty()) {
    MessageBoxW(m_kit.host, m_kit.String(IDS_KEYWORDFILE_EMPTY).toStdU16String().c_str(), caption.c_str(),
                MB_OK | MB_ICONINFORMATION);
    return;
  }
  const std::u16string question =
      FormatText(m_kit.String(IDS_KEYWORDFILE_QUESTION).toStdU16String(), static_cast<int>(lines.size()));
  if (MessageBoxW(m_kit.host, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  QProgressDialog progress(QString(), QApplication::translate("QProgressDialog", "Cancel"), 0,
                           static_cast<int>(lines.size()), m_kit.host);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    progress.setValue(static_cast<int>(i));
    if (progress.wasCanceled() || !SearchOrStop(lines[i], 0, u"Keywords")) break;
  }
  progress.setValue(static_cast<int>(lines.size()));
}

}  // namespace kestruneui
