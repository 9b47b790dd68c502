// The splash window as a real widget on the offscreen platform, with the
// bitmaps of the resource library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "SplashWnd.h"
#include "platform/module.h"
#include "platform/resource.h"

namespace kestrune {
namespace {

// Follows the splash through a QPointer, which turns null when the widget is destroyed; that is
// how the tests see that it has closed and deleted itself.
class SplashTest : public testing::Test {
protected:
  void SetUp() override {
    m_resources = LoadLibraryW(u"" KESTRUNE_OUTPUT_DIR "/KestruneRes.so");
    ASSERT_NE(m_resources, nullptr);
  }
  void TearDown() override {
    // Removes a splash the test left open. If it has already deleted itself the pointer is null
    // and the delete does nothing.
    delete m_splash.data();
  }

  // Lets the closed splash delete itself.
  bool Deleted() {
    // Closing a WA_DeleteOnClose widget only posts its deletion. No event loop runs between the
    // test's steps, so the posted deletion is carried out here; a splash that was not closed stays
    // and gives false.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return m_splash.isNull();
  }

  HMODULE m_resources = nullptr;
  QPointer<CSplashWnd> m_splash;
};

TEST_F(SplashTest, ShowsThePremultipliedBitmapAsATopMostFramelessWindow) {
  m_splash = CSplashWnd::Show(m_resources, 129);
  ASSERT_FALSE(m_splash.isNull());
  plat::BitmapData bitmap;
  ASSERT_TRUE(plat::LoadBitmapData(m_resources, MAKEINTRESOURCEW(129), &bitmap));
  EXPECT_TRUE(m_splash->isVisible());
  EXPECT_EQ(m_splash->size(), QSize(bitmap.width, bitmap.height));
  EXPECT_EQ(m_splash->BitmapId(), 129);
  EXPECT_TRUE(m_splash->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(m_splash->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(m_splash->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(m_splash->testAttribute(Qt::WA_DeleteOnClose));

  // Every pixel is premultiplied; clicks pass where the picture is fully transparent.
  int transparent = 0;
  int opaque = 0;
  const QImage& picture = m_splash->Picture();
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      // Pixels lie row by row without padding, alpha in the top byte: in a bitmap 10 wide, x 3 of
      // row 2 is at index 23.
      const std::uint32_t source = bitmap.pixels[y * bitmap.width + x];
      ASSERT_EQ(picture.pixel(x, y), PremultiplyPixel(source)) << x << "," << y;
      const bool inMask = m_splash->mask().contains(QPoint(x, y));
      // Alpha 1 is already inside the mask, only alpha 0 is outside, so `opaque` also counts
      // partly transparent pixels.
      ASSERT_EQ(inMask, (source >> 24) != 0) << x << "," << y;
      ++(inMask ? opaque : transparent);
    }
  }
  // A bitmap with only one kind of pixel would pass the loop without testing both sides of the
  // mask.
  EXPECT_GT(transparent, 0);
  EXPECT_GT(opaque, 0);
}

TEST_F(SplashTest, EscapeClosesItOtherKeysDoNot) {
  m_splash = CSplashWnd::Show(m_resources, 128);
  ASSERT_FALSE(m_splash.isNull());
  QTest::keyClick(m_splash.data(), Qt::Key_A);
  QTest::keyClick(m_splash.data(), Qt::Key_Return);
  // Carries out any pending deletion first, so a close caused by either key would be noticed here.
  EXPECT_FALSE(Deleted());
  QTest::keyClick(m_splash.data(), Qt::Key_Escape);
  EXPECT_TRUE(Deleted());
}

TEST_F(SplashTest, AClickClosesIt) {
  // Each button needs a new splash, since the click before has destroyed the last one.
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    m_splash = CSplashWnd::Show(m_resources, 128);
    ASSERT_FALSE(m_splash.isNull());
    QTest::mouseClick(m_splash.data(), button, {}, QPoint(160, 100));
    EXPECT_TRUE(Deleted()) << button;
  }
}

TEST_F(SplashTest, ClosesItselfAfterItsDisplayTime) {
  m_splash = CSplashWnd::Show(m_resources, 128);
  ASSERT_FALSE(m_splash.isNull());
  // qWaitFor handles deferred deletions itself while it waits, so Deleted() is not needed; the
  // extra 5 s allow for a slow machine.
  EXPECT_TRUE(QTest::qWaitFor([&] { return m_splash.isNull(); }, CSplashWnd::kDisplayTimeMs + 5000));
}

TEST_F(SplashTest, AMissingBitmapMakesNoWindow) {
  // Compared with the count before, because other top-level widgets may exist in the same process.
  const qsizetype before = QApplication::topLevelWidgets().size();
  EXPECT_EQ(CSplashWnd::Show(m_resources, 4242), nullptr);
  EXPECT_EQ(CSplashWnd::Show(nullptr, 128), nullptr);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

}  // namespace
}  // namespace kestrune
