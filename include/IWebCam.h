#pragma once
// The webcam: lists the video input devices, runs one and hands out its
// latest frame as 24-bit blue-green-red pixels, rows top-down, no padding.
#include "QuorCom.h"
#include "platform/geometry.h"

class QPainter;
using HDC = QPainter*;

class IWebCam : public IRoot {
public:
  // The devices are listed once per object, at the first of these two calls.
  virtual HRESULT GetDeviceCount(int* count) = 0;
  // The name stays owned by the object; E_FAIL for an index outside the list.
  virtual HRESULT GetDeviceName(int index, const char16_t** name) = 0;
  // Device and size take effect at the next Start.
  virtual HRESULT SelectDevice(int index) = 0;
  virtual HRESULT SetSize(int width, int height) = 0;
  // S_OK when already running; E_FAIL, with everything released, on failure.
  virtual HRESULT Start() = 0;
  // Copies the latest frame out; E_FAIL (and no frame) when none is available.
  virtual HRESULT GrabFrame() = 0;
  // Drops the frame and stops the device.
  virtual HRESULT Stop() = 0;
  // The frame stays owned by the object and valid until the next GrabFrame,
  // Start, Stop or the last Release; pixels is null when there is no frame.
  virtual HRESULT GetFrame(int* width, int* height, int* bitsPerPixel, BYTE** pixels) = 0;
  // Draws the frame scaled into the rectangle; nothing when there is no frame.
  virtual HRESULT Draw(HDC dc, const RECT* rect) = 0;

protected:
  ~IWebCam() = default;
};
