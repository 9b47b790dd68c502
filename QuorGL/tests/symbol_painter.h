#pragma once
// Draws EAN-13 and UPC-A symbols into top-down frames of 24 or 32 bits per
// pixel (bytes blue, green, red [, unused]), with blur, noise and offsets.
#include <climits>
#include <string_view>
#include <vector>

#include "platform/hresult.h"

namespace symbols {

// Widths in modules of a symbol's 59 elements, bars and spaces alternating
// from the first guard bar. A UPC-A is the EAN-13 with a leading "0".
std::vector<int> Ean13Elements(std::string_view thirteenDigits);
std::vector<int> UpcaElements(std::string_view twelveDigits);

struct Colour {
  BYTE blue, green, red;
};

struct PlacedSymbol {
  std::vector<int> elements;
  double left = 150;   // x of the first bar's left edge, in pixels
  double module = 2;   // module width in pixels
  int top = 0;         // rows [top, bottom) carry the symbol
  int bottom = INT_MAX;
};

struct Scene {
  int width = 640;
  int height = 480;
  int bitsPerPixel = 24;
  std::vector<PlacedSymbol> symbols;
  Colour light{255, 255, 255};
  Colour dark{0, 0, 0};
  int blurRadius = 0;  // horizontal box blur, in pixels each side
  int noise = 0;       // largest random change of each byte
  bool upsideDown = false;
};

std::vector<BYTE> Paint(const Scene& scene);

}  // namespace symbols
