/*
 * Counts the samples each JPEG scan walks against a budget derived from the largest picture. admit
 * subtracts each scan's samples once, for example one component of 2x2 blocks costs 4 × 64 = 256.
 */
#include "engine/core/base/JpegScanWork.h"

// jpeglib.h needs size_t and FILE declared first.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace dk {

bool JpegScanWork::admit(const jpeg_decompress_struct& info) {
    if (info.input_scan_number != _countedScan) {
        _countedScan = info.input_scan_number;
        for (int i = 0; i < info.comps_in_scan; ++i) {
            const jpeg_component_info& component = *info.cur_comp_info[i];
            _samplesLeft -= int64_t{component.width_in_blocks} * component.height_in_blocks * DCTSIZE2;
        }
    }
    return _samplesLeft >= 0;
}

bool JpegScanWork::codingAdmitted(const jpeg_decompress_struct& info) { return !info.arith_code; }

}  // namespace dk
