/*
 * Keeps the newest camera frame and converts it on request. The sink's handler stores frames under
 * a lock, CopyLatestFrame turns the stored one into packed bytes, and MakeBitmap wraps those bytes
 * without copying. CloseSink frees the storage that earlier pixel pointers and bitmaps refer to.
 */
#include "SampleGrabber.h"

#include <QVideoSink>

#include "FrameConversion.h"

namespace quorms {

CSampleGrabber::CSampleGrabber() = default;
CSampleGrabber::~CSampleGrabber() = default;

QVideoSink* CSampleGrabber::OpenSink() {
  m_sink = std::make_unique<QVideoSink>();
  QObject::connect(
      m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(),
      [this](const QVideoFrame& frame) {
        std::lock_guard lock(m_latestLock);
        m_latest = frame;
      },
      Qt::DirectConnection);
  return m_sink.get();
}

void CSampleGrabber::CloseSink() {
  // The sink goes first, so that no late delivery refills the frame cleared below.
  m_sink.reset();
  {
    std::lock_guard lock(m_latestLock);
    m_latest = QVideoFrame();
  }
  m_bitmap = QImage();
  m_buffer.clear();
  m_buffer.shrink_to_fit();
  m_width = m_height = m_bytesPerPixel = 0;
}

bool CSampleGrabber::CopyLatestFrame() {
  if (!m_sink) return false;
  QVideoFrame frame;
  {
    // The lock covers just taking the frame; the slower conversion runs outside it and does not
    // hold up delivery.
    std::lock_guard lock(m_latestLock);
    frame = m_latest;
  }
  if (!frame.isValid()) return false;
  // The picture comes out top-down whatever the frame's row order.
  const QImage picture = frame.toImage();
  if (picture.size() != frame.size() || !CopyBgrRows(picture, m_buffer)) return false;
  m_width = picture.width();
  m_height = picture.height();
  m_bytesPerPixel = 3;
  return true;
}

const QImage* CSampleGrabber::MakeBitmap() {
  if (m_buffer.empty()) return nullptr;
  // Made anew for every frame so that no drawing cache shows an older one.
  m_bitmap = QImage(m_buffer.data(), m_width, m_height, m_width * 3, QImage::Format_BGR888);
  return &m_bitmap;
}

}  // namespace quorms
