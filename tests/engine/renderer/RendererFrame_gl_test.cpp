// A whole frame through a default camera: coloured quads in four global orders, a transparent 3D
// pair and a group, read back at probe points and written to renderer.png.

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Director.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "tests/support/RendererFixture.h"

namespace dk {
namespace {

using test::RGBA;

// A node that draws its content rectangle in one colour through a triangles command.
class QuadNode : public Node {
public:
    static QuadNode* make(GLuint texture, GLProgramState* state, const Color4B& colour, const Rect& rect,
                          float globalOrder, bool as3D = false) {
        auto* node = new QuadNode();
        node->init();
        node->autorelease();
        node->_texture = texture;
        node->_state = state;
        node->_colour = colour;
        node->_as3D = as3D;
        node->setContentSize(rect.size);
        node->setPosition(rect.origin);
        node->setGlobalZOrder(globalOrder);
        return node;
    }
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override {
        const Size& size = getContentSize();
        _quad.init(getGlobalZOrder(), _texture, _state, Rect(0, 0, size.width, size.height), _colour, transform,
                   flags | (_as3D ? RenderCommand::DRAW_AS_3D : 0), BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
        renderer->addCommand(&_quad.command);
    }

private:
    GLuint _texture = 0;
    GLProgramState* _state = nullptr;
    Color4B _colour;
    bool _as3D = false;
    test::QuadDraw _quad;
};

// A node whose children draw into a render queue of their own, drawn where its group command sits.
class GroupNode : public Node {
public:
    static GroupNode* make() {
        auto* node = new GroupNode();
        node->init();
        node->autorelease();
        return node;
    }
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override {
        _group.init(getGlobalZOrder());
        renderer->addCommand(&_group);
        renderer->pushGroup(_group.getRenderQueueID());
        Node::visit(renderer, parentTransform, parentFlags);
        renderer->popGroup();
    }
    using Node::visit;

private:
    GroupCommand _group;
};

class FrameScene : public Scene {
public:
    static FrameScene* make() {
        auto* scene = new FrameScene();
        scene->init();
        scene->autorelease();
        scene->_defaultCamera = Camera::create();
        scene->addChild(scene->_defaultCamera);
        return scene;
    }
};

RGBA blend(const RGBA& src, const RGBA& dst) {
    const float a = src.a / 255.0f;
    auto mix = [a](int s, int d) { return std::uint8_t(std::lround(s * a + d * (1.0f - a))); };
    return RGBA{mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), mix(src.a, dst.a)};
}

class RendererFrameTest : public test::RendererTest {};

TEST_F(RendererFrameTest, QuadsInOrderTransparentPairAndGroupThroughTheDefaultCamera) {
    const GLuint tex = makeWhiteTexture();
    GLProgramState* state = textureState();
    ASSERT_NE(state, nullptr);
    FrameScene* scene = FrameScene::make();
    Camera* camera = scene->getDefaultCamera();

    const Color4B red(220, 40, 40, 255), green(40, 200, 60, 255), blue(40, 80, 230, 255), yellow(240, 220, 40, 255);
    // Added out of order: the global orders decide.
    scene->addChild(QuadNode::make(tex, state, yellow, Rect(550, 400, 300, 300), 10));
    scene->addChild(QuadNode::make(tex, state, green, Rect(250, 200, 300, 300), 0));
    scene->addChild(QuadNode::make(tex, state, red, Rect(100, 100, 300, 300), -10));
    scene->addChild(QuadNode::make(tex, state, blue, Rect(400, 300, 300, 300), 5));

    // A transparent pair in 3D, the near one added first: the far one must still be drawn first.
    const Color4B farColour(255, 60, 200, 128), nearColour(60, 255, 255, 128);
    QuadNode* nearQuad = QuadNode::make(tex, state, nearColour, Rect(1000, 450, 160, 160), 0, true);
    nearQuad->setPositionZ(150);
    QuadNode* farQuad = QuadNode::make(tex, state, farColour, Rect(1050, 400, 300, 300), 0, true);
    farQuad->setPositionZ(-150);
    scene->addChild(nearQuad);
    scene->addChild(farQuad);

    // A group: inside it the order -1 child is drawn before the order 0 one added ahead of it.
    const Color4B white(250, 250, 250, 255), purple(130, 40, 170, 255);
    GroupNode* group = GroupNode::make();
    group->addChild(QuadNode::make(tex, state, white, Rect(950, 50, 250, 150), 0));
    group->addChild(QuadNode::make(tex, state, purple, Rect(1100, 80, 300, 150), -1));
    scene->addChild(group);

    // The frame as the director and a scene's camera pass would run it.
    renderThroughCamera(scene, camera);

    const test::Frame frame = readFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(frame.writePng("renderer.png"));

    auto rgba = [](const Color4B& c) { return RGBA{c.r, c.g, c.b, c.a}; };
    const RGBA black{0, 0, 0, 255};
    const RGBA bothOver = blend(rgba(nearColour), blend(rgba(farColour), black));
    // Where the projected quads lie (the pair is off the z = 0 plane).
    const Vec2 nearCentre = camera->projectGL(Vec3(1080, 530, 150));
    const Vec2 farOnly = camera->projectGL(Vec3(1330, 420, -150));
    struct Probe {
        const char* what;
        Vec2 at;
        RGBA expected;
    };
    const Probe probes[] = {
        {"order -10 alone", {150, 150}, rgba(red)},
        {"order 0 over -10", {325, 250}, rgba(green)},
        {"order 5 over 0", {475, 350}, rgba(blue)},
        {"order 10 over 5", {625, 450}, rgba(yellow)},
        {"order 10 alone", {800, 650}, rgba(yellow)},
        {"background", {50, 700}, black},
        {"near over far", nearCentre, bothOver},
        {"far alone", farOnly, blend(rgba(farColour), black)},
        {"group order 0 over its -1", {1150, 150}, rgba(white)},
        {"group order -1 alone", {1300, 110}, rgba(purple)},
    };
    for (const Probe& p : probes) {
        const RGBA got = frame.at(int(p.at.x), int(p.at.y));
        EXPECT_TRUE(test::near(got, p.expected, 2))
            << p.what << " at (" << p.at.x << ", " << p.at.y << "): " << got << ", expected " << p.expected;
    }
    // -10 | the 3D pair | 0, then the group's two lists | 5 and 10 merged.
    EXPECT_EQ(renderer()->getDrawnBatches(), 6);
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

}  // namespace
}  // namespace dk
