/*
 * Decodes one frame per Decode call: the frame becomes grey values, chosen rows become runs of
 * light and dark, and runs whose guards fit become digits and a kind. The grey buffer, size and
 * row extremes are members rewritten as a frame is read, so one object can't serve two threads at
 * once.
 */
#pragma once
// The barcode decoder object.
#include <cstdint>
#include <string>
#include <vector>

#include "IGlintar.h"
#include "Symbology.h"

namespace quorgl {

// One stretch of like pixels in a row; lengths carry fractions at the edges.
struct Run {
  std::int32_t colour;  // 1 light, 0 dark
  float length;
};

class CGlintar : public IGlintar, public CQuorObjectRoot {
public:
  HRESULT Decode(int width, int height, int bitsPerPixel, const BYTE* pixels, char16_t* text, int textChars,
                 int* kind, int* row) override;

private:
  void ConvertToGrey(const BYTE* pixels, int bytesPerPixel);
  bool ScanRow(int y, std::vector<float>& levels, std::vector<Run>& runs);
  int DecodeRuns(const std::vector<Run>& runs, std::string& digits) const;
  bool GuardsPass(const Run* symbol, float& module) const;
  static int ReadSymbol(const Run* symbol, float module, std::string& digits);
  static bool LookupDigit(int pattern, bool setBAllowed, int& digit, int& parity);
  static int AssembleCode(int kind, const ParityRow& parities, std::string& digits);

  std::vector<BYTE> m_grey;
  std::int32_t m_width = 0;
  std::int32_t m_height = 0;
  std::int32_t m_rowMaximum = 0;
  std::int32_t m_rowMinimum = 0;
  float m_moduleTolerance = 0.35f;
  float m_windowStart = 0.33f;
  float m_windowEnd = 0.66f;
  std::uint16_t m_minimumContrast = 128;
  // One light run in front plus the 59 elements of a symbol (3 + 24 + 5 + 24 + 3). DecodeRuns
  // subtracts it from the run count, so shorter rows must be turned away first.
  std::uint16_t m_minimumRuns = 60;
};

}  // namespace quorgl
