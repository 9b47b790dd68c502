#include "WebCam.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>

#include "platform/diag.h"

namespace quorms {
namespace {

// Writes a failed step's text with its result code to the debugger output.
HRESULT ReportFailure(std::u16string_view format, HRESULT hr) {
  plat::DebugPrint(format, static_cast<std::uint32_t>(hr));
  return hr;
}

}  // namespace

CWebCam::CWebCam() = default;

// Releasing the last reference also stops a running camera.
CWebCam::~CWebCam() { TearDown(); }

HRESULT CWebCam::GetDeviceCount(int* count) {
  ListDevicesOnce();
  *count = static_cast<int>(m_deviceNames.size());
  return S_OK;
}

HRESULT CWebCam::GetDeviceName(int index, const char16_t** name) {
  ListDevicesOnce();
  if (index < 0 || index >= static_cast<int>(m_deviceNames.size())) return E_FAIL;
  *name = m_deviceNames[index].c_str();
  return S_OK;
}

HRESULT CWebCam::SelectDevice(int index) {
  m_selectedDevice = index;
  return S_OK;
}

HRESULT CWebCam::SetSize(int width, int height) {
  m_requestedWidth = width;
  m_requestedHeight = height;
  return S_OK;
}

HRESULT CWebCam::Start() {
  if (m_state == kRunning) return S_OK;
  DropFrame();
  if (FAILED(BuildGraph(m_selectedDevice + 1))) {
    TearDown();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CWebCam::GrabFrame() {
  if (!CopyLatestFrame()) {
    DropFrame();
    return E_FAIL;
  }
  m_framePixels = FrameBuffer();
  m_frameWidth = Width();
  m_frameHeight = Height();
  m_frameBitsPerPixel = BytesPerPixel() * 8;
  m_frameBitmap = MakeBitmap();
  return S_OK;
}

HRESULT CWebCam::Stop() {
  DropFrame();
  TearDown();
  return S_OK;
}

HRESULT CWebCam::GetFrame(int* width, int* height, int* bitsPerPixel, BYTE** pixels) {
  *width = m_frameWidth;
  *height = m_frameHeight;
  *bitsPerPixel = m_frameBitsPerPixel;
  *pixels = m_framePixels;
  return S_OK;
}

HRESULT CWebCam::Draw(HDC dc, const RECT* rect) {
  if (dc && rect && m_frameBitmap)
    dc->drawImage(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top), *m_frameBitmap);
  return S_OK;
}

void CWebCam::ListDevicesOnce() {
  if (m_devicesListed) return;
  EnumerateDevices();
  m_devicesListed = true;
}

// The names of the video inputs; a device without a name is left out.
void CWebCam::EnumerateDevices() {
  m_deviceNames.clear();
  for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
    if (!device.description().isEmpty()) m_deviceNames.push_back(device.description().toStdU16String());
  }
}

// Device number n, counted from 1 over all video inputs, named or not.
HRESULT CWebCam::FindCaptureDevice(int number, QCameraDevice& device) {
  const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
  if (devices.isEmpty()) return E_FAIL;
  if (number < 1 || number > devices.size()) {
    OutputDebugStringW(u"Unable to access video capture device!");
    return E_FAIL;
  }
  device = devices[number - 1];
  return S_OK;
}

HRESULT CWebCam::BuildGraph(int number) {
  QCameraDevice device;
  const HRESULT hr = FindCaptureDevice(number == 0 ? 1 : number, device);
  if (FAILED(hr)) return hr;
  m_camera = std::make_unique<QCamera>(device);
  if (m_camera->error() != QCamera::NoError) return ReportFailure(u"Couldn't bind moniker to filter object!  hr=0x%x", E_FAIL);
  m_session = std::make_unique<QMediaCaptureSession>();
  m_session->setCamera(m_camera.get());
  m_session->setVideoSink(OpenSink());
  SetCaptureFormat(device);
  m_camera->start();
  if (m_camera->error() != QCamera::NoError) return ReportFailure(u"Couldn't run the graph!  hr=0x%x", E_FAIL);
  m_state = kRunning;
  return S_OK;
}

// Asks for the requested size when the device offers it; otherwise the device
// keeps its own, and the frames report that size.
void CWebCam::SetCaptureFormat(const QCameraDevice& device) {
  const QSize wanted(m_requestedWidth, m_requestedHeight);
  for (const QCameraFormat& format : device.videoFormats()) {
    if (format.resolution() == wanted) {
      m_camera->setCameraFormat(format);
      return;
    }
  }
}

void CWebCam::DropFrame() {
  m_frameBitmap = nullptr;
  m_framePixels = nullptr;
  m_frameWidth = m_frameHeight = m_frameBitsPerPixel = 0;
}

// The session goes first: it refers to both the camera and the sink.
void CWebCam::TearDown() {
  if (m_camera) m_camera->stop();
  m_session.reset();
  m_camera.reset();
  CloseSink();
  m_state = kStopped;
}

}  // namespace quorms
