// The work bound of a JPEG's scans, met through libjpeg's own decoder with a small largest picture:
// a picture's scans may code 32 samples a pixel of the largest picture, counted as each scan starts.
#include "engine/core/base/JpegScanWork.h"

#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ImageFixtures.h"

namespace {

using dk::test::Bytes;
using dk::test::ColourJpegScan;

struct Failure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

struct Progress {
    jpeg_progress_mgr manager;
    dk::JpegScanWork work;
    int refused;
};

[[noreturn]] void fail(j_common_ptr info) { std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1); }

void quiet(j_common_ptr) {}

void countScan(j_common_ptr info) {
    auto* progress = reinterpret_cast<Progress*>(info->progress);
    const auto& decompress = *reinterpret_cast<j_decompress_ptr>(info);
    if (progress->work.admit(decompress)) return;
    progress->refused = decompress.input_scan_number;
    fail(info);
}

// Reads the whole file as the picture readers do, its scans counted for pictures of at most
// `pixelsMax` pixels: the number of the scan refused, 0 when the file was read whole, -1 when
// libjpeg itself could not read it.
int refusedScan(const Bytes& file, int64_t pixelsMax) {
    jpeg_decompress_struct info{};
    Failure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = fail;
    failure.manager.output_message = quiet;
    Progress progress{{}, dk::JpegScanWork(pixelsMax), 0};
    progress.manager.progress_monitor = countScan;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return progress.refused != 0 ? progress.refused : -1;
    }
    jpeg_create_decompress(&info);
    info.progress = &progress.manager;
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return 0;
}

// Whether the file's coding is admitted, told from its header alone; -1 when libjpeg could not read
// the header.
int codingAdmitted(const Bytes& file) {
    jpeg_decompress_struct info{};
    Failure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = fail;
    failure.manager.output_message = quiet;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return -1;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    const bool admitted = dk::JpegScanWork::codingAdmitted(info);
    jpeg_destroy_decompress(&info);
    return admitted ? 1 : 0;
}

// Every coefficient in one first scan: the DC ones of the three components together, then each
// component's AC ones. Sent again, a scan codes the same coefficients and libjpeg says nothing.
const std::vector<ColourJpegScan> kFirstScans = {
    {{0, 1, 2}, 0, 0, 0, 0}, {{0}, 1, 63, 0, 0}, {{1}, 1, 63, 0, 0}, {{2}, 1, 63, 0, 0}};
// A sequential file coding one component a scan.
const std::vector<ColourJpegScan> kComponentScans = {{{0}, 0, 63, 0, 0}, {{1}, 0, 63, 0, 0}, {{2}, 0, 63, 0, 0}};

TEST(JpegScanWork, AFilesScansMayCodeThirtyTwoSamplesAPixelOfTheLargestPicture) {
    static_assert(dk::JpegScanWork::SAMPLES_PER_PIXEL == 32);
    constexpr int kSide = 64;
    constexpr int64_t kLargest = int64_t{kSide} * kSide;
    const Bytes busy = dk::test::busyRgb(kSide, kSide);
    const Bytes firsts = dk::test::scriptedJpeg(kSide, kSide, busy, true, kFirstScans);
    const Bytes sequential = dk::test::scriptedJpeg(kSide, kSide, busy, false, kComponentScans);
    const Bytes quarter =
        dk::test::scriptedJpeg(kSide / 2, kSide / 2, dk::test::busyRgb(kSide / 2, kSide / 2), false, kComponentScans);
    const Bytes padded = dk::test::scriptedJpeg(57, 57, dk::test::busyRgb(57, 57), false, kComponentScans);
    struct Case {
        const char* name;
        Bytes file;
        int refused;  // the scan refused, 0: read whole
    };
    // Each case's samples a pixel of the largest picture in its name; a scan is refused as the count
    // passes 32.
    const Case cases[] = {
        {"libjpeg's progression, colour at full resolution: 14", dk::test::makeProgressiveJpeg(kSide, kSide, busy), 0},
        {"libjpeg's progression, colour halved: 8", dk::test::makeProgressiveJpeg(kSide, kSide, busy, true), 0},
        {"one sequential scan, colour halved: 2", dk::test::makeJpeg(kSide, kSide, false, busy), 0},
        {"every coefficient's first scan: 6", firsts, 0},
        {"the DC scan 8 times more: 30", dk::test::repeatScan(firsts, 0, 8), 0},
        {"the DC scan 9 times more: 33 at the last AC scan", dk::test::repeatScan(firsts, 0, 9), 13},
        {"Y's AC scan 26 times more: 32", dk::test::repeatScan(firsts, 1, 26), 0},
        {"Y's AC scan 27 times more: 33 at the last AC scan", dk::test::repeatScan(firsts, 1, 27), 31},
        {"the last AC scan 27 times more: 33 at its 27th copy", dk::test::repeatScan(firsts, 3, 27), 31},
        {"a scan a component: 3", sequential, 0},
        {"Y 29 times more: 32", dk::test::repeatScan(sequential, 0, 29), 0},
        {"Y 30 times more: 33 at the last component", dk::test::repeatScan(sequential, 0, 30), 33},
        {"a quarter of the largest, Y 125 times more: 32", dk::test::repeatScan(quarter, 0, 125), 0},
        {"a quarter of the largest, Y 126 times more: 32.25", dk::test::repeatScan(quarter, 0, 126), 129},
        {"57 x 57, padded to 64 x 64, Y 29 times more: 32", dk::test::repeatScan(padded, 0, 29), 0},
        {"57 x 57, padded to 64 x 64, Y 30 times more: 33", dk::test::repeatScan(padded, 0, 30), 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        EXPECT_EQ(refusedScan(c.file, kLargest), c.refused);
    }
}

// The bound scales with the largest picture: what one reader refuses, a reader of pictures twice as
// large takes.
TEST(JpegScanWork, TheBoundIsThatOfTheLargestPicture) {
    const Bytes sequential = dk::test::scriptedJpeg(64, 64, dk::test::busyRgb(64, 64), false, kComponentScans);
    const Bytes file = dk::test::repeatScan(sequential, 0, 30);
    EXPECT_EQ(refusedScan(file, 64 * 64), 33);
    EXPECT_EQ(refusedScan(file, 64 * 64 * 2), 0);
    EXPECT_EQ(refusedScan(dk::test::repeatScan(sequential, 0, 61), 64 * 64 * 2), 0);  // 64 scans
    EXPECT_EQ(refusedScan(dk::test::repeatScan(sequential, 0, 62), 64 * 64 * 2), 65);
}

// Arithmetic coding is not admitted, sequential or progressive, and Huffman coding is; libjpeg itself
// reads every one of these files, so a reader refusing one refuses it for its coding alone.
TEST(JpegScanWork, ArithmeticCodingIsNotAdmitted) {
    constexpr int kSide = 64;
    const Bytes busy = dk::test::busyRgb(kSide, kSide);
    struct Case {
        const char* name;
        Bytes file;
        int admitted;
    };
    const Case cases[] = {
        {"Huffman, sequential", dk::test::makeJpeg(kSide, kSide, false, busy), 1},
        {"Huffman, progressive", dk::test::makeProgressiveJpeg(kSide, kSide, busy), 1},
        {"arithmetic, sequential", dk::test::makeArithmeticJpeg(kSide, kSide, busy, false), 0},
        {"arithmetic, progressive", dk::test::makeArithmeticJpeg(kSide, kSide, busy, true), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codingAdmitted(c.file), c.admitted);
        EXPECT_EQ(refusedScan(c.file, int64_t{kSide} * kSide), 0);
    }
}

}  // namespace
