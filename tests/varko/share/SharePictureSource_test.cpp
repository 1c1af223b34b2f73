// Which picture sources a share reads, and where each leads.
#include "varko/share/SharePictureSource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using varko::SharePictureSource;
using Kind = SharePictureSource::Kind;

struct Case {
    std::string source;
    Kind kind;
    std::string location;  // checked when not refused
};

// Only https addresses, with the scheme in any case, are web; http, a bare scheme or a space is
// refused. Relative paths are resources and absolute ones are files unless they climb with "..". A
// file address is percent-decoded and accepts only an empty or localhost host. It is refused when
// decoding yields "..", a NUL or a broken escape. Empty text is none, and other schemes are
// refused.
TEST(SharePictureSource, EachSourceIsReadOrRefusedByItsBeginning) {
    const Case cases[] = {
        {"", Kind::none, ""},
        {"https://example.com/promo.png", Kind::web, "https://example.com/promo.png"},
        {"HTTPS://example.com/a.png", Kind::web, "HTTPS://example.com/a.png"},
        {"https://", Kind::refused, ""},
        {"https://exa mple.com/a.png", Kind::refused, ""},
        {"http://example.com/promo.png", Kind::refused, ""},
        {"httpfoo.png", Kind::refused, ""},
        {"www/promo.png", Kind::resource, "www/promo.png"},
        {"www/../../etc/passwd", Kind::refused, ""},
        {"pictures/promo.png", Kind::resource, "pictures/promo.png"},
        {"../secret.png", Kind::refused, ""},
        {"/home/player/.local/share/dunkora/share.png", Kind::file, "/home/player/.local/share/dunkora/share.png"},
        {"/res/../etc/passwd", Kind::refused, ""},
        {"file:///tmp/a%20b.png", Kind::file, "/tmp/a b.png"},
        {"file://localhost/tmp/x.png", Kind::file, "/tmp/x.png"},
        {"FILE:///tmp/x.png", Kind::file, "/tmp/x.png"},
        {"file://otherhost/tmp/x.png", Kind::refused, ""},
        {"file:///tmp/%2e%2e/etc/passwd", Kind::refused, ""},
        {"file:///tmp/broken%2", Kind::refused, ""},
        {"file:///tmp/nul%00.png", Kind::refused, ""},
        {"data:image/png;base64,iVBORw0KGgo=", Kind::refused, ""},
        {"assets-library://asset/asset.JPG?id=1", Kind::refused, ""},
    };
    for (const Case& c : cases) {
        const SharePictureSource source = SharePictureSource::classify(c.source);
        EXPECT_EQ(source.kind, c.kind) << c.source;
        // A refusal must carry a reason, and its location is not checked.
        if (c.kind == Kind::refused) {
            EXPECT_FALSE(source.reason.empty()) << c.source;
        } else {
            EXPECT_EQ(source.location, c.location) << c.source;
        }
    }
}

TEST(SharePictureSource, InsideMeansBelowTheFolderNotBesideIt) {
    EXPECT_TRUE(SharePictureSource::isInside("/data/dunkora/share.png", "/data/dunkora"));
    // A trailing slash on the folder makes no difference.
    EXPECT_TRUE(SharePictureSource::isInside("/data/dunkora/share.png", "/data/dunkora/"));
    EXPECT_TRUE(SharePictureSource::isInside("/data/dunkora/a/b.png", "/data/dunkora"));
    // A sibling folder that only shares the folder's name as a prefix is not inside.
    EXPECT_FALSE(SharePictureSource::isInside("/data/dunkora-other/x.png", "/data/dunkora"));
    // The folder itself is not below itself.
    EXPECT_FALSE(SharePictureSource::isInside("/data/dunkora", "/data/dunkora"));
    EXPECT_FALSE(SharePictureSource::isInside("/etc/passwd", "/data/dunkora"));
    // An empty or relative folder contains nothing.
    EXPECT_FALSE(SharePictureSource::isInside("/etc/passwd", ""));
    EXPECT_FALSE(SharePictureSource::isInside("/etc/passwd", "relative"));
}

}  // namespace
