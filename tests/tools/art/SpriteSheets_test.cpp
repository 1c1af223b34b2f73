// The generated sprite sheets: every frame lies inside its texture, frames keep 2 px apart,
// trimmed frames are tight and not empty, both resolutions agree, and every frame name the match
// refers to exists in exactly one sheet.
#include "game/gui/XJScreenResourceNames.h"
#include "game/match/model/XJMatchResourceNames.h"
#include "tests/tools/art/GeneratedResources.h"

#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace {

using dk::test::PlistValue;

// The match's sheet names; each is loaded at both resolutions.
constexpr const auto& kSheets = XJMatchResourceNames::kSheets;
// Folder names under the resource folder, one per resolution.
const char* const kResolutions[] = {"hd", "sd"};
// Minimum gap in texture pixels between any two frames, the same at both resolutions.
constexpr int kPadding = 2;

// One frame: its rectangle in the texture, truncated to whole pixels, its offset kept fractional
// because half pixels occur (for example -1.5), and the untrimmed size. rotated starts true but
// loadSheet always overwrites it.
struct Frame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    double offsetX = 0, offsetY = 0;
    int sourceW = 0, sourceH = 0;
    bool rotated = true;
};

// The decoded texture with its frames; pixels are rows of 4 bytes, so in a 100-wide sheet alpha(2,
// 1) reads byte (1 * 100 + 2) * 4 + 3 = 411. There is no bounds check, so callers stay inside the
// sheet.
struct Sheet {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::vector<Frame> frames;
    uint8_t alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

// Loads one sheet; reports the first structural problem through gtest and returns false.
bool loadSheet(const std::string& resolution, const std::string& name, Sheet& sheet) {
    // Reads <resolution>/<name>.plist and <name>.webp from the resource folder; structural
    // problems stop the load and return false.
    auto dir = dk::test::resDir() / resolution;
    PlistValue root;
    std::string error;
    if (!dk::test::readPlist(dir / (name + ".plist"), root, error)) {
        ADD_FAILURE() << error;
        return false;
    }
    const PlistValue* meta = root.find("metadata");
    const PlistValue* frames = root.find("frames");
    if (!meta || meta->kind != "dict" || !frames || frames->kind != "dict") {
        ADD_FAILURE() << name << ": needs the dictionaries \"frames\" and \"metadata\"";
        return false;
    }
    const PlistValue* format = meta->find("format");
    // Non-fatal: a wrong format is reported but loading continues.
    EXPECT_TRUE(format && format->kind == "integer" && format->text == "2") << name << ": sheet format 2";
    const PlistValue* size = meta->find("size");
    // The size text must parse to exactly a width and a height.
    std::vector<double> sz = size ? dk::test::geometryNumbers(size->text) : std::vector<double>{};
    if (sz.size() != 2) {
        ADD_FAILURE() << name << ": metadata size missing or malformed";
        return false;
    }

    std::ifstream in(dir / (name + ".webp"), std::ios::binary);
    // A missing file leaves bytes empty, which the decoder rejects, so it is reported as not
    // decoding.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    // The decoder allocates the pixels; they are copied into the sheet and released at once, so
    // the sheet owns its copy.
    uint8_t* pixels = WebPDecodeRGBA(bytes.data(), bytes.size(), &w, &h);
    if (!pixels) {
        ADD_FAILURE() << name << ".webp does not decode";
        return false;
    }
    sheet.width = w;
    sheet.height = h;
    sheet.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    WebPFree(pixels);
    // The metadata size must match the decoded texture exactly.
    EXPECT_EQ(sz[0], w) << name << ": metadata width";
    EXPECT_EQ(sz[1], h) << name << ": metadata height";

    // keyOrder keeps the plist's order, so frames come out in file order, which the pair loops and
    // failure messages follow.
    for (const std::string& key : frames->keyOrder) {
        const PlistValue& f = frames->dict.at(key);
        Frame fr;
        fr.name = key;
        const PlistValue* rect = f.find("frame");
        const PlistValue* offset = f.find("offset");
        const PlistValue* source = f.find("sourceSize");
        const PlistValue* rotated = f.find("rotated");
        auto r = rect ? dk::test::geometryNumbers(rect->text) : std::vector<double>{};
        auto o = offset ? dk::test::geometryNumbers(offset->text) : std::vector<double>{};
        auto s = source ? dk::test::geometryNumbers(source->text) : std::vector<double>{};
        // All four keys are required; the first incomplete frame stops the whole load.
        if (r.size() != 4 || o.size() != 2 || s.size() != 2 || !rotated) {
            ADD_FAILURE() << name << "/" << key << ": frame, offset, rotated and sourceSize needed";
            return false;
        }
        // Plist numbers are cast, so a fractional coordinate is truncated toward zero.
        fr.x = static_cast<int>(r[0]);
        fr.y = static_cast<int>(r[1]);
        fr.w = static_cast<int>(r[2]);
        fr.h = static_cast<int>(r[3]);
        fr.offsetX = o[0];
        fr.offsetY = o[1];
        fr.sourceW = static_cast<int>(s[0]);
        fr.sourceH = static_cast<int>(s[1]);
        // Only the kind "true" counts as rotated.
        fr.rotated = rotated->kind == "true";
        sheet.frames.push_back(fr);
    }
    return true;
}

// Parameters are (resolution, sheet name), one test per combination.
class SpriteSheetTest : public ::testing::TestWithParam<std::tuple<const char*, std::string_view>> {};

TEST_P(SpriteSheetTest, FramesLieInsideTheTextureApartAndTrimmedTight) {
    const char* resolution = std::get<0>(GetParam());
    const std::string name(std::get<1>(GetParam()));
    Sheet sheet;
    ASSERT_TRUE(loadSheet(resolution, name, sheet));
    ASSERT_FALSE(sheet.frames.empty()) << name << " has no frame";

    for (const Frame& f : sheet.frames) {
        SCOPED_TRACE(std::string(resolution) + "/" + name + "/" + f.name);
        // The geometry checks below assume unrotated frames, so a rotated one fails here.
        EXPECT_FALSE(f.rotated);
        // These ASSERTs end the test at the first frame out of bounds, since the pixel scans below
        // would otherwise read outside the texture.
        ASSERT_GT(f.w, 0);
        ASSERT_GT(f.h, 0);
        ASSERT_GE(f.x, 0);
        ASSERT_GE(f.y, 0);
        ASSERT_LE(f.x + f.w, sheet.width);
        ASSERT_LE(f.y + f.h, sheet.height);

        // The trimmed picture sits inside its untrimmed box where the offset says.
        double trimX = f.offsetX + (f.sourceW - f.w) / 2.0;
        // Traced with the dot frame from the generator test at scale 1: sourceW 10, w 3 and
        // offsetX -1.5 give trimX = -1.5 + 3.5 = 2, and sourceH 6, h 2 and offsetY 1 give trimY =
        // 2 - 1 = 1, the rectangle's own corner (2, 1).
        double trimY = (f.sourceH - f.h) / 2.0 - f.offsetY;  // offset y points up, texture rows down
        EXPECT_GE(trimX, 0);
        EXPECT_GE(trimY, 0);
        EXPECT_LE(trimX + f.w, f.sourceW);
        EXPECT_LE(trimY + f.h, f.sourceH);
        // An integer origin means the kept part starts on a whole pixel of the untrimmed box.
        EXPECT_EQ(trimX, std::floor(trimX)) << "trim origin falls between pixels";
        EXPECT_EQ(trimY, std::floor(trimY)) << "trim origin falls between pixels";

        // Not empty, and trimmed tight: a visible pixel next to each edge. Both scales keep the
        // same box in points, so an edge may sit one design pixel (two high-resolution ones)
        // beyond what one scale alone would keep.
        const int slack = std::string(resolution) == "hd" ? 3 : 2;
        // Scans up to slack rows starting at from and moving by step, never more rows than the
        // frame has; any alpha above 0 counts.
        auto rowsVisible = [&](int from, int step) {
            for (int k = 0; k < slack && k < f.h; ++k)
                for (int x = f.x; x < f.x + f.w; ++x)
                    if (sheet.alpha(x, from + step * k) > 0) return true;
            return false;
        };
        // The same scan over columns.
        auto columnsVisible = [&](int from, int step) {
            for (int k = 0; k < slack && k < f.w; ++k)
                for (int y = f.y; y < f.y + f.h; ++y)
                    if (sheet.alpha(from + step * k, y) > 0) return true;
            return false;
        };
        EXPECT_TRUE(rowsVisible(f.y, 1)) << "top rows empty";
        // The bottom scan starts at the last row and moves up.
        EXPECT_TRUE(rowsVisible(f.y + f.h - 1, -1)) << "bottom rows empty";
        EXPECT_TRUE(columnsVisible(f.x, 1)) << "left columns empty";
        EXPECT_TRUE(columnsVisible(f.x + f.w - 1, -1)) << "right columns empty";
    }

    // No two frames overlap, and each keeps the padding to the next.
    for (size_t i = 0; i < sheet.frames.size(); ++i)
        for (size_t j = i + 1; j < sheet.frames.size(); ++j) {
            const Frame& a = sheet.frames[i];
            const Frame& b = sheet.frames[j];
            // Two frames are apart when separated by at least kPadding on either axis: a at x 0
            // with width 10 and b at x 12 gives 0 + 10 + 2 <= 12, while b at x 11 fails.
            bool apart = a.x + a.w + kPadding <= b.x || b.x + b.w + kPadding <= a.x || a.y + a.h + kPadding <= b.y ||
                b.y + b.h + kPadding <= a.y;
            EXPECT_TRUE(apart) << name << ": " << a.name << " and " << b.name << " closer than " << kPadding << " px";
        }

    // Nothing visible outside the frames: a stray pixel would bleed into neighbours when filtered.
    std::vector<uint8_t> covered(static_cast<size_t>(sheet.width) * sheet.height);
    for (const Frame& f : sheet.frames)
        for (int y = f.y; y < f.y + f.h; ++y)
            for (int x = f.x; x < f.x + f.w; ++x) covered[static_cast<size_t>(y) * sheet.width + x] = 1;
    int stray = 0;
    // Counts every pixel with any alpha outside all frames, padding and free space alike.
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
            if (!covered[static_cast<size_t>(y) * sheet.width + x] && sheet.alpha(x, y) > 0) ++stray;
    EXPECT_EQ(stray, 0) << name << ": visible pixels outside every frame";
}

// Every resolution is paired with every sheet, and a test name becomes, for example,
// hd_menu_items, so sheet names must be valid test identifiers.
INSTANTIATE_TEST_SUITE_P(AllSheets, SpriteSheetTest,
                         ::testing::Combine(::testing::ValuesIn(kResolutions), ::testing::ValuesIn(kSheets)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::string(std::get<1>(info.param));
                         });

// Loads each sheet at both resolutions and pairs frames by name.
TEST(SpriteSheets, HighResolutionIsTwiceTheStandardOne) {
    for (std::string_view sheetName : kSheets) {
        const std::string name(sheetName);
        SCOPED_TRACE(name);
        Sheet hd, sd;
        ASSERT_TRUE(loadSheet("hd", name, hd));
        ASSERT_TRUE(loadSheet("sd", name, sd));
        // Equal counts plus every hd name found in sd means both hold the same names.
        ASSERT_EQ(hd.frames.size(), sd.frames.size());
        // Pointers into sd.frames stay valid because the vector is not changed after loading.
        std::map<std::string, const Frame*> sdByName;
        for (const Frame& f : sd.frames) sdByName[f.name] = &f;
        for (const Frame& f : hd.frames) {
            auto it = sdByName.find(f.name);
            ASSERT_NE(it, sdByName.end()) << f.name << " only in hd";
            // Same picture in points: untrimmed sizes, kept parts and offsets are exactly twice.
            EXPECT_EQ(f.sourceW, 2 * it->second->sourceW) << f.name;
            EXPECT_EQ(f.sourceH, 2 * it->second->sourceH) << f.name;
            EXPECT_EQ(f.w, 2 * it->second->w) << f.name;
            EXPECT_EQ(f.h, 2 * it->second->h) << f.name;
            EXPECT_EQ(f.offsetX, 2 * it->second->offsetX) << f.name;
            EXPECT_EQ(f.offsetY, 2 * it->second->offsetY) << f.name;
        }
    }
}

TEST(SpriteSheets, EveryFrameTheMatchNamesIsInExactlyOneSheet) {
    // Frame name to the sheets holding it, built from the high-resolution plists only.
    std::map<std::string, std::vector<std::string>> sheetsOf;
    for (std::string_view sheetName : kSheets) {
        const std::string name(sheetName);
        Sheet sheet;
        ASSERT_TRUE(loadSheet("hd", name, sheet));
        for (const Frame& f : sheet.frames) sheetsOf[f.name].push_back(name);
    }
    // The frame cache keeps the first sheet's frame of a name, so a duplicate would hide one.
    for (const auto& [frame, sheets] : sheetsOf) EXPECT_EQ(sheets.size(), 1u) << frame << " is in several sheets";

    // Frames the match asks for: its ordinary frames plus its obstacle frames.
    std::vector<std::string_view> wanted(XJMatchResourceNames::kFrames.begin(), XJMatchResourceNames::kFrames.end());
    wanted.insert(wanted.end(), XJMatchResourceNames::kObstacleFrames.begin(),
                  XJMatchResourceNames::kObstacleFrames.end());
    for (std::string_view frame : wanted) EXPECT_TRUE(sheetsOf.count(std::string(frame))) << frame << " is in no sheet";
}

// Every frame of a sheet at one resolution by name.
std::map<std::string, Frame> framesOf(const std::string& resolution, const std::string& sheet) {
    // Returns an empty map when the sheet fails to load; loadSheet has already reported why, and a
    // later lookup then reports the frame as missing.
    Sheet loaded;
    std::map<std::string, Frame> byName;
    if (!loadSheet(resolution, sheet, loaded)) return byName;
    for (const Frame& f : loaded.frames) byName[f.name] = f;
    return byName;
}

// A frame present in both resolutions whose high-resolution picture is twice the standard one,
// so that at content scale 2 it shows at the same size in points (within a pixel).
void expectTwiceAtHighResolution(const Frame* hd, const Frame* sd, const std::string& what) {
    ASSERT_TRUE(hd) << what << " missing in hd";
    ASSERT_TRUE(sd) << what << " missing in sd";
    // Tolerance of one pixel: a standard width of 25 accepts 49, 50 or 51 at high resolution.
    // Offsets are not compared.
    EXPECT_NEAR(hd->sourceW, 2 * sd->sourceW, 1) << what;
    EXPECT_NEAR(hd->sourceH, 2 * sd->sourceH, 1) << what;
    EXPECT_NEAR(hd->w, 2 * sd->w, 1) << what;
    EXPECT_NEAR(hd->h, 2 * sd->h, 1) << what;
}

TEST(SpriteSheets, EveryScreenFrameLivesInItsSheetAtBothResolutions) {
    // Sheet name to frame name to frame, per resolution.
    std::map<std::string, std::map<std::string, Frame>> hd, sd;
    for (std::string_view sheetName : kSheets) {
        const std::string name(sheetName);
        hd[name] = framesOf("hd", name);
        sd[name] = framesOf("sd", name);
    }
    // Each screen frame names the sheet it must live in.
    for (const auto& [frame, sheet] : XJScreenResourceNames::kFrames) {
        const std::string name(frame), in(sheet);
        SCOPED_TRACE(in + "/" + name);
        // Both maps were filled for every sheet in kSheets, so after this check hd[in] and sd[in]
        // only look up and never insert.
        ASSERT_TRUE(hd.count(in)) << "not a start-up sheet";
        auto h = hd[in].find(name);
        auto l = sd[in].find(name);
        expectTwiceAtHighResolution(h == hd[in].end() ? nullptr : &h->second, l == sd[in].end() ? nullptr : &l->second,
                                    name);
    }
}

// The "img" of every field and challenge of both catalogues: the menus show it as an entry's picture.
std::vector<std::string> catalogueImages() {
    // Scans the raw JSON text with a regex instead of parsing it, so an "img" key at any depth is
    // collected, in file order, duplicates included.
    std::vector<std::string> images;
    for (const char* file : {"main_fields.json", "main_challenges.json"}) {
        std::ifstream in(dk::test::resDir() / "fields" / file);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        // Compiled once for both files; group 1 is the quoted value, which stops at the first
        // double quote.
        static const std::regex img(R"re("img"\s*:\s*"([^"]*)")re");
        for (auto it = std::sregex_iterator(all.begin(), all.end(), img); it != std::sregex_iterator(); ++it)
            images.push_back((*it)[1]);
    }
    return images;
}

TEST(SpriteSheets, EveryCataloguePictureIsAFrameAtBothResolutions) {
    // Frames of all sheets merged by name; a name in two sheets keeps the later sheet's frame.
    std::map<std::string, Frame> hd, sd;
    for (std::string_view sheetName : kSheets) {
        for (auto& [n, f] : framesOf("hd", std::string(sheetName))) hd[n] = f;
        for (auto& [n, f] : framesOf("sd", std::string(sheetName))) sd[n] = f;
    }
    const std::vector<std::string> images = catalogueImages();
    // The count pins the catalogues' size, so an added or dropped entry has to change this number.
    EXPECT_EQ(images.size(), 23u) << "seven fields and sixteen challenges";
    for (const std::string& image : images) {
        SCOPED_TRACE(image);
        auto h = hd.find(image);
        auto l = sd.find(image);
        expectTwiceAtHighResolution(h == hd.end() ? nullptr : &h->second, l == sd.end() ? nullptr : &l->second, image);
    }
}

TEST(SpriteSheets, TheNotedButtonsInsetsFitItsPicture) {
    // Cap insets (16, 16, 204, 61): 16 points of corner on every side of a 236 x 93 picture, whose
    // picture fills the whole box (the slices are measured from the untrimmed box).
    const auto sd = framesOf("sd", "menu_items");
    // Looked up in the standard-resolution sheet, where pixels equal points.
    auto it = sd.find("button_noted.png");
    ASSERT_NE(it, sd.end());
    EXPECT_EQ(it->second.sourceW, 16 + 204 + 16);
    EXPECT_EQ(it->second.sourceH, 16 + 61 + 16);
    EXPECT_EQ(it->second.w, it->second.sourceW) << "trimmed: the insets would shift";
    EXPECT_EQ(it->second.h, it->second.sourceH) << "trimmed: the insets would shift";
}

// Each file sits in test-output under the build folder: one contact sheet per sheet plus the
// backdrops and birds pictures.
TEST(SpriteSheets, BuildWritesAContactSheetPerSheetAndTheBackdropsAndBirds) {
    std::vector<std::string> files;
    for (std::string_view sheet : kSheets) files.push_back(std::string(sheet) + "_contact.png");
    files.push_back("backdrops.png");
    files.push_back("birds.png");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        auto path = std::filesystem::path(dk::test::buildDir()) / "test-output" / file;
        ASSERT_TRUE(std::filesystem::exists(path));
        std::ifstream in(path, std::ios::binary);
        unsigned char head[24] = {};
        in.read(reinterpret_cast<char*>(head), 24);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
        // Width and height are read big-endian from bytes 16 to 23; head is unsigned, so no byte
        // sign-extends.
        const int width = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
        const int height = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
        if (file == "backdrops.png") {
            // Two by two backdrops at 750 x 375, each with its name under it.
            EXPECT_EQ(width, 1500);
            // Two rows of 375 plus a 20-pixel label strip each: 2 * 395 = 790.
            EXPECT_EQ(height, 2 * (375 + 20));
        } else {
            // Other pictures only need a plausible minimum size.
            EXPECT_GE(width, 300);
            EXPECT_GE(height, 100);
        }
    }
}

TEST(SpriteSheets, BuildWritesTheGameplayPreview) {
    auto preview = std::filesystem::path(dk::test::buildDir()) / "test-output" / "gameplay_sheet.png";
    ASSERT_TRUE(std::filesystem::exists(preview));
    std::ifstream in(preview, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    // Only the signature is checked, not the picture size.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

}  // namespace
