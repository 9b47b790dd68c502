#pragma once
// The pictures of the current scheme, prepared at a zoom: the group frames
// in both forms, the group faces, the shelf bitmaps and the ribbon fonts.
#include <QFont>
#include <QImage>

#include <memory>
#include <vector>

#include "ItemPicture.h"
#include "ThemePackage.h"

namespace kestrunesp {

// Handed-out pictures are shared and never changed after preparation.
using SharedPicture = std::shared_ptr<const QImage>;

struct ShelfImages {
  std::vector<QImage> frames;        // at the working size (icon form)
  std::vector<QImage> doubleFrames;  // at twice their own size (picture form)
  std::vector<QImage> contents;      // at their own size
  SharedPicture background, rendering, levelLabel;
  QFont iconFont, pictureFont;

  // The group's layer for the icon form or the picture form; the window is
  // the working window or the base window doubled.
  GroupLayer IconLayer(const THEMEDESC& scheme, std::size_t group) const;
  GroupLayer PictureLayer(const THEMEDESC& scheme, std::size_t group) const;
};

// Decodes and scales the scheme's pictures; at a zoom other than 200 within
// 5 to 400 also rescales the scheme's working values (else they equal the
// base values).
ShelfImages PrepareShelf(const CThemePackage& package, THEMEDESC& scheme, int zoom);

}  // namespace kestrunesp
