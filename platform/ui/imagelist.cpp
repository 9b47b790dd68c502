#include "platform/ui/imagelist.h"

namespace plat {

ImageList::ImageList(int bitsPerPixel) : m_bitsPerPixel(bitsPerPixel) {}

int ImageList::Add(const QImage& image) {
  const QImage::Format format = m_bitsPerPixel == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB888;
  QImage stored = image.convertToFormat(format);
  std::lock_guard lock(m_lock);
  m_images.push_back(std::move(stored));
  return static_cast<int>(m_images.size()) - 1;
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
  return m_images[static_cast<std::size_t>(index)];
}

}  // namespace plat
