#pragma once
// The tree pictures "TREEICONSET" of the resource module: one bitmap of
// 16 x 16 tiles, read once and shared by every view. Images 0-18 are the
// fixed and status nodes; a category's icon number n shows image n + 19.
#include <QIcon>

namespace kestruneui {

constexpr int kTreeIconSize = 16;
constexpr int kCategoryIconBase = 19;

// Number of images; 0 when the bitmap is missing.
int TreeIconCount();
// The image at the index; a null icon for an index the set does not have.
QIcon TreeIcon(int index);
// The image index of a category's icon number, held within the set.
int CategoryImageIndex(int icon);

}  // namespace kestruneui
