// Reads EAN-13 and UPC-A symbols along a set of rows of a camera frame.
#include "Glintar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorgl {
namespace {

constexpr std::int32_t kDark = 0;
constexpr std::int32_t kLight = 1;

// Rows scanned: every 12th from row 50, keeping 50 rows clear at the bottom.
constexpr int kFirstRow = 50;
constexpr int kRowStep = 12;
constexpr int kBottomMargin = 50;

// Length given to the quiet zone in front of a row's first element.
constexpr float kQuietZone = 5.0f;

// Positions, within a symbol's 60 runs, of the start, middle and end guards.
constexpr int kGuardRuns[] = {1, 2, 3, 28, 29, 30, 31, 32, 57, 58, 59};
constexpr int kLeftDigitsRun = 4;
constexpr int kRightDigitsRun = 33;

// value * numerator / denominator rounded to the nearest integer.
constexpr int MulDiv(int value, int numerator, int denominator) {
  return (value * numerator + denominator / 2) / denominator;
}

// Each byte's share of the grey value, looked up instead of computed per pixel.
struct GreyWeights {
  BYTE byte0[256], byte1[256], byte2[256];
};
constexpr GreyWeights MakeGreyWeights() {
  GreyWeights w{};
  for (int v = 0; v < 256; ++v) {
    w.byte0[v] = static_cast<BYTE>(MulDiv(v, 77, 255));
    w.byte1[v] = static_cast<BYTE>(MulDiv(v, 150, 255));
    w.byte2[v] = static_cast<BYTE>(MulDiv(v, 28, 255));
  }
  return w;
}
constexpr GreyWeights kGreyWeights = MakeGreyWeights();

void ClearText(char16_t* text, int textChars) {
  if (text && textChars > 0) std::fill_n(text, textChars, u'\0');
}

// Writes at most textChars - 1 characters and always terminates.
void CopyText(const std::string& digits, char16_t* text, int textChars) {
  if (!text || textChars <= 0) return;
  const std::size_t count = std::min(digits.size(), static_cast<std::size_t>(textChars - 1));
  std::copy_n(digits.begin(), count, text);
  text[count] = u'\0';
}

// Number of modules a run spans, rounded half up. The quotient is bounded so
// that a degenerate module width still converts to a defined integer.
int ModuleCount(float length, float module) {
  const float quotient = std::min(length / module, 1.0e6f);
  int count = static_cast<int>(quotient);
  if (quotient >= static_cast<float>(count) + 0.5f) ++count;
  return count;
}

int PatternAt(const Run* digit, float module) {
  return ModuleCount(digit[0].length, module) * 1000 + ModuleCount(digit[1].length, module) * 100 +
         ModuleCount(digit[2].length, module) * 10 + ModuleCount(digit[3].length, module);
}

// ISBN-10 check character of the first nine digits.
char IsbnCheckCharacter(const std::string& digits) {
  int sum = 0;
  for (int k = 0; k < 9; ++k) sum += (k + 1) * (digits[k] - '0');
  const int check = sum % 11;
  return check == 10 ? 'X' : static_cast<char>('0' + check);
}

}  // namespace

HRESULT CGlintar::Decode(int width, int height, int bitsPerPixel, const BYTE* pixels, char16_t* text,
                         int textChars, int* kind, int* row) {
  // Each pixel's first three bytes are read, so a pixel must have three.
  if (!pixels || !kind || !row || width <= 0 || height <= 0 || bitsPerPixel < 24) return E_INVALIDARG;
  m_width = width;
  m_height = height;
  ConvertToGrey(pixels, bitsPerPixel / 8);
  *kind = 0;
  ClearText(text, textChars);

  std::vector<float> levels;
  std::vector<Run> runs;
  std::string digits;
  for (int y = kFirstRow; y < m_height - kBottomMargin; y += kRowStep) {
    if (!ScanRow(y, levels, runs)) continue;
    ClearText(text, textChars);
    const int found = DecodeRuns(runs, digits);
    *kind = found;
    *row = y;
    CopyText(digits, text, textChars);
    if (found != 0) return S_OK;
  }
  return E_FAIL;
}

void CGlintar::ConvertToGrey(const BYTE* pixels, int bytesPerPixel) {
  const std::size_t count = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
  m_grey.resize(count);
  const BYTE* pixel = pixels;
  for (std::size_t i = 0; i < count; ++i, pixel += bytesPerPixel) {
    m_grey[i] = static_cast<BYTE>(kGreyWeights.byte1[pixel[1]] + kGreyWeights.byte0[pixel[0]] +
                                  kGreyWeights.byte2[pixel[2]]);
  }
}

// Tests the contrast in the middle of row y and turns the row into runs of
// light and dark with sub-pixel lengths.
bool CGlintar::ScanRow(int y, std::vector<float>& levels, std::vector<Run>& runs) {
  if (m_grey.empty()) return false;
  const BYTE* line = m_grey.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);

  m_rowMaximum = 0;
  m_rowMinimum = 255;
  const int windowFrom = static_cast<int>(static_cast<float>(m_width) * m_windowStart);
  const int windowTo = static_cast<int>(static_cast<float>(m_width) * m_windowEnd);
  for (int x = windowFrom; x < windowTo; ++x) {
    m_rowMaximum = std::max<std::int32_t>(m_rowMaximum, line[x]);
    m_rowMinimum = std::min<std::int32_t>(m_rowMinimum, line[x]);
  }
  if (m_rowMaximum - m_rowMinimum < m_minimumContrast) return false;

  // Normalise to 0..1 by the window's range; the threshold lies halfway
  // between the mean light and the mean dark level of the whole row.
  const float range = static_cast<float>(m_rowMaximum - m_rowMinimum);
  levels.resize(static_cast<std::size_t>(m_width));
  float lightSum = 0, darkSum = 0;
  int lightCount = 0, darkCount = 0;
  for (int x = 0; x < m_width; ++x) {
    const float v = std::clamp(static_cast<float>(line[x] - m_rowMinimum) / range, 0.0f, 1.0f);
    levels[x] = v;
    if (v >= 0.5f) {
      lightSum += v;
      ++lightCount;
    } else {
      darkSum += v;
      ++darkCount;
    }
  }
  const float threshold = (lightSum / static_cast<float>(lightCount) + darkSum / static_cast<float>(darkCount)) / 2;

  // A pixel where the colour changes is shared between the two runs in
  // proportion to its brightness, which places edges to a fraction of a pixel.
  runs.clear();
  runs.push_back({kLight, kQuietZone});
  for (int x = 1; x < m_width; ++x) {
    const float v = levels[x];
    Run& last = runs.back();
    last.length += 1.0f;
    if (v > threshold) {
      if (last.colour == kDark) {
        last.length -= v;
        runs.push_back({kLight, v});
      }
    } else if (last.colour == kLight) {
      last.length -= 1.0f - v;
      runs.push_back({kDark, 1.0f - v});
    }
  }
  return runs.size() >= m_minimumRuns;
}

// Of all places where a symbol's guards fit, the one furthest right decides
// the row, so the search runs from the right and stops at the first.
int CGlintar::DecodeRuns(const std::vector<Run>& runs, std::string& digits) const {
  digits.clear();
  for (std::size_t i = runs.size() - m_minimumRuns + 1; i-- > 0;) {
    if (runs[i].colour != kLight) continue;
    float module = 0;
    if (GuardsPass(&runs[i], module)) return ReadSymbol(&runs[i], module, digits);
  }
  return 0;
}

// The eleven guard elements give the mean module width; each must lie within
// the tolerance of it, measured in whole pixels.
bool CGlintar::GuardsPass(const Run* symbol, float& module) const {
  float sum = 0;
  for (int k : kGuardRuns) sum += symbol[k].length;
  module = sum / 11.0f;
  for (int k : kGuardRuns) {
    const int offBy = static_cast<int>(module - symbol[k].length);
    // Written so that a zero module width (0 / 0) fails as well.
    if (!(static_cast<float>(std::abs(offBy)) / module < m_moduleTolerance)) return false;
  }
  return true;
}

int CGlintar::ReadSymbol(const Run* symbol, float module, std::string& digits) {
  int kind = GLINTARCODE_UPCA;
  ParityRow parities{};
  for (int k = 0; k < 6; ++k) {
    int digit = 0, parity = 0;
    if (LookupDigit(PatternAt(symbol + kLeftDigitsRun + 4 * k, module), true, digit, parity)) {
      digits += static_cast<char>('0' + digit);
      if (parity == 1) kind = GLINTARCODE_EAN13;
    }
    parities[k] = parity;
  }
  for (int k = 0; k < 6; ++k) {
    int digit = 0, parity = 0;
    if (LookupDigit(PatternAt(symbol + kRightDigitsRun + 4 * k, module), false, digit, parity))
      digits += static_cast<char>('0' + digit);
  }
  return AssembleCode(kind, parities, digits);
}

bool CGlintar::LookupDigit(int pattern, bool setBAllowed, int& digit, int& parity) {
  for (int value = 0; value < 10; ++value) {
    if (kSetA[value] == pattern || (setBAllowed && kSetB[value] == pattern)) {
      digit = value;
      parity = kSetA[value] == pattern ? 0 : 1;
      return true;
    }
  }
  return false;
}

// Puts the first digit of an EAN-13 in front, turns a "978" code into its
// ISBN-10 and answers 0 when the text has the wrong length for its kind.
int CGlintar::AssembleCode(int kind, const ParityRow& parities, std::string& digits) {
  if (kind == GLINTARCODE_EAN13) {
    const auto first = std::find(kFirstDigitParities.begin(), kFirstDigitParities.end(), parities);
    if (first != kFirstDigitParities.end())
      digits.insert(digits.begin(), static_cast<char>('0' + (first - kFirstDigitParities.begin())));
  }
  if (kind == GLINTARCODE_EAN13 && digits.size() == 13 && digits.starts_with("978")) {
    kind = GLINTARCODE_ISBN10;
    digits.erase(0, 3);
    digits[9] = IsbnCheckCharacter(digits);
  }
  if ((kind == GLINTARCODE_UPCA && digits.size() != 12) || (kind == GLINTARCODE_EAN13 && digits.size() != 13))
    return 0;
  return kind;
}

}  // namespace quorgl
