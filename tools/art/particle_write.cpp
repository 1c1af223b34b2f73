// Writes one particle property list from a small source file of "key value" lines, plus its
// texture rasterised from an SVG: either as a PNG beside the list ("embed no") or compressed
// (gzip), base64-encoded and stored in the list itself ("embed yes").
//
// dk_particle_write SOURCE.txt OUT_DIR
#include "tools/art/PlistWriter.h"
#include "tools/art/Raster.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace dktools;

namespace {

// Keys every list needs, whatever its emitter mode, then the keys of each mode.
const std::vector<std::string> kCommonKeys = {"maxParticles",
                                              "angle",
                                              "angleVariance",
                                              "duration",
                                              "blendFuncSource",
                                              "blendFuncDestination",
                                              "startColorRed",
                                              "startColorGreen",
                                              "startColorBlue",
                                              "startColorAlpha",
                                              "startColorVarianceRed",
                                              "startColorVarianceGreen",
                                              "startColorVarianceBlue",
                                              "startColorVarianceAlpha",
                                              "finishColorRed",
                                              "finishColorGreen",
                                              "finishColorBlue",
                                              "finishColorAlpha",
                                              "finishColorVarianceRed",
                                              "finishColorVarianceGreen",
                                              "finishColorVarianceBlue",
                                              "finishColorVarianceAlpha",
                                              "startParticleSize",
                                              "startParticleSizeVariance",
                                              "finishParticleSize",
                                              "finishParticleSizeVariance",
                                              "sourcePositionx",
                                              "sourcePositiony",
                                              "sourcePositionVariancex",
                                              "sourcePositionVariancey",
                                              "rotationStart",
                                              "rotationStartVariance",
                                              "rotationEnd",
                                              "rotationEndVariance",
                                              "emitterType",
                                              "particleLifespan",
                                              "particleLifespanVariance"};
// Keys that are also required when emitterType is 0.
const std::vector<std::string> kGravityKeys = {"gravityx",
                                               "gravityy",
                                               "speed",
                                               "speedVariance",
                                               "radialAcceleration",
                                               "radialAccelVariance",
                                               "tangentialAcceleration",
                                               "tangentialAccelVariance",
                                               "rotationIsDir"};
// Keys that are also required when emitterType is 1.
const std::vector<std::string> kRadiusKeys = {"maxRadius",         "maxRadiusVariance", "minRadius",
                                              "minRadiusVariance", "rotatePerSecond",   "rotatePerSecondVariance"};
// Values of these keys are written as integer elements after a numeric check; yCoordFlipped is
// optional because no required list names it.
const std::set<std::string> kIntegerKeys = {"maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination",
                                            "yCoordFlipped"};
// Values of these keys are written as booleans: "true" or "1" gives true, and anything else gives
// false.
const std::set<std::string> kBoolKeys = {"rotationIsDir"};

// Turns each three input bytes into four 6-bit indices into t, e.g. bytes 0x01 0x02 0x03 make v =
// 0x010203, which gives indices 0, 16, 8 and 3; empty input gives an empty string.
std::string base64(const std::vector<uint8_t>& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Writing the test as i + 2 < size keeps the loop to whole triples without underflowing on
    // inputs shorter than two bytes.
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += t[(v >> 6) & 63];
        out += t[v & 63];
    }
    // After the loop 0, 1 or 2 bytes remain: one byte gives two characters plus "==", two give
    // three characters plus "=".
    if (i + 1 == in.size()) {
        uint32_t v = in[i] << 16;
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += t[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool gzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    z_stream zs{};
    // windowBits 15 + 16 makes zlib write a gzip header and trailer instead of the zlib wrapper;
    // best compression with memory level 9 favours size over speed.
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // The buffer is sized from deflateBound plus slack, so a single deflate call with Z_FINISH can
    // write the whole stream, and only Z_STREAM_END counts as success.
    out.resize(deflateBound(&zs, in.size()) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    // Trims to the bytes actually written; out is resized even on failure, so callers use it only
    // when this returns true.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END;
}

// Passes only if strtod consumes the whole string: "1.5" and "-2" pass, but "1.5x" and "" do not.
bool isNumber(const std::string& s) {
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

}  // namespace

// Reads and checks the whole source, then renders the texture, then writes the list. List keys go
// in source order, followed by the texture entries. Usage errors exit with 2 and every other
// failure exits with 1. With embed no, the PNG is written before the list.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE.txt OUT_DIR\n", argv[0]);
        return 2;
    }
    std::filesystem::path source(argv[1]);
    std::string outDir = argv[2];
    // Both outputs take the source file's stem as their name, e.g. fire.txt gives fire.plist and
    // fire.png in OUT_DIR.
    std::string listName = source.stem().string();
    std::ifstream in(source);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    std::map<std::string, std::string> values;
    std::vector<std::string> order;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Everything from # on is ignored, so blank and comment-only lines yield no key and are
        // skipped.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::string key, value, extra;
        if (!(ls >> key)) continue;
        // Exactly two whitespace-separated fields are allowed, so a value cannot contain spaces.
        if (!(ls >> value) || (ls >> extra)) {
            std::fprintf(stderr, "%s:%d: expected \"key value\"\n", argv[1], lineNo);
            return 1;
        }
        // A repeated key is an error rather than the later line winning.
        if (values.count(key)) {
            std::fprintf(stderr, "%s:%d: %s given twice\n", argv[1], lineNo, key.c_str());
            return 1;
        }
        values[key] = value;
        // order keeps the source order for output, because the map alone would sort the keys.
        order.push_back(key);
    }

    std::vector<std::string> required = kCommonKeys;
    // emitterType must be exactly "0" or "1"; a missing key gives an empty mode, and both that and
    // a value like "00" take the error branch.
    const std::string mode = values.count("emitterType") ? values["emitterType"] : "";
    if (mode == "0")
        required.insert(required.end(), kGravityKeys.begin(), kGravityKeys.end());
    else if (mode == "1")
        required.insert(required.end(), kRadiusKeys.begin(), kRadiusKeys.end());
    else {
        std::fprintf(stderr, "%s: emitterType must be 0 or 1\n", argv[1]);
        return 1;
    }
    for (const std::string& k : required)
        if (!values.count(k)) {
            std::fprintf(stderr, "%s: missing %s\n", argv[1], k.c_str());
            return 1;
        }
    // texture and embed are required, yet neither is written to the list as a key of its own.
    if (!values.count("texture") || !values.count("embed")) {
        std::fprintf(stderr, "%s: needs \"texture FILE.svg\" and \"embed yes|no\"\n", argv[1]);
        return 1;
    }

    Image tex;
    std::string error;
    // The texture path is taken relative to the source file's folder, not the working directory.
    std::filesystem::path svg = source.parent_path() / values["texture"];
    // Scale 1 gives one pixel per point of the SVG's intrinsic size.
    if (!rasterizeSvg(svg.string(), 1.0, tex, error)) {
        std::fprintf(stderr, "%s: %s\n", svg.string().c_str(), error.c_str());
        return 1;
    }
    // Spreads colour up to two pixels out from the drawn area before encoding.
    bleedColour(tex, 2);
    std::vector<uint8_t> png;
    if (!encodePng(tex, png)) {
        std::fprintf(stderr, "%s: cannot encode the texture\n", argv[1]);
        return 1;
    }
    // Any embed value other than "yes" is treated as no.
    const bool embed = values["embed"] == "yes";

    PlistWriter p;
    p.beginDict();
    for (const std::string& k : order) {
        if (k == "texture" || k == "embed") continue;
        const std::string& v = values[k];
        p.key(k);
        if (kBoolKeys.count(k)) {
            p.boolean(v == "true" || v == "1");
        } else if (kIntegerKeys.count(k)) {
            if (!isNumber(v)) {
                std::fprintf(stderr, "%s: %s must be a number\n", argv[1], k.c_str());
                return 1;
            }
            p.integer(std::stoll(v));
        } else if (isNumber(v)) {
            p.real(std::strtod(v.c_str(), nullptr));
        } else {
            p.string(v);
        }
    }
    // textureFileName is always written after all source keys; in the embedded case
    // textureImageData follows it.
    p.key("textureFileName");
    if (embed) {
        // No file of that name ships, so the loader falls back to the embedded image.
        p.string("");
        // The PNG bytes are gzip-compressed and then base64-encoded so they fit in a string
        // element.
        std::vector<uint8_t> packed;
        if (!gzip(png, packed)) {
            std::fprintf(stderr, "%s: cannot compress the texture\n", argv[1]);
            return 1;
        }
        p.key("textureImageData");
        p.string(base64(packed));
    } else {
        p.string(listName + ".png");
        // With embed no, the PNG is written to OUT_DIR next to where the list will go, before the
        // list is saved.
        if (!writeFileAtomically(outDir + "/" + listName + ".png", png.data(), png.size())) {
            std::fprintf(stderr, "%s: cannot write the texture\n", argv[1]);
            return 1;
        }
    }
    p.endDict();
    // The list is written last, through a temporary file that is renamed into place.
    if (!p.save(outDir + "/" + listName + ".plist")) {
        std::fprintf(stderr, "%s: cannot write the list\n", argv[1]);
        return 1;
    }
    return 0;
}
