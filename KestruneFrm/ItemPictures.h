#pragma once
// The pure parts of the item pictures: the size a picture is scaled down to
// for the picture budget, its JPEG form, and the next free picture number.
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <span>
#include <vector>

class IKestruneRecord;

namespace kestrunefrm {

// Pictures 1 to 5 have menu commands of their own; further ones are numbered from 6.
constexpr int kFixedPictures = 5;

// The size keeping the aspect ratio with about `budget` pixels; the image's
// own size when it has no more pixels than that. 64-bit arithmetic.
QSize ScaledToBudget(std::int64_t width, std::int64_t height, std::int64_t budget);
// The picture as stored: scaled to the budget, 24 bits per pixel, JPEG;
// empty for an image without pixels.
QByteArray StoredPicture(const QImage& image, std::int64_t budget);
// The number an additional picture takes: 6, raised by one each time the
// types in their stored order meet it.
int FreePictureNumber(std::span<const std::int32_t> types);
// The int32 values of KFIELD_ATTACHMENTTYPES; empty when there are none.
std::vector<std::int32_t> AttachmentTypes(IKestruneRecord* item);

}  // namespace kestrunefrm
