// The generated particle lists: every key the particle format reads is there with a number of the
// right kind, the emitter values make a system that emits something visible, and the texture,
// named or embedded, decodes to a non-empty image.
#include "game/gui/XJScreenResourceNames.h"
#include "game/match/model/XJMatchResourceNames.h"
#include "tests/tools/art/GeneratedResources.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>
#include <string_view>
#include <vector>

#include <fstream>
#include <iterator>

// The match's particle lists and the screens' ones.
inline std::vector<std::string_view> allParticleLists() {
    // The match's lists come first, then the screens'; nothing removes a name present in both.
    std::vector<std::string_view> all(XJMatchResourceNames::kParticleLists.begin(),
                                      XJMatchResourceNames::kParticleLists.end());
    all.insert(all.end(), XJScreenResourceNames::kParticleLists.begin(), XJScreenResourceNames::kParticleLists.end());
    return all;
}

namespace {

using dk::test::PlistValue;

// Keys every list needs whatever its emitter mode; each must be present and numeric.
const char* const kCommonKeys[] = {"maxParticles",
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
// Extra keys required only when emitterType is 0.
const char* const kGravityKeys[] = {"gravityx",
                                    "gravityy",
                                    "speed",
                                    "speedVariance",
                                    "radialAcceleration",
                                    "radialAccelVariance",
                                    "tangentialAcceleration",
                                    "tangentialAccelVariance"};
// Extra keys required only when emitterType is 1.
const char* const kRadiusKeys[] = {"maxRadius",         "maxRadiusVariance", "minRadius",
                                   "minRadiusVariance", "rotatePerSecond",   "rotatePerSecondVariance"};

// A missing key and text that strtod cannot convert both read as 0, so the range checks below fail
// on them instead of dereferencing null.
double number(const PlistValue& list, const char* key) {
    const PlistValue* v = list.find(key);
    return v ? std::strtod(v->text.c_str(), nullptr) : 0;
}

// Each character adds 6 bits to acc, and whenever 8 or more are pending the oldest 8 become a
// byte: four characters make 24 bits, emitted as three bytes after the second, third and fourth
// characters. Older bits shift out of the 32-bit unsigned value without affecting the output,
// since only the low bits are ever read.
std::vector<uint8_t> base64Decode(const std::string& s, bool& ok) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    // The length must be a multiple of 4, padding included; any character outside the alphabet,
    // whitespace and line breaks among them, clears ok and returns nothing.
    ok = s.size() % 4 == 0;
    for (char c : s) {
        // Padding ends decoding: one '=' leaves 18 bits, so two bytes come from the last group,
        // and anything after it is ignored.
        if (c == '=') break;
        int v = value(c);
        if (v < 0) {
            ok = false;
            return {};
        }
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // bits holds the count of still-unused low bits, so shifting by it brings the oldest 8
            // to the bottom and the cast keeps just those.
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    return out;
}

// zlib or gzip stream, as the particle loader accepts.
bool inflateAny(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    // A zeroed z_stream leaves zlib its default allocator; window bits 15 plus 32 make inflate
    // detect a zlib or gzip header by itself.
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    int rc = Z_OK;
    uint8_t buf[16384];
    // Z_OK means more to do; Z_STREAM_END ends a complete stream, while truncated or corrupt input
    // ends the loop with an error code.
    while (rc == Z_OK) {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Whatever the round produced is appended, even on the round that fails.
        out.insert(out.end(), buf, buf + (sizeof buf - zs.avail_out));
    }
    inflateEnd(&zs);
    // Only a complete stream counts; bytes after its end are not checked.
    return rc == Z_STREAM_END;
}

// Decodes a PNG and counts its visible pixels; -1 when it does not decode.
long visiblePixels(const std::vector<uint8_t>& png) {
    // The simplified libpng API needs the version set before the header is read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return -1;
    // Converting to RGBA puts alpha at byte 3 of every pixel whatever the file's colour type.
    image.format = PNG_FORMAT_RGBA;
    // The buffer size is computed after the format is chosen, since PNG_IMAGE_SIZE depends on it.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A stride of 0 means tightly packed rows; no colour map is needed for RGBA.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
    long visible = 0;
    // A pixel counts only with alpha above 8 of 255, so near-transparent fringes alone do not make
    // a texture visible.
    for (size_t i = 3; i < pixels.size(); i += 4) visible += pixels[i] > 8;
    return visible;
}

// Each parameter is a list path relative to the resource folder.
class ParticleListTest : public ::testing::TestWithParam<std::string_view> {};

TEST_P(ParticleListTest, HasEveryKeyAndAVisibleTexture) {
    auto path = dk::test::resDir() / std::string(GetParam());
    PlistValue list;
    std::string error;
    ASSERT_TRUE(dk::test::readPlist(path, list, error)) << error;

    for (const char* key : kCommonKeys) {
        const PlistValue* v = list.find(key);
        ASSERT_TRUE(v) << key << " missing";
        EXPECT_TRUE(v->isNumber()) << key << " is a " << v->kind;
    }
    // The first loop asserted each of these exists, so find returns non-null here; plist integers
    // and reals are different kinds, and these four must be integers.
    for (const char* key : {"maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination"})
        EXPECT_EQ(list.find(key)->kind, "integer") << key;

    const int mode = static_cast<int>(number(list, "emitterType"));
    ASSERT_TRUE(mode == 0 || mode == 1) << "emitterType " << mode;
    // Gravity mode also needs rotationIsDir as a plist boolean, whose kind is the element name
    // true or false.
    if (mode == 0) {
        for (const char* key : kGravityKeys) EXPECT_TRUE(list.find(key) && list.find(key)->isNumber()) << key;
        const PlistValue* dir = list.find("rotationIsDir");
        EXPECT_TRUE(dir && (dir->kind == "true" || dir->kind == "false")) << "rotationIsDir";
    } else {
        for (const char* key : kRadiusKeys) EXPECT_TRUE(list.find(key) && list.find(key)->isNumber()) << key;
    }

    // A system that emits and shows something: capacity, life, size and an opaque colour somewhere.
    EXPECT_GT(number(list, "maxParticles"), 0);
    EXPECT_GT(number(list, "particleLifespan"), 0);
    // Strictly greater: a lifespan of 1 with variance 0.4 passes, 0.5 with variance 0.5 fails.
    EXPECT_GT(number(list, "particleLifespan"), number(list, "particleLifespanVariance"));
    EXPECT_GT(number(list, "startParticleSize"), 0);
    // Alpha and its variance are summed: 0.2 plus 0.2 passes, 0.3 plus 0 does not.
    EXPECT_GT(number(list, "startColorAlpha") + number(list, "startColorVarianceAlpha"), 0.3);
    const double duration = number(list, "duration");
    // -1 is the one non-positive duration allowed; 0 fails.
    EXPECT_TRUE(duration == -1 || duration > 0) << "duration " << duration;
    // Only the base colours are held to 0..1; the variance channels are not checked.
    for (const char* c : {"startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha", "finishColorRed",
                          "finishColorGreen", "finishColorBlue", "finishColorAlpha"}) {
        EXPECT_GE(number(list, c), 0) << c;
        EXPECT_LE(number(list, c), 1) << c;
    }
    // Accepts 0, 1 and 768 through 776 (0x300 to 0x308); 770 passes, while 2 or 0x309 fails.
    auto validBlend = [](double f) { return f == 0 || f == 1 || (f >= 0x300 && f <= 0x308); };
    EXPECT_TRUE(validBlend(number(list, "blendFuncSource")));
    EXPECT_TRUE(validBlend(number(list, "blendFuncDestination")));

    // A non-empty textureFileName names a file; an empty one means the picture is embedded in
    // textureImageData. Only the name key is required to exist.
    const PlistValue* file = list.find("textureFileName");
    const PlistValue* data = list.find("textureImageData");
    ASSERT_TRUE(file) << "textureFileName missing";
    std::vector<uint8_t> png;
    if (!file->text.empty()) {
        // Resolved beside the list, as the loader does for a name without a folder.
        EXPECT_EQ(file->text.find('/'), std::string::npos);
        // The name is joined to the list's own folder and read as raw bytes.
        std::ifstream in(path.parent_path() / file->text, std::ios::binary);
        ASSERT_TRUE(in) << file->text << " missing";
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        ASSERT_TRUE(data && !data->text.empty()) << "no texture at all";
        bool ok = false;
        // Embedded data goes through base64, then zlib or gzip inflate, then the same PNG decode
        // as a named file.
        auto packed = base64Decode(data->text, ok);
        ASSERT_TRUE(ok) << "textureImageData is not base64";
        ASSERT_TRUE(inflateAny(packed, png)) << "textureImageData does not inflate";
    }
    long visible = visiblePixels(png);
    ASSERT_GE(visible, 0) << "texture does not decode";
    // More than 20 pixels above the alpha threshold.
    EXPECT_GT(visible, 20) << "texture is empty";
}

// The test name is the path between the first '/' and the first '.', so "fx/smoke.plist" becomes
// smoke; with no '/', npos plus 1 wraps to 0 and the name runs from the start. Two lists with the
// same base name would clash.
INSTANTIATE_TEST_SUITE_P(AllLists, ParticleListTest, ::testing::ValuesIn(allParticleLists()), [](const auto& info) {
    std::string name(info.param);
    return name.substr(name.find('/') + 1, name.find('.') - name.find('/') - 1);
});

// Checks the lists as a whole; one list may count for both forms.
TEST(ParticleLists, BothTextureFormsAppear) {
    int named = 0, embedded = 0;
    for (std::string_view name : allParticleLists()) {
        PlistValue list;
        std::string error;
        ASSERT_TRUE(dk::test::readPlist(dk::test::resDir() / std::string(name), list, error)) << error;
        const PlistValue* file = list.find("textureFileName");
        if (file && !file->text.empty()) ++named;
        // Presence of the key is enough here, even with empty text.
        if (list.find("textureImageData")) ++embedded;
    }
    EXPECT_GE(named, 1);
    EXPECT_GE(embedded, 1);
}

}  // namespace
