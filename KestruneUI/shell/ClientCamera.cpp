/*
 * Runs the camera from two timers: a repeating one grabs, scans and repaints, and a single-shot
 * one turns scanning back on after a read. ScanFrame switches scanning off when it reads a code,
 * so the preview stays live while no further code is taken. Paint draws what the last grab left.
 */
#include "ClientCamera.h"

#include <QLineEdit>
#include <QPainter>
#include <QWidget>

#include "controls/AlphaMemDC.h"
#include "ComponentState.h"
#include "platform/format.h"
#include "platform/resource.h"
#include "platform/ui/sound.h"
#include "platform/ui/res_text.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui {
namespace {

constexpr int kCodeChars = 260;
constexpr int kSearchTextChars = 1024;
constexpr int kPreviewMargin = 8;

// Looked up at each use and null when there is no such edit, so callers test it.
QLineEdit* SearchEdit() { return qobject_cast<QLineEdit*>(quor::FindReference<QWidget>(u"SearchEdit")); }

}  // namespace

CClientCamera::CClientCamera(QWidget* owner, std::unique_ptr<CBarcodeCamera> camera)
    : m_owner(owner), m_camera(std::move(camera)), m_resources(ResourceInstance()) {
  if (!m_resources) QuorGetResource(&m_resources);
  GetMenuLogFont(&m_font);
  m_grab.setInterval(kGrabMs);
  m_grab.callOnTimeout([this] { OnGrab(); });
  m_rearm.setSingleShot(true);
  m_rearm.setInterval(kRearmMs);
  m_rearm.callOnTimeout([this] { OnRearm(); });
}

void CClientCamera::Switch(bool on) {
  if (QLineEdit* edit = SearchEdit()) edit->clear();
  m_on = on;
  if (on) {
    // Set again at each start, since the last session may have ended between a read and its rearm.
    m_camera->SetScanning(true);
    m_camera->StartCapture();
    m_grab.start();
    return;
  }
  m_grab.stop();
  // A rearm still pending must not fire once the camera is off.
  m_rearm.stop();
  if (IWebCam* webcam = m_camera->WebCam()) webcam->Stop();
  // Makes the next start show the waiting text until a grab succeeds.
  m_camera->SetFrameAvailable(false);
}

void CClientCamera::SetBox(const QRect& box) {
  m_box = box;
  m_camera->SetPreviewSize(box.width(), box.height());
}

void CClientCamera::OnGrab() {
  IWebCam* webcam = m_camera->WebCam();
  m_camera->SetFrameAvailable(webcam && SUCCEEDED(webcam->GrabFrame()));
  char16_t code[kCodeChars] = {};
  int kind = 0;
  // While scanning is off ScanFrame is not called, so its line and status stay on the preview
  // until the rearm.
  if (m_camera->Scanning() && m_camera->ScanFrame(code, kCodeChars, &kind)) {
    if (QLineEdit* edit = SearchEdit()) {
      QString text = edit->text().left(kSearchTextChars - 1);
      const QString read = QString::fromUtf16(code);
      // A code already found anywhere in the text is not added again; others follow a space, as in
      // "111 222".
      if (!text.contains(read)) {
        if (!text.isEmpty()) text += u' ';
        edit->setText(text + read);
      }
    }
    // Rearm and beep follow every read, even one that added nothing.
    m_rearm.start();
    PlaySoundW(u"BARCODEBEEP.WAV", m_resources, SND_RESOURCE | SND_ASYNC);
  }
  m_owner->update(m_box);
}

void CClientCamera::OnRearm() { m_camera->SetScanning(true); }

void CClientCamera::Paint(QPainter& painter) const {
  if (!m_on) return;
  painter.save();
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  // The outline pen reaches one pixel past the rectangle, so it is shrunk to stay inside the box.
  painter.drawRect(m_box.adjusted(0, 0, -1, -1));
  painter.setFont(m_font);
  IWebCam* webcam = m_camera->WebCam();
  int count = 0;
  if (webcam) webcam->GetDeviceCount(&count);
  const QRect inset = m_box.adjusted(15, 15, -15, -15);
  const int centred = Qt::AlignCenter | Qt::TextWordWrap;
  if (count <= 0) {
    painter.drawText(inset, centred, plat::ResText(m_resources, IDS_CAMERA_NONE));
  } else if (m_camera->FrameAvailable()) {
    // QRect's right and bottom are the last pixels inside, RECT's the first outside: a box at 8
    // with width 304 ends at 311 and gives 312.
    const RECT rect{m_box.left(), m_box.top(), m_box.right() + 1, m_box.bottom() + 1};
    m_camera->DrawPreview(&painter, &rect, kPreviewMargin);
  } else {
    const char16_t* name = nullptr;
    // A positive count means there is a webcam, so it needs no test here.
    webcam->GetDeviceName(m_camera->CameraIndex(), &name);
    std::u16string waiting;
    plat::Format(waiting, plat::LoadResString(m_resources, IDS_CAMERA_WAITING), name ? name : u"");
    painter.drawText(inset, centred, QString::fromStdU16String(waiting));
  }
  painter.restore();
}

bool CClientCamera::RightClick(QPoint at) {
  if (!m_on || !m_box.contains(at)) return false;
  m_camera->ShowCameraMenu(m_owner);
  return true;
}

}  // namespace kestruneui
