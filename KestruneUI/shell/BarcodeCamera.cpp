/*
 * Runs one webcam and a decoder, and turns decoder rows into a scan line and text over the
 * preview. The owner grabs a frame through the webcam, then calls ScanFrame, which leaves the line
 * and status in members that DrawPreview reads later. The camera index lives behind a pointer,
 * normally into the option's own storage, so a choice made here is seen by other readers of that
 * option.
 */
#include "BarcodeCamera.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>

#include <memory>

#include "ComponentState.h"
#include "ISysInfo.h"
#include "QuorPublished.h"
#include "ToolbarKit.h"
#include "platform/format.h"
#include "platform/resource.h"
#include "platform/ui/commands.h"
#include "platform/ui/modal.h"
#include "platform/ui/res_text.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui {
namespace {

constexpr WORD kFirstCameraCommand = 10;
constexpr QRgb kStatusText = 0xFFFFFF;
constexpr QRgb kStatusShadow = 0x000000;

}  // namespace

CBarcodeCamera::CBarcodeCamera(InfoIntOption cameraOption)
    : CBarcodeCamera(cameraOption, quor::CreateObject<IWebCam>(u"QuorMS", u"IWebCam"),
                     quor::CreateObject<IGlintar>(u"QuorGL", u"IGlintar")) {}

// The index pointer starts at this object's own fallback, so it can be followed even when the
// option is not found. It may thus point into the object itself, which a copy would get wrong.
CBarcodeCamera::CBarcodeCamera(InfoIntOption cameraOption, quor::RootPtr<IWebCam> webcam,
                               quor::RootPtr<IGlintar> decoder)
    : m_webcam(std::move(webcam)), m_cameraIndex(&m_fallbackIndex), m_decoder(std::move(decoder)),
      m_resources(ResourceInstance()) {
  if (!m_resources) QuorGetResource(&m_resources);
  if (auto* sysInfo = quor::Find<ISysInfo>()) sysInfo->GetValue(SYSINFO_TEXTHEIGHT, &m_textHeight);
  if (m_textHeight <= 0) m_textHeight = QFontMetrics(QFont()).height();
  if (auto* info = quor::Find<IKestruneInfo>()) {
    int* cell = nullptr;
    if (SUCCEEDED(info->GetIntPtr(cameraOption, &cell)) && cell) m_cameraIndex = cell;
  }
}

CBarcodeCamera::~CBarcodeCamera() {
  if (m_webcam) m_webcam->Stop();
}

void CBarcodeCamera::SetPreviewSize(int width, int height) {
  m_previewWidth = width;
  m_previewHeight = height;
}

int CBarcodeCamera::StartCapture() {
  int count = 0;
  if (!m_webcam || FAILED(m_webcam->GetDeviceCount(&count)) || count <= 0) return 1;
  // An index out of range is reset in the option itself: with 2 cameras, a stored 5 becomes 0.
  if (*m_cameraIndex < 0 || *m_cameraIndex >= count) *m_cameraIndex = 0;
  m_webcam->SelectDevice(*m_cameraIndex);
  m_webcam->Start();
  return 1;
}

int CBarcodeCamera::ScanFrame(char16_t* text, int textChars, int* kind) {
  // Cleared before the early returns, so a failed frame leaves no old line or text behind.
  m_scanLine = 0;
  m_status.clear();
  int width = 0, height = 0, bitsPerPixel = 0;
  BYTE* pixels = nullptr;
  // The height must be positive, as the row is divided by it below.
  if (!m_webcam || FAILED(m_webcam->GetFrame(&width, &height, &bitsPerPixel, &pixels)) || !pixels || height <= 0)
    return 0;
  if (!m_decoder || !text || textChars <= 0 || !kind) return 0;
  int row = 0;
  m_decoder->Decode(width, height, bitsPerPixel, pixels, text, textChars, kind, &row);
  if (*kind != 0) {
    m_scanLine = m_previewHeight * row / height;
    std::u16string status;
    if (plat::Format(status, plat::LoadResString(m_resources, IDS_BARCODE_READ), text))
      m_status = QString::fromStdU16String(status);
    m_scanning = false;
    return 1;
  }
  // A row without a kind means a symbol was seen but not read; scanning stays on for the next
  // frame.
  if (row > 0) {
    m_scanLine = m_previewHeight * row / height;
    m_status = plat::ResText(m_resources, IDS_BARCODE_SEEN);
  }
  return 0;
}

int CBarcodeCamera::DrawPreview(HDC dc, const RECT* rect, int margin) {
  if (!dc || !rect) return 1;
  if (m_webcam) m_webcam->Draw(dc, rect);
  if (m_scanLine > 0 && !m_status.isEmpty()) {
    // QRect includes both corner points, hence the two -1 terms: the band is 4 pixels high.
    const QRect line(QPoint(rect->left + 2 * margin, rect->top + m_scanLine - 2),
                     QPoint(rect->right - 2 * margin - 1, rect->top + m_scanLine + 2 - 1));
    dc->fillRect(line, QColor(255, 0, 0));
    const int h = m_textHeight;
    DrawShadowText(*dc, line.adjusted(-h, -h, h, h), Qt::AlignCenter | Qt::TextSingleLine, m_status, kStatusText,
                   kStatusShadow);
  }
  return 1;
}

int CBarcodeCamera::ShowCameraMenu(HWND owner) {
  if (!m_webcam) return 1;
  int count = 0;
  m_webcam->GetDeviceCount(&count);
  QMenu menu(owner);
  for (int index = 0; index < count; ++index) {
    const char16_t* name = nullptr;
    if (FAILED(m_webcam->GetDeviceName(index, &name)) || !name || !*name) continue;
    QAction* item = menu.addAction(QString::fromUtf16(name));
    // The id comes from the device index, so skipped cameras leave gaps: device 2 is command 12,
    // whatever its place in the menu.
    plat::SetCommandId(item, static_cast<WORD>(index + kFirstCameraCommand));
    // The current camera's item, by its command: unnamed cameras have none.
    item->setCheckable(true);
    item->setChecked(index == *m_cameraIndex);
  }
  const UINT command = plat::TrackPopupMenu(&menu, QCursor::pos());
  if (command >= kFirstCameraCommand) {
    *m_cameraIndex = static_cast<int>(command - kFirstCameraCommand);
    m_webcam->Stop();
    m_webcam->SelectDevice(*m_cameraIndex);
    // StartCapture checks the index against a fresh device count.
    StartCapture();
  }
  return 1;
}

}  // namespace kestruneui
