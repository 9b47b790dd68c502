/*
 * Paints barcode symbols into a raw pixel buffer. The element functions turn digits into
 * alternating bar and space widths, and Paint turns those widths into the share of each pixel that
 * bars cover. For every row it adds up the shares of the symbols crossing it, blurs the sum, then
 * mixes light and dark by share and adds noise. The half turn comes last, over the finished
 * pixels.
 */
#include "symbol_painter.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace symbols {
namespace {

// Element widths of digits 0 to 9: set A (also the right-hand digits) and set B.
constexpr int kSetA[10][4] = {{3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2},
                              {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2}};
// The first digit chooses which left-hand digits use set B.
constexpr const char* kParities[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                       "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

void AppendDigit(std::vector<int>& elements, char digit, bool setB) {
  // The digit must be '0' to '9', since it indexes the table unchecked.
  const int* widths = kSetA[digit - '0'];
  if (setB) {
    // Set B is set A read backwards: a 0 is 3, 2, 1, 1 in A and 1, 1, 2, 3 in B.
    elements.insert(elements.end(), {widths[3], widths[2], widths[1], widths[0]});
  } else {
    elements.insert(elements.end(), widths, widths + 4);
  }
}

// Adds the part of [from, to) that falls in each pixel.
void AddSpan(std::vector<double>& coverage, double from, double to) {
  // Clipping to the row lets a symbol hang over either side. A span from 140.5 to 143 adds 0.5 to
  // pixel 140 and 1 to pixels 141 and 142.
  const int first = std::max(0, static_cast<int>(std::floor(from)));
  const int last = std::min(static_cast<int>(coverage.size()), static_cast<int>(std::ceil(to)));
  for (int x = first; x < last; ++x) coverage[x] += std::max(0.0, std::min(to, x + 1.0) - std::max(from, double(x)));
}

std::vector<double> Coverage(const PlacedSymbol& symbol, int width) {
  std::vector<double> coverage(width, 0.0);
  double position = symbol.left;
  bool bar = true;
  for (int element : symbol.elements) {
    // The position stays fractional, so rounding never shifts later elements.
    const double end = position + element * symbol.module;
    if (bar) AddSpan(coverage, position, end);
    position = end;
    bar = !bar;
  }
  return coverage;
}

std::vector<double> Blur(const std::vector<double>& coverage, int radius) {
  if (radius <= 0) return coverage;
  const int width = static_cast<int>(coverage.size());
  std::vector<double> blurred(width, 0.0);
  for (int x = 0; x < width; ++x) {
    double sum = 0;
    // Past the border the edge pixel is repeated, which keeps the divisor right: with radius 1,
    // pixel 0 averages itself twice and pixel 1 once.
    for (int k = -radius; k <= radius; ++k) sum += coverage[std::clamp(x + k, 0, width - 1)];
    blurred[x] = sum / (2 * radius + 1);
  }
  return blurred;
}

BYTE Shade(BYTE light, BYTE dark, double coverage, int noise) {
  // Overlapping symbols can add up to more than 1, hence the cap.
  const double value = light + (dark - light) * std::min(coverage, 1.0) + noise;
  return static_cast<BYTE>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

std::vector<int> Ean13Elements(std::string_view digits) {
  std::vector<int> elements = {1, 1, 1};
  // The first digit is not drawn but read back from the A/B pattern: a leading 9 gives ABBABA. The
  // check digit is taken as given.
  for (int k = 0; k < 6; ++k) AppendDigit(elements, digits[1 + k], kParities[digits[0] - '0'][k] == 'B');
  elements.insert(elements.end(), {1, 1, 1, 1, 1});
  for (int k = 0; k < 6; ++k) AppendDigit(elements, digits[7 + k], false);
  elements.insert(elements.end(), {1, 1, 1});
  return elements;
}

std::vector<int> UpcaElements(std::string_view digits) { return Ean13Elements("0" + std::string(digits)); }

std::vector<BYTE> Paint(const Scene& scene) {
  const int bytesPerPixel = scene.bitsPerPixel / 8;
  std::vector<BYTE> pixels(static_cast<std::size_t>(scene.width) * scene.height * bytesPerPixel, 0x5A);
  std::vector<std::vector<double>> coverages;
  for (const PlacedSymbol& symbol : scene.symbols) coverages.push_back(Coverage(symbol, scene.width));

  // The fixed seed gives a scene the same noise on every call.
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> noise(-scene.noise, scene.noise);
  for (int y = 0; y < scene.height; ++y) {
    std::vector<double> row(scene.width, 0.0);
    for (std::size_t s = 0; s < scene.symbols.size(); ++s) {
      if (y < scene.symbols[s].top || y >= scene.symbols[s].bottom) continue;
      for (int x = 0; x < scene.width; ++x) row[x] += coverages[s][x];
    }
    row = Blur(row, scene.blurRadius);
    for (int x = 0; x < scene.width; ++x) {
      BYTE* pixel = &pixels[(static_cast<std::size_t>(y) * scene.width + x) * bytesPerPixel];
      pixel[0] = Shade(scene.light.blue, scene.dark.blue, row[x], noise(random));
      pixel[1] = Shade(scene.light.green, scene.dark.green, row[x], noise(random));
      pixel[2] = Shade(scene.light.red, scene.dark.red, row[x], noise(random));
    }
  }
  if (scene.upsideDown) {
    // Turning the picture half a turn reverses the order of its pixels.
    const std::size_t count = pixels.size() / bytesPerPixel;
    // With an odd count the middle pixel stays put: of five, 0 swaps with 4 and 1 with 3.
    for (std::size_t i = 0; i < count / 2; ++i)
      std::swap_ranges(&pixels[i * bytesPerPixel], &pixels[(i + 1) * bytesPerPixel],
                       &pixels[(count - 1 - i) * bytesPerPixel]);
  }
  return pixels;
}

}  // namespace symbols
