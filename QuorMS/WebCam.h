/*
 * Runs one camera and hands out its frames through IWebCam. SelectDevice and SetSize just store
 * values that Start reads, so they do not touch a camera already running. GrabFrame has the
 * grabber base copy the latest frame and records its address and size, which GetFrame and Draw
 * then use.
 */
#pragma once
// The webcam object: one camera run through a capture session into the
// sample grabber's sink.
#include <memory>
#include <string>
#include <vector>

#include "IWebCam.h"
#include "SampleGrabber.h"

class QCamera;
class QCameraDevice;
class QMediaCaptureSession;

namespace quorms {

class CWebCam : public IWebCam, public CSampleGrabber, public CQuorObjectRoot {
public:
  CWebCam();
  ~CWebCam();

  HRESULT GetDeviceCount(int* count) override;
  HRESULT GetDeviceName(int index, const char16_t** name) override;
  HRESULT SelectDevice(int index) override;
  HRESULT SetSize(int width, int height) override;
  HRESULT Start() override;
  HRESULT GrabFrame() override;
  HRESULT Stop() override;
  HRESULT GetFrame(int* width, int* height, int* bitsPerPixel, BYTE** pixels) override;
  HRESULT Draw(HDC dc, const RECT* rect) override;

private:
  void ListDevicesOnce();
  void EnumerateDevices();
  static HRESULT FindCaptureDevice(int number, QCameraDevice& device);
  HRESULT BuildGraph(int number);
  void SetCaptureFormat(const QCameraDevice& device);
  void DropFrame();
  void TearDown();

  static constexpr std::int32_t kStopped = 0;
  static constexpr std::int32_t kRunning = 2;

  // Counted from 0. Start passes this plus one and BuildGraph turns 0 into 1, so -1 picks the
  // first device as well.
  std::int32_t m_selectedDevice = 0;
  std::int32_t m_requestedWidth = 640;
  std::int32_t m_requestedHeight = 480;
  bool m_devicesListed = false;
  std::vector<std::u16string> m_deviceNames;
  // Both frame pointers borrow the grabber base's storage, so DropFrame clears them before Stop
  // frees it.
  const QImage* m_frameBitmap = nullptr;
  BYTE* m_framePixels = nullptr;
  std::int32_t m_frameWidth = 0;
  std::int32_t m_frameHeight = 0;
  std::int32_t m_frameBitsPerPixel = 0;
  std::unique_ptr<QCamera> m_camera;
  std::unique_ptr<QMediaCaptureSession> m_session;
  std::int32_t m_state = kStopped;
};

}  // namespace quorms
