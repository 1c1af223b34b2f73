// Arbitrary bytes through the video frame reader, as the file it opens: it either refuses them or
// delivers whole frames of the size it announced, through the end of the file, the restart from the
// beginning and the restart after a failure.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/presentation/linux/AVVideoFrameExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a path: a file in memory, reached through /proc.
    static const int fd = memfd_create("video_reader_fuzz", 0);
    if (fd < 0) std::abort();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);

    AVVideoFrameExtractor reader;
    if (!reader.loadVideoWithURL(path)) {
        if (reader.isReading() || reader.nextFrame() != nullptr) std::abort();
        return 0;
    }
    const int width = static_cast<int>(reader.getVideoSize().width);
    const int height = static_cast<int>(reader.getVideoSize().height);
    if (width <= 0 || height <= 0 || width > AVVideoFrameExtractor::kMaxSide ||
        height > AVVideoFrameExtractor::kMaxSide)
        std::abort();
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    volatile std::uint8_t sum = 0;
    for (int call = 0; call < 12; ++call) {
        if (call == 6) reader.cancelReading();
        const std::uint8_t* frame = reader.nextFrame();
        if (!frame) continue;
        // Every byte of the frame is the reader's own (the sanitizer checks the reads).
        for (std::size_t i = 0; i < bytes; i += 61) sum = sum + frame[i];
        sum = sum + frame[bytes - 1];
    }
    return 0;
}
