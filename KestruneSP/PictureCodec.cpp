/*
 * Converts pictures between encoded bytes and QImage, with FreeImage doing the decoding, scaling
 * and encoding. FromFreeImage and ToFreeImage are the two crossings: each settles on 32-bit pixels
 * and copies row by row, turning the row order over. Rescale crosses both ways, decoding only the
 * one into QImage and encoding only the one out of it. Failures come back as a null image or an
 * empty vector, so callers test the result.
 */
#include "PictureCodec.h"

#include <FreeImagePlus.h>

#include <cstring>

namespace kestrunesp {

namespace {

// FreeImage keeps rows bottom-up; both sides hold 32-bit pixels as B, G, R, A.
QImage FromFreeImage(fipImage& image) {
  if (!image.isValid() || !image.convertTo32Bits()) return {};
  const int width = static_cast<int>(image.getWidth());
  const int height = static_cast<int>(image.getHeight());
  QImage picture(width, height, QImage::Format_ARGB32);
  if (picture.isNull()) return {};
  for (int y = 0; y < height; ++y)
    std::memcpy(picture.scanLine(y), image.getScanLine(static_cast<WORD>(height - 1 - y)), static_cast<std::size_t>(width) * 4);
  return picture;
}

bool ToFreeImage(const QImage& source, fipImage& image) {
  // The row copy below moves width * 4 bytes, so a source in another format must become 32-bit
  // first.
  const QImage picture = source.format() == QImage::Format_ARGB32 ? source : source.convertToFormat(QImage::Format_ARGB32);
  const int width = picture.width();
  const int height = picture.height();
  if (!image.setSize(FIT_BITMAP, static_cast<unsigned>(width), static_cast<unsigned>(height), 32)) return false;
  for (int y = 0; y < height; ++y)
    std::memcpy(image.getScanLine(static_cast<WORD>(height - 1 - y)), picture.constScanLine(y), static_cast<std::size_t>(width) * 4);
  return true;
}

FREE_IMAGE_FILTER FilterOf(Filter filter) {
  switch (filter) {
    case Filter::Box: return FILTER_BOX;
    case Filter::Bilinear: return FILTER_BILINEAR;
    case Filter::Bicubic: return FILTER_BICUBIC;
  }
  // Reached only by a value outside the enumeration; it gets the box filter.
  return FILTER_BOX;
}

}  // namespace

QImage DecodePicture(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  // The constructor takes a non-const pointer, hence the cast; the stream reads the caller's bytes
  // in place, so they must outlive the load.
  fipMemoryIO memory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  fipImage image;
  if (memory.getFileType() == FIF_UNKNOWN || !image.loadFromMemory(memory)) return {};
  return FromFreeImage(image);
}

QImage Rescale(const QImage& picture, int width, int height, Filter filter) {
  if (picture.isNull() || width <= 0 || height <= 0) return {};
  // An equal size skips the filter, so pixel values are not resampled, but the result is still
  // brought to Format_ARGB32 like the scaled one.
  if (picture.width() == width && picture.height() == height) return picture.convertToFormat(QImage::Format_ARGB32);
  fipImage image;
  if (!ToFreeImage(picture, image) || !image.rescale(static_cast<unsigned>(width), static_cast<unsigned>(height), FilterOf(filter)))
    return {};
  return FromFreeImage(image);
}

std::vector<std::uint8_t> EncodePicture(const QImage& picture, int format) {
  const FREE_IMAGE_FORMAT type = format == 0 ? FIF_BMP : format == 1 ? FIF_PNG : FIF_UNKNOWN;
  fipImage image;
  if (type == FIF_UNKNOWN || picture.isNull() || !ToFreeImage(picture, image)) return {};
  fipMemoryIO memory;
  if (!image.saveToMemory(type, memory)) return {};
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!memory.acquire(&data, &size) || !data) return {};
  // acquire lends a pointer into the memory stream, which goes away on return, so the bytes are
  // copied out here.
  return std::vector<std::uint8_t>(data, data + size);
}

}  // namespace kestrunesp
