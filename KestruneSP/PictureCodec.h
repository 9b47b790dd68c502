#pragma once
// Decoding, rescaling and encoding pictures with FreeImage. Pictures are
// QImage in Format_ARGB32 (or Format_RGB888 for 24 bits), usable off the
// user-interface thread.
#include <QImage>

#include <cstdint>
#include <span>
#include <vector>

namespace kestrunesp {

enum class Filter { Box, Bilinear, Bicubic };

// The format found from the bytes; a null image when they do not decode.
QImage DecodePicture(std::span<const std::uint8_t> bytes);
// Channels rescaled independently (alpha is not applied to the colours).
QImage Rescale(const QImage& picture, int width, int height, Filter filter);
// BMP (format 0) or PNG (format 1) of the pixel values as they are; empty
// for another format or a failed encoding.
std::vector<std::uint8_t> EncodePicture(const QImage& picture, int format);

}  // namespace kestrunesp
