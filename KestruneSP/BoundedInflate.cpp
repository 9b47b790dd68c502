/*
 * Feeds the whole input to zlib and grows the result in steps of at most 64 KiB, so memory follows
 * the bytes really produced.
 */
#include "BoundedInflate.h"

#include <zlib.h>

#include <algorithm>

namespace kestrunesp {

std::vector<std::uint8_t> InflateBounded(std::span<const std::uint8_t> stored, std::size_t ceiling, bool* overCeiling) {
  constexpr std::size_t kStep = 64 * 1024;
  std::vector<std::uint8_t> out;
  z_stream s{};
  if (overCeiling) *overCeiling = false;
  if (inflateInit(&s) != Z_OK) return out;
  s.next_in = const_cast<Bytef*>(stored.data());
  s.avail_in = static_cast<uInt>(std::min<std::size_t>(stored.size(), UINT32_MAX));
  int rc = Z_OK;
  bool over = false;
  while (rc == Z_OK) {
    if (out.size() >= ceiling) {  // more output would pass the ceiling
      over = true;
      break;
    }
    const std::size_t before = out.size();
    // The one byte past the ceiling tells a full stream from an oversized one: with a ceiling of
    // 10, a stream of 10 bytes reaches its end and is kept, while an eleventh byte makes the
    // result too long.
    out.resize(before + std::min(kStep, ceiling - before + 1));
    s.next_out = out.data() + before;
    s.avail_out = static_cast<uInt>(out.size() - before);
    rc = inflate(&s, Z_NO_FLUSH);
    out.resize(out.size() - s.avail_out);
    if (rc == Z_BUF_ERROR && s.avail_in == 0) break;  // cut short: keep what inflated
  }
  over = over || out.size() > ceiling;
  if (over) out.clear();
  if (overCeiling) *overCeiling = over;
  inflateEnd(&s);
  return out;
}

}  // namespace kestrunesp
