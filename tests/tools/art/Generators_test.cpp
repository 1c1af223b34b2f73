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

// Creates or truncates the file and writes the text through a temporary stream; the folder must
// already exist, since a failed open is not reported and the text is then silently dropped.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Runs a generator with its leak check off (the SVG library keeps caches until exit).
int run(const std::string& tool, const std::vector<std::string>& args) {
    // The VAR=value prefix sets the variable for this one command only, and each part is wrapped
    // in single quotes so a path with spaces stays one argument and the shell expands nothing
    // inside it.
    std::string cmd = "ASAN_OPTIONS=detect_leaks=0 '" + dk::test::toolPath(tool).string() + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    // Standard error is discarded, so the messages printed for refused sources stay out of the
    // test log; only the exit status is kept.
    cmd += " 2>/dev/null";
    int rc = std::system(cmd.c_str());
    // std::system returns a wait status here; a normal exit yields its code from 0 to 255, while a
    // run ended by a signal gives -1, which can never be mistaken for success.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A 10 x 6 point canvas whose only painted area is a 3 x 2 rectangle at (2, 1), so trimming keeps
// exactly 3 x 2 pixels at scale 1 and 6 x 4 at scale 2.
const char* kRect = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="6">)"
                    R"(<rect x="2" y="1" width="3" height="2" fill="#f00"/></svg>)";

TEST(SheetPacker, TrimsAFrameAndRecordsItsOffsetAndSourceSize) {
    fs::path dir = dk::test::makeTempDir("sheetpack-trim");
    writeText(dir / "dot.svg", kRect);
    // Positional arguments are the sheet name, the high-resolution folder, the standard folder and
    // then the sources; each folder receives <name>.plist, and a frame is keyed by its source name
    // with .svg replaced by .png.
    ASSERT_EQ(run("dk_sheet_pack", {"t", (dir / "hd").string(), (dir / "sd").string(), (dir / "dot.svg").string()}), 0);

    dk::test::PlistValue root;
    std::string error;
    ASSERT_TRUE(dk::test::readPlist(dir / "sd" / "t.plist", root, error)) << error;
    const dk::test::PlistValue* frame = root.find("frames")->find("dot.png");
    ASSERT_TRUE(frame);
    // The frame text parses to x, y, width and height; only the size is checked, since where the
    // packer places the frame is its own choice.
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
    // The high-resolution sheet is scale 2: every number is twice its standard one, (-1.5, 1)
    // becoming (-3, 2) and 10 x 6 becoming 20 x 12.
    EXPECT_EQ(frame->find("offset")->text, "{-3,2}");
    EXPECT_EQ(frame->find("sourceSize")->text, "{20,12}");
}

// A source whose name already carries a picture extension, cup.jpg.svg, only loses .svg, while
// half.svg gets .png in place of .svg.
TEST(SheetPacker, KeepsAJpgNameAndTrimsBothScalesAlike) {
    fs::path dir = dk::test::makeTempDir("sheetpack-names");
    writeText(dir / "cup.jpg.svg", kRect);
    // A shape on half points: at scale 1 its antialiased edge covers a pixel the sharper scale-2
    // picture would leave out; both keep the same box in points all the same.
    writeText(dir / "half.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="9">)"
              R"(<rect x="2.5" y="1.25" width="5.5" height="4.5" fill="#0af"/></svg>)");
    // The --contact option comes before the positional arguments and adds one more output, a
    // contact sheet at the given path.
    ASSERT_EQ(run("dk_sheet_pack",
                  {"--contact", (dir / "c.png").string(), "t", (dir / "hd").string(), (dir / "sd").string(),
                   (dir / "cup.jpg.svg").string(), (dir / "half.svg").string()}),
              0);
    // Over 100 bytes only shows that some image was written, not what it holds.
    EXPECT_GT(fs::file_size(dir / "c.png"), 100u) << "contact sheet written";
    dk::test::PlistValue hd, sd;
    std::string error;
    ASSERT_TRUE(dk::test::readPlist(dir / "hd" / "t.plist", hd, error)) << error;
    ASSERT_TRUE(dk::test::readPlist(dir / "sd" / "t.plist", sd, error)) << error;
    ASSERT_TRUE(sd.find("frames")->find("cup.jpg"));
    EXPECT_FALSE(sd.find("frames")->find("cup.jpg.png"));
    for (const char* name : {"cup.jpg", "half.png"}) {
        SCOPED_TRACE(name);
        const dk::test::PlistValue* h = hd.find("frames")->find(name);
        const dk::test::PlistValue* l = sd.find("frames")->find(name);
        ASSERT_TRUE(h && l);
        // Exact doubling of sourceColorRect needs one shared box: half.svg spans x 2.5 to 8
        // points, touching pixels 2 to 7 (width 6) at scale 1 but exactly 5 to 16 (width 11) at
        // scale 2; doubled, the first gives 4 and 12, so the scale-2 box has to grow to cover 4 to
        // 16 for the equality to hold.
        auto hr = dk::test::geometryNumbers(h->find("sourceColorRect")->text);
        auto lr = dk::test::geometryNumbers(l->find("sourceColorRect")->text);
        ASSERT_EQ(hr.size(), 4u);
        ASSERT_EQ(lr.size(), 4u);
        // The streamed index names which of x, y, width or height differed.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(hr[i], 2 * lr[i]) << i;
        auto ho = dk::test::geometryNumbers(h->find("offset")->text);
        auto lo = dk::test::geometryNumbers(l->find("offset")->text);
        EXPECT_EQ(ho[0], 2 * lo[0]);
        EXPECT_EQ(ho[1], 2 * lo[1]);
    }
}

// Arguments are the source, the high-resolution output and the standard output; the file extension
// picks the format, and the test never creates the hd/a and sd/a folders, so the tool has to
// create missing folders itself.
TEST(PictureWriter, WritesBothScalesInTheFormatOfTheName) {
    fs::path dir = dk::test::makeTempDir("picture");
    writeText(dir / "p.svg", kRect);
    ASSERT_EQ(
        run("dk_picture",
            {(dir / "p.svg").string(), (dir / "hd" / "a" / "p.webp").string(), (dir / "sd" / "a" / "p.webp").string()}),
        0);
    ASSERT_EQ(
        run("dk_picture", {(dir / "p.svg").string(), (dir / "hd" / "p.png").string(), (dir / "sd" / "p.png").string()}),
        0);
    // Reads the first 32 bytes; a missing or shorter file leaves the rest as zero bytes, so the
    // checks below fail rather than read out of range.
    auto readHead = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::string head(32, '\0');
        in.read(head.data(), 32);
        return head;
    };
    // A WebP file is a RIFF container: "RIFF", a four-byte size, then "WEBP" at bytes 8 to 11.
    EXPECT_EQ(readHead(dir / "hd" / "a" / "p.webp").substr(8, 4), "WEBP");
    const std::string png = readHead(dir / "sd" / "p.png");
    // The PNG signature is one non-ASCII byte followed by "PNG".
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG width and height, big-endian, at bytes 16 and 20 of the header chunk.
    auto be32 = [](const std::string& h, int at) {
        // Each char goes through uint8_t before widening, so bytes above 127 do not sign-extend
        // into the high bits; the 8-byte signature plus the header chunk's 4-byte length and
        // 4-byte type put the width at byte 16.
        return (uint32_t(uint8_t(h[at])) << 24) | (uint32_t(uint8_t(h[at + 1])) << 16) |
            (uint32_t(uint8_t(h[at + 2])) << 8) | uint32_t(uint8_t(h[at + 3]));
    };
    // Scale 1 keeps the SVG's own 10 x 6 size; the high-resolution file below is doubled.
    EXPECT_EQ(be32(png, 16), 10u);
    EXPECT_EQ(be32(png, 20), 6u);
    const std::string hdPng = readHead(dir / "hd" / "p.png");
    EXPECT_EQ(be32(hdPng, 16), 20u);
    EXPECT_EQ(be32(hdPng, 20), 12u);
    // An extension with no known format is refused with exit code 1 specifically, not just any
    // failure.
    EXPECT_EQ(
        run("dk_picture", {(dir / "p.svg").string(), (dir / "hd" / "p.bmp").string(), (dir / "sd" / "p.bmp").string()}),
        1);
}

// One refusal case: a label for the trace, the tool to run, the source file name and its contents.
struct BadSource {
    const char* what;
    const char* tool;
    const char* file;
    const char* text;
};

// Each text is a source its tool must refuse; for instance emitterType 2 lies outside the 0 and 1
// the particle list test accepts, and the 8.5 sizes give a picture size between whole points.
const BadSource kBadSources[] = {
    {"empty frame", "dk_sheet_pack", "blank.svg",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="none"/></svg>)"},
    {"size between points", "dk_sheet_pack", "half.svg",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="8.5" height="8"><rect width="8" height="8"/></svg>)"},
    {"not an SVG", "dk_sheet_pack", "junk.svg", "this is not XML"},
    {"empty picture", "dk_picture", "blank.svg",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="none"/></svg>)"},
    {"picture size between points", "dk_picture", "half.svg",
     R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8.5"><rect width="8" height="8"/></svg>)"},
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
        // The valid t.svg beside every source lets the particle recipes' "texture t.svg" line
        // resolve, so the broken key or value is what the tool has to refuse.
        writeText(dir / "t.svg", kRect);
        fs::path out = dir / "out";
        std::vector<std::string> args;
        std::string tool = bad.tool;
        // Each tool gets its usual argument shape with outputs under out; the sound synthesizer
        // takes the final branch.
        if (tool == "dk_sheet_pack")
            args = {"s", (out / "hd").string(), (out / "sd").string(), src.string()};
        else if (tool == "dk_picture")
            args = {src.string(), (out / "hd" / "s.png").string(), (out / "sd" / "s.png").string()};
        else if (tool == "dk_particle_write")
            args = {src.string(), out.string()};
        else
            args = {src.string(), (out / "s.mp3").string()};
        // Any nonzero result passes, including -1 from a run ended by a signal.
        EXPECT_NE(run(tool, args), 0);
        // The five checks cover the outputs of all four tools at once, so each case also checks
        // names its own tool would never write.
        EXPECT_FALSE(fs::exists(out / "hd" / "s.plist"));
        EXPECT_FALSE(fs::exists(out / "p.plist"));
        EXPECT_FALSE(fs::exists(out / "s.mp3"));
        EXPECT_FALSE(fs::exists(out / "hd" / "s.png"));
        EXPECT_FALSE(fs::exists(out / "sd" / "s.png"));
    }
}

TEST(Generators, SoundRecipeNotesKeepSharps) {
    fs::path dir = dk::test::makeTempDir("generators-sharp");
    // '#' starts a comment both on a whole line and after a value, yet F#4 and C#5 contain '#'
    // too, so the recipe reader must not cut the notes line at those sharps.
    writeText(dir / "s.txt", "# a comment line\nlength 0.5  # trailing comment\nnotes step=0.1 : F#4 C#5 Bb4\n");
    EXPECT_EQ(run("dk_sound_synth", {(dir / "s.txt").string(), (dir / "s.mp3").string()}), 0);
    // More than 1000 bytes for half a second shows audio was encoded, not just a header.
    EXPECT_GT(fs::file_size(dir / "s.mp3"), 1000u);
}

}  // namespace
