#pragma once
// The integer arithmetic of the shelf pictures.
#include <cstdint>

#include "platform/muldiv.h"

namespace kestrunesp {

using ::MulDiv;

// One pixel as blue, green, red, alpha bytes.
struct Bgra {
  std::uint8_t b, g, r, a;
  friend constexpr bool operator==(const Bgra&, const Bgra&) = default;
};

// The frame pixel laid over the picture pixel. The colours come out
// multiplied by the resulting alpha; a fully transparent result is magenta
// with alpha 0.
constexpr Bgra ComposePixel(Bgra frame, Bgra picture) {
  const auto d = [](unsigned v) { return (v + (v >> 8) + 1) >> 8; };
  const auto r = [](unsigned v) { return (v + ((v + 128) >> 8) + 128) >> 8; };
  const unsigned fa = frame.a, pa = picture.a;
  const unsigned alpha = fa + pa - d(fa * pa);
  if (alpha == 0) return {255, 0, 255, 0};
  const auto channel = [&](unsigned cf, unsigned cp) {
    return static_cast<std::uint8_t>(d(cf * fa) + r(d(pa * (255 - fa) * cp)));
  };
  return {channel(frame.b, picture.b), channel(frame.g, picture.g), channel(frame.r, picture.r),
          static_cast<std::uint8_t>(alpha)};
}

}  // namespace kestrunesp
