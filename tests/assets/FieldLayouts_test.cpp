// Every catalogue entry's layout: the parts the match acts on by name, its obstacles and throwing
// areas, a stable physics world, and baskets that can really be made from every throwing area.
#include "game/match/model/XJMatchResourceNames.h"
#include "tests/assets/GameData.h"

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace gamedata;

namespace {

// A catalogue item as a test parameter, named by its key in failure messages.
struct Entry {
    Field item;
    const XJFieldModel& field() const { return item->field; }
    const std::string& key() const { return item->key; }
};
void PrintTo(const Entry& e, std::ostream* os) { *os << e.key(); }

std::vector<Entry> allEntries() {
    std::vector<Entry> out;
    for (const auto& f : allItems()) out.push_back({f});
    return out;
}

std::string caseName(const ::testing::TestParamInfo<Entry>& info) { return info.param.key(); }

using Layout = XJGameItemField;

Layout layoutOf(const Entry& e, float wind = 1.0f) { return gamedata::layoutOf(*e.item, wind); }

float groundLine(const Layout& l) {
    for (const auto& e : l.edges) {
        if (e.key == "EGround" && !e.points.empty()) return e.points[0].y;
    }
    return 0;
}

Point rimPoint(const Layout& l) {
    const XJStaticBodyModel* rim = staticBody(l, "SBBasketHoop");
    return rim ? Point{rim->x, rim->y} : Point{};
}

// The basket's parts moved by (dx, dy), as the moving hoop carries them.
Layout shiftBasket(Layout l, float dx, float dy) {
    auto moves = [](const std::string& k) {
        return k == "EBackboard" || k == "EBasketHoop" || k == "SBasketS01" || k == "SBasketS02" || k == "SForbidden";
    };
    for (auto& e : l.edges) {
        if (!moves(e.key)) continue;
        for (auto& p : e.points) p = {p.x + dx, p.y + dy};
    }
    for (auto& s : l.sensors) {
        if (!moves(s.key)) continue;
        for (auto& p : s.points) p = {p.x + dx, p.y + dy};
    }
    for (auto& s : l.staticBodies) {
        if (s.key != "SBBasketHoop") continue;
        s.x += dx;
        s.y += dy;
    }
    return l;
}

// Where the ball must pass to go in: the middle of the upper basket sensor.
Point hoopCentre(const Layout& l) {
    for (const auto& s : l.sensors) {
        if (s.key == "SBasketS01" && s.points.size() >= 2)
            return {(s.points[0].x + s.points[1].x) / 2, (s.points[0].y + s.points[1].y) / 2};
    }
    return {};
}

// One throw from `release` through the apex, simulated for the ball's life time. True on a basket.
bool throwScores(const Layout& l, float gravity, float lifeTime, Point release, Point apex,
                 std::vector<Point>* path = nullptr) {
    auto w = buildWorld(l, gravity);
    w->throwBall(release, throwVelocity(release, apex, gravity));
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

std::vector<Point> samplePoints(const std::vector<Point>& a) {
    // Corners and centre, in whole points as the random placement draws them.
    const Point p0 = areaTopLeft(a), p1 = areaBottomRight(a);
    const float l = std::ceil(p0.x), r = std::floor(p1.x), t = std::floor(p0.y), b = std::ceil(p1.y);
    return {{l, t}, {r, t}, {l, b}, {r, b}, {std::round((l + r) / 2), std::round((t + b) / 2)}};
}

class FieldLayout : public ::testing::TestWithParam<Entry> {};

TEST_P(FieldLayout, HoldsEveryPartTheMatchActsOnByName) {
    const Entry& e = GetParam();
    auto parsed = loadLayout(*e.item);
    ASSERT_TRUE(parsed.has_value()) << e.field().fileName << " is missing or refused by the loader";
    const Layout& l = *parsed;
    for (const char* key :
         {"EGround", "EBackboard", "EBasketHoop", "SBGround", "SBasketS01", "SBasketS02", "SForbidden"}) {
        EXPECT_GE(countKey(l, key), 1) << key;
    }
    // The net, the spawn area and the basket position are all taken from this one body.
    EXPECT_EQ(countKey(l, "SBBasketHoop"), 1);
    ASSERT_NE(staticBody(l, "SBBasketHoop"), nullptr);
    EXPECT_GT(staticBody(l, "SBBasketHoop")->shape.radius, 0);
    EXPECT_EQ(countKey(l, "storm"), e.field().type == XJFieldModel::storm ? 1 : 0);
    for (const auto& f : l.forces) {
        EXPECT_EQ(f.key, "storm") << "unexpected force";
        EXPECT_NE(XJUtilities::createShape(f.shape, kPtm, 1.0f), nullptr) << "force area yields no shape";
    }
    for (const auto& s : l.sensors) EXPECT_GE(s.points.size(), 2u) << s.key;
    for (const auto& ed : l.edges) EXPECT_GE(ed.points.size(), 2u) << ed.key;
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
        EXPECT_EQ(o.duration, 0.0f);
        EXPECT_FALSE(o.isMoving);
        // Drawn from the sprite sheets: the image must be one of the obstacle frames they hold.
        EXPECT_NE(std::find(XJMatchResourceNames::kObstacleFrames.begin(), XJMatchResourceNames::kObstacleFrames.end(),
                            o.image),
                  XJMatchResourceNames::kObstacleFrames.end())
            << o.image;
        EXPECT_NE(XJUtilities::createShape(o.shape, kPtm, o.scale), nullptr);
        if (o.kind == 7 && o.portalRole == 2) receivers.insert(o.key);
        if (o.kind == 4) {
            EXPECT_GT(o.impulse, 0) << "a spring without impulse";
        }
        if (o.kind == 7) {
            EXPECT_TRUE(o.portalRole == 1 || o.portalRole == 2) << "portal without a role that takes part";
        }
    }
    for (const auto& o : l.obstacles) {
        if (o.kind == 7 && o.portalRole == 1) {
            EXPECT_TRUE(receivers.count(o.portalTarget)) << o.key << " sends to " << o.portalTarget;
        }
    }
    const bool level = e.key().find("level") != std::string::npos;
    if (!level) {
        EXPECT_TRUE(l.obstacles.empty()) << "only the level challenges carry obstacles";
    }
    if (e.key() == "level_tutorial") {
        // The masters tutorial shows walls, springs, bombs and portals in turn.
        for (int kind : {3, 4, 6, 7}) {
            EXPECT_TRUE(std::any_of(l.obstacles.begin(), l.obstacles.end(),
                                    [&](const XJObstacleModel& o) { return o.kind == kind; }))
                << "kind " << kind;
        }
    }
}

TEST_P(FieldLayout, ThrowingAreasLieInsideTheFieldAndClearOfTheBasket) {
    const Entry& e = GetParam();
    const Layout l = layoutOf(e);
    ASSERT_FALSE(l.spawnAreas.empty());
    const XJFieldModel& f = e.field();
    // Two-ball attempts step to the second area.
    if (f.ballsPerAttempt >= 2) {
        EXPECT_GE(l.spawnAreas.size(), 2u);
    }
    // With several areas only ball 0 of an attempt counts, which needs limited attempts.
    if (l.spawnAreas.size() > 1) {
        EXPECT_GE(f.ballsPerAttempt, 2);
        EXPECT_NE(f.maxAttempts, -1);
    }
    const float ground = groundLine(l);
    const Point rim = rimPoint(l);
    // A moving basket travels right and up by at most its increases.
    const float travelX = f.hoopInMotion ? f.maxIncreaseX : 0;
    const float travelY = f.hoopInMotion ? f.maxIncreaseY : 0;
    for (const auto& ed : l.edges) {
        if (ed.key != "EBackboard") continue;
        for (const auto& p : ed.points) EXPECT_LE(p.y + travelY, kVisibleHeight) << "the backboard leaves the field";
    }
    for (const auto& a : l.spawnAreas) {
        ASSERT_EQ(a.size(), 2u);
        const Point p0 = areaTopLeft(a), p1 = areaBottomRight(a);
        EXPECT_LT(p0.x, p1.x);
        EXPECT_GT(p0.y, p1.y);
        EXPECT_GE(p0.x, rim.x + travelX + 40) << "area reaches over the basket";
        EXPECT_LE(p1.x, kVisibleWidth - 19);
        EXPECT_LE(p0.y, kVisibleHeight - 19);
        EXPECT_GE(p1.y, ground + 19) << "a ball placed there would sit in the ground";
    }
}

TEST_P(FieldLayout, ComputerThrowingAreaStaysAboveTheGround) {
    const Entry& e = GetParam();
    const Layout l = layoutOf(e);
    ASSERT_FALSE(l.spawnAreas.empty());
    // The computer opponent throws from (p0.x, p1.y / 4) upwards by the area's height.
    const Point p0 = areaTopLeft(l.spawnAreas[0]), p1 = areaBottomRight(l.spawnAreas[0]);
    EXPECT_GE(p1.y * 0.25f, groundLine(l) + 19) << "the computer would release balls inside the ground";
    EXPECT_LE(p1.y * 0.25f + (p0.y - p1.y), kVisibleHeight - 19);
}

TEST_P(FieldLayout, WorldRunsThreeHundredFramesWithoutNaN) {
    const Entry& e = GetParam();
    const Layout l = layoutOf(e);
    ASSERT_FALSE(l.spawnAreas.empty());
    std::vector<XJObstacleModel> meteorites;
    if (e.key() == "ch_meteors") {
        // The meteor challenge adds ten drifting, spinning meteorites from the catalogue, shaped
        // from the shape file.
        ASSERT_TRUE(loadShapes());
        for (const auto& item : XJGameItemCatalog::getObstacles(1, 10)) {
            XJObstacleModel m = item->obstacle;
            m.shape = XJGameItemCatalog::getShapeVertices(m.image, 1.0f);
            meteorites.push_back(m);
        }
        ASSERT_EQ(meteorites.size(), 10u);
    }
    auto w = buildWorld(l, e.field().gravity, meteorites);
    EXPECT_TRUE(w->errors.empty()) << w->errors.front();
    // A ball dropped in the middle of the first throwing area, so something moves and lands.
    const Point p0 = areaTopLeft(l.spawnAreas[0]), p1 = areaBottomRight(l.spawnAreas[0]);
    w->throwBall({(p0.x + p1.x) / 2, (p0.y + p1.y) / 2}, b2Vec2(0, 0));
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
    const XJFieldModel& f = e.field();
    const Layout base = layoutOf(e);
    ASSERT_FALSE(base.spawnAreas.empty());
    // A moving basket is tried at the ends of its travel too.
    std::vector<Point> offsets{{0, 0}};
    if (f.hoopInMotion) {
        offsets.push_back({f.maxIncreaseX, 0});
        offsets.push_back({0, f.maxIncreaseY});
        offsets.push_back({f.maxIncreaseX, f.maxIncreaseY});
    }
    // The storm's wind is drawn between 0.7 and 1.01 times its defined strength.
    std::vector<float> winds{1.0f};
    if (!base.forces.empty()) winds = {0.7f, 1.01f};
    float longest = 0;
    for (Point off : offsets) {
        for (float wind : winds) {
            const Layout l = shiftBasket(layoutOf(e, wind), off.x, off.y);
            for (size_t i = 0; i < l.spawnAreas.size(); ++i) {
                for (Point p : samplePoints(l.spawnAreas[i])) {
                    const bool ok = findBasket(l, f.gravity, f.ballLifeTime, p);
                    EXPECT_TRUE(ok) << "no basket from area " << i << " point (" << p.x << ", " << p.y
                                    << ") with the basket moved by (" << off.x << ", " << off.y << ") and wind x"
                                    << wind;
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
    void outline(const XJShapeModel& s, Point at, float angle, const unsigned char* c) {
        std::vector<Point> v = s.vertices;
        if (s.radius > 0) {
            for (int i = 0; i < 16; ++i)
                v.push_back({s.radius * std::cos(i * b2_pi / 8), s.radius * std::sin(i * b2_pi / 8)});
        }
        if (s.width > 0) {
            const float w = s.width / 2, h = s.height / 2;
            v = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
        }
        auto place = [&](Point p) {
            return Point{at.x + p.x * std::cos(angle) - p.y * std::sin(angle),
                         at.y + p.x * std::sin(angle) + p.y * std::cos(angle)};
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
    ASSERT_FALSE(l.spawnAreas.empty());
    static const unsigned char white[] = {230, 230, 230}, green[] = {60, 220, 60}, cyan[] = {60, 220, 230},
                               red[] = {230, 50, 50}, orange[] = {250, 140, 20}, blue[] = {80, 110, 250},
                               yellow[] = {250, 240, 60}, grey[] = {150, 150, 150}, purple[] = {200, 80, 220};
    Picture pic;
    for (const auto& a : l.spawnAreas) {
        const Point p0 = areaTopLeft(a), p1 = areaBottomRight(a);
        pic.line(p0, {p1.x, p0.y}, blue);
        pic.line({p1.x, p0.y}, p1, blue);
        pic.line(p1, {p0.x, p1.y}, blue);
        pic.line({p0.x, p1.y}, p0, blue);
    }
    for (const auto& f : l.forces) pic.outline(f.shape, {f.x, f.y}, 0, grey);
    for (const auto& ed : l.edges) {
        for (size_t i = 1; i < ed.points.size(); ++i) {
            Point b = ed.key == "EGround" ? Point{kVisibleWidth + ed.points[i].x, ed.points[i].y} : ed.points[i];
            pic.line(ed.points[i - 1], b, white);
        }
    }
    for (const auto& s : l.sensors) {
        const unsigned char* c = s.key == "SBasketS01" ? green : s.key == "SBasketS02" ? cyan : red;
        for (size_t i = 1; i < s.points.size(); ++i) pic.line(s.points[i - 1], s.points[i], c);
    }
    for (const auto& st : l.staticBodies) pic.outline(st.shape, {st.x, st.y}, 0, orange);
    for (const auto& o : l.obstacles) pic.outline(o.shape, {o.x, o.y}, o.rotation, purple);
    const Point p0 = areaTopLeft(l.spawnAreas[0]), p1 = areaBottomRight(l.spawnAreas[0]);
    const Point from{std::round((p0.x + p1.x) / 2), std::round((p0.y + p1.y) / 2)};
    std::vector<Point> path;
    ASSERT_TRUE(findBasket(l, e.field().gravity, e.field().ballLifeTime, from, &path));
    for (const auto& p : path) pic.dot(p, yellow);
    pic.save(dk::test::outputPath("field_" + e.key() + ".png"));
    // The path passes the hoop's opening between the backboard and the front rim, going down.
    const Point rim = rimPoint(l);
    bool through = false;
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i - 1].y >= rim.y && path[i].y < rim.y) through = path[i].x > rim.x - 70 && path[i].x < rim.x;
    }
    EXPECT_TRUE(through) << "the basket was counted without the ball dropping through the hoop";
}

INSTANTIATE_TEST_SUITE_P(Catalogue, FieldLayout, ::testing::ValuesIn(allEntries()), caseName);

TEST(FieldWorld, BasketThrowIsNotCountedWhenTheBallComesUpFromBelow) {
    // The sensor order is what decides a basket: a ball shot straight up through the basket
    // touches the forbidden sensor first and never scores.
    const Layout l = layoutOf(Entry{fields().at(0)});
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
    const Layout l = layoutOf(Entry{fields().at(0)});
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
    for (const auto& f : fields()) {
        if (f->field.type == XJFieldModel::storm) storm = layoutOf(Entry{f});
    }
    ASSERT_EQ(storm.forces.size(), 1u);
    const float fx = storm.forces[0].forceX;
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
    Layout l = layoutOf(Entry{fields().at(0)});
    const Point hoop = hoopCentre(l);
    XJObstacleModel lid;
    lid.key = "lid";
    lid.kind = 3;
    lid.duration = 0;
    lid.x = hoop.x;
    lid.y = hoop.y + 40;
    lid.shape.vertices = {{-60, -8}, {60, -8}, {60, 8}, {-60, 8}};
    l.obstacles.push_back(lid);
    EXPECT_FALSE(findBasket(l, -9.8f, 4.0f, {hoop.x + 400, hoop.y - 100}));
}

}  // namespace
