/*
 * Turns an image into the bytes that are stored, and works out picture numbers from a record's
 * attachment types. StoredPicture takes its size from ScaledToBudget before encoding; the list
 * from AttachmentTypes is what FreePictureNumber walks through. No state is kept between calls.
 */
#include "ItemPictures.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <limits>

#include "IKestruneRecord.h"
#include "KestruneAttachments.h"

namespace kestrunefrm {
namespace {

constexpr int kJpegQuality = 75;  // the encoder's "good" quality

// Drops the fraction and holds the side between 1 and 65535, so a very narrow picture does not
// shrink to a side of 0.
int ToSide(double value) {
  return static_cast<int>(std::clamp(std::trunc(value), 1.0, static_cast<double>(std::numeric_limits<std::uint16_t>::max())));
}

}  // namespace

QSize ScaledToBudget(std::int64_t width, std::int64_t height, std::int64_t budget) {
  if (width <= 0 || height <= 0) return {};
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  if (static_cast<double>(budget) / pixels >= 1.0) return QSize(static_cast<int>(width), static_cast<int>(height));
  const double fw = width >= height ? 1.0 : static_cast<double>(width) / static_cast<double>(height);
  const double fh = width >= height ? static_cast<double>(height) / static_cast<double>(width) : 1.0;
  // The longer side has factor 1, so s is its new length. For 4000 x 3000 and a budget of 480000,
  // fh is 0.75, s is sqrt(640000) = 800, and the result is 800 x 600. A budget below 1 counts as
  // 1.
  const double s = std::sqrt(static_cast<double>(std::max<std::int64_t>(budget, 1)) / fw / fh);
  return QSize(ToSide(s * fw), ToSide(s * fh));
}

QByteArray StoredPicture(const QImage& image, std::int64_t budget) {
  if (image.width() <= 0 || image.height() <= 0) return {};
  QImage picture = image.convertToFormat(QImage::Format_ARGB32);
  const QSize size = ScaledToBudget(picture.width(), picture.height(), budget);
  if (size != picture.size()) picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // JPEG has no alpha channel, so the picture is reduced to plain RGB before saving.
  picture = picture.convertToFormat(QImage::Format_RGB888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "JPEG", kJpegQuality)) return {};
  return bytes;
}

int FreePictureNumber(std::span<const std::int32_t> types) {
  int number = kFixedPictures + 1;
  for (const std::int32_t type : types) {
    // Types 1, 6, 7 give 8: 6 raises the number to 7, and 7 raises it to 8.
    if (type == number) ++number;
  }
  return number;
}

std::vector<std::int32_t> AttachmentTypes(IKestruneRecord* item) {
  const void* bytes = nullptr;
  int size = 0;
  if (!item || FAILED(item->GetBlob(KFIELD_ATTACHMENTTYPES, &bytes, &size)) || !bytes || size <= 0) return {};
  std::vector<std::int32_t> types;
  kestrune::UnpackInt32List(bytes, size, &types);
  return types;
}

}  // namespace kestrunefrm
