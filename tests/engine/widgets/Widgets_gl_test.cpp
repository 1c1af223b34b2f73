// Widgets drawn for real: a column, a row and a relative arrangement of coloured widgets, and a
// mirrored widget beside its original, read back and written as widgets_layouts.png.
#include <gtest/gtest.h>

#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"
#include "tests/engine/scene/SceneFrameTest.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

namespace dk::test {
namespace {

using ui::LinearLayoutParameter;
using ui::Margin;
using ui::RelativeLayoutParameter;
using ui::Widget;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

const Color4B kRed(230, 40, 40, 255), kGreen(40, 200, 60, 255), kBlue(50, 80, 230, 255);
const Color4B kYellow(240, 220, 40, 255), kCyan(40, 210, 220, 255), kMagenta(210, 50, 200, 255);
const Color4B kWhite(235, 235, 235, 255), kOrange(250, 140, 20, 255), kPurple(120, 60, 180, 255);
const Color4B kTeal(20, 130, 120, 255), kPink(250, 150, 180, 255), kGrey(40, 40, 40, 255);

RGBA rgb(const Color4B& c) { return RGBA{c.r, c.g, c.b, 255}; }

// A widget drawn as a filled rectangle of its own size.
Widget* box(float width, float height, const Color4B& colour) {
    Widget* w = Widget::create();
    w->setContentSize(Size(width, height));
    w->addChild(LayerColor::create(colour, width, height));
    return w;
}

Widget* linearBox(float width, float height, const Color4B& colour, Gravity gravity, const Margin& margin) {
    Widget* w = box(width, height, colour);
    LinearLayoutParameter* p = LinearLayoutParameter::create();
    p->setGravity(gravity);
    p->setMargin(margin);
    w->setLayoutParameter(p);
    return w;
}

Widget* relativeBox(float width, float height, const Color4B& colour, Align align, const char* name, const char* to,
                    const Margin& margin) {
    Widget* w = box(width, height, colour);
    RelativeLayoutParameter* p = RelativeLayoutParameter::create();
    p->setAlign(align);
    p->setRelativeName(name);
    p->setRelativeToWidgetName(to);
    p->setMargin(margin);
    w->setLayoutParameter(p);
    return w;
}

// A layout anchored at its corner with a dark backdrop behind its children.
ui::Layout* panel(ui::Layout::Type arrangement, float x, float y, float width, float height) {
    ui::Layout* layout = ui::Layout::create();
    layout->setLayoutType(arrangement);
    layout->setAnchorPoint(Vec2::ZERO);
    layout->setContentSize(Size(width, height));
    layout->setPosition(x, y);
    layout->addProtectedChild(LayerColor::create(kGrey, width, height), -1);
    return layout;
}

class WidgetsDrawTest : public SceneFrameTest {};

TEST_F(WidgetsDrawTest, ArrangementsAndMirroringOnScreen) {
    Scene* scene = Scene::create();

    // A column at 50-350 x 150-600: left, centred and right, 10 apart.
    ui::Layout* column = panel(ui::Layout::Type::VERTICAL, 50, 150, 300, 450);
    column->addChild(linearBox(100, 80, kRed, Gravity::LEFT, Margin(0, 10, 0, 0)));
    column->addChild(linearBox(100, 80, kGreen, Gravity::CENTER_HORIZONTAL, Margin(0, 10, 0, 0)));
    column->addChild(linearBox(100, 80, kBlue, Gravity::RIGHT, Margin(0, 10, 0, 0)));
    scene->addChild(column);

    // A row at 400-850 x 150-600: top, centred and bottom, 20 apart.
    ui::Layout* row = panel(ui::Layout::Type::HORIZONTAL, 400, 150, 450, 450);
    row->addChild(linearBox(100, 80, kYellow, Gravity::TOP, Margin(0, 0, 20, 0)));
    row->addChild(linearBox(100, 80, kCyan, Gravity::CENTER_VERTICAL, Margin(0, 0, 20, 0)));
    row->addChild(linearBox(100, 80, kMagenta, Gravity::BOTTOM, Margin::ZERO));
    scene->addChild(row);

    // Relative at 900-1450 x 150-600: a centre piece with neighbours above and to its right, one
    // below its left edge that names it before it exists in the child order, and one in the top
    // right corner.
    ui::Layout* relative = panel(ui::Layout::Type::RELATIVE, 900, 150, 550, 450);
    relative->addChild(relativeBox(60, 40, kPink, Align::BELOW_LEFT_ALIGNED, "", "centre", Margin::ZERO));
    relative->addChild(relativeBox(120, 80, kWhite, Align::PARENT_CENTER, "centre", "", Margin::ZERO));
    relative->addChild(relativeBox(60, 60, kOrange, Align::ABOVE_CENTERED, "", "centre", Margin(0, 0, 0, 10)));
    relative->addChild(relativeBox(60, 60, kPurple, Align::RIGHT_OF_CENTERED, "", "centre", Margin(10, 0, 0, 0)));
    relative->addChild(relativeBox(80, 40, kTeal, Align::PARENT_TOP_RIGHT, "", "", Margin(0, 10, 10, 0)));
    scene->addChild(relative);

    // Along the bottom: a red-then-blue bar, and the same bar mirrored.
    for (bool flipped : {false, true}) {
        Widget* bar = Widget::create();
        bar->setContentSize(Size(200, 60));
        bar->addChild(LayerColor::create(kRed, 100, 60));
        LayerColor* right = LayerColor::create(kBlue, 100, 60);
        right->setPosition(100, 0);
        bar->addChild(right);
        bar->setPosition(flipped ? 500 : 200, 75);
        bar->setFlippedX(flipped);
        scene->addChild(bar);
    }

    const Frame& frame = frameOf(scene);
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("widgets_layouts.png"));

    const PixelProbe probes[] = {
        {"column: red at the left", 100, 550, rgb(kRed)},
        {"column: red's left edge on the layout's", 51, 550, rgb(kRed)},
        {"column: green centred below", 200, 460, rgb(kGreen)},
        {"column: gap between red and green", 200, 505, rgb(kGrey)},
        {"column: blue at the right", 300, 370, rgb(kBlue)},
        {"column: blue's right edge on the layout's", 348, 370, rgb(kBlue)},
        {"column: empty corner", 320, 580, rgb(kGrey)},
        {"row: yellow at the top", 450, 560, rgb(kYellow)},
        {"row: cyan centred", 570, 375, rgb(kCyan)},
        {"row: margin between yellow and cyan", 510, 560, rgb(kGrey)},
        {"row: magenta at the bottom", 670, 190, rgb(kMagenta)},
        {"relative: centre piece", 1175, 375, rgb(kWhite)},
        {"relative: above, centred, 10 apart", 1175, 455, rgb(kOrange)},
        {"relative: gap above the centre piece", 1175, 420, rgb(kGrey)},
        {"relative: right of it", 1275, 375, rgb(kPurple)},
        {"relative: below its left edge", 1145, 315, rgb(kPink)},
        {"relative: top right corner", 1400, 570, rgb(kTeal)},
        {"bar: red left", 150, 75, rgb(kRed)},
        {"bar: blue right", 250, 75, rgb(kBlue)},
        {"mirrored bar: blue left", 450, 75, rgb(kBlue)},
        {"mirrored bar: red right", 550, 75, rgb(kRed)},
        {"outside everything", 20, 20, RGBA{0, 0, 0, 255}},
    };
    expectPixels(frame, probes);
}

}  // namespace
}  // namespace dk::test
