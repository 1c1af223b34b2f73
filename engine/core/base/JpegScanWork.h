#pragma once
// The work a JPEG's scans give its reader, counted as libjpeg starts each scan. Every scan walks every
// block of the components it codes, however few bytes it holds, and libjpeg takes a first scan sent
// again, or a sequential file's component coded again, without a warning: a small file could make its
// reader walk the largest picture a hundred times over. A picture's scans may code SAMPLES_PER_PIXEL
// samples for each pixel of the largest picture the reader takes: a sample is a pixel of one
// component, so a component coded once over the whole picture at full resolution is one a pixel.
// libjpeg's own progression codes 14 for a colour picture at full resolution (8 with the colour halved
// both ways, 6 for grey): the bound leaves other encoders' progressions more than twice that at the
// largest size, and keeps any file to about one whole decode of it.
#include <cstdint>

struct jpeg_decompress_struct;

namespace dk {

class JpegScanWork {
public:
    static constexpr int64_t SAMPLES_PER_PIXEL = 32;

    // For a reader that takes pictures of at most `pixelsMax` pixels.
    explicit JpegScanWork(int64_t pixelsMax) : _samplesLeft(pixelsMax * SAMPLES_PER_PIXEL) {}

    // Called from libjpeg's progress monitor, which runs before each step of the input: the first
    // call that sees a scan counts its samples, padding blocks included. False from the scan whose
    // samples take the scans past the bound, before any of its data is read.
    bool admit(const jpeg_decompress_struct& info);

    // Whether the bound holds for the file's coding, known from its header (the start-of-frame marker)
    // before any scan is read: false when arithmetic-coded. The bound counts the blocks a scan walks;
    // what it decides in each block beyond that costs bytes with Huffman coding, so the file's size caps
    // it. Arithmetic coding makes a likely decision cost next to no bytes: a refinement scan decides all
    // 63 of a block's coefficients for almost nothing, and a file within every cap takes several whole
    // decodes of the largest picture. Nothing this game is sent is arithmetic-coded.
    static bool codingAdmitted(const jpeg_decompress_struct& info);

private:
    int64_t _samplesLeft;
    int _countedScan = 0;
};

}  // namespace dk
