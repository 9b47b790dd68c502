#pragma once
// The grabber side of the webcam: a video sink that keeps the latest frame
// the camera delivered, and the copy of it handed out as the current frame.
#include <QImage>
#include <QVideoFrame>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/hresult.h"

class QVideoSink;

namespace quorms {

class CSampleGrabber {
public:
  CSampleGrabber();
  ~CSampleGrabber();
  CSampleGrabber(const CSampleGrabber&) = delete;
  CSampleGrabber& operator=(const CSampleGrabber&) = delete;

  // Creates the sink that receives the camera's frames.
  QVideoSink* OpenSink();
  // Forgets the sink, the latest frame, the frame buffer and the bitmap.
  void CloseSink();
  // Copies the latest frame into the frame buffer. Fails without a sink,
  // before the first frame, and for a frame that cannot be turned into a
  // picture of its own size.
  bool CopyLatestFrame();
  // The frame buffer as a picture for drawing; it shares the buffer's bytes.
  const QImage* MakeBitmap();

  BYTE* FrameBuffer() { return m_buffer.data(); }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int BytesPerPixel() const { return m_bytesPerPixel; }

private:
  // The back end may deliver frames on a thread of its own.
  std::mutex m_latestLock;
  QVideoFrame m_latest;
  std::vector<BYTE> m_buffer;
  QImage m_bitmap;
  int m_width = 0;
  int m_height = 0;
  int m_bytesPerPixel = 0;
  // Declared last so that it goes first: no frame arrives at a lock that is gone.
  std::unique_ptr<QVideoSink> m_sink;
};

}  // namespace quorms
