// Writes the substitute opponents' identities: the table of handles generated from the word lists
// and the name rules in DATA_DIR with a fixed seed, the code's table as a C++ source, one picture
// per handle ("<handle>.dat", a JPEG) and a contact sheet of the first 64 for people to look at.
// The same inputs always give byte-identical outputs.
//
// dk_substitutes DATA_DIR [--table OUT.txt] [--source OUT.cpp] [--pictures DIR] [--contact OUT.png]
#include "tools/art/Contact.h"
#include "tools/art/PlistWriter.h"
#include "tools/substitutes/Avatar.h"
#include "tools/substitutes/Handles.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace dktools;

namespace {

namespace fs = std::filesystem;

constexpr int kCount = 484;  // the size of the game's table
constexpr uint64_t kSeed = 0x6475'6E6B'6F72'6121ull;
constexpr uint64_t kPictureSeed = 0x7069'6374'7572'6573ull;
constexpr int kPictureSize = 128;
constexpr int kJpegQuality = 90;

uint64_t pictureSeed(const std::string& handle) { return hashText(handle) ^ kPictureSeed; }

// Rewrites the file only when its bytes change, so an unchanged table compiles nothing again.
bool writeIfChanged(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream s;
        s << in.rdbuf();
        if (s.str() == text) return true;
    }
    return writeFileAtomically(path, text.data(), text.size());
}

std::string sourceText(const std::vector<std::string>& handles) {
    std::string s =
        "// Generated at build time by dk_substitutes from the lists in tools/substitutes: do not edit.\n"
        "#include \"game/flow/FakeOpponentNames.h\"\n\n";
    s += "static_assert(kFakeOpponentCount == " + std::to_string(handles.size()) + ");\n\n";
    s += "const std::array<std::string_view, kFakeOpponentCount> fakeOpponentNames = {\n";
    for (const std::string& h : handles) s += "    \"" + h + "\",\n";
    s += "};\n";
    return s;
}

// Every handle's picture, drawn and encoded.
bool encodePictures(const std::vector<std::string>& handles, std::vector<std::vector<uint8_t>>& out) {
    out.clear();
    for (const std::string& h : handles) {
        cairo_surface_t* s = drawAvatar(pictureSeed(h), kPictureSize);
        out.emplace_back();
        const bool ok = encodeJpeg(s, kJpegQuality, out.back());
        cairo_surface_destroy(s);
        if (!ok) {
            std::fprintf(stderr, "cannot encode the picture of %s\n", h.c_str());
            return false;
        }
    }
    return true;
}

bool writePictures(const std::vector<std::string>& handles, const std::vector<std::vector<uint8_t>>& jpegs,
                   const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::set<std::string> names;
    for (size_t i = 0; i < handles.size(); ++i) {
        const std::string path = (fs::path(dir) / (handles[i] + ".dat")).string();
        if (!writeFileAtomically(path, jpegs[i].data(), jpegs[i].size())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
        names.insert(handles[i] + ".dat");
    }
    // Pictures of handles an earlier word list gave are not resources any more.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".dat" && !names.count(name)) fs::remove(entry.path(), ec);
    }
    return true;
}

// The pictures as the game shows them: cut to a circle inside a ring, large as on the versus screen
// and small as on the scoreboard, the handle under them. They are decoded from the stored JPEGs, so
// the sheet shows what the game loads.
bool writeContact(const std::vector<std::string>& handles, const std::vector<std::vector<uint8_t>>& jpegs,
                  const std::string& path) {
    constexpr int kColumns = 8, kShown = 64, kCellW = 168, kCellH = 136, kBig = 112, kSmall = 44;
    const int shown = std::min<int>(kShown, static_cast<int>(handles.size()));
    const int rows = (shown + kColumns - 1) / kColumns;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCellW * kColumns, kCellH * rows);
    cairo_t* cr = cairo_create(sheet);
    paintCheckerboard(cr, kCellW * kColumns, kCellH * rows);
    auto framed = [&](cairo_surface_t* picture, double x, double y, double d) {
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_arc(cr, x + d / 2, y + d / 2, d / 2 * 0.96, 0, 6.283185307179586);
        cairo_clip(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, d / kPictureSize, d / kPictureSize);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_new_path(cr);
        cairo_arc(cr, x + d / 2, y + d / 2, d / 2 * 0.97, 0, 6.283185307179586);
        cairo_set_source_rgb(cr, 0.184, 0.831, 0.941);
        cairo_set_line_width(cr, std::max(2.0, d * 0.035));
        cairo_stroke(cr);
    };
    for (int i = 0; i < shown; ++i) {
        const double x = (i % kColumns) * kCellW, y = (i / kColumns) * kCellH;
        cairo_surface_t* picture = decodeJpeg(jpegs[i]);
        if (!picture) {
            std::fprintf(stderr, "the picture of %s does not decode\n", handles[i].c_str());
            cairo_destroy(cr);
            cairo_surface_destroy(sheet);
            return false;
        }
        framed(picture, x + 4, y + 2, kBig);
        framed(picture, x + kBig + 10, y + kBig - kSmall, kSmall);
        cairo_surface_destroy(picture);
        drawLabel(cr, x + kCellW / 2.0, y + kCellH - 6, handles[i], 13);
    }
    cairo_destroy(cr);
    const bool ok = writeSurface(sheet, path);
    cairo_surface_destroy(sheet);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc % 2) != 0) {
        std::fprintf(stderr,
                     "usage: %s DATA_DIR [--table OUT.txt] [--source OUT.cpp] [--pictures DIR] [--contact OUT.png]\n",
                     argv[0]);
        return 2;
    }
    const fs::path data = argv[1];
    std::string table, source, pictures, contact;
    for (int i = 2; i < argc; i += 2) {
        const std::string option = argv[i];
        std::string* target = option == "--table" ? &table
            : option == "--source"                ? &source
            : option == "--pictures"              ? &pictures
            : option == "--contact"               ? &contact
                                                  : nullptr;
        if (!target) {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
        *target = argv[i + 1];
    }

    std::string error;
    std::map<std::string, std::vector<std::string>> lists;
    NameRules rules, reserved;
    if (!readWordLists((data / "words.txt").string(), lists, error) ||
        !rules.load((data / "blocklist.txt").string(), error) ||
        !reserved.load((data / "reserved.txt").string(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    rules.add(reserved);
    std::vector<std::string> handles;
    if (!generateHandles(lists, rules, kSeed, kCount, handles, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    if (!table.empty()) {
        std::string text;
        for (const std::string& h : handles) text += h + "\n";
        if (!writeIfChanged(table, text)) {
            std::fprintf(stderr, "cannot write %s\n", table.c_str());
            return 1;
        }
    }
    if (!source.empty() && !writeIfChanged(source, sourceText(handles))) {
        std::fprintf(stderr, "cannot write %s\n", source.c_str());
        return 1;
    }
    std::vector<std::vector<uint8_t>> jpegs;
    if ((!pictures.empty() || !contact.empty()) && !encodePictures(handles, jpegs)) return 1;
    if (!pictures.empty() && !writePictures(handles, jpegs, pictures)) return 1;
    if (!contact.empty() && !writeContact(handles, jpegs, contact)) return 1;
    return 0;
}
