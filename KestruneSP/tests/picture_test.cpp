// Picture arithmetic and composition with synthetic frames and pictures.
#include <gtest/gtest.h>

#include "../ItemPicture.h"
#include "../PictureCodec.h"
#include "../PictureMath.h"
#include "sp_environment.h"

namespace {

using kestrunesp::Bgra;
using kestrunesp::ComposePixel;
using kestrunesp::GroupLayer;
using kestrunesp::MulDiv;

QImage Filled(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// A frame of one colour with a transparent window.
GroupLayer Group(int width, int height, QRect window, bool autosize) {
  // The frame is opaque red, the second image blue, and the pictures in the tests are green, so
  // the colour of a pixel tells which layer it came from.
  QImage frame = Filled(width, height, qRgba(255, 0, 0, 255));
  // QRect's bottom() and right() are inclusive, hence <=. With a width of 0, right() is left() - 1
  // and no pixel is cleared.
  for (int y = window.top(); y <= window.bottom(); ++y)
    for (int x = window.left(); x <= window.right(); ++x) frame.setPixel(x, y, 0);
  return {frame, Filled(20, 30, qRgba(0, 0, 255, 255)), {window.x(), window.y(), window.width(), window.height()},
          autosize};
}

// Title and label font are fixed here, so the tests vary only the group and the picture.
QImage Compose(const GroupLayer& group, const QImage& picture) {
  return kestrunesp::ComposeItemPicture(group, u"Title", picture, std::nullopt, kestrunesp::LabelFont(10));
}

TEST(PictureMath, MulDivRoundsToNearestHalvesAwayFromZero) {
  // 5 * 100 / 200 is 2.5 and becomes 3, while -2.5 becomes -3; 120 * 401 / 200 is 240.6 and
  // becomes 241. A zero divisor and a result beyond 32 bits both give -1, so -1 alone does not
  // tell an error from a real result.
  const struct {
    int a, b, c, expected;
  } cases[] = {{5, 100, 200, 3}, {-5, 100, 200, -3}, {3, 100, 200, 2}, {1, 1, 3, 0}, {2, 1, 3, 1},
               {7, 4, 200, 0},   {120, 401, 200, 241}, {1, 2, 0, -1}, {0x7FFFFFFF, 4, 1, -1}, {5, -100, 200, -3}};
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(PictureMath, ComposeFormulaIsPinned) {
  // The frame lies over the picture and the result is premultiplied. In the fourth row 200 * 128 /
  // 255 gives 100. In the last row the picture adds 128 * (255 - 64) / 255, about 96, to each
  // colour, the black frame adds nothing, and alpha is 64 + 96 = 160.
  const struct {
    Bgra frame, picture, expected;
  } cases[] = {
      {{10, 20, 30, 0}, {40, 50, 60, 0}, {255, 0, 255, 0}},        // nothing visible: magenta, alpha 0
      {{10, 20, 30, 255}, {40, 50, 60, 255}, {10, 20, 30, 255}},   // opaque frame hides the picture
      {{10, 20, 30, 0}, {40, 50, 60, 255}, {40, 50, 60, 255}},     // window shows the picture
      {{200, 100, 0, 128}, {0, 100, 200, 0}, {100, 50, 0, 128}},   // half frame over nothing: premultiplied
      {{200, 100, 0, 128}, {0, 100, 200, 255}, {100, 100, 100, 255}},
      {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
      {{0, 0, 0, 64}, {255, 255, 255, 128}, {96, 96, 96, 160}},
  };
  for (const auto& c : cases) {
    const Bgra got = ComposePixel(c.frame, c.picture);
    EXPECT_EQ(got, c.expected) << int(got.b) << "," << int(got.g) << "," << int(got.r) << "," << int(got.a);
  }
}

TEST(ComposeItemPicture, PictureFillsTheWindowWithoutAutosize) {
  // Without autosize the frame keeps its shape whatever the picture's aspect: (20, 10), near the
  // window's top, shows the picture and the corner (1, 1) is still frame.
  const QImage result = Compose(Group(40, 60, QRect(5, 5, 30, 50), false), Filled(60, 20, qRgba(0, 255, 0, 255)));
  ASSERT_EQ(result.size(), QSize(40, 60));
  EXPECT_EQ(result.pixel(20, 10), qRgba(0, 255, 0, 255));
  EXPECT_EQ(result.pixel(1, 1), qRgba(255, 0, 0, 255));
}

TEST(ComposeItemPicture, WidePictureShortensTheFrameWhichStandsOnItsBottom) {
  // 60 x 20 (aspect 3) in a 30 x 50 window: 30 x 10, the frame loses 40 rows.
  const QImage result = Compose(Group(40, 60, QRect(5, 5, 30, 50), true), Filled(60, 20, qRgba(0, 255, 0, 255)));
  // The result keeps the full 40 x 60 although the reshaped frame is only 20 rows high; it fills
  // rows 40 to 59 and the rest is transparent.
  ASSERT_EQ(result.size(), QSize(40, 60));
  // The last point sits in row 39, directly above the shortened frame, so a shift that is one row
  // too small fails here.
  for (const QPoint transparent : {QPoint(1, 1), QPoint(20, 30), QPoint(38, 39)})
    EXPECT_EQ(qAlpha(result.pixel(transparent)), 0) << transparent.x() << "," << transparent.y();
  EXPECT_EQ(result.pixel(1, 41), qRgba(255, 0, 0, 255));    // the upper band moved down by 40
  EXPECT_EQ(result.pixel(20, 50), qRgba(0, 255, 0, 255));   // the picture at (5, 45)
  EXPECT_EQ(result.pixel(20, 57), qRgba(255, 0, 0, 255));   // the lower band stays
}

TEST(ComposeItemPicture, TallPictureNarrowsTheFrameAroundTheCentre) {
  // 10 x 100 (aspect 0.1) in a 30 x 50 window: 5 x 50.
  const QImage result = Compose(Group(40, 60, QRect(5, 5, 30, 50), true), Filled(10, 100, qRgba(0, 255, 0, 255)));
  // The window shrinks from 30 to 5 columns, so the frame loses 25. Half of that, 12 in whole
  // numbers, moves the left band from columns 0 to 4 to columns 12 to 16; the canvas stays 40
  // wide.
  ASSERT_EQ(result.size(), QSize(40, 60));
  EXPECT_EQ(result.pixel(19, 30), qRgba(0, 255, 0, 255));  // picture at x 5 + 12 = 17 .. 21
  EXPECT_EQ(result.pixel(14, 30), qRgba(255, 0, 0, 255));   // left band ends at column 17
  EXPECT_EQ(qAlpha(result.pixel(1, 30)), 0);                // left of the moved left band
}

TEST(ComposeItemPicture, NoUsablePictureGetsTheGeneratedCover) {
  const GroupLayer group = Group(40, 60, QRect(5, 5, 30, 50), true);
  // Two pictures count as unusable: a null one, and one of 5 x 300, which would be less than one
  // column wide (50 * 5 / 300) when fitted to the window's 50 rows.
  for (const QImage& picture : {QImage(), Filled(5, 300, qRgba(0, 255, 0, 255))}) {
    const QImage result = Compose(group, picture);
    ASSERT_EQ(result.size(), QSize(40, 60));
    EXPECT_EQ(qAlpha(result.pixel(20, 30)), 255);
    // Opaque but not green: something was drawn in the window, and it was not the picture.
    EXPECT_NE(result.pixel(20, 30), qRgba(0, 255, 0, 255));
    EXPECT_EQ(qAlpha(result.pixel(20, 2)), 255);  // the frame is not reshaped for a cover
  }
}

TEST(ComposeItemPicture, EmptyWindowOrFrameGivesNoPicture) {
  const QImage green = Filled(60, 20, qRgba(0, 255, 0, 255));
  // Three ways to end up without a picture: a window of width 0, a window wholly outside the 40 x
  // 60 frame, and a null frame. Callers get a null image and have to test for it.
  EXPECT_TRUE(Compose(Group(40, 60, QRect(5, 5, 0, 50), false), green).isNull());
  EXPECT_TRUE(Compose(Group(40, 60, QRect(50, 70, 10, 10), false), green).isNull());
  GroupLayer noFrame = Group(40, 60, QRect(5, 5, 30, 50), false);
  noFrame.frame = QImage();
  EXPECT_TRUE(Compose(noFrame, green).isNull());
  // A window reaching past the frame is clipped to it.
  const QImage clipped = Compose(Group(40, 60, QRect(30, 50, 100, 100), false), green);
  // The window starts at (30, 50), so 10 x 10 pixels of it remain inside the frame, and (35, 55)
  // is in their middle.
  ASSERT_EQ(clipped.size(), QSize(40, 60));
  EXPECT_EQ(clipped.pixel(35, 55), qRgba(0, 255, 0, 255));
}

TEST(CropToVisible, SmallestRectangleOfVisiblePixels) {
  QImage picture = Filled(20, 10, 0);
  // With no visible pixel there is no rectangle to cut to, and the picture keeps its size.
  EXPECT_EQ(kestrunesp::CropToVisible(picture).size(), QSize(20, 10));
  // Alpha 1 is enough to count as visible. The two pixels span columns 3 to 7 and rows 2 to 5,
  // both ends included, which gives 5 x 4.
  picture.setPixel(3, 2, qRgba(1, 1, 1, 1));
  picture.setPixel(7, 5, qRgba(1, 1, 1, 255));
  EXPECT_EQ(kestrunesp::CropToVisible(picture).size(), QSize(5, 4));
}

TEST(PictureCodec, PngKeepsThePixelValuesAsTheyAre) {
  QImage picture = Filled(3, 2, qRgba(10, 20, 30, 40));
  // A colour under alpha 0 is lost as soon as an image passes through a premultiplied format.
  // ComposePixel yields exactly this magenta for empty pixels, so the encoder has to keep it.
  picture.setPixel(0, 0, qRgba(255, 0, 255, 0));
  picture.setPixel(2, 1, qRgba(1, 2, 3, 255));
  for (const int format : {0, 1}) {
    const auto bytes = kestrunesp::EncodePicture(picture, format);
    ASSERT_FALSE(bytes.empty());
    const QImage decoded = kestrunesp::DecodePicture(bytes);
    ASSERT_EQ(decoded.size(), picture.size());
    EXPECT_EQ(decoded.pixel(2, 1), qRgba(1, 2, 3, 255));
    // Only format 1 has to return transparent and half-transparent pixels unchanged; for format 0
    // the test asks no more than the size and an opaque pixel.
    if (format == 1) {
      EXPECT_EQ(decoded.pixel(0, 0), qRgba(255, 0, 255, 0));
      EXPECT_EQ(decoded.pixel(1, 0), qRgba(10, 20, 30, 40));
    }
  }
  // An unknown format gives an empty buffer, and bytes that are no picture give a null image.
  EXPECT_TRUE(kestrunesp::EncodePicture(picture, 2).empty());
  EXPECT_TRUE(kestrunesp::DecodePicture(std::vector<std::uint8_t>{1, 2, 3}).isNull());
}

// A total of 0, a status of -1 and a null custom text each mean that the field is left unset on
// the record.
struct RibbonCase {
  const char* name;
  std::int32_t total, available, status;
  const char16_t* custom;
  bool shown;
  int colour;
  std::u16string text;
};

TEST(StatusRibbon, TextAndColourFromCopiesAndStatus) {
  // The text is upper case with a leading blank, and the copies are written as available/total
  // after a no-break space, so 1 of 3 gives 1/3. Copies that are all available give no ribbon. The
  // custom status takes colour 8, while 8 as a status number is out of range.
  const RibbonCase cases[] = {
      {"one of three copies available", 3, 1, -1, nullptr, true, 0, u" LENT OUT\u00A01/3"},
      {"all copies available, no status", 3, 3, -1, nullptr, false, 0, u""},
      {"status 2", 0, 0, 2, nullptr, true, 2, u" RESERVED"},
      {"custom status", 0, 0, -1, u"Mine", true, 8, u" MINE"},
      {"status out of range", 0, 0, 8, nullptr, false, 0, u""},
  };
  IKestruneRecordHelper* helper = nullptr;
  QuorCreate(u"KestruneDL", u"IKestruneRecordHelper", &helper);
  // Takes over the reference that QuorCreate handed out; the raw helper stays usable for as long
  // as this object lives.
  sptest::RootPtr<IKestruneRecordHelper> owned(helper);
  for (const RibbonCase& c : cases) {
    auto item = sptest::NewItem(1, u"A");
    if (c.total) item->SetInt(KFIELD_NUMCOPIESTOTAL, c.total);
    if (c.total) item->SetInt(KFIELD_NUMCOPIESAVAILABLE, c.available);
    if (c.status >= 0) item->SetInt(KFIELD_STATUS, c.status);
    if (c.custom) item->SetString(KFIELD_CUSTOMSTATUS, c.custom);
    const auto ribbon = kestrunesp::RibbonOf(item.get(), helper);
    // This must be an ASSERT, because a missing ribbon that was expected would otherwise be
    // skipped by the next line without a detailed check.
    ASSERT_EQ(ribbon.has_value(), c.shown) << c.name;
    if (!ribbon) continue;
    EXPECT_EQ(ribbon->colour, c.colour) << c.name;
    EXPECT_EQ(ribbon->text, c.text) << c.name;
  }
}

TEST(StatusRibbon, DrawsTheColourBandAcrossTheTop) {
  QImage picture = Filled(120, 80, qRgba(255, 255, 255, 255));
  kestrunesp::DrawStatusRibbon(picture, {u" Custom", 8}, kestrunesp::LabelFont(16));
  // The point lies left of where the text can cover much, so the band itself is measured; the
  // pixel near the bottom right corner must stay white.
  EXPECT_LT(qRed(picture.pixel(2, 8)), 100);    // dark grey band under the text's start
  EXPECT_EQ(picture.pixel(110, 70), qRgba(255, 255, 255, 255));
}

}  // namespace
