// The grabber fed synthetic frames through its video sink, as a camera
// would deliver them, and a grabbed frame read by the barcode decoder.
#include <gtest/gtest.h>

#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <cstring>

#include "IGlintar.h"
#include "SampleGrabber.h"
#include "platform/text.h"
#include "symbol_painter.h"

namespace {

using quorms::CSampleGrabber;

// A frame of 32-bit pixels (blue, green, red, unused) given top-down; a
// bottom-up frame stores the same picture with its rows reversed.
QVideoFrame MakeFrame(const std::vector<BYTE>& pixels, int width, int height,
                      QVideoFrameFormat::Direction direction = QVideoFrameFormat::TopToBottom) {
  QVideoFrameFormat format(QSize(width, height), QVideoFrameFormat::Format_BGRX8888);
  format.setScanLineDirection(direction);
  QVideoFrame frame(format);
  // The frame's bytes can be written only while it is mapped.
  EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
  for (int y = 0; y < height; ++y) {
    // In a bottom-up frame of 480 rows, picture row 0 goes to stored row 479.
    const int stored = direction == QVideoFrameFormat::TopToBottom ? y : height - 1 - y;
    // Rows are copied one by one because the frame's line length may exceed width * 4.
    std::memcpy(frame.bits(0) + stored * frame.bytesPerLine(0), &pixels[static_cast<std::size_t>(y) * width * 4],
                static_cast<std::size_t>(width) * 4);
  }
  frame.unmap();
  return frame;
}

// A grey picture whose top row carries a marker colour.
std::vector<BYTE> MarkedPicture(int width, int height, BYTE grey) {
  std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4, grey);
  // Only the first row is touched, so a flipped copy shows the marker at the wrong end.
  for (int x = 0; x < width; ++x) std::memcpy(&pixels[x * 4], "\x01\x02\x03\xff", 4);
  return pixels;
}

std::vector<BYTE> Row(CSampleGrabber& grabber, int y) {
  // Grabbed pixels take three bytes, unlike the four of the frames fed in. The row is returned as
  // a copy.
  const BYTE* row = grabber.FrameBuffer() + static_cast<std::size_t>(y) * grabber.Width() * 3;
  return {row, row + grabber.Width() * 3};
}

TEST(SampleGrabber, HasNothingToCopyWithoutSinkOrFrame) {
  CSampleGrabber grabber;
  EXPECT_FALSE(grabber.CopyLatestFrame());
  grabber.OpenSink();
  // A sink alone is not enough; a frame must have arrived.
  EXPECT_FALSE(grabber.CopyLatestFrame());
  EXPECT_EQ(grabber.MakeBitmap(), nullptr);
}

TEST(SampleGrabber, CopiesTheLatestFrameTopDown) {
  for (auto direction : {QVideoFrameFormat::TopToBottom, QVideoFrameFormat::BottomToTop}) {
    SCOPED_TRACE(direction);
    CSampleGrabber grabber;
    QVideoSink* sink = grabber.OpenSink();
    // The sink's direct connection stores the frame during this call, so the copy can follow
    // without an event loop.
    sink->setVideoFrame(MakeFrame(MarkedPicture(640, 480, 0x80), 640, 480, direction));
    ASSERT_TRUE(grabber.CopyLatestFrame());
    EXPECT_EQ(grabber.Width(), 640);
    EXPECT_EQ(grabber.Height(), 480);
    EXPECT_EQ(grabber.BytesPerPixel(), 3);
    std::vector<BYTE> marker;
    for (int x = 0; x < 640; ++x) marker.insert(marker.end(), {1, 2, 3});
    // Row 0 holds the marker for both directions, which shows that the row order was undone in the
    // bottom-up case.
    EXPECT_EQ(Row(grabber, 0), marker);
    EXPECT_EQ(Row(grabber, 479), std::vector<BYTE>(640 * 3, 0x80));
  }
}

TEST(SampleGrabber, GrabsOfTheSameSizeOverwriteOneBuffer) {
  CSampleGrabber grabber;
  QVideoSink* sink = grabber.OpenSink();
  sink->setVideoFrame(MakeFrame(MarkedPicture(64, 48, 0x10), 64, 48));
  ASSERT_TRUE(grabber.CopyLatestFrame());
  const BYTE* first = grabber.FrameBuffer();
  sink->setVideoFrame(MakeFrame(MarkedPicture(64, 48, 0x20), 64, 48));
  ASSERT_TRUE(grabber.CopyLatestFrame());
  // Both grabs need 64 * 48 * 3 = 9216 bytes, so the buffer is not reallocated.
  EXPECT_EQ(grabber.FrameBuffer(), first);
  // The last row carries the second frame's grey, not the first's 0x10.
  EXPECT_EQ(Row(grabber, 47), std::vector<BYTE>(64 * 3, 0x20));
}

TEST(SampleGrabber, RefusesAFrameThatGivesNoPicture) {
  CSampleGrabber grabber;
  QVideoSink* sink = grabber.OpenSink();
  // No image data is written into this JPEG frame, so there is no 16 by 16 picture to get from it.
  QVideoFrame broken(QVideoFrameFormat(QSize(16, 16), QVideoFrameFormat::Format_Jpeg));
  sink->setVideoFrame(broken);
  EXPECT_FALSE(grabber.CopyLatestFrame());
}

TEST(SampleGrabber, ClosingForgetsTheFrame) {
  CSampleGrabber grabber;
  grabber.OpenSink()->setVideoFrame(MakeFrame(MarkedPicture(8, 8, 0), 8, 8));
  ASSERT_TRUE(grabber.CopyLatestFrame());
  grabber.CloseSink();
  EXPECT_FALSE(grabber.CopyLatestFrame());
  // The bitmap is refused because closing emptied the buffer it would wrap.
  EXPECT_EQ(grabber.MakeBitmap(), nullptr);
  EXPECT_EQ(grabber.Width(), 0);
  // A reopened sink must wait for a frame of its own and not serve the one from before.
  grabber.OpenSink();
  EXPECT_FALSE(grabber.CopyLatestFrame());
}

TEST(SampleGrabber, BitmapDrawsTheFrameScaled) {
  // Left half red, right half blue, drawn at twice the size with an offset.
  std::vector<BYTE> pixels;
  for (int x = 0; x < 4; ++x) pixels.insert(pixels.end(), {BYTE(x < 2 ? 0 : 255), 0, BYTE(x < 2 ? 255 : 0), 255});
  CSampleGrabber grabber;
  grabber.OpenSink()->setVideoFrame(MakeFrame(pixels, 4, 1));
  ASSERT_TRUE(grabber.CopyLatestFrame());
  const QImage* bitmap = grabber.MakeBitmap();
  ASSERT_NE(bitmap, nullptr);

  QImage canvas(20, 10, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    // Four pixels by one become eight by two, so each covers a 2 by 2 block: red fills x 2 to 5,
    // blue x 6 to 9, both on rows 2 and 3.
    painter.drawImage(QRect(2, 2, 8, 2), *bitmap);
  }
  EXPECT_EQ(canvas.pixelColor(3, 2), QColor(Qt::red));
  EXPECT_EQ(canvas.pixelColor(8, 3), QColor(Qt::blue));
  // Column 11 lies beyond the drawn area, which ends at 9.
  EXPECT_EQ(canvas.pixelColor(11, 2), QColor(Qt::white));
}

TEST(SampleGrabber, GrabbedFrameReadsAsABarcode) {
  symbols::Scene scene;
  // MakeFrame takes four bytes per pixel.
  scene.bitsPerPixel = 32;
  // The symbol's 95 modules of 2.5 pixels span 237.5, from 140.5 to 378, well inside the 640
  // columns. Many bar edges fall inside a pixel and come out as mixed shades.
  scene.symbols.push_back({symbols::Ean13Elements("9780804429573"), 140.5, 2.5});
  scene.blurRadius = 1;
  scene.noise = 10;
  CSampleGrabber grabber;
  grabber.OpenSink()->setVideoFrame(MakeFrame(symbols::Paint(scene), scene.width, scene.height));
  ASSERT_TRUE(grabber.CopyLatestFrame());

  IGlintar* decoder = nullptr;
  ASSERT_EQ(QuorCreate(u"QuorGL", u"IGlintar", &decoder), S_OK);
  char16_t text[260];
  int kind = 0, row = 0;
  // The decoder gets the grabber's own layout, 3 * 8 = 24 bits per pixel, not the 32 of the
  // painted scene.
  EXPECT_EQ(decoder->Decode(grabber.Width(), grabber.Height(), grabber.BytesPerPixel() * 8, grabber.FrameBuffer(),
                            text, 260, &kind, &row),
            S_OK);
  decoder->Release();
  EXPECT_EQ(kind, GLINTARCODE_ISBN10);
  // The prefix 978 and the final 3 are dropped, and 080442957 gets a new check digit. Weighted 10
  // down to 2 its digits sum to 199; 10 more makes 209, a multiple of 11, and 10 is written X.
  EXPECT_EQ(plat::Utf16ToUtf8(text), "080442957X");
}

}  // namespace
