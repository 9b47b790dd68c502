/*
 * Small pictures are written to a temporary folder, loaded through LoadFromFile and painted onto a
 * white image whose pixels are then read back. The tests cover frame choice, slicing, blending,
 * refused calls, failed loads, replacement and removal. Paints that must draw nothing are checked
 * by comparing the whole target with a blank one, so a test that relies on this must not have
 * painted successfully before.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FramePainter.h"
#include "QuorRTG/tests/frames.h"

namespace QuorRTG {
namespace {

using kestrune::testing::At;
using kestrune::testing::SavePng;
using kestrune::testing::StackedFrames;

constexpr QRgb kWhite = 0xFFFFFFFF;

// googletest builds the fixture anew for each test, so cache, folder and target start fresh.
class FramePainterTest : public ::testing::Test {
protected:
  FramePainterTest() : target(64, 64, QImage::Format_ARGB32_Premultiplied) { target.fill(kWhite); }

  std::u16string Save(const QString& name, const QImage& image) { return SavePng(QDir(folder.path()), name, image); }

  // The QPainter ends when this returns, so the target's pixels can be read straight afterwards.
  HRESULT PaintFrame(const char16_t* name, int frame, QRect where = QRect(0, 0, 32, 32)) {
    QPainter dc(&target);
    const FRAMESTATE state{1, frame};
    return painter.Paint(name, &dc, where.x(), where.y(), where.width(), where.height(), &state);
  }

  // Compares the full image, so a single stray pixel is enough to fail.
  bool TargetUntouched() const {
    QImage blank(target.size(), target.format());
    blank.fill(kWhite);
    return target == blank;
  }

  QTemporaryDir folder;
  CQuorObject<CFramePainter> painter;
  QImage target;
};

TEST_F(FramePainterTest, PaintsTheChosenFrameStretched) {
  // Zero margins leave only the centre slice, so the whole 16 x 16 frame is stretched to 32 x 32.
  const FRAMEINFO info{6, 0, 0, 0, 0, 3, 0};
  const auto path = Save("stars", StackedFrames(16, 16, {Qt::red, Qt::green, Qt::blue}));
  ASSERT_EQ(painter.LoadFromFile(u"Star16", path.c_str(), &info), S_OK);

  const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(PaintFrame(u"Star16", frame), S_OK);
    // Every pixel of the stretched frame, border ones included, comes from that frame only.
    for (int y = 0; y < 32; y += 1)
      for (int x = 0; x < 32; x += 1) ASSERT_EQ(At(target, x, y), expected[frame]) << x << "," << y;
    // The first pixel diagonally outside the painted square must stay white.
    EXPECT_EQ(At(target, 32, 32), kWhite);
  }
}

TEST_F(FramePainterTest, CornersStayUnscaledAndEdgesStretch) {
  // Frame 0: 2-pixel corners red, green, blue, yellow around a grey inside; frame 1 black.
  QImage image = StackedFrames(8, 8, {Qt::gray, Qt::black});
  const QColor corners[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  // With 8 x 8 frames and margins of 2, the right and bottom corners start at 8 - 2 = 6.
  const QPoint cornerTopLefts[] = {{0, 0}, {6, 0}, {0, 6}, {6, 6}};
  for (int i = 0; i < 4; ++i)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) image.setPixelColor(cornerTopLefts[i] + QPoint(dx, dy), corners[i]);
  const FRAMEINFO info{6, 2, 2, 2, 2, 2, 0};
  ASSERT_EQ(painter.LoadFromFile(u"Box", Save("box", image).c_str(), &info), S_OK);

  // Covers x 5 to 44 and y 7 to 36, so the unscaled right corners start at 5 + 40 - 2 = 43 and the
  // bottom ones at 7 + 30 - 2 = 35.
  ASSERT_EQ(PaintFrame(u"Box", 0, QRect(5, 7, 40, 30)), S_OK);
  struct Probe {
    int x, y;
    QRgb colour;
  };
  // Two diagonal pixels per corner show that it kept its size of 2; the last two probes lie just
  // outside the box.
  const Probe probes[] = {
      {5, 7, qRgb(255, 0, 0)},     {6, 8, qRgb(255, 0, 0)},     // top-left corner, both its pixels
      {43, 7, qRgb(0, 255, 0)},    {44, 8, qRgb(0, 255, 0)},    // top-right
      {5, 35, qRgb(0, 0, 255)},    {6, 36, qRgb(0, 0, 255)},    // bottom-left
      {43, 35, qRgb(255, 255, 0)}, {44, 36, qRgb(255, 255, 0)}, // bottom-right
      {25, 7, QColor(Qt::gray).rgb()},  {5, 20, QColor(Qt::gray).rgb()},  // edges
      {25, 20, QColor(Qt::gray).rgb()},                                   // centre
      {4, 7, kWhite},              {45, 37, kWhite},            // outside
  };
  for (const Probe& p : probes) EXPECT_EQ(At(target, p.x, p.y), p.colour) << p.x << "," << p.y;

  // Frame 1 is painted over the same place, so black at the corner proves that the source moved
  // down with the frame.
  ASSERT_EQ(PaintFrame(u"Box", 1, QRect(5, 7, 40, 30)), S_OK);
  EXPECT_EQ(At(target, 5, 7), qRgb(0, 0, 0)) << "frame 1 has no coloured corners";
}

TEST_F(FramePainterTest, BlendsWithPerPixelAlpha) {
  const FRAMEINFO info{6, 0, 0, 0, 0, 1, 0};
  ASSERT_EQ(painter.LoadFromFile(u"Glass", Save("glass", StackedFrames(4, 4, {QColor(0, 0, 0, 128)})).c_str(), &info),
            S_OK);
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(painter.GetBitmap(u"Glass", &bitmap), S_OK);
  // The file's own format does not matter: the cached picture is the converted one.
  EXPECT_EQ(bitmap->format(), QImage::Format_ARGB32_Premultiplied);
  ASSERT_EQ(PaintFrame(u"Glass", 0), S_OK);
  // Black at alpha 128 over white leaves 255 - 128 = 127; one step is allowed for rounding.
  EXPECT_NEAR(qRed(At(target, 10, 10)), 127, 1);
}

TEST_F(FramePainterTest, RefusedPaintsDrawNothing) {
  // Two frames make 0 and 1 the valid numbers, so the case with frame 2 tests the upper bound
  // exactly.
  const FRAMEINFO info{6, 0, 0, 0, 0, 2, 0};
  ASSERT_EQ(painter.LoadFromFile(u"Two", Save("two", StackedFrames(4, 4, {Qt::red, Qt::blue})).c_str(), &info), S_OK);
  struct Case {
    const char* what;
    const char16_t* name;
    bool hasState;
    FRAMESTATE state;
  };
  const Case cases[] = {
      {"unknown name", u"Three", true, {1, 0}}, {"null name", nullptr, true, {1, 0}},
      {"null state", u"Two", false, {}},        {"count 0", u"Two", true, {0, 0}},
      {"frame = frame count", u"Two", true, {1, 2}}, {"negative frame", u"Two", true, {1, -1}},
  };
  // One painter serves all the cases, so anything drawn by one of them would show in the final
  // comparison.
  QPainter dc(&target);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(painter.Paint(c.name, &dc, 0, 0, 16, 16, c.hasState ? &c.state : nullptr), E_FAIL);
  }
  const FRAMESTATE ok{1, 0};
  EXPECT_EQ(painter.Paint(u"Two", nullptr, 0, 0, 16, 16, &ok), E_FAIL);
  // Painting is ended before the target is compared.
  dc.end();
  EXPECT_TRUE(TargetUntouched());
}

TEST_F(FramePainterTest, InvalidRecordsKeepThePictureButCannotPaint) {
  const auto path = Save("part", StackedFrames(8, 8, {Qt::red}));
  const FRAMEINFO wrongCount{5, 0, 0, 0, 0, 1, 0};
  const FRAMEINFO noFrames{6, 0, 0, 0, 0, 0, 0};
  const FRAMEINFO* records[] = {nullptr, &wrongCount, &noFrames};
  // The same name is loaded three times and each load succeeds: a bad record does not reject the
  // picture, it only leaves a frame count of 0, which Paint refuses.
  for (const FRAMEINFO* info : records) {
    ASSERT_EQ(painter.LoadFromFile(u"Part", path.c_str(), info), S_OK);
    HBITMAP bitmap = nullptr;
    EXPECT_EQ(painter.GetBitmap(u"Part", &bitmap), S_OK);
    EXPECT_EQ(bitmap->size(), QSize(8, 8));
    EXPECT_EQ(PaintFrame(u"Part", 0), E_FAIL);
  }
  EXPECT_TRUE(TargetUntouched());
}

TEST_F(FramePainterTest, MarginsThatDoNotFitPaintNothing) {
  // Left and right together equal the width of 8, so no column is left for the centre and all
  // slices are empty. The frame number is still valid, which is why Paint answers S_OK.
  const FRAMEINFO tooWide{6, 4, 4, 0, 0, 1, 0};
  ASSERT_EQ(painter.LoadFromFile(u"Wide", Save("wide", StackedFrames(8, 8, {Qt::red})).c_str(), &tooWide), S_OK);
  EXPECT_EQ(PaintFrame(u"Wide", 0), S_OK);
  EXPECT_TRUE(TargetUntouched());
}

TEST_F(FramePainterTest, FailedLoadsInsertNothingAndKeepTheOldEntry) {
  const FRAMEINFO info{6, 0, 0, 0, 0, 1, 0};
  // This file exists but cannot be decoded, while the missing one cannot be opened; both must end
  // in the same failure.
  QFile junk(QDir(folder.path()).filePath("junk.png"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  junk.close();
  const std::u16string junkPath = junk.fileName().toStdU16String();
  const std::u16string missing = QDir(folder.path()).filePath("missing.png").toStdU16String();

  for (const std::u16string& path : {junkPath, missing}) {
    EXPECT_EQ(painter.LoadFromFile(u"New", path.c_str(), &info), E_FAIL);
    HBITMAP bitmap = nullptr;
    EXPECT_EQ(painter.GetBitmap(u"New", &bitmap), E_FAIL);
    EXPECT_EQ(PaintFrame(u"New", 0), E_FAIL);
  }
  // The null module is refused before any resource is looked up.
  EXPECT_EQ(painter.LoadFromResource(u"New", nullptr, u"EDITBKGND.PNG", &info), E_FAIL);

  ASSERT_EQ(painter.LoadFromFile(u"Old", Save("old", StackedFrames(4, 4, {Qt::red})).c_str(), &info), S_OK);
  // Store returns before it touches the map, so the red picture loaded above is still there to
  // paint.
  EXPECT_EQ(painter.LoadFromFile(u"Old", junkPath.c_str(), &info), E_FAIL);
  EXPECT_EQ(PaintFrame(u"Old", 0), S_OK);
  EXPECT_EQ(At(target, 0, 0), qRgb(255, 0, 0));
}

TEST_F(FramePainterTest, ReloadReplacesPictureAndGeometry) {
  const FRAMEINFO one{6, 0, 0, 0, 0, 1, 0};
  const FRAMEINFO two{6, 0, 0, 0, 0, 2, 0};
  ASSERT_EQ(painter.LoadFromFile(u"P", Save("a", StackedFrames(4, 4, {Qt::red})).c_str(), &one), S_OK);
  // Frame 1 is out of range while the picture has one frame; after the reload the same call
  // succeeds, so the geometry was replaced as well.
  EXPECT_EQ(PaintFrame(u"P", 1), E_FAIL);
  ASSERT_EQ(painter.LoadFromFile(u"P", Save("b", StackedFrames(4, 4, {Qt::green, Qt::blue})).c_str(), &two), S_OK);
  ASSERT_EQ(PaintFrame(u"P", 1), S_OK);
  EXPECT_EQ(At(target, 0, 0), qRgb(0, 0, 255));
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(painter.GetBitmap(u"P", &bitmap), S_OK);
  // Two frames of 4 rows each: the whole stack is returned, not a single frame.
  EXPECT_EQ(bitmap->height(), 8);
}

TEST_F(FramePainterTest, RemoveOneOrAll) {
  const FRAMEINFO info{6, 0, 0, 0, 0, 1, 0};
  const auto path = Save("p", StackedFrames(4, 4, {Qt::red}));
  ASSERT_EQ(painter.LoadFromFile(u"A", path.c_str(), &info), S_OK);
  ASSERT_EQ(painter.LoadFromFile(u"B", path.c_str(), &info), S_OK);
  EXPECT_EQ(painter.Remove(u"A"), S_OK);
  // The second removal finds no entry, which counts as a failure.
  EXPECT_EQ(painter.Remove(u"A"), E_FAIL);
  EXPECT_EQ(PaintFrame(u"A", 0), E_FAIL);
  // A null name clears everything, so B goes without being named.
  EXPECT_EQ(painter.Remove(nullptr), S_OK);
  EXPECT_EQ(PaintFrame(u"B", 0), E_FAIL);
  EXPECT_TRUE(TargetUntouched());
  EXPECT_EQ(painter.Reserved(), E_NOTIMPL);
}

TEST_F(FramePainterTest, NamesAreCaseSensitive) {
  const FRAMEINFO info{6, 0, 0, 0, 0, 1, 0};
  ASSERT_EQ(painter.LoadFromFile(u"Star16", Save("s", StackedFrames(4, 4, {Qt::red})).c_str(), &info), S_OK);
  // Names are compared as plain strings, so another casing is an unknown name.
  EXPECT_EQ(PaintFrame(u"STAR16", 0), E_FAIL);
}

}  // namespace
}  // namespace QuorRTG
