/*
 * Loads a scheme's pictures from its theme package and scales them, together with the scheme's
 * geometry, to the requested zoom. PrepareShelf decodes everything first, resets the working
 * values to the base values and then rescales both if the zoom calls for it. Stored sizes count as
 * zoom 200, so each scaled value is base * zoom / 200. IconLayer and PictureLayer later pair a
 * group's pictures with the matching window, using the same group index for the scheme and for the
 * image vectors.
 */
#include "ShelfImages.h"

#include "PictureCodec.h"
#include "PictureMath.h"

namespace kestrunesp {

namespace {

QImage MemberPicture(const CThemePackage& package, const std::u16string& name) {
  const MemberBytes bytes = package.Member(name);
  return bytes ? DecodePicture(*bytes) : QImage();
}

// At zoom 100 a rectangle of 30, 40, 200, 100 becomes 15, 20, 100, 50. MulDiv rounds to the
// nearest whole number.
ShelfRect Scaled(const ShelfRect& base, int zoom) {
  return {MulDiv(base.left, zoom, 200), MulDiv(base.top, zoom, 200), MulDiv(base.width, zoom, 200),
          MulDiv(base.height, zoom, 200)};
}

QImage Zoomed(const QImage& picture, int zoom) {
  return Rescale(picture, MulDiv(picture.width(), zoom, 200), MulDiv(picture.height(), zoom, 200), Filter::Bicubic);
}

// Rescaled to this height, the width keeping the aspect (truncated).
QImage ToHeight(const QImage& picture, int height) {
  if (picture.isNull() || picture.height() == 0) return picture;
  // A 300 x 200 picture brought to height 75 gets width 112 from 112.5. A width that truncates to
  // 0 makes Rescale return a null image.
  const int width = static_cast<int>(static_cast<double>(picture.width()) * height / picture.height());
  return Rescale(picture, width, height, Filter::Bicubic);
}

SharedPicture Share(QImage picture) { return std::make_shared<const QImage>(std::move(picture)); }

}  // namespace

GroupLayer ShelfImages::IconLayer(const THEMEDESC& scheme, std::size_t group) const {
  const SHELFGROUP& g = scheme.groups[group];
  return {frames[group], contents[group], g.window, g.autosize};
}

GroupLayer ShelfImages::PictureLayer(const THEMEDESC& scheme, std::size_t group) {
  const SHELFGROUP& g = scheme.groups[group];
  const ShelfRect& b = g.baseWindow;
  QImage& doubled = doubleFrames[group];
  const QImage& own = ownFrames[group];
  // The doubled frame is kept in doubleFrames, so later calls reuse it. A group without a frame
  // stays null and is tested again at each call.
  if (doubled.isNull() && !own.isNull()) doubled = Rescale(own, 2 * own.width(), 2 * own.height(), Filter::Bicubic);
  return {doubled, contents[group], {2 * b.left, 2 * b.top, 2 * b.width, 2 * b.height}, g.autosize};
}

ShelfImages PrepareShelf(const CThemePackage& package, THEMEDESC& scheme, int zoom) {
  ShelfImages shelf;
  for (const SHELFGROUP& group : scheme.groups) {
    const QImage frame = MemberPicture(package, group.image);
    shelf.frames.push_back(frame);
    shelf.ownFrames.push_back(frame);
    // An empty slot keeps this vector in step with the others, which PictureLayer needs when it
    // indexes by group.
    shelf.doubleFrames.emplace_back();
    shelf.contents.push_back(MemberPicture(package, group.content));
  }
  QImage rendering = MemberPicture(package, scheme.rendering);
  QImage background = MemberPicture(package, scheme.background);
  QImage levelLabel = MemberPicture(package, scheme.levelLabel);

  // The reset comes before the zoom test, so a scheme prepared earlier at another zoom does not
  // keep its old working values.
  scheme.cell = scheme.baseCell;
  for (SHELFGROUP& group : scheme.groups) group.window = group.baseWindow;
  if (zoom != 200 && zoom >= 5 && zoom <= 400) {
    // Each frame keeps its window in its own pixels, so it scales by its own size.
    for (QImage& frame : shelf.frames) frame = Zoomed(frame, zoom);
    const ShelfCell& base = scheme.baseCell;
    scheme.cell = {MulDiv(base.width, zoom, 200), MulDiv(base.height, zoom, 200), MulDiv(base.hspace, zoom, 200),
                   MulDiv(base.vspace, zoom, 200)};
    for (SHELFGROUP& group : scheme.groups) group.window = Scaled(group.baseWindow, zoom);
    // The rendering is stretched to exactly one cell, whatever its aspect; the two shelf bitmaps
    // below keep theirs and fill the cell height plus the vertical gap.
    rendering = Rescale(rendering, scheme.cell.width, scheme.cell.height, Filter::Bicubic);
    const int shelfHeight = scheme.cell.vspace + scheme.cell.height;
    background = ToHeight(background, shelfHeight);
    levelLabel = ToHeight(levelLabel, shelfHeight);
  }
  shelf.background = Share(std::move(background));
  shelf.rendering = Share(std::move(rendering));
  shelf.levelLabel = Share(std::move(levelLabel));
  shelf.iconFont = LabelFont(scheme.cell.height / 12);
  // The picture form works at twice the base size, so a sixth of the base height is the same
  // proportion as a twelfth of the doubled one. With a base height of 240 at zoom 100 the sizes
  // passed are 10 for icons and 40 here.
  shelf.pictureFont = LabelFont(scheme.baseCell.height / 6);
  return shelf;
}

}  // namespace kestrunesp
