// The generators refuse broken sources instead of writing a broken resource, and the packer's
// trimming offsets follow the sheet format: the centre of the kept part relative to the centre
// of the whole picture, y pointing up.
#include "tests/support/TestPaths.h"
#include "tests/tools/art/GeneratedResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Runs a generator with its leak check off (the SVG library keeps caches until exit).
int run(const std::string& tool, const std::vector<std::string>& args) {
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 '" + dk::test::toolPath(tool).string() + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

const char* kRect = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="6">)"
                    R"(<rect x="2" y="1" width="3" height="2" fill="#f00"/></svg>)";

TEST(SheetPacker, TrimsAFrameAndRecordsItsOffsetAndSourceSize) {
    fs::path dir = dk::test::makeTempDir("sheetpack-trim");
    writeText(dir / "dot.svg", kRect);
    ASSERT_EQ(
        run("dk_sheet_pack", {"t", (dir / "hd").string(), (dir / "sd").string(), "-", (dir / "dot.svg").string()}), 0);

    dk::test::PlistValue root;
    std::string error;
    ASSERT_TRUE(dk::test::readPlist(dir / "sd" / "t.plist", root, error)) << error;
    const dk::test::PlistValue* frame = root.find("frames")->find("dot.png");
    ASSERT_TRUE(frame);
    auto rect = dk::test::geometryNumbers(frame->find("frame")->text);
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_EQ(rect[2], 3);
    EXPECT_EQ(rect[3], 2);
    // Kept part centred at (3.5, 2) of a 10 x 6 picture whose centre is (5, 3): left 1.5, up 1.
    EXPECT_EQ(frame->find("offset")->text, "{-1.5,1}");
    EXPECT_EQ(frame->find("sourceSize")->text, "{10,6}");

    dk::test::PlistValue hdRoot;
    ASSERT_TRUE(dk::test::readPlist(dir / "hd" / "t.plist", hdRoot, error)) << error;
    frame = hdRoot.find("frames")->find("dot.png");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->find("offset")->text, "{-3,2}");
    EXPECT_EQ(frame->find("sourceSize")->text, "{20,12}");
}

struct BadSource {
    const char* what;
    const char* tool;
    const char* file;
    const char* text;
};

const BadSource kBadSources[] = {
    {"empty frame", "dk_sheet_pack", "blank.svg",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="none"/></svg>)"},
    {"size between points", "dk_sheet_pack", "half.svg",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="8.5" height="8"><rect width="8" height="8"/></svg>)"},
    {"not an SVG", "dk_sheet_pack", "junk.svg", "this is not XML"},
    {"missing particle key", "dk_particle_write", "p.txt", "texture t.svg\nembed no\nmaxParticles 10\nemitterType 0\n"},
    {"unknown emitter mode", "dk_particle_write", "p.txt", "texture t.svg\nembed no\nemitterType 2\n"},
    {"sound without length", "dk_sound_synth", "s.txt", "voice f=440 dur=0.1\n"},
    {"bad note", "dk_sound_synth", "s.txt", "length 1\nnotes step=0.1 : C4 H4\n"},
    {"unknown voice key", "dk_sound_synth", "s.txt", "length 1\nvoice f=440 loudness=3\n"},
    {"negative duration", "dk_sound_synth", "s.txt", "length 1\nvoice f=440 dur=-1\n"},
    {"peak above full scale", "dk_sound_synth", "s.txt", "length 1\npeak 2\nvoice f=440\n"},
};

TEST(Generators, RefuseBrokenSourcesAndWriteNothing) {
    for (const BadSource& bad : kBadSources) {
        SCOPED_TRACE(bad.what);
        fs::path dir = dk::test::makeTempDir("generators-bad");
        fs::path src = dir / bad.file;
        writeText(src, bad.text);
        writeText(dir / "t.svg", kRect);
        fs::path out = dir / "out";
        std::vector<std::string> args;
        std::string tool = bad.tool;
        if (tool == "dk_sheet_pack")
            args = {"s", (out / "hd").string(), (out / "sd").string(), "-", src.string()};
        else if (tool == "dk_particle_write")
            args = {src.string(), out.string()};
        else
            args = {src.string(), (out / "s.mp3").string()};
        EXPECT_NE(run(tool, args), 0);
        EXPECT_FALSE(fs::exists(out / "hd" / "s.plist"));
        EXPECT_FALSE(fs::exists(out / "p.plist"));
        EXPECT_FALSE(fs::exists(out / "s.mp3"));
    }
}

TEST(Generators, SoundRecipeNotesKeepSharps) {
    fs::path dir = dk::test::makeTempDir("generators-sharp");
    writeText(dir / "s.txt", "# a comment line\nlength 0.5  # trailing comment\nnotes step=0.1 : F#4 C#5 Bb4\n");
    EXPECT_EQ(run("dk_sound_synth", {(dir / "s.txt").string(), (dir / "s.mp3").string()}), 0);
    EXPECT_GT(fs::file_size(dir / "s.mp3"), 1000u);
}

}  // namespace
