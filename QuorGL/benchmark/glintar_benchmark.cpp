// Frames per second the decoder reads from 640 x 480 webcam frames.
#include <benchmark/benchmark.h>

#include "IGlintar.h"
#include "symbol_painter.h"

namespace {

void DecodeFrames(benchmark::State& state, const symbols::Scene& scene) {
  IGlintar* decoder = nullptr;
  if (QuorCreate(u"QuorGL", u"IGlintar", &decoder) != S_OK) {
    state.SkipWithError("QuorGL.so not found");
    return;
  }
  const std::vector<BYTE> pixels = symbols::Paint(scene);
  char16_t text[260];
  int kind = 0, row = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        decoder->Decode(scene.width, scene.height, scene.bitsPerPixel, pixels.data(), text, 260, &kind, &row));
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  decoder->Release();
}

// A symbol low in the picture: every row above it is scanned first.
void BM_DecodeSymbolNearBottom(benchmark::State& state) {
  symbols::Scene scene;
  scene.symbols.push_back({symbols::Ean13Elements("4006381333931"), 120.4, 2.5, 400, 440});
  scene.blurRadius = 1;
  scene.noise = 12;
  DecodeFrames(state, scene);
}

// Stripes with contrast but no symbol: every row is scanned and fails.
void BM_DecodeNoSymbol(benchmark::State& state) {
  symbols::Scene scene;
  std::vector<int> stripes(200, 1);
  scene.symbols.push_back({stripes, 0, 3.2});
  scene.noise = 12;
  DecodeFrames(state, scene);
}

BENCHMARK(BM_DecodeSymbolNearBottom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeNoSymbol)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
