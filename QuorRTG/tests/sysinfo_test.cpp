/*
 * Checks the fonts and numeric facts that CSysInfo answers by id. Derived fonts are compared with
 * the message font, and the large size with LargeFontPixels at the screen's resolution, which is
 * tested by itself first. Ids that a call does not know must fail and leave the caller's variable
 * as it was.
 */
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include "SysInfo.h"

namespace QuorRTG {
namespace {

TEST(SysInfo, LargeFontsAreEighteenPointsRoundedLikeMulDiv) {
  // Eighteen points are 18 / 72 of an inch, so the result is dpi / 4 rounded to nearest: 97 gives
  // 24.25 and 24, while 98 gives 24.5 and rounds up to 25.
  const std::pair<int, int> cases[] = {{96, 24}, {120, 30}, {144, 36}, {72, 18}, {98, 25}, {97, 24}};
  for (auto [dpi, pixels] : cases) EXPECT_EQ(LargeFontPixels(dpi), pixels) << dpi;
}

TEST(SysInfo, FontsDerivedFromTheMessageFont) {
  CQuorObject<CSysInfo> info;
  HFONT message = nullptr, bold = nullptr, large = nullptr, largeBold = nullptr;
  ASSERT_EQ(info.GetFont(SYSINFO_FONT_MESSAGE, &message), S_OK);
  ASSERT_EQ(info.GetFont(SYSINFO_FONT_MESSAGEBOLD, &bold), S_OK);
  ASSERT_EQ(info.GetFont(SYSINFO_FONT_LARGE, &large), S_OK);
  ASSERT_EQ(info.GetFont(SYSINFO_FONT_LARGEBOLD, &largeBold), S_OK);
  EXPECT_EQ(bold->family(), message->family());
  EXPECT_EQ(bold->weight(), QFont::Bold);
  EXPECT_EQ(large->family(), message->family());
  EXPECT_EQ(large->weight(), QFont::Normal);
  EXPECT_EQ(largeBold->weight(), QFont::Bold);
  const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
  // Qt answers -1 here for a font sized in points, so the font must have been sized in pixels.
  EXPECT_EQ(large->pixelSize(), LargeFontPixels(dpi));
  EXPECT_EQ(largeBold->pixelSize(), LargeFontPixels(dpi));

  int height = 0;
  ASSERT_EQ(info.GetValue(SYSINFO_TEXTHEIGHT, &height), S_OK);
  EXPECT_EQ(height, QFontMetrics(*message).height());
}

TEST(SysInfo, PlatformFacts) {
  CQuorObject<CSysInfo> info;
  struct Case {
    int id, value;
  };
  // The offscreen platform: a modern system with a 32-bit screen and no compositor.
  const Case cases[] = {{SYSINFO_ISXP, 1}, {SYSINFO_ISXPSP2, 1}, {SYSINFO_ISVISTA, 1}, {SYSINFO_ISCOMPOSITION, 0},
                        {SYSINFO_ISALPHADISPLAY, 1}};
  for (const Case& c : cases) {
    // No expected value is -1, so a call that succeeds without writing is caught.
    int value = -1;
    EXPECT_EQ(info.GetValue(c.id, &value), S_OK);
    EXPECT_EQ(value, c.value) << std::hex << c.id;
  }
}

TEST(SysInfo, OtherIdsFailAndLeaveTheOutputAlone) {
  CQuorObject<CSysInfo> info;
  for (int id : {0, 0x1000, 0x1005, 0x5001, 0x5006}) {
    // A marker that is compared but never dereferenced.
    HFONT font = reinterpret_cast<HFONT>(0x1);
    EXPECT_EQ(info.GetFont(id, &font), E_FAIL) << std::hex << id;
    EXPECT_EQ(font, reinterpret_cast<HFONT>(0x1));
  }
  for (int id : {0, 0x1001, 0x5000, 0x5007}) {
    int value = -7;
    EXPECT_EQ(info.GetValue(id, &value), E_FAIL) << std::hex << id;
    EXPECT_EQ(value, -7);
  }
}

}  // namespace
}  // namespace QuorRTG
