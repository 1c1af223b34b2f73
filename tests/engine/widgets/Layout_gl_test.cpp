// Layouts drawn for real: nested clipping with the scissor box and the stencil in every pairing, the
// GL state left as found, one layout pass per frame, and the three backgrounds, written as
// layouts.png.
#include "engine/widgets/Layout.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/base/RefPtr.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Scale9Sprite.h"
#include "tests/engine/scene/SceneFrameTest.h"
#include "tests/engine/widgets/WidgetTestSupport.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace dk::test {
namespace {

using ui::Layout;
using ui::Widget;
using Clip = Layout::ClippingType;

// The colour the probes expect wherever clipping must leave the frame undrawn.
const RGBA kBlack{0, 0, 0, 255};
const Color3B kRed(170, 40, 40), kGreen(40, 180, 70), kBlue(50, 80, 210), kYellow(235, 215, 40);
const Color3B kTeal(20, 140, 130), kGrey(150, 150, 150);
// The background picture: a 60 x 40 frame, 10 pixels of orange around a white centre.
const RGBA kFrameOrange{240, 140, 30, 255}, kFrameWhite{250, 250, 250, 255};

// Widens a Color3B to an opaque RGBA, so that a layout's colour can be compared with a pixel read
// from the frame.
RGBA rgb(const Color3B& c) { return RGBA{c.r, c.g, c.b, 255}; }

// Makes a layout with a solid background and adds it to the parent. The position is in the
// parent's space, so nested calls give parent-local coordinates. The layout is returned so that
// clipping() can wrap the call.
Layout* solidLayout(Node* parent, float x, float y, float width, float height, const Color3B& colour) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(width, height));
    layout->setPosition(x, y);
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    layout->setBackGroundColor(colour);
    parent->addChild(layout);
    return layout;
}

// Turns clipping on and then sets its type. It returns the same layout so that it can wrap
// solidLayout().
Layout* clipping(Layout* layout, Clip type) {
    layout->setClippingEnabled(true);
    layout->setClippingType(type);
    return layout;
}

// The frame picture as a PNG file in the test output folder; its full path.
std::string framePicture() {
    // A 60 x 40 RGBA picture, stored as four bytes per pixel, row by row.
    PngSpec spec;
    spec.width = 60;
    spec.height = 40;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            // The border is columns 0-9 and 50-59 and rows 0-9 and 30-39. This leaves a white
            // centre of 40 x 20 starting at (10, 10), which is the rectangle the cap insets
            // Rect(10, 10, 40, 20) below name.
            const bool border = x < 10 || x >= 50 || y < 10 || y >= 30;
            const RGBA c = border ? kFrameOrange : kFrameWhite;
            // Appends the pixels in r, g, b, a order, so the buffer ends at 60 * 40 * 4 = 9600
            // bytes.
            spec.pixels.insert(spec.pixels.end(), {c.r, c.g, c.b, c.a});
        }
    }
    const Bytes png = makePng(spec);
    // The returned path is what setBackGroundImage is given, so each test that calls this rewrites
    // the same file.
    const std::string path = outputPath("layout_frame_picture.png");
    writeFile(path, std::string(png.begin(), png.end()));
    return path;
}

// SceneFrameTest supplies frameOf() and nextFrame(), which draw the scene and return the frame
// read back.
class LayoutDrawTest : public SceneFrameTest {};

TEST_F(LayoutDrawTest, NestedClippingDrawsOnlyInTheIntersectionInEveryPairing) {
    // All four combinations of outer and inner clipping type, each run in a fresh scene.
    const struct {
        Clip outer, inner;
    } pairings[] = {
        {Clip::SCISSOR, Clip::SCISSOR},
        {Clip::STENCIL, Clip::STENCIL},
        {Clip::STENCIL, Clip::SCISSOR},
        {Clip::SCISSOR, Clip::STENCIL},
    };
    for (const auto& p : pairings) {
        // Labels every failure below with the pairing in use, for example "stencil around
        // scissor".
        SCOPED_TRACE(std::string(p.outer == Clip::SCISSOR ? "scissor" : "stencil") + " around " +
                     (p.inner == Clip::SCISSOR ? "scissor" : "stencil"));
        Scene* scene = Scene::create();
        // outer: 100-400 x 100-300; inner: 300-600 x 250-450, so they share 300-400 x 250-300.
        Layout* outer = clipping(solidLayout(scene, 100, 100, 300, 200, kRed), p.outer);
        // At local (200, 150) inside the outer layout at (100, 100), the inner one lands at world
        // 300-600 x 250-450.
        Layout* inner = clipping(solidLayout(outer, 200, 150, 300, 200, kGreen), p.inner);
        // Entirely right of the outer one: 500-600 x 150-190.
        Layout* outside = clipping(solidLayout(outer, 400, 50, 100, 40, kBlue), p.inner);
        // Drawn after the clipped ones, and not clipped by them.
        LayerColor* after = LayerColor::create(Color4B(kYellow, 255), 100, 100);
        // The yellow layer covers 450-550 x 400-500, outside both clipped layouts. Its probe at
        // (500, 450) shows that the clipping set up for the layouts does not reach later draws.
        after->setPosition(450, 400);
        scene->addChild(after);

        const Frame& frame = frameOf(scene);
        ASSERT_FALSE(frame.empty());
        // (399, 299) is the last texel inside the shared 300-400 x 250-300 region, so it checks
        // the clip's top and right edges exactly. (350, 310) and (450, 275) lie inside the inner
        // layout but past the outer one's top and right.
        const PixelProbe probes[] = {
            {"outer only", 150, 150, rgb(kRed)},
            {"outer, below the inner one", 350, 240, rgb(kRed)},
            {"the intersection", 350, 275, rgb(kGreen)},
            {"its top right texel", 399, 299, rgb(kGreen)},
            {"inner, above the outer one", 350, 310, kBlack},
            {"inner, right of the outer one", 450, 275, kBlack},
            {"the layout outside its clipping parent", 550, 170, kBlack},
            {"drawn after the clipping", 500, 450, rgb(kYellow)},
        };
        expectPixels(frame, probes);
        // Queried after the frame, this checks that the scissor test was switched back off once
        // drawing ended.
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE) << "the scissor test is off again after the frame";

        // The clipping rectangles are checked only when the inner layouts use the scissor type.
        if (p.inner == Clip::SCISSOR) {
            // The blue layout spans world 500-600, wholly right of the outer edge at 400, so its
            // cut rectangle has no width.
            EXPECT_EQ(outside->getClippingRect().size.width, 0.0f);
            const Rect& r = inner->getClippingRect();
            // The intersection of 100-400 x 100-300 and 300-600 x 250-450.
            EXPECT_TRUE(r.equals(Rect(300, 250, 100, 50)))
                << r.origin.x << ", " << r.origin.y << " " << r.size.width << " x " << r.size.height;
        }
    }
}

TEST_F(LayoutDrawTest, AScissorLayoutFollowsItsMoves) {
    Scene* scene = Scene::create();
    // Covers world 100-200 x 100-200.
    Layout* layout = clipping(solidLayout(scene, 100, 100, 100, 100, kTeal), Clip::SCISSOR);
    // A child twice the layout's size: only the layout's square shows it.
    LayerColor* big = LayerColor::create(Color4B(kGrey, 255), 200, 200);
    // At local (-50, -50), the 200 x 200 child spans world 50-250 on both axes, but only the
    // layout's square may show it.
    big->setPosition(-50, -50);
    layout->addChild(big);
    const Frame& before = frameOf(scene);
    expectPixel(before, 150, 150, rgb(kGrey));
    // The probes at 95 and 205 sit 5 pixels outside either side of the clip, where the child would
    // otherwise be drawn.
    expectPixel(before, 95, 150, kBlack);
    expectPixel(before, 205, 150, kBlack);

    // Moved by its parent: the clipping rectangle is worked out again from the new transform.
    Node* holder = Node::create();
    // Holds a reference to the layout while it moves between parents. The reference is dropped
    // once the holder owns it.
    auto kept = dk::retained(layout);
    layout->removeFromParent();
    holder->addChild(layout);
    kept = nullptr;
    // Shifting the holder by 300 moves the layout to world 400-500. Grey must now appear there,
    // and black where it was before and just outside either new edge.
    holder->setPosition(300, 0);
    scene->addChild(holder);
    const Frame& after = nextFrame();
    expectPixel(after, 450, 150, rgb(kGrey));
    expectPixel(after, 150, 150, kBlack);
    expectPixel(after, 395, 150, kBlack);
    expectPixel(after, 505, 150, kBlack);
}

TEST_F(LayoutDrawTest, ChangesWithinAFrameAreLaidOutOnceAtTheNextVisit) {
    Scene* scene = Scene::create();
    // ProbeLayout's passes counter is read after each frame to count layout passes.
    ProbeLayout* layout = ProbeLayout::create();
    layout->setContentSize(Size(100, 100));
    scene->addChild(layout);
    // The first frame lays the layout out once.
    frameOf(scene);
    EXPECT_EQ(layout->passes, 1);

    Widget* w = Widget::create();
    w->setContentSize(Size(20, 20));
    w->setAnchorPoint(Vec2::ZERO);
    layout->addChild(w);
    // Three changes in a row: a child added, the type changed and the size changed. None of them
    // lays anything out yet.
    layout->setLayoutType(Layout::Type::VERTICAL);
    layout->setContentSize(Size(100, 200));
    EXPECT_EQ(layout->passes, 1) << "nothing is laid out before the frame is drawn";
    EXPECT_EQ(w->getPosition(), Vec2(0, 0));
    nextFrame();
    EXPECT_EQ(layout->passes, 2);
    // With a vertical type and the anchor at zero, the 20-high child sits at the top of the now
    // 200-high layout: 200 - 20 = 180.
    EXPECT_EQ(w->getPosition(), Vec2(0, 180));
    nextFrame();
    // A frame with no change since the last pass must not add a pass.
    EXPECT_EQ(layout->passes, 2) << "an unchanged layout is not laid out again";
}

TEST_F(LayoutDrawTest, AnUnslicedImageStaysAtItsOwnSizeInTheMiddle) {
    const std::string picture = framePicture();
    Scene* scene = Scene::create();
    Layout* layout = Layout::create();
    layout->setContentSize(Size(200, 100));
    layout->setPosition(100, 100);
    layout->setBackGroundImage(picture);
    scene->addChild(layout);
    // The texture size comes from the 60 x 40 PNG, not from the layout.
    EXPECT_EQ(layout->getBackGroundImageTextureSize(), Size(60, 40));

    // 200 x 100 at (100, 100): the picture covers 170-230 x 130-170.
    const Frame& first = frameOf(scene);
    // The layout spans 100-300 x 100-200, with its centre at (200, 150). The picture therefore
    // covers 170-230 x 130-170, and (172, 132) lies 2 pixels inside its orange border.
    expectPixel(first, 172, 132, kFrameOrange);
    expectPixel(first, 200, 150, kFrameWhite);
    // (167, 150) is 3 pixels left of the picture and inside the layout, which has no colour, so it
    // stays black.
    expectPixel(first, 167, 150, kBlack);

    // 300 x 200: re-centred, still 60 x 40, now 220-280 x 180-220.
    layout->setContentSize(Size(300, 200));
    // Resizing alone triggers re-centring at the next frame. The old top-left probe point turns
    // black.
    const Frame& resized = nextFrame();
    expectPixel(resized, 172, 132, kBlack);
    expectPixel(resized, 222, 182, kFrameOrange);
    expectPixel(resized, 250, 200, kFrameWhite);
    expectPixel(resized, 217, 200, kBlack);

    // Sliced, it fills the layout and keeps its 10-pixel border.
    layout->setBackGroundImageCapInsets(Rect(10, 10, 40, 20));
    // The cap insets were set first. Turning slicing on makes the picture fill the whole 300 x 200
    // layout, with only the 40 x 20 centre stretched.
    layout->setBackGroundImageScale9Enabled(true);
    const Frame& sliced = nextFrame();
    // The layout now spans 100-400 x 100-300. (105, 105) and (395, 295) each lie 5 pixels into the
    // opposite orange corners.
    expectPixel(sliced, 105, 105, kFrameOrange);
    expectPixel(sliced, 395, 295, kFrameOrange);
    // 15 pixels in from the left edge, past the 10-pixel border, which shows that the centre was
    // stretched rather than the border.
    expectPixel(sliced, 115, 200, kFrameWhite);
    expectPixel(sliced, 250, 200, kFrameWhite);
}

TEST_F(LayoutDrawTest, LayoutsOnScreen) {
    const std::string picture = framePicture();
    Scene* scene = Scene::create();

    // Top left: scissor clipping, a green layout half outside its red parent 50-350 x 420-670,
    // and a grey child of the red one hanging over its bottom-left corner.
    Layout* outerScissor = clipping(solidLayout(scene, 50, 420, 300, 250, kRed), Clip::SCISSOR);
    // At local (150, 125), the green layout lands at world 200-450 x 545-745. This is past the red
    // parent's right edge at 350 and its top at 670.
    clipping(solidLayout(outerScissor, 150, 125, 250, 200, kGreen), Clip::SCISSOR);
    LayerColor* hanging = LayerColor::create(Color4B(kGrey, 255), 100, 60);
    // At (-30, -30), the grey layer spans world 20-120 x 390-450. Only 50-120 x 420-450 lies
    // inside the clipping parent.
    hanging->setPosition(-30, -30);
    outerScissor->addChild(hanging);

    // Top middle: the same with stencils, blue around yellow, at 450-750 x 420-670.
    Layout* outerStencil = clipping(solidLayout(scene, 450, 420, 300, 250, kBlue), Clip::STENCIL);
    clipping(solidLayout(outerStencil, 150, 125, 250, 200, kYellow), Clip::STENCIL);
    LayerColor* hangingToo = LayerColor::create(Color4B(kGrey, 255), 100, 60);
    hangingToo->setPosition(-30, -30);
    outerStencil->addChild(hangingToo);

    // Bottom row: a solid colour, a gradient, the picture unsliced and sliced.
    solidLayout(scene, 50, 50, 250, 250, kTeal);
    Layout* gradient = Layout::create();
    gradient->setContentSize(Size(250, 250));
    gradient->setPosition(350, 50);
    // The start and end colours are given before the gradient type is chosen. The probes expect
    // the start colour at the top and the end colour at the bottom.
    gradient->setBackGroundColor(kYellow, kBlue);
    gradient->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    scene->addChild(gradient);
    for (bool sliced : {false, true}) {
        // Both layouts have a grey solid background, so grey shows around the unsliced picture.
        // The cap insets and the slicing switch are set before the image.
        Layout* framed = solidLayout(scene, sliced ? 950.0f : 650.0f, 50, 250, 250, kGrey);
        framed->setBackGroundImageCapInsets(Rect(10, 10, 40, 20));
        framed->setBackGroundImageScale9Enabled(sliced);
        framed->setBackGroundImage(picture);
    }

    const Frame& frame = frameOf(scene);
    ASSERT_FALSE(frame.empty());
    // Saves the frame as layouts.png, alongside the pixel checks below.
    EXPECT_TRUE(frame.writePng("layouts.png"));

    // Unsliced, the picture is centred on (775, 175) at 745-805 x 155-195. Sliced, it fills
    // 950-1200 x 50-300. (1075, 58) is 8 pixels into the 10-pixel bottom border, and (1195, 175)
    // falls in the right border at 1190-1200.
    const PixelProbe probes[] = {
        {"scissor: parent", 100, 500, rgb(kRed)},
        {"scissor: child inside the parent", 300, 600, rgb(kGreen)},
        {"scissor: child beyond the parent's right edge", 380, 600, kBlack},
        {"scissor: child beyond the parent's top", 300, 690, kBlack},
        {"scissor: hanging child inside", 70, 440, rgb(kGrey)},
        {"scissor: hanging child cut off", 30, 440, kBlack},
        {"stencil: parent", 500, 500, rgb(kBlue)},
        {"stencil: child inside the parent", 700, 600, rgb(kYellow)},
        {"stencil: child beyond the parent's right edge", 780, 600, kBlack},
        {"stencil: child beyond the parent's top", 700, 690, kBlack},
        {"stencil: hanging child inside", 470, 440, rgb(kGrey)},
        {"stencil: hanging child cut off", 430, 440, kBlack},
        {"solid colour", 175, 175, rgb(kTeal)},
        {"gradient: start colour at the top", 475, 298, rgb(kYellow)},
        {"gradient: end colour at the bottom", 475, 51, rgb(kBlue)},
        {"picture unsliced: border", 747, 157, kFrameOrange},
        {"picture unsliced: centre", 775, 175, kFrameWhite},
        {"picture unsliced: layout around it", 700, 100, rgb(kGrey)},
        {"picture sliced: corner", 955, 55, kFrameOrange},
        {"picture sliced: border keeps 10 pixels", 1075, 58, kFrameOrange},
        {"picture sliced: stretched centre", 1075, 175, kFrameWhite},
        {"picture sliced: right border", 1195, 175, kFrameOrange},
    };
    expectPixels(frame, probes, 6);
}

}  // namespace
}  // namespace dk::test
