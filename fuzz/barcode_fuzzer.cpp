// The barcode decoder: a camera frame of 24 bits per pixel whose rows all
// carry the input as grey levels, one byte a pixel.
#include <vector>

#include "IGlintar.h"
#include "fuzz_support.h"

namespace {
IGlintar* decoder = nullptr;
constexpr int kHeight = 112;  // rows 50 and 62 are read
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  decoder = fuzz::Create<IGlintar>(u"QuorGL", u"IGlintar");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 4096) return 0;
  const int width = static_cast<int>(size);
  std::vector<BYTE> frame(size * 3 * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (std::size_t x = 0; x < size; ++x)
      for (int c = 0; c < 3; ++c) frame[(static_cast<std::size_t>(y) * size + x) * 3 + c] = data[x];
  char16_t text[32];
  int kind = 0, row = -1;
  decoder->Decode(width, kHeight, 24, frame.data(), text, 32, &kind, &row);
  return 0;
}
