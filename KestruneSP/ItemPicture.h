#pragma once
// An item's picture in its group frame: the generated cover for items
// without a picture, the status ribbon, the frame laid over the picture and
// the crop to the visible pixels.
#include <QFont>
#include <QImage>

#include <optional>
#include <string>

#include "IKestruneRecord.h"
#include "IKestruneRecordHelper.h"
#include "ThemePackage.h"

namespace kestrunesp {

// What a group contributes to a composition, at the form's size.
struct GroupLayer {
  QImage frame;    // the frame picture (its window is transparent)
  QImage content;  // the default face for items without a picture
  ShelfRect window;
  bool autosize = false;
};

// The ribbon across the top of the picture: text and colour index (0 to 7
// a status, 8 a custom status).
struct Ribbon {
  std::u16string text;
  int colour = 0;
};

// The ribbon the record asks for, if any.
std::optional<Ribbon> RibbonOf(IKestruneRecord* record, IKestruneRecordHelper* helper);

// Null when the group has no usable frame or window. The result carries its
// colours multiplied by their alpha.
QImage ComposeItemPicture(const GroupLayer& group, const std::u16string& title, QImage picture,
                          const std::optional<Ribbon>& ribbon, const QFont& ribbonFont);

void DrawCoverTitle(const std::u16string& title, QImage& picture);
void DrawStatusRibbon(QImage& picture, const Ribbon& ribbon, const QFont& font);
// The smallest rectangle holding every pixel whose alpha is not 0; a picture
// without one stays as it is.
QImage CropToVisible(const QImage& picture);
// Box-filtered into a new 32-bit picture of that size.
QImage ResizePicture(const QImage& source, int width, int height);

// The status-bar font in bold at this pixel height.
QFont LabelFont(int height);

}  // namespace kestrunesp
