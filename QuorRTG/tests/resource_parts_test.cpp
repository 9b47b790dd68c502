// The skin parts of the resource library, loaded with the geometry each user
// of the frame painter gives them.
#include <QPainter>

#include <gtest/gtest.h>

#include "FramePainter.h"
#include "QuorRTG/tests/frames.h"
#include "platform/module.h"

namespace QuorRTG {
namespace {

struct PartRow {
  const char16_t* key;
  const char16_t* resource;
  FRAMEINFO info;
};

const PartRow kParts[] = {
    {u"WindowFrameEditBackground", u"EDITBKGND.PNG", {6, 3, 3, 3, 3, 2, 0}},
    {u"WindowFrameToolbarBackground", u"TOOLBARBKGND.PNG", {6, 1, 1, 1, 2, 1, 0}},
    {u"WindowFrameCloseBox", u"CLOSEBOX.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"WindowFrameMaximizeBox", u"MAXIMIZEBOX.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"WindowFrameMinimizeBox", u"MINIMIZEBOX.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"WindowFrameRestoreBox", u"RESTOREBOX.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"PaneBackground", u"PANEBKGND.PNG", {6, 0, 0, 3, 1, 1, 0}},
    {u"ToolbarSubBackground", u"TOOLBARSUBBKGND.PNG", {6, 1, 1, 1, 1, 2, 0}},
    {u"NavigationBar", u"NAVIGATIONBAR.PNG", {6, 0, 0, 0, 0, 8, 0}},
    {u"ShortcutBackground", u"SCTOOLBARBKGND.PNG", {6, 2, 2, 2, 2, 2, 0}},
    {u"Star16", u"STAR16.PNG", {6, 0, 0, 0, 0, 3, 0}},
    {u"ItemExtraBackground", u"ITEMEXTRA-BKGND.PNG", {6, 4, 43, 40, 3, 1, 0}},
    {u"SearchDrop", u"SEARCHDROP.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"SearchDelete", u"SEARCHDELETE.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"WindowCaption", u"WINDOWCAPTION2.PNG", {6, 5, 5, 5, 0, 1, 0}},
    {u"PaneButtons", u"PANEBUTTONS.PNG", {6, 0, 0, 0, 0, 5, 0}},
    {u"PaneZoomButtons", u"PANEZOOMBTNS.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"Progress", u"PROGRESS-SET.PNG", {6, 0, 0, 0, 0, 2, 0}},
    {u"ProgressCircle", u"PROGRESS-CIRCLE.PNG", {6, 0, 0, 0, 0, 18, 0}},
    {u"TreeGradient", u"TREEGRADIENT.PNG", {6, 0, 0, 0, 0, 1, 0}},
    {u"TreeGradient2", u"TREEGRADIENT2.PNG", {6, 0, 0, 4, 0, 1, 0}},
    {u"MenuBkgnd", u"SCTOOLBARBKGND.PNG", {6, 2, 2, 2, 2, 2, 0}},
    {u"MenuCheckmark", u"MENUCHECKMARKS.PNG", {6, 0, 0, 0, 0, 4, 0}},
    {u"MenuBitmaps", u"MENUICONS16.PNG", {6, 0, 0, 0, 0, 36, 0}},
};

HMODULE Resources() {
  static HMODULE module = LoadLibraryW(u"KestruneRes");
  return module;
}

TEST(ResourceParts, EveryPartLoadsAndPaintsEachOfItsFrames) {
  ASSERT_NE(Resources(), nullptr) << plat::LastLoaderError();
  CQuorObject<CFramePainter> painter;
  for (const PartRow& row : kParts) {
    SCOPED_TRACE(QString::fromUtf16(row.key).toStdString());
    ASSERT_EQ(painter.LoadFromResource(row.key, Resources(), row.resource, &row.info), S_OK);
    QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter dc(&target);
    for (int frame = 0; frame < row.info.FrameCount; ++frame) {
      const FRAMESTATE state{1, frame};
      EXPECT_EQ(painter.Paint(row.key, &dc, 0, 0, 64, 64, &state), S_OK) << "frame " << frame;
    }
    const FRAMESTATE past{1, row.info.FrameCount};
    EXPECT_EQ(painter.Paint(row.key, &dc, 0, 0, 64, 64, &past), E_FAIL);
    dc.end();
    EXPECT_FALSE(kestrune::testing::FilledWith(target, Qt::transparent)) << "the margins fit, so painting draws";
  }
}

TEST(ResourceParts, NamesIgnoreCaseAndMissingOnesInsertNothing) {
  CQuorObject<CFramePainter> painter;
  const FRAMEINFO info{6, 0, 0, 0, 0, 3, 0};
  EXPECT_EQ(painter.LoadFromResource(u"Star16", Resources(), u"star16.png", &info), S_OK);
  EXPECT_EQ(painter.LoadFromResource(u"Gone", Resources(), u"NO-SUCH-PART.PNG", &info), E_FAIL);
  HBITMAP bitmap = nullptr;
  EXPECT_EQ(painter.GetBitmap(u"Gone", &bitmap), E_FAIL);
  QImage target(16, 16, QImage::Format_ARGB32_Premultiplied);
  QPainter dc(&target);
  const FRAMESTATE state{1, 0};
  EXPECT_EQ(painter.Paint(u"Gone", &dc, 0, 0, 16, 16, &state), E_FAIL);
}

}  // namespace
}  // namespace QuorRTG
