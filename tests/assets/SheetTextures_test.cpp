// The textures the game loads for its sprite sheets (<sheet>.pvr.dkz) hold exactly the pixels the
// sheets' lossless WebP files decode to, at both resolutions, and the size their property lists name:
// every picture drawn from a sheet is the one it always was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/renderer/images/Image.h"
#include "tests/assets/GameData.h"

namespace {

namespace fs = std::filesystem;

TEST(SheetTextures, HoldTheWebpPixelsAtTheSizeTheListNames) {
    int sheets = 0;
    for (const char* scale : {"hd", "sd"}) {
        // Each .pvr.dkz in the hd and sd folders is checked against the .webp and .plist of the
        // same sheet name beside it.
        for (const auto& entry : fs::directory_iterator(gamedata::resDir() / scale)) {
            const std::string file = entry.path().filename().string();
            const std::string suffix = ".pvr.dkz";
            // A name no longer than the suffix is skipped, so a file called just ".pvr.dkz" never
            // yields an empty sheet name.
            if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string sheet = file.substr(0, file.size() - suffix.size());
            SCOPED_TRACE(std::string(scale) + "/" + sheet);
            ++sheets;
            dk::Image texture;
            ASSERT_TRUE(texture.initWithFullPath(entry.path().string()));
            dk::Image webp;
            ASSERT_TRUE(webp.initWithFullPath((entry.path().parent_path() / (sheet + ".webp")).string()));
            EXPECT_EQ(texture.getFileType(), dk::Image::Format::PVR);
            ASSERT_EQ(texture.getWidth(), webp.getWidth());
            ASSERT_EQ(texture.getHeight(), webp.getHeight());
            EXPECT_EQ(texture.getRenderFormat(), webp.getRenderFormat());
            EXPECT_EQ(texture.hasPremultipliedAlpha(), webp.hasPremultipliedAlpha());
            // The lengths are asserted equal first, so the memcmp below reads within both buffers.
            ASSERT_EQ(texture.getDataLen(), webp.getDataLen());
            EXPECT_EQ(std::memcmp(texture.getData(), webp.getData(), static_cast<size_t>(webp.getDataLen())), 0);

            dk::Image::TextureHeader header;
            // The header is read from the file itself, apart from the decoded image, and it must
            // agree with the decoded size.
            ASSERT_TRUE(dk::Image::readTextureHeaderOfFile(entry.path().string(), header));
            EXPECT_EQ(header.width, texture.getWidth());
            EXPECT_EQ(header.height, texture.getHeight());
            EXPECT_TRUE(header.premultipliedAlpha);

            const std::string plist = gamedata::readFile(entry.path().parent_path() / (sheet + ".plist"));
            const std::string size =
                "{" + std::to_string(texture.getWidth()) + "," + std::to_string(texture.getHeight()) + "}";
            // For a 2048 by 1024 texture this looks for "<string>{2048,1024}</string>" in the
            // plist's raw text.
            EXPECT_NE(plist.find("<string>" + size + "</string>"), std::string::npos) << size;
            EXPECT_NE(plist.find("<string>" + file + "</string>"), std::string::npos) << "textureFileName";
        }
    }
    // Any texture missing from, or added to, either folder changes this count.
    EXPECT_EQ(sheets, 16) << "eight sheets at two resolutions";
}

}  // namespace
