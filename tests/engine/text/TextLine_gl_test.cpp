// A system-font text line drawn on the offscreen context: a new text is rendered at once (size
// and pixels follow it), the same text changes nothing, an empty text draws nothing. The changed
// line is written as text_line.png.
#include "engine/text/TextLine.h"

#include <gtest/gtest.h>

#include "engine/core/math/Color.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "tests/support/RendererFixture.h"

namespace dk {
namespace {

class TextLineDrawing : public test::RendererTest {
protected:
    // Lit pixels inside the rectangle, in GL window coordinates.
    static int litPixels(const test::Frame& frame, int x0, int y0, int x1, int y1) {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const test::RGBA c = frame.at(x, y);
                lit += c.r > 128 && c.g > 128 && c.b > 128;
            }
        return lit;
    }

    test::Frame draw(Scene* scene) {
        renderThroughCamera(scene, scene->getDefaultCamera());
        return readFrame();
    }
};

TEST_F(TextLineDrawing, ANewTextIsRenderedAtOnce) {
    Scene* scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    TextLine* line = TextLine::create("0", "sans-serif", 32, Color3B(255, 255, 255));
    ASSERT_NE(line, nullptr);
    line->setPosition(Vec2(750.0f, 375.0f));
    scene->addChild(line);
    scene->onEnter();

    const Size one = line->getContentSize();
    ASSERT_GT(one.width, 0.0f);
    ASSERT_GT(one.height, 0.0f);
    const int oneLit = litPixels(draw(scene), 600, 325, 900, 425);
    EXPECT_GT(oneLit, 20);

    line->setString("SCORE 12345");
    const Size longer = line->getContentSize();
    EXPECT_GT(longer.width, one.width * 4.0f);
    EXPECT_EQ(longer.height, one.height);
    const test::Frame frame = draw(scene);
    EXPECT_TRUE(frame.writePng("text_line.png"));
    // Text reaches well left of where the single digit was, and there is far more of it.
    EXPECT_GT(litPixels(frame, 750 - int(longer.width / 2), 325, 750 - int(one.width), 425), 50);
    EXPECT_GT(litPixels(frame, 600, 325, 900, 425), oneLit * 3);

    // The same text again keeps the line as it is.
    line->setString("SCORE 12345");
    EXPECT_EQ(line->getContentSize().width, longer.width);

    line->setString("");
    EXPECT_EQ(line->getContentSize().width, 0.0f);
    EXPECT_EQ(litPixels(draw(scene), 0, 0, 1500, 750), 0);
    scene->onExit();
}

}  // namespace
}  // namespace dk
