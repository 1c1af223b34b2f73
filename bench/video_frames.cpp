// One frame of the main menu's background loop as the layer's tick asks for it: decoding and the
// conversion into packed BGRA rows (the upload is the renderer's). A tick comes every 0.04 s and
// shares the frame with everything else on screen, so this must stay a small part of that.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "game/presentation/linux/AVVideoFrameExtractor.h"

namespace {

// The generated tree beside the build's executables: bench/ sits one folder below it.
std::string backgroundVideo() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    for (const auto& root : {exe.parent_path().parent_path(), exe.parent_path()}) {
        const auto path = root / "res" / "common" / "video" / "background.mp4";
        if (std::filesystem::is_regular_file(path, error)) return path.string();
    }
    return {};
}

void nextFrame(benchmark::State& state) {
    AVVideoFrameExtractor reader;
    if (!reader.loadVideoWithURL(backgroundVideo())) {
        state.SkipWithError("res/common/video/background.mp4 is missing: build the resources");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(reader.nextFrame());
    state.counters["width"] = reader.getVideoSize().width;
    state.counters["height"] = reader.getVideoSize().height;
}
BENCHMARK(nextFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
