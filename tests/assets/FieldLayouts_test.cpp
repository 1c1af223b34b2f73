// Every catalogue entry's layout: the parts the match acts on by name, its obstacles and throwing
// areas, a stable physics world, and baskets that can really be made from every throwing area.
#include "game/match/XJMatchResourceNames.h"
#include "tests/assets/GameData.h"

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace gamedata;

namespace {

}  // namespace

namespace gamedata {
// Names the entry in failure messages instead of dumping its bytes.
void PrintTo(const Entry& e, std::ostream* os) { *os << e.key; }
}  // namespace gamedata

namespace {

std::string caseName(const ::testing::TestParamInfo<Entry>& info) { return info.param.key; }

Layout layoutOf(const Entry& e) {
    auto l = readLayout(readFile(resDir() / "fields" / e.fileName));
    return l ? *l : Layout{};
}

float groundLine(const Layout& l) {
    for (const auto& e : l.edges) {
        if (e.key == "EGround" && !e.p.empty()) return e.p[0].y;
    }
    return 0;
}

Point rimPoint(const Layout& l) {
    const StaticBody* rim = l.staticBody("SBBasketHoop");
    return rim ? Point{rim->x, rim->y} : Point{};
}

// The basket's parts moved by (dx, dy), as the moving hoop carries them.
Layout shiftBasket(Layout l, float dx, float dy) {
    auto moves = [](const std::string& k) {
        return k == "EBackboard" || k == "EBasketHoop" || k == "SBasketS01" || k == "SBasketS02" || k == "SForbidden";
    };
    for (auto& e : l.edges) {
        if (!moves(e.key)) continue;
        for (auto& p : e.p) p = {p.x + dx, p.y + dy};
    }
    for (auto& s : l.sensors) {
        if (!moves(s.key)) continue;
        for (auto& p : s.p) p = {p.x + dx, p.y + dy};
    }
    for (auto& s : l.statics) {
        if (s.key != "SBBasketHoop") continue;
        s.x += dx;
        s.y += dy;
    }
    return l;
}

// Where the ball must pass to go in: the middle of the upper basket sensor.
Point hoopCentre(const Layout& l) {
    for (const auto& s : l.sensors) {
        if (s.key == "SBasketS01" && s.p.size() >= 2) return {(s.p[0].x + s.p[1].x) / 2, (s.p[0].y + s.p[1].y) / 2};
    }
    return {};
}

// One throw from `release` through the apex, simulated for the ball's life time. True on a basket.
bool throwScores(const Layout& l, float gravity, float lifeTime, Point release, Point apex, std::vector<Point>* path = nullptr) {
    auto w = buildWorld(l, gravity);
    w->throwBall(release, apexThrowVelocity({apex.x - release.x, apex.y - release.y}, kPtm, gravity));
    const int frames = int(lifeTime / kTimeStep);
    for (int i = 0; i < frames && !w->listener->scored; ++i) {
        w->frame();
        if (path) path->push_back({w->ball->GetPosition().x * kPtm, w->ball->GetPosition().y * kPtm});
    }
    return w->listener->scored;
}

// A player's choice of apex: a few heights above the rim, each with the apex placed so that the
// plain parabola drops into the hoop, then nudged sideways (spin, wind and rim contacts shift the
// real path). True when one of them scores.
bool findBasket(const Layout& l, float gravity, float lifeTime, Point release, std::vector<Point>* path = nullptr) {
    const Point hoop = hoopCentre(l);
    const Point rim = rimPoint(l);
    for (float rise : {80.f, 130.f, 190.f, 260.f, 340.f}) {
        const float apexY = std::max(rim.y, release.y) + rise;
        const float up = apexY - release.y, down = apexY - hoop.y;
        const float k = std::sqrt(down / up);
        const float apexX = (hoop.x + release.x * k) / (1 + k);
        for (float nudge : {0.f, -15.f, 15.f, -30.f, 30.f, -50.f, 50.f, -80.f, 80.f, -120.f, 120.f, -170.f, -230.f}) {
            if (throwScores(l, gravity, lifeTime, release, {apexX + nudge, apexY})) {
                if (path) throwScores(l, gravity, lifeTime, release, {apexX + nudge, apexY}, path);
                return true;
            }
        }
    }
    return false;
}

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::vector<Point> samplePoints(const SpawnArea& a) {
    // Corners and centre, in whole points as the random placement draws them.
    const float l = std::ceil(a.p0.x), r = std::floor(a.p1.x), t = std::floor(a.p0.y), b = std::ceil(a.p1.y);
    return {{l, t}, {r, t}, {l, b}, {r, b}, {std::round((l + r) / 2), std::round((t + b) / 2)}};
}

class FieldLayout : public ::testing::TestWithParam<Entry> {};

TEST_P(FieldLayout, HoldsEveryPartTheMatchActsOnByName) {
    const Entry& e = GetParam();
    auto parsed = readLayout(readFile(resDir() / "fields" / e.fileName));
    ASSERT_TRUE(parsed.has_value()) << e.fileName << " is missing or malformed";
    const Layout& l = *parsed;
    for (const char* key : {"EGround", "EBackboard", "EBasketHoop", "SBGround", "SBasketS01", "SBasketS02", "SForbidden"}) {
        EXPECT_GE(l.count(key), 1) << key;
    }
    // The net, the spawn area and the basket position are all taken from this one body.
    EXPECT_EQ(l.count("SBBasketHoop"), 1);
    ASSERT_NE(l.staticBody("SBBasketHoop"), nullptr);
    EXPECT_GT(l.staticBody("SBBasketHoop")->shape.cr, 0);
    EXPECT_EQ(l.count("storm"), e.fieldType == "storm" ? 1 : 0);
    for (const auto& f : l.forces) {
        EXPECT_EQ(f.key, "storm") << "unexpected force";
        EXPECT_NE(makeShape(f.shape, kPtm), nullptr) << "force area yields no shape";
    }
    for (const auto& s : l.sensors) EXPECT_GE(s.p.size(), 2u) << s.key;
    for (const auto& ed : l.edges) EXPECT_GE(ed.p.size(), 2u) << ed.key;
}

TEST_P(FieldLayout, ObstaclesStandStillAndPortalsPair) {
    const Entry& e = GetParam();
    const Layout l = layoutOf(e);
    std::set<std::string> keys, receivers;
    for (const auto& o : l.obstacles) {
        SCOPED_TRACE(o.key);
        EXPECT_TRUE(keys.insert(o.key).second) << "key used twice";
        EXPECT_TRUE(o.kind == 3 || o.kind == 4 || o.kind == 6 || o.kind == 7) << "kind " << o.kind;
        // A missing "dur" reads as -1 and would make the obstacle drift off the field.
        EXPECT_EQ(o.dur, 0.0f);
        EXPECT_FALSE(o.moving);
        // Drawn from the sprite sheets: the image must be one of the obstacle frames they hold.
        EXPECT_NE(std::find(XJMatchResourceNames::kObstacleFrames.begin(), XJMatchResourceNames::kObstacleFrames.end(), o.img),
                  XJMatchResourceNames::kObstacleFrames.end())
            << o.img;
        std::string why;
        EXPECT_NE(makeShape(o.shape, kPtm, &why), nullptr) << why;
        if (o.kind == 7 && o.role == 2) receivers.insert(o.key);
        if (o.kind == 4) {
            EXPECT_GT(o.imp, 0) << "a spring without impulse";
        }
        if (o.kind == 7) {
            EXPECT_TRUE(o.role == 1 || o.role == 2) << "portal without a role that takes part";
        }
    }
    for (const auto& o : l.obstacles) {
        if (o.kind == 7 && o.role == 1) {
            EXPECT_TRUE(receivers.count(o.target)) << o.key << " sends to " << o.target;
        }
    }
    const bool level = e.key.find("level") != std::string::npos;
    if (!level) {
        EXPECT_TRUE(l.obstacles.empty()) << "only the level challenges carry obstacles";
    }
    if (e.key == "level_tutorial") {
        // The masters tutorial shows walls, springs, bombs and portals in turn.
        for (int kind : {3, 4, 6, 7}) {
            EXPECT_TRUE(std::any_of(l.obstacles.begin(), l.obstacles.end(), [&](const Obstacle& o) { return o.kind == kind; }))
                << "kind " << kind;
        }
    }
}

TEST_P(FieldLayout, ThrowingAreasLieInsideTheFieldAndClearOfTheBasket) {
    const Entry& e = GetParam();
    const Layout l = layoutOf(e);
    ASSERT_FALSE(l.spawns.empty());
    // Two-ball attempts step to the second area.
    if (e.numBallsAttempt >= 2) {
        EXPECT_GE(l.spawns.size(), 2u);
    }
    // With several areas only ball 0 of an attempt counts, which needs limited attempts.
    if (l.spawns.size() > 1) {
        EXPECT_GE(e.numBallsAttempt, 2);
        EXPECT_NE(e.maxAttempts, -1);
    }
    const float ground = groundLine(l);
    const Point rim = rimPoint(l);
    // A moving basket travels right and up by at most its increases.
    const float travelX = e.hoopInMotion ? e.hoopInMotion->maxX : 0;
    const float travelY = e.hoopInMotion ? e.hoopInMotion->maxY : 0;
    for (const auto& ed : l.edges) {
        if (ed.key != "EBackboard") continue;
        for (const auto& p : ed.p) EXPECT_LE(p.y + travelY, kVisibleHeight) << "the backboard leaves the field";
    }
    for (const auto& a : l.spawns) {
        EXPECT_LT(a.p0.x, a.p1.x);
        EXPECT_GT(a.p0.y, a.p1.y);
        EXPECT_GE(a.p0.x, rim.x + travelX + 40) << "area reaches over the basket";
        EXPECT_LE(a.p1.x, kVisibleWidth - 19);
        EXPECT_LE(a.p0.y, kVisibleHeight - 19);
        EXPECT_GE(a.p1.y, ground + 19) << "a ball placed there would sit in the ground";
    }
}

TEST_P(FieldLayout, ComputerThrowingAreaStaysAboveTheGround) {
    const Entry& e = GetParam();
    const Layout l = layoutOf(e);
    ASSERT_FALSE(l.spawns.empty());
    // The computer opponent throws from (p0.x, p1.y / 4) upwards by the area's height.
    const SpawnArea& a = l.spawns[0];
    EXPECT_GE(a.p1.y * 0.25f, groundLine(l) + 19) << "the computer would release balls inside the ground";
    EXPECT_LE(a.p1.y * 0.25f + (a.p0.y - a.p1.y), kVisibleHeight - 19);
}

TEST_P(FieldLayout, WorldRunsThreeHundredFramesWithoutNaN) {
    const Entry& e = GetParam();
    Layout l = layoutOf(e);
    if (e.key == "ch_meteors") {
        // The meteor challenge adds ten drifting, spinning meteorites shaped from the shape file.
        auto shapes = readPlist(readFile(resDir() / "shapes" / "shapes.plist"));
        ASSERT_TRUE(shapes.has_value());
        for (int i = 0; i < 10; ++i) {
            auto s = shapeFromPlist(*shapes, i % 2 ? "jf_meteorite01" : "jf_meteorite00");
            ASSERT_TRUE(s.has_value());
            Obstacle m;
            m.key = "obstacle_m" + std::to_string(i);
            m.kind = 1;
            m.shape = *s;
            m.x = -350.f + 25.f * i;
            m.y = 337.f + 37.f * i;
            m.av = i % 2 ? 1.2f : -0.7f;
            m.dur = 5.f + i * 0.7f;
            l.obstacles.push_back(m);
        }
    }
    auto w = buildWorld(l, e.gravity);
    EXPECT_TRUE(w->errors.empty()) << w->errors.front();
    // A ball dropped in the middle of the first throwing area, so something moves and lands.
    const SpawnArea& a = l.spawns.at(0);
    w->throwBall({(a.p0.x + a.p1.x) / 2, (a.p0.y + a.p1.y) / 2}, b2Vec2(0, 0));
    for (int i = 0; i < 300; ++i) w->frame();
    int bodies = 0;
    for (b2Body* b = w->world->GetBodyList(); b; b = b->GetNext(), ++bodies) {
        EXPECT_TRUE(std::isfinite(b->GetPosition().x) && std::isfinite(b->GetPosition().y));
        EXPECT_TRUE(std::isfinite(b->GetAngle()));
    }
    EXPECT_GT(bodies, 8);
    // Unless the wind carried it past the end of the ground, the ball lies on the ground.
    const b2Vec2 ball = w->ball->GetPosition();
    if (ball.x * kPtm < kVisibleWidth + 180) {
        EXPECT_GT(ball.y * kPtm, groundLine(l)) << "the dropped ball fell through the ground";
    }
}

TEST_P(FieldLayout, BasketsCanBeMadeFromEveryThrowingArea) {
    const Entry& e = GetParam();
    const Layout base = layoutOf(e);
    ASSERT_FALSE(base.spawns.empty());
    // A moving basket is tried at the ends of its travel too.
    std::vector<Point> offsets{{0, 0}};
    if (e.hoopInMotion) {
        offsets.push_back({e.hoopInMotion->maxX, 0});
        offsets.push_back({0, e.hoopInMotion->maxY});
        offsets.push_back({e.hoopInMotion->maxX, e.hoopInMotion->maxY});
    }
    // The storm's wind is drawn between 0.7 and 1.01 times its defined strength.
    std::vector<float> winds{1.0f};
    if (!base.forces.empty()) winds = {0.7f, 1.01f};
    float longest = 0;
    for (Point off : offsets) {
        for (float wind : winds) {
            Layout l = shiftBasket(base, off.x, off.y);
            for (auto& f : l.forces) {
                if (f.key == "storm") f.fx *= wind;
            }
            for (size_t i = 0; i < l.spawns.size(); ++i) {
                for (Point p : samplePoints(l.spawns[i])) {
                    const bool ok = findBasket(l, e.gravity, e.ballLifeTime, p);
                    EXPECT_TRUE(ok) << "no basket from area " << i << " point (" << p.x << ", " << p.y << ") with the basket moved by ("
                                    << off.x << ", " << off.y << ") and wind x" << wind;
                    if (ok && off.x == 0 && off.y == 0) longest = std::max(longest, distance(p, rimPoint(l)));
                }
            }
        }
    }
    // A three-pointer: a basket made from at least 6.25 m.
    EXPECT_GE(longest, 6.25f * kPtm);
}

// A small picture of a field for a person: outline, sensors, bodies, throwing areas and the path
// of a basket thrown from the middle of the first area.
class Picture {
public:
    static constexpr int kW = 750, kH = 375;  // half the design size
    Picture() : px_(size_t(kW) * kH * 3, 24) {}

    void dot(Point p, const unsigned char* c, int r = 1) {
        const int cx = int(p.x / 2), cy = kH - 1 - int(p.y / 2);
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
                std::copy(c, c + 3, &px_[(size_t(y) * kW + x) * 3]);
            }
    }
    void line(Point a, Point b, const unsigned char* c) {
        const int n = int(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)) / 2) + 1;
        for (int i = 0; i <= n; ++i) dot({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n}, c, 0);
    }
    void outline(const Shape& s, Point at, float angle, const unsigned char* c) {
        std::vector<Point> v = s.v;
        if (s.cr > 0) {
            for (int i = 0; i < 16; ++i) v.push_back({s.cr * std::cos(i * b2_pi / 8), s.cr * std::sin(i * b2_pi / 8)});
        }
        if (s.bw > 0) v = {{-s.bw / 2, -s.bh / 2}, {s.bw / 2, -s.bh / 2}, {s.bw / 2, s.bh / 2}, {-s.bw / 2, s.bh / 2}};
        auto place = [&](Point p) {
            return Point{at.x + p.x * std::cos(angle) - p.y * std::sin(angle), at.y + p.x * std::sin(angle) + p.y * std::cos(angle)};
        };
        for (size_t i = 0; i < v.size(); ++i) line(place(v[i]), place(v[(i + 1) % v.size()]), c);
    }
    const unsigned char* at(Point p) const { return &px_[(size_t(kH - 1 - int(p.y / 2)) * kW + int(p.x / 2)) * 3]; }

    void save(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < kH; ++y) png_write_row(png, const_cast<unsigned char*>(&px_[size_t(y) * kW * 3]));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    }

private:
    std::vector<unsigned char> px_;
};

TEST_P(FieldLayout, PictureShowsABasketThroughTheHoop) {
    const Entry& e = GetParam();
    const Layout l = layoutOf(e);
    ASSERT_FALSE(l.spawns.empty());
    static const unsigned char white[] = {230, 230, 230}, green[] = {60, 220, 60}, cyan[] = {60, 220, 230},
                               red[] = {230, 50, 50}, orange[] = {250, 140, 20}, blue[] = {80, 110, 250},
                               yellow[] = {250, 240, 60}, grey[] = {150, 150, 150}, purple[] = {200, 80, 220};
    Picture pic;
    for (const auto& a : l.spawns) {
        pic.line(a.p0, {a.p1.x, a.p0.y}, blue);
        pic.line({a.p1.x, a.p0.y}, a.p1, blue);
        pic.line(a.p1, {a.p0.x, a.p1.y}, blue);
        pic.line({a.p0.x, a.p1.y}, a.p0, blue);
    }
    for (const auto& f : l.forces) pic.outline(f.shape, {f.x, f.y}, 0, grey);
    for (const auto& ed : l.edges) {
        for (size_t i = 1; i < ed.p.size(); ++i) {
            Point b = ed.key == "EGround" ? Point{kVisibleWidth + ed.p[i].x, ed.p[i].y} : ed.p[i];
            pic.line(ed.p[i - 1], b, white);
        }
    }
    for (const auto& s : l.sensors) {
        const unsigned char* c = s.key == "SBasketS01" ? green : s.key == "SBasketS02" ? cyan : red;
        for (size_t i = 1; i < s.p.size(); ++i) pic.line(s.p[i - 1], s.p[i], c);
    }
    for (const auto& st : l.statics) pic.outline(st.shape, {st.x, st.y}, 0, orange);
    for (const auto& o : l.obstacles) pic.outline(o.shape, {o.x, o.y}, o.rot, purple);
    const SpawnArea& a = l.spawns[0];
    const Point from{std::round((a.p0.x + a.p1.x) / 2), std::round((a.p0.y + a.p1.y) / 2)};
    std::vector<Point> path;
    ASSERT_TRUE(findBasket(l, e.gravity, e.ballLifeTime, from, &path));
    for (const auto& p : path) pic.dot(p, yellow);
    pic.save(dk::test::outputPath("field_" + e.key + ".png"));
    // The path passes the hoop's opening between the backboard and the front rim, going down.
    const Point rim = rimPoint(l);
    bool through = false;
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i - 1].y >= rim.y && path[i].y < rim.y) through = path[i].x > rim.x - 70 && path[i].x < rim.x;
    }
    EXPECT_TRUE(through) << "the basket was counted without the ball dropping through the hoop";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, FieldLayout, ::testing::ValuesIn(allEntries()), caseName);

TEST(FieldLayoutReader, RefusesMalformedLayouts) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"not json", "{\"edges\": ["},
        {"not an object", "[1, 2]"},
        {"body entry without body", "{\"bodies\": [{\"img\": \"a.png\"}]}"},
        {"body without a string flag", "{\"bodies\": [{\"body\": {\"flag\": 3}}]}"},
        {"obstacle without img", "{\"bodies\": [{\"key\": \"w\", \"body\": {\"flag\": \"wall\"}}]}"},
        {"spawn of two points", "{\"spawns\": [{\"shape\": {\"v\": [0, 0, 10, 10]}}]}"},
    };
    for (const auto& c : cases) EXPECT_FALSE(readLayout(c.text).has_value()) << c.name;
}

TEST(FieldLayoutReader, BasketThrowIsNotCountedWhenTheBallComesUpFromBelow) {
    // The sensor order is what decides a basket: a ball shot straight up through the basket
    // touches the forbidden sensor first and never scores.
    const Layout l = layoutOf(loadCatalogue("main_fields.json").at(0));
    const Point hoop = hoopCentre(l);
    auto w = buildWorld(l, -9.8f);
    w->throwBall({hoop.x, hoop.y - 140}, b2Vec2(0, 7.5f));
    bool touchedForbidden = false;
    for (int i = 0; i < 200; ++i) {
        w->frame();
        touchedForbidden |= !w->listener->passed.empty() && w->listener->passed[0] == "SForbidden";
    }
    EXPECT_TRUE(touchedForbidden);
    EXPECT_FALSE(w->listener->scored);
}

}  // namespace

namespace {

TEST(FieldWorld, ThrowsThatMissTheHoopDoNotScore) {
    const Layout l = layoutOf(loadCatalogue("main_fields.json").at(0));
    const Point rim = rimPoint(l);
    const Point release{rim.x + 500, rim.y - 100};
    struct Case {
        const char* name;
        Point apex;
        bool scores;
    };
    const Case cases[] = {
        {"dropped into the hoop", {0, 0}, true},  // apex filled in below
        {"over the backboard", {rim.x - 260, rim.y + 300}, false},
        {"short of the rim", {rim.x + 330, rim.y + 60}, false},
        {"flat into the front rim", {rim.x + 40, rim.y + 10}, false},
    };
    for (Case c : cases) {
        if (c.scores) {
            const Point hoop = hoopCentre(l);
            const float apexY = rim.y + 200, k = std::sqrt((apexY - hoop.y) / (apexY - release.y));
            c.apex = {(hoop.x + release.x * k) / (1 + k), apexY};
        }
        EXPECT_EQ(throwScores(l, -9.8f, 4.0f, release, c.apex), c.scores) << c.name;
    }
}

TEST(FieldWorld, StormWindPushesBallsInsideItsArea) {
    Layout storm;
    for (const auto& e : loadCatalogue("main_fields.json")) {
        if (e.fieldType == "storm") storm = layoutOf(e);
    }
    ASSERT_EQ(storm.forces.size(), 1u);
    const float fx = storm.forces[0].fx;
    ASSERT_NE(fx, 0);
    auto w = buildWorld(storm, -9.8f);
    // Straight up and back down for one second: only the wind moves it sideways, by fx t^2 / 2.
    w->throwBall({800, 400}, b2Vec2(0, 4.9f));
    for (int i = 0; i < 50; ++i) w->frame();
    EXPECT_NEAR(w->ball->GetPosition().x - 800.0f / kPtm, 0.5f * fx, 0.05f);
}

}  // namespace

namespace {

TEST(FieldWorld, CoveredBasketCannotBeScoredFromAnyApex) {
    // The makeability search must be able to fail: a lid over the hoop blocks every throw.
    Layout l = layoutOf(loadCatalogue("main_fields.json").at(0));
    const Point hoop = hoopCentre(l);
    Obstacle lid;
    lid.key = "lid";
    lid.kind = 3;
    lid.dur = 0;
    lid.x = hoop.x;
    lid.y = hoop.y + 40;
    lid.shape.v = {{-60, -8}, {60, -8}, {60, 8}, {-60, 8}};
    l.obstacles.push_back(lid);
    EXPECT_FALSE(findBasket(l, -9.8f, 4.0f, {hoop.x + 400, hoop.y - 100}));
}

}  // namespace
