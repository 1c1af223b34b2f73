#pragma once
// The substitute opponents' pictures: a friendly character, a basketball with a face or a team-style
// emblem, drawn with cairo from a seed, and the JPEG encoding they are stored in.
#include <cairo.h>

#include <cstdint>
#include <vector>

namespace dktools {

// A new opaque size x size surface (the caller destroys it) holding the avatar of the seed. Its
// figure stays inside the inscribed circle, which is what a round avatar frame shows.
cairo_surface_t* drawAvatar(uint64_t seed, int size);

// Baseline JPEG without chroma subsampling (clean edges on flat colours); false on failure.
bool encodeJpeg(cairo_surface_t* surface, int quality, std::vector<uint8_t>& out);

// The JPEG decoded into a new RGB24 surface (the caller destroys it); null when it does not decode.
cairo_surface_t* decodeJpeg(const std::vector<uint8_t>& bytes);

}  // namespace dktools
