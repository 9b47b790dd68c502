/*
 * Checks the glow effect at two levels: GlowPixel on single colours, then DrawGlow on a small icon
 * painted over white. The fixture builds the icon from one opaque, one translucent and one
 * transparent kind of pixel, so a single drawing shows the three treatments. Draw attaches the
 * list before painting, since DrawGlow itself is given just an index into it.
 */
#include <QPainter>

#include <gtest/gtest.h>

#include "Glow.h"
#include "ImageListEx.h"
#include "platform/ui/imagelist.h"

namespace QuorRTG {
namespace {

TEST(Glow, RecoloursEachPixel) {
  struct Case {
    const char* what;
    QRgb pixel;
    COLORREF colour;
    QRgb glow;
  };
  // An opaque channel moves 20/255 of the way to the colour: 200 towards 0 loses about 15.7 and
  // ends at 184. A translucent pixel drops its own colour, doubles its alpha and takes the glow
  // colour premultiplied: alpha 100 becomes 200, and green 128 becomes 128 * 200 / 255, or 100.
  const Case cases[] = {
      {"opaque white towards yellow", qRgba(255, 255, 255, 255), RGB(255, 255, 0), qRgba(255, 255, 235, 255)},
      {"opaque towards black darkens by 20/255", qRgba(200, 100, 51, 255), RGB(0, 0, 0), qRgba(184, 92, 47, 255)},
      {"opaque channels use their own colour part", qRgba(0, 0, 0, 255), RGB(255, 0, 128), qRgba(20, 0, 10, 255)},
      {"translucent above 127 turns into the colour, opaque", qRgba(10, 20, 30, 128), RGB(255, 0, 0),
       qRgba(255, 0, 0, 255)},
      {"translucent doubles its alpha, premultiplied", qRgba(10, 20, 30, 100), RGB(255, 128, 0),
       qRgba(200, 100, 0, 200)},
      {"alpha 127 doubles to 254", qRgba(0, 0, 0, 127), RGB(255, 255, 255), qRgba(254, 254, 254, 254)},
      {"transparent stays transparent", qRgba(0, 0, 0, 0), RGB(255, 255, 0), qRgba(0, 0, 0, 0)},
      {"translucent towards black", qRgba(40, 40, 40, 50), RGB(0, 0, 0), qRgba(0, 0, 0, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QRgb got = GlowPixel(c.pixel, c.colour);
    EXPECT_EQ(got, c.glow) << std::hex << got;
  }
}

class DrawGlowTest : public ::testing::Test {
protected:
  DrawGlowTest() {
    QImage icon(4, 4, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    for (int y = 1; y < 3; ++y)
      for (int x = 1; x < 3; ++x) icon.setPixel(x, y, qRgba(200, 100, 51, 255));
    // The lone translucent pixel; its alpha of 100 should be drawn as 200.
    icon.setPixel(0, 0, qRgba(0, 0, 0, 100));
    list.Add(icon);
    target.fill(Qt::white);
  }

  HRESULT Draw(int index, QRect box, HIMAGELIST attached) {
    glow.Attach(attached);
    QPainter dc(&target);
    return glow.DrawGlow(&dc, index, box.x(), box.y(), box.width(), box.height(), 1, RGB(0, 0, 0));
  }

  bool TargetUntouched() const {
    QImage blank(target.size(), target.format());
    blank.fill(Qt::white);
    return target == blank;
  }

  // Declared before glow, so the list is destroyed after the object it is attached to.
  plat::ImageList list;
  CQuorObject<CImageListEx> glow;
  QImage target{16, 16, QImage::Format_ARGB32_Premultiplied};
};

TEST_F(DrawGlowTest, BlendsTheGlowingImageAtItsSize) {
  ASSERT_EQ(Draw(0, QRect(2, 2, 4, 4), &list), S_OK);
  EXPECT_EQ(target.pixel(3, 3), qRgb(184, 92, 47)) << "opaque pixel darkened";
  // White keeps (255 - 200) / 255 of its strength under the black, which leaves 55.
  EXPECT_EQ(target.pixel(2, 2), qRgb(55, 55, 55)) << "edge pixel black at alpha 200 over white";
  EXPECT_EQ(target.pixel(5, 2), qRgb(255, 255, 255)) << "transparent pixel";
  EXPECT_EQ(target.pixel(6, 6), qRgb(255, 255, 255)) << "outside the box";
}

TEST_F(DrawGlowTest, StretchesTheWholeImageIntoALargerBox) {
  ASSERT_EQ(Draw(0, QRect(0, 0, 16, 16), &list), S_OK);
  // Each icon pixel covers 4 by 4 target pixels, so (8, 8) falls in the opaque middle and (1, 1)
  // in the translucent corner.
  EXPECT_EQ(target.pixel(8, 8), qRgb(184, 92, 47));
  EXPECT_NE(target.pixel(1, 1), qRgb(255, 255, 255)) << "the image's corner pixel covers the box's corner";
}

TEST_F(DrawGlowTest, DrawsNothingWithoutAUsableImage) {
  plat::ImageList noAlpha(24);
  noAlpha.Add(QImage(4, 4, QImage::Format_RGB32));
  struct Case {
    const char* what;
    int index;
    HIMAGELIST list;
    QRect box;
  };
  const Case cases[] = {{"no list", 0, nullptr, {0, 0, 4, 4}},      {"index past the end", 1, &list, {0, 0, 4, 4}},
                        {"negative index", -1, &list, {0, 0, 4, 4}}, {"24-bit list", 0, &noAlpha, {0, 0, 4, 4}},
                        {"empty box", 0, &list, {0, 0, 0, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These cases report success although nothing is painted, so only the check of the target
    // after the loop can show a stray drawing.
    EXPECT_EQ(Draw(c.index, c.box, c.list), S_OK);
  }
  EXPECT_TRUE(TargetUntouched());
  // A missing painter is an error, unlike a missing image.
  EXPECT_EQ(glow.DrawGlow(nullptr, 0, 0, 0, 4, 4, 1, 0), E_FAIL);
  EXPECT_EQ(glow.Detach(), S_OK);
  EXPECT_EQ(glow.Reserved(), E_NOTIMPL);
}

}  // namespace
}  // namespace QuorRTG
