#pragma once
// The barcode camera: one webcam and the barcode decoder, driven by its
// owner's timer. It starts the chosen camera, reads codes from the frames the
// owner grabbed, draws the preview with a red scan line and a status text,
// and lets the user pick another camera from a menu. The owner plays the
// beep and decides what to do with a code.
#include <QString>

#include "IGlintar.h"
#include "IKestruneInfo.h"
#include "IWebCam.h"
#include "QuorPtr.h"
#include "platform/geometry.h"
#include "platform/ui/messages.h"

namespace kestruneui {

class CBarcodeCamera {
public:
  // Creates the webcam and the decoder of their components; the camera
  // index is the option `cameraOption`, read and written in place.
  explicit CBarcodeCamera(InfoIntOption cameraOption);
  // The same over the given webcam and decoder (either may be null).
  CBarcodeCamera(InfoIntOption cameraOption, quor::RootPtr<IWebCam> webcam, quor::RootPtr<IGlintar> decoder);
  CBarcodeCamera(const CBarcodeCamera&) = delete;
  CBarcodeCamera& operator=(const CBarcodeCamera&) = delete;
  // Stops the webcam.
  ~CBarcodeCamera();

  // Starts the camera of the index option (0 when the index is out of range;
  // nothing without a camera). Returns 1.
  int StartCapture();
  // Decodes the frame the owner last grabbed: 1 with the code in `text` (at
  // most textChars characters with the NUL) and its GLINTARCODE in `kind`,
  // after which scanning is off; 0 otherwise. Sets the scan line and the
  // status text.
  int ScanFrame(char16_t* text, int textChars, int* kind);
  // Draws the last frame into the rectangle, and over it the scan line with
  // the status text. Returns 1.
  int DrawPreview(HDC dc, const RECT* rect, int margin);
  // The menu of the named cameras at the cursor; a choice restarts capture
  // with that camera. Returns 1.
  int ShowCameraMenu(HWND owner);

  IWebCam* WebCam() const { return m_webcam.get(); }
  int CameraIndex() const { return *m_cameraIndex; }
  void SetPreviewSize(int width, int height);
  bool Scanning() const { return m_scanning; }
  void SetScanning(bool scanning) { m_scanning = scanning; }
  bool FrameAvailable() const { return m_frameAvailable; }
  void SetFrameAvailable(bool available) { m_frameAvailable = available; }
  // In preview pixels from the top; 0 when no row showed a symbol.
  int ScanLine() const { return m_scanLine; }
  const QString& StatusText() const { return m_status; }

private:
  quor::RootPtr<IWebCam> m_webcam;
  int* m_cameraIndex;
  int m_fallbackIndex = 0;
  quor::RootPtr<IGlintar> m_decoder;
  HMODULE m_resources = nullptr;
  int m_previewWidth = 320;
  int m_previewHeight = 240;
  int m_scanLine = 0;
  bool m_scanning = false;
  bool m_frameAvailable = false;
  int m_textHeight = 0;  // h
  QString m_status;
};

}  // namespace kestruneui
