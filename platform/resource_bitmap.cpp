// Bitmaps are kept as device-independent bitmaps: a BITMAPINFOHEADER
// followed by 32-bit BGRA rows, bottom-up unless the height is negative.
#include <cstring>

#include "platform/resource.h"
#include "platform/resource_table.h"

namespace {

template <class T>
T ReadLE(const unsigned char* p) {
  T value{};
  std::memcpy(&value, p, sizeof(T));  // the layout is little-endian, as is the host
  return value;
}

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;

}  // namespace

namespace plat {

bool LoadBitmapData(HMODULE module, const char16_t* name, BitmapData* bitmap) {
  if (!bitmap) return false;
  const std::string_view bytes = ResourceBytes(module, name, RT_BITMAP);
  if (bytes.size() < kInfoHeaderSize) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto headerSize = ReadLE<std::uint32_t>(p);
  const auto width = ReadLE<std::int32_t>(p + 4);
  const auto height = ReadLE<std::int32_t>(p + 8);
  const auto bitCount = ReadLE<std::uint16_t>(p + 14);
  const auto compression = ReadLE<std::uint32_t>(p + 16);
  if (headerSize < kInfoHeaderSize || headerSize > bytes.size() || bitCount != 32 || compression != kBiRgb ||
      width <= 0 || height == 0 || height == INT32_MIN)
    return false;
  const bool bottomUp = height > 0;
  const std::size_t rows = static_cast<std::size_t>(bottomUp ? height : -height);
  const std::size_t columns = static_cast<std::size_t>(width);
  if ((bytes.size() - headerSize) / 4 / columns < rows) return false;

  BitmapData result;
  result.width = width;
  result.height = static_cast<int>(rows);
  result.pixels.resize(rows * columns);
  const unsigned char* pixels = p + headerSize;
  for (std::size_t y = 0; y < rows; ++y) {
    const std::size_t sourceRow = bottomUp ? rows - 1 - y : y;
    for (std::size_t x = 0; x < columns; ++x) {
      // BGRA bytes in the file are the 0xAARRGGBB value read little-endian.
      result.pixels[y * columns + x] = ReadLE<std::uint32_t>(pixels + (sourceRow * columns + x) * 4);
    }
  }
  *bitmap = std::move(result);
  return true;
}

}  // namespace plat
