// Pictures of every layout the camera path meets become top-down rows of
// blue, green and red bytes without padding.
#include <gtest/gtest.h>

#include <QImage>

#include "FrameConversion.h"

namespace {

using quorms::CopyBgrRows;

std::vector<BYTE> PixelAt(const std::vector<BYTE>& buffer, int width, int x, int y) {
  // The offset assumes rows without padding: at width 5, pixel (4, 2) starts at byte (2 * 5 + 4) *
  // 3 = 42, the last three of 45.
  const auto at = buffer.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 3;
  return {at, at + 3};
}

TEST(FrameConversion, CopiesEveryLayoutTopDownWithoutPadding) {
  struct Case {
    QImage::Format format;
    int width, height;
  };
  // Widths 5, 7, 1 and 641 give rows of 15, 21, 3 and 1923 bytes, none a multiple of four, so row
  // padding left in the copy would show.
  const Case cases[] = {{QImage::Format_RGB32, 640, 480},  {QImage::Format_ARGB32, 8, 4},
                        {QImage::Format_BGR888, 5, 3},     {QImage::Format_RGB888, 7, 2},
                        {QImage::Format_RGB32, 1, 3},      {QImage::Format_ARGB32_Premultiplied, 641, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.width << "x" << c.height);
    QImage image(c.width, c.height, c.format);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(0, 0, QColor(200, 100, 50));  // marker: top-left
    // Opposite corners differ, so a flipped picture fails too.
    image.setPixelColor(c.width - 1, c.height - 1, QColor(1, 2, 3));

    std::vector<BYTE> buffer;
    ASSERT_TRUE(CopyBgrRows(image, buffer));
    ASSERT_EQ(buffer.size(), static_cast<std::size_t>(c.width) * c.height * 3);
    EXPECT_EQ(PixelAt(buffer, c.width, 0, 0), (std::vector<BYTE>{50, 100, 200}));
    EXPECT_EQ(PixelAt(buffer, c.width, c.width - 1, c.height - 1), (std::vector<BYTE>{3, 2, 1}));
    // An unmarked pixel: (1, 0), or (0, 1) in the picture that is one pixel wide.
    EXPECT_EQ(PixelAt(buffer, c.width, c.width > 1 ? 1 : 0, c.width > 1 ? 0 : 1), (std::vector<BYTE>{30, 20, 10}));
  }
}

TEST(FrameConversion, ReusesTheBufferForTheSameSize) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  std::vector<BYTE> buffer;
  ASSERT_TRUE(CopyBgrRows(image, buffer));
  // The address must survive the second copy, as callers may hold it between grabs of one size.
  const BYTE* first = buffer.data();
  image.fill(Qt::black);
  ASSERT_TRUE(CopyBgrRows(image, buffer));
  EXPECT_EQ(buffer.data(), first);
  // White turned to black proves the bytes were rewritten.
  EXPECT_EQ(buffer[0], 0);
}

TEST(FrameConversion, RefusesANullPicture) {
  // The filler shows that a refusal changes neither size nor content.
  std::vector<BYTE> buffer(12, 7);
  EXPECT_FALSE(CopyBgrRows(QImage(), buffer));
  EXPECT_EQ(buffer, std::vector<BYTE>(12, 7));
}

}  // namespace
