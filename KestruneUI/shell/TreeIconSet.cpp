/*
 * Cuts the tree bitmap into square icons on first use and keeps them until the program ends. The
 * count, the lookup and the category mapping read that one list, so a missing bitmap gives a count
 * of 0 and null icons.
 */
#include "TreeIconSet.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <vector>

#include "ComponentState.h"
#include "platform/resource.h"

namespace kestruneui {
namespace {

std::vector<QIcon> LoadTreeIcons() {
  std::vector<QIcon> icons;
  plat::BitmapData bitmap;
  if (!plat::LoadBitmapData(ResourceInstance(), u"TREEICONSET", &bitmap) || bitmap.height < kTreeIconSize)
    return icons;
  // The image only wraps the bitmap's pixels; copy() below gives each tile its own, so the icons
  // outlive the bitmap.
  const QImage whole(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                     bitmap.width * 4, QImage::Format_ARGB32);
  for (int x = 0; x + kTreeIconSize <= bitmap.width; x += kTreeIconSize)
    icons.emplace_back(QPixmap::fromImage(whole.copy(x, 0, kTreeIconSize, kTreeIconSize)));
  return icons;
}

const std::vector<QIcon>& TreeIcons() {
  static const std::vector<QIcon> icons = LoadTreeIcons();
  return icons;
}

}  // namespace

int TreeIconCount() { return static_cast<int>(TreeIcons().size()); }

QIcon TreeIcon(int index) {
  const auto& icons = TreeIcons();
  return index >= 0 && index < static_cast<int>(icons.size()) ? icons[static_cast<std::size_t>(index)] : QIcon();
}

int CategoryImageIndex(int icon) {
  // With 40 images, icon 5 gives 24 and icon 30 gives 49, held to 39.
  const long long image = static_cast<long long>(icon) + kCategoryIconBase;
  return static_cast<int>(std::clamp<long long>(image, 0, std::max(TreeIconCount() - 1, 0)));
}

}  // namespace kestruneui
