// The distance field of one glyph: two anti-aliased distance transforms over the glyph and its
// 3-pixel spread. A distance-field atlas pays this once per new glyph, inside the frame that first
// shows it, so it bounds how many new glyphs a frame can take.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/text/FontFreeType.h"

namespace {

// A ring, anti-aliased at its edges: like a round glyph of side n.
std::vector<unsigned char> ring(int n) {
    std::vector<unsigned char> pixels(std::size_t(n) * n);
    const float centre = (n - 1) / 2.0f, outer = n * 0.45f, inner = n * 0.25f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float r = std::hypot(x - centre, y - centre);
            const float coverage = std::fmin(std::fmax(std::fmin(outer - r, r - inner) + 0.5f, 0.0f), 1.0f);
            pixels[std::size_t(y) * n + x] = static_cast<unsigned char>(coverage * 255.0f);
        }
    return pixels;
}

void makeDistanceField(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<unsigned char> glyph = ring(n);
    for (auto _ : state) {
        std::vector<unsigned char> field = dk::FontFreeType::makeDistanceField(glyph.data(), n, n);
        benchmark::DoNotOptimize(field.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(makeDistanceField)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
