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
  std::vector<QImage> ownFrames;     // at their own size
  // At twice their own size (picture form), each made when the picture form
  // first needs it: the shelf and the icons never do, and doubling every
  // frame at each preparation took a good part of the program's start.
  std::vector<QImage> doubleFrames;
  std::vector<QImage> contents;      // at their own size
  SharedPicture background, rendering, levelLabel;
  QFont iconFont, pictureFont;

  // The group's layer for the icon form or the picture form; the window is
  // the working window or the base window doubled. The picture form makes
  // the group's doubled frame the first time: call it under the lock that
  // guards these pictures.
  GroupLayer IconLayer(const THEMEDESC& scheme, std::size_t group) const;
  GroupLayer PictureLayer(const THEMEDESC& scheme, std::size_t group);
};

// Decodes and scales the scheme's pictures; at a zoom other than 200 within
// 5 to 400 also rescales the scheme's working values (else they equal the
// base values).
ShelfImages PrepareShelf(const CThemePackage& package, THEMEDESC& scheme, int zoom);

}  // namespace kestrunesp
