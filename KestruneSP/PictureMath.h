#pragma once
// The integer arithmetic of the shelf pictures.
#include <cstdint>

namespace kestrunesp {

// a × b / c rounded to the nearest integer, halves away from zero; -1 when
// c is 0 or the result does not fit.
constexpr int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  std::int64_t quotient = product / c;
  const std::int64_t remainder = product % c;
  const std::int64_t absRemainder = remainder < 0 ? -remainder : remainder;
  const std::int64_t absDivisor = c < 0 ? -static_cast<std::int64_t>(c) : c;
  if (2 * absRemainder >= absDivisor) quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  if (quotient > INT32_MAX || quotient < INT32_MIN) return -1;
  return static_cast<int>(quotient);
}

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
