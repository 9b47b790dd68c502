// The skin parts of the resource library, loaded with the geometry of the
// one table their users load them from.
#include <QPainter>

#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "FramePainter.h"
#include "KestruneSkinParts.h"
#include "QuorRTG/tests/frames.h"
#include "platform/module.h"

namespace QuorRTG {
namespace {

// Every part of the table, as each window loads it.
std::vector<SkinPart> AllParts() {
  using Group = std::span<const SkinPart>;
  std::vector<SkinPart> parts;
  // Spans give the four tables one type whatever their lengths, so a single loop can join them.
  for (Group group : {Group(kFrameSkinParts), Group(kBottomPaneSkinParts), Group(kTreeSkinParts), Group(kMenuSkinParts)})
    parts.insert(parts.end(), group.begin(), group.end());
  return parts;
}

// The library is loaded at the first call and the handle is kept for later ones, a null one
// included, so a failed load is not tried again.
HMODULE Resources() {
  static HMODULE module = LoadLibraryW(u"KestruneRes");
  return module;
}

TEST(ResourceParts, EveryPartLoadsAndPaintsEachOfItsFrames) {
  ASSERT_NE(Resources(), nullptr) << plat::LastLoaderError();
  CQuorObject<CFramePainter> painter;
  for (const SkinPart& row : AllParts()) {
    SCOPED_TRACE(QString::fromUtf16(row.name).toStdString());
    ASSERT_EQ(painter.LoadFromResource(row.name, Resources(), row.resource, &row.info), S_OK);
    // A fresh transparent target for each part keeps an earlier part's drawing from satisfying the
    // check below.
    QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter dc(&target);
    for (int frame = 0; frame < row.info.FrameCount; ++frame) {
      const FRAMESTATE state{1, frame};
      EXPECT_EQ(painter.Paint(row.name, &dc, 0, 0, 64, 64, &state), S_OK) << "frame " << frame;
    }
    // Frame indexes start at zero, so the count itself is the first index refused: with 3 frames,
    // 0 to 2 paint and 3 fails.
    const FRAMESTATE past{1, row.info.FrameCount};
    EXPECT_EQ(painter.Paint(row.name, &dc, 0, 0, 64, 64, &past), E_FAIL);
    dc.end();
    EXPECT_FALSE(kestrune::testing::FilledWith(target, Qt::transparent)) << "the margins fit, so painting draws";
  }
}

TEST(ResourceParts, NamesIgnoreCaseAndMissingOnesInsertNothing) {
  CQuorObject<CFramePainter> painter;
  const FRAMEINFO info{6, 0, 0, 0, 0, 3, 0};
  // This load succeeds first, which shows that the painter and the library work before the missing
  // name is tried.
  EXPECT_EQ(painter.LoadFromResource(u"Star16", Resources(), u"star16.png", &info), S_OK);
  EXPECT_EQ(painter.LoadFromResource(u"Gone", Resources(), u"NO-SUCH-PART.PNG", &info), E_FAIL);
  HBITMAP bitmap = nullptr;
  // A failed load must leave no entry behind, so both looking up the bitmap and painting under
  // that name fail.
  EXPECT_EQ(painter.GetBitmap(u"Gone", &bitmap), E_FAIL);
  QImage target(16, 16, QImage::Format_ARGB32_Premultiplied);
  QPainter dc(&target);
  const FRAMESTATE state{1, 0};
  EXPECT_EQ(painter.Paint(u"Gone", &dc, 0, 0, 16, 16, &state), E_FAIL);
}

}  // namespace
}  // namespace QuorRTG
