// Processor time of the picture readers (the engine's image reader and the share picture's) on
// hostile files made on the spot: a 4096 x 4096 grey progressive JPEG whose last refinement scan is
// sent again N times (N = 100, 1,000, 3,000); 4096 x 4096 colour JPEGs (every component at full
// resolution, one colour) that send a first scan, or a sequential file's scan of one component, again
// N times: the most the scans' work bound takes, one more, and up to a hundred scans, beside
// libjpeg's own progression of a busy picture; and 64 x 64 PNGs whose compressed stream goes on past
// the rows (1 GiB of zeros in about 1 MiB, 4,000 MiB in 3.9 MiB). Prints, per file, its size, each
// reader's verdict and the processor time of the call.
//
// bench_hostile_pictures
// Needs the tests' support library (the files' builders): built with the tests.
#include <time.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/base/JpegScanWork.h"
#include "engine/renderer/images/Image.h"
#include "tests/support/ImageFixtures.h"
#include "varko/share/SharePicture.h"

namespace {

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void measure(const std::string& name, const dk::test::Bytes& file) {
    const auto time = [](const std::function<bool()>& decode, bool& read) {
        const double start = processSeconds();
        read = decode();
        return processSeconds() - start;
    };
    bool imageRead = false;
    const double image = time(
        [&] {
            dk::Image reader;
            return reader.initWithImageData(file.data(), static_cast<int64_t>(file.size()));
        },
        imageRead);
    bool shareRead = false;
    const double share =
        time([&] { return varko::SharePicture::decode(file.data(), file.size()) != nullptr; }, shareRead);
    std::printf("%-44s %9.2f KiB  image reader: %-7s %7.3f s CPU  share picture: %-7s %7.3f s CPU\n", name.c_str(),
                static_cast<double>(file.size()) / 1024.0, imageRead ? "read" : "refused", image,
                shareRead ? "read" : "refused", share);
    std::fflush(stdout);
}

}  // namespace

int main() {
    for (const int repeats : {100, 1000, 3000}) {
        measure("JPEG 4096 x 4096, " + std::to_string(repeats) + " repeated scans",
                dk::test::greyProgressiveJpeg(4096, 4096, dk::test::repeatedRefinementScans(repeats)));
    }
    measure("JPEG 4096 x 4096, an honest progression",
            dk::test::greyProgressiveJpeg(4096, 4096, dk::test::repeatedRefinementScans(0)));

    const int side = 4096;
    measure("JPEG 4096 x 4096 colour, libjpeg's progression",
            dk::test::makeProgressiveJpeg(side, side, dk::test::busyRgb(side, side)));
    const dk::test::Bytes flat(static_cast<size_t>(side) * side * 3, 120);
    // The bound counts a scan's samples: at full resolution, a component coded once over the whole
    // picture is one sample a pixel, of the SAMPLES_PER_PIXEL it allows.
    const int most = static_cast<int>(dk::JpegScanWork::SAMPLES_PER_PIXEL);
    const dk::test::Bytes firsts = dk::test::scriptedJpeg(
        side, side, flat, true, {{{0, 1, 2}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 0}, {{1}, 1, 63, 0, 0}, {{2}, 1, 63, 0, 0}});
    for (const int repeats : {(most - 6) / 3, (most - 6) / 3 + 1, 96}) {
        measure("JPEG colour, the DC scan " + std::to_string(repeats) + " times more",
                dk::test::repeatScan(firsts, 0, repeats));
    }
    for (const int repeats : {most - 6, most - 5, 96}) {
        measure("JPEG colour, Y's AC scan " + std::to_string(repeats) + " times more",
                dk::test::repeatScan(firsts, 1, repeats));
    }
    const dk::test::Bytes sequential =
        dk::test::scriptedJpeg(side, side, flat, false, {{{0}, 0, 63, 0, 0}, {{1}, 0, 63, 0, 0}, {{2}, 0, 63, 0, 0}});
    for (const int repeats : {most - 3, most - 2, 97}) {
        measure("JPEG colour sequential, Y " + std::to_string(repeats) + " times more",
                dk::test::repeatScan(sequential, 0, repeats));
    }
    for (const size_t mib : {1024, 4000}) {
        measure("PNG 64 x 64, " + std::to_string(mib) + " MiB after the rows", dk::test::surplusPng(64, 64, mib));
    }
    return 0;
}
