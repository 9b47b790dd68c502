#pragma once
// An image list (HIMAGELIST): images of one colour depth, indexed from 0. One
// thread may fill it while others draw from it, so every call takes its lock
// and hands out images by value (QImage copies share their pixels).
#include <QImage>

#include <mutex>
#include <optional>
#include <vector>

namespace plat {

class ImageList {
public:
  // bitsPerPixel 32 keeps images as premultiplied ARGB; anything else as RGB
  // without alpha.
  explicit ImageList(int bitsPerPixel = 32);

  int BitsPerPixel() const { return m_bitsPerPixel; }
  // Appends the image converted to the list's depth; answers its index.
  int Add(const QImage& image);
  // Puts the image, converted, in place of the one at the index; false for
  // an index the list does not have.
  bool Replace(int index, const QImage& image);
  void Clear();
  int Count() const;
  // The image at the index, or nothing for an index the list does not have.
  std::optional<QImage> Image(int index) const;

private:
  const int m_bitsPerPixel;
  mutable std::mutex m_lock;
  std::vector<QImage> m_images;
};

}  // namespace plat
