/*
 * Keeps the images in one vector behind one lock, with their positions as indexes. An index keeps
 * its place until Clear, after which numbering starts again at 0. Conversion to the list's depth
 * runs before the lock is taken, so a thread that draws does not wait for pixel work.
 */
#include "platform/ui/imagelist.h"

namespace plat {

ImageList::ImageList(int bitsPerPixel) : m_bitsPerPixel(bitsPerPixel) {}

namespace {
QImage Stored(const QImage& image, int bitsPerPixel) {
  return image.convertToFormat(bitsPerPixel == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB888);
}
}  // namespace

int ImageList::Add(const QImage& image) {
  QImage stored = Stored(image, m_bitsPerPixel);
  std::lock_guard lock(m_lock);
  m_images.push_back(std::move(stored));
  return static_cast<int>(m_images.size()) - 1;
}

bool ImageList::Replace(int index, const QImage& image) {
  QImage stored = Stored(image, m_bitsPerPixel);
  std::lock_guard lock(m_lock);
  if (index < 0 || index >= static_cast<int>(m_images.size())) return false;
  m_images[static_cast<std::size_t>(index)] = std::move(stored);
  return true;
}

void ImageList::Clear() {
  std::lock_guard lock(m_lock);
  m_images.clear();
}

int ImageList::Count() const {
  std::lock_guard lock(m_lock);
  return static_cast<int>(m_images.size());
}

std::optional<QImage> ImageList::Image(int index) const {
  std::lock_guard lock(m_lock);
  if (index < 0 || index >= static_cast<int>(m_images.size())) return std::nullopt;
  // The copy is made under the lock, so a later Replace or Clear leaves the caller's image as it
  // was.
  return m_images[static_cast<std::size_t>(index)];
}

}  // namespace plat
