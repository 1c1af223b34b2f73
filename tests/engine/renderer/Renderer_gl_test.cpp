/*
 * Tests that drive the renderer's command queue directly and check what one render() did. Commands
 * are queued with addCommand, optionally inside a group opened by pushGroup and closed by
 * popGroup, then run by render(); a render empties the queue, so a test that renders twice queues
 * its commands again. Results are read four ways: names logged by NamedCommand and StepMesh in run
 * order, draw and vertex counts from the renderer's stats, GL switches read inside or after a
 * command, and pixels read back from the frame. Within one test the same renderer serves every
 * case, so capacities and buffers grown by an early case are still there in later ones.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/core/Director.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/commands/GroupCommand.h"
#include "engine/renderer/commands/MeshCommand.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "tests/support/RendererFixture.h"

namespace dk {
namespace {

using test::QuadDraw;
using test::RGBA;

// The colour of the i-th quad of the grid frames: neighbours differ, none is black.
Color4B colourOf(int i) {
    // Each channel is 40 plus a product taken mod 200, so it stays within 40..239 and is never
    // black; i = 1 gives (77, 131, 53), i = 2 gives (114, 222, 66).
    return Color4B(GLubyte(40 + i * 37 % 200), GLubyte(40 + i * 91 % 200), GLubyte(40 + i * 13 % 200), 255);
}

// A pixel of a frame and the colour it must have (within one step per channel).
struct Probe {
    int x, y;
    Color4B colour;
};

// Reads each probe pixel and compares it with the probe colour with alpha forced to 255, allowing
// one step per channel; a miss reports the coordinates and the colour actually read.
void expectProbes(const test::Frame& frame, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) {
        EXPECT_TRUE(test::near(frame.at(p.x, p.y), RGBA{p.colour.r, p.colour.g, p.colour.b, 255}, 1))
            << p.x << "," << p.y << ": " << frame.at(p.x, p.y);
    }
}

// A custom command that writes its name when run, with a settable depth.
struct NamedCommand : CustomCommand {
    // The logging lambda captures this, so a copy of the command would still log the name of the
    // command it was copied from. Tests that assign their own func drop this logging and push to
    // the log themselves.
    NamedCommand(std::string n, std::vector<std::string>* log) : name(std::move(n)) {
        func = [this, log] { log->push_back(name); };
    }
    // Writes the inherited depth that transparent 3D commands are ordered by; in the transparent
    // test depth 7 runs before 4 and 4 before 2.
    void setDepth(float d) { _depth = d; }
    std::string name;
};

// A scene whose default camera is made by hand: it joins the scene as its first child.
class CameraScene : public Scene {
public:
    // Sets the scene's default camera directly and adds it as a child so it is visited with the
    // scene; init and autorelease come first, as for the other made nodes.
    static CameraScene* make() {
        auto* scene = new CameraScene();
        scene->init();
        scene->autorelease();
        scene->_defaultCamera = Camera::create();
        scene->addChild(scene->_defaultCamera);
        return scene;
    }
};

class RendererGLTest : public test::RendererTest {
protected:
    // Renders and returns the draw calls the frame made.
    std::int64_t renderCountingDraws() {
        // Stats are cleared first so the returned count and any later getDrawnVertices cover only
        // this render.
        renderer()->clearDrawStats();
        renderer()->render();
        return renderer()->getDrawnBatches();
    }
};

// Nothing queued: render must make no draw and leave culling, depth test and depth writes exactly
// as they were set before it.
TEST_F(RendererGLTest, EmptyFrameDrawsNothingAndKeepsTheGLState) {
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    EXPECT_EQ(renderCountingDraws(), 0);
    EXPECT_EQ(renderer()->getDrawnVertices(), 0);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
}

// A plain command with order 0 sits in the 2D list; its func records the switches while it runs,
// and afterwards the switches enabled before render must be back.
TEST_F(RendererGLTest, ListsRestoreTheStateSavedBeforeTheQueue) {
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    std::vector<std::string> log;
    NamedCommand flat("flat", &log);
    bool cullInside = true, depthInside = true;
    // Replacing func drops the name logging, so log stays empty in this test.
    flat.func = [&] {
        cullInside = glIsEnabled(GL_CULL_FACE);
        depthInside = glIsEnabled(GL_DEPTH_TEST);
    };
    renderer()->addCommand(&flat);
    renderer()->render();
    EXPECT_FALSE(cullInside) << "2D lists draw without culling";
    EXPECT_FALSE(depthInside) << "2D lists draw without depth test by default";
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
}

// Three quads with one texture and one state merge into a single draw; each quad counts six drawn
// vertices, so 3 × 6 = 18.
TEST_F(RendererGLTest, SameMaterialMergesAndAnotherTextureSplits) {
    const GLuint a = makeWhiteTexture();
    const GLuint b = makeWhiteTexture();
    QuadDraw q[3];
    for (int i = 0; i < 3; ++i) q[i].init(0, a, textureState(), Rect(10.0f * i, 0, 5, 5), Color4B(255, 255, 255, 255));
    for (auto& d : q) renderer()->addCommand(&d.command);
    EXPECT_EQ(renderCountingDraws(), 1);
    EXPECT_EQ(renderer()->getDrawnVertices(), 18);

    // The middle quad now uses texture b, so the order is a, b, a: no two neighbours match and
    // each quad becomes its own draw. The commands are queued again because the previous render
    // emptied the queue.
    q[1].init(0, b, textureState(), Rect(10, 0, 5, 5), Color4B(255, 255, 255, 255));
    for (auto& d : q) renderer()->addCommand(&d.command);
    EXPECT_EQ(renderCountingDraws(), 3);
}

// A command marked to skip batching is drawn on its own and the command after it cannot join the
// batch before it.
TEST_F(RendererGLTest, SkipBatchingDrawsAloneAndBreaksTheNextMerge) {
    const GLuint tex = makeWhiteTexture();
    QuadDraw q[4];
    for (int i = 0; i < 4; ++i) q[i].init(0, tex, textureState(), Rect(10.0f * i, 0, 5, 5), Color4B(255, 0, 0, 255));
    q[1].command.setSkipBatching(true);
    for (auto& d : q) renderer()->addCommand(&d.command);
    // q0 | q1 | q2 + q3
    EXPECT_EQ(renderCountingDraws(), 3);

    q[1].command.setSkipBatching(false);
    q[3].command.setSkipBatching(true);
    for (auto& d : q) renderer()->addCommand(&d.command);
    // q0 + q1 + q2 | q3
    EXPECT_EQ(renderCountingDraws(), 2);
}

// Several entries share an order (-1 and -1b, 0 and 0b, 1 and 1b); the expected log keeps each tie
// in the order it was queued, so the sort must be stable.
TEST_F(RendererGLTest, GlobalOrdersSortStably) {
    std::vector<std::string> log;
    struct Entry {
        const char* name;
        float order;
    };
    const Entry entries[] = {{"-1", -1}, {"0", 0}, {"1", 1}, {"-5", -5}, {"1b", 1}, {"-1b", -1}, {"0b", 0}};
    std::vector<std::unique_ptr<NamedCommand>> commands;
    for (const Entry& e : entries) {
        commands.push_back(std::make_unique<NamedCommand>(e.name, &log));
        commands.back()->init(e.order);
        renderer()->addCommand(commands.back().get());
    }
    renderer()->render();
    EXPECT_EQ(log, (std::vector<std::string>{"-5", "-1", "-1b", "0", "0b", "1", "1b"}));
}

// Expected run order: opaque 3D first, then transparent 3D from largest depth to smallest, with
// ties such as 7 and 7b kept in queue order, and the 2D command last even though it was queued
// first.
TEST_F(RendererGLTest, Transparent3DDrawsFarthestFirstAndOpaqueBeforeIt) {
    std::vector<std::string> log;
    NamedCommand d2("2", &log), d7("7", &log), d4("4", &log), d7b("7b", &log), opaque("opaque", &log),
        flat("flat", &log);
    // Every command except flat is 3D; only opaque is then marked not transparent.
    for (NamedCommand* c : {&d2, &d7, &d4, &d7b, &opaque}) c->set3D(true);
    d2.setDepth(2);
    d7.setDepth(7);
    d4.setDepth(4);
    d7b.setDepth(7);
    opaque.setTransparent(false);
    bool depthWrite = true, blend = false, cull = false;
    // While a transparent 3D command runs, depth writes must be off and blending and culling on;
    // d4 records all three from inside the run.
    d4.func = [&] {
        log.push_back("4");
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        depthWrite = mask;
        blend = glIsEnabled(GL_BLEND);
        cull = glIsEnabled(GL_CULL_FACE);
    };
    for (NamedCommand* c : {&flat, &d2, &d7, &d4, &d7b, &opaque}) renderer()->addCommand(c);
    renderer()->render();
    EXPECT_EQ(log, (std::vector<std::string>{"opaque", "7", "7b", "4", "2", "flat"}));
    EXPECT_FALSE(depthWrite);
    EXPECT_TRUE(blend);
    EXPECT_TRUE(cull);
}

// Two quads, a custom command, two quads: the first pair must be flushed as one draw before the
// custom command runs, so it reads a count of 1, and the second pair makes the total 2.
TEST_F(RendererGLTest, CustomCommandFlushesTheTrianglesBeforeIt) {
    const GLuint tex = makeWhiteTexture();
    QuadDraw q[4];
    for (int i = 0; i < 4; ++i) q[i].init(0, tex, textureState(), Rect(10.0f * i, 0, 5, 5), Color4B(0, 255, 0, 255));
    std::int64_t drawsWhenRun = -1;
    CustomCommand custom;
    custom.func = [&] { drawsWhenRun = renderer()->getDrawnBatches(); };
    renderer()->addCommand(&q[0].command);
    renderer()->addCommand(&q[1].command);
    renderer()->addCommand(&custom);
    renderer()->addCommand(&q[2].command);
    renderer()->addCommand(&q[3].command);
    EXPECT_EQ(renderCountingDraws(), 2);
    EXPECT_EQ(drawsWhenRun, 1) << "the first group is drawn before the custom command runs";
}

// Commands with many vertices over one shared white texture.
class BigGeometry {
public:
    // Every vertex is white with the texture's centre as its coordinate; the vertex count is the
    // size under test, while only the six indices below are ever drawn.
    explicit BigGeometry(int vertices) : _verts(std::size_t(vertices)) {
        for (auto& v : _verts) {
            v.color = Color4B(255, 255, 255, 255);
            v.texCoord = Tex2F{0.5f, 0.5f};
        }
    }
    // Passes the whole vertex array as the command's vertex count with six indices, which never
    // reach past vertex 3.
    void init(TrianglesCommand& cmd, GLuint tex, GLProgramState* state) {
        cmd.init(0, tex, state, BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
                 TrianglesCommand::Triangles{_verts.data(), _indices, int(_verts.size()), 6}, Mat4::IDENTITY, 0);
    }

private:
    std::vector<V3F_C4B_T2F> _verts;
    GLushort _indices[6] = {0, 1, 2, 3, 2, 1};
};

// One merged draw holds at most 65,536 vertices: 65,532 + 4 = 65,536 still merges into one draw,
// while 65,532 + 5 = 65,537 must start a second.
TEST_F(RendererGLTest, ArraysFullToTheLastVertexStillMerge) {
    const GLuint tex = makeWhiteTexture();
    struct Case {
        int second;  // vertices of the second command after one of 65,532
        std::int64_t draws;
    };
    const Case cases[] = {{4, 1}, {5, 2}};
    // The large command is built once and reused; the small second command and both command
    // objects are made fresh for each case.
    BigGeometry first(65532);
    for (const Case& c : cases) {
        BigGeometry second(c.second);
        TrianglesCommand a, b;
        first.init(a, tex, textureState());
        second.init(b, tex, textureState());
        renderer()->addCommand(&a);
        renderer()->addCommand(&b);
        EXPECT_EQ(renderCountingDraws(), c.draws) << "second command of " << c.second << " vertices";
    }
}

// A command of 70,000 vertices is refused: it draws nothing, the quads on either side of it still
// merge into one draw of 2 × 6 = 12 vertices, and exactly one line naming the size is printed.
TEST_F(RendererGLTest, OversizedTrianglesCommandIsRefusedWithOneLogLine) {
    const GLuint tex = makeWhiteTexture();
    BigGeometry huge(70000);
    TrianglesCommand big;
    huge.init(big, tex, textureState());
    QuadDraw before, after;
    before.init(0, tex, textureState(), Rect(0, 0, 5, 5), Color4B(255, 255, 255, 255));
    after.init(0, tex, textureState(), Rect(10, 0, 5, 5), Color4B(255, 255, 255, 255));
    renderer()->addCommand(&before.command);
    renderer()->addCommand(&big);
    renderer()->addCommand(&after.command);

    // Stdout is captured only around the render, so the single log line counted comes from drawing
    // these commands.
    testing::internal::CaptureStdout();
    const std::int64_t draws = renderCountingDraws();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(draws, 1) << "the two small commands still merge";
    EXPECT_EQ(renderer()->getDrawnVertices(), 12);
    int lines = 0;
    for (char ch : out) lines += ch == '\n';
    EXPECT_EQ(lines, 1) << out;
    EXPECT_NE(out.find("70000"), std::string::npos) << out;
}

// The group's own queue is sorted on its own terms (order -1, then its opaque 3D list, then order
// 1) and runs as a whole where the group command stands, between before and after.
TEST_F(RendererGLTest, GroupDrawsItsQueueInPlaceAndRestoresTheState) {
    std::vector<std::string> log;
    NamedCommand before("before", &log), after("after", &log), inNeg("group-1", &log), inPos("group+1", &log),
        inOpaque("group3D", &log);
    inNeg.init(-1.0f);
    inPos.init(1.0f);
    inOpaque.set3D(true);
    inOpaque.setTransparent(false);
    bool cullAfter = true, depthAfter = true;
    GLboolean writeAfter = GL_TRUE;
    after.func = [&] {
        log.push_back("after");
        cullAfter = glIsEnabled(GL_CULL_FACE);
        depthAfter = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &writeAfter);
    };
    GroupCommand group;
    group.init(0.0f);
    renderer()->addCommand(&before);
    renderer()->addCommand(&group);
    // From pushGroup until popGroup, addCommand puts commands into the group's queue rather than
    // the main one.
    renderer()->pushGroup(group.getRenderQueueID());
    renderer()->addCommand(&inPos);
    renderer()->addCommand(&inOpaque);
    renderer()->addCommand(&inNeg);
    renderer()->popGroup();
    renderer()->addCommand(&after);
    renderer()->render();
    // After the group's opaque 3D list has run, the command that follows must see culling, depth
    // test and depth writes all off again.
    EXPECT_EQ(log, (std::vector<std::string>{"before", "group-1", "group3D", "group+1", "after"}));
    EXPECT_FALSE(cullAfter) << "the opaque 3D list inside the group turned culling on";
    EXPECT_FALSE(depthAfter);
    EXPECT_FALSE(writeAfter);
}

// With no running scene every node counts as visible; the checks that follow need a running scene
// and a visiting camera.
TEST_F(RendererGLTest, CheckVisibilityCullsOnlyForTheDefaultCamera) {
    EXPECT_TRUE(renderer()->checkVisibility(Mat4::IDENTITY, Size(1, 1))) << "no running scene";
    CameraScene* scene = CameraScene::make();
    // One main loop pass makes the scene the running one, so its default camera becomes the
    // running scene's camera.
    _director->runWithScene(scene);
    _director->mainLoop();
    ASSERT_EQ(_director->getRunningScene(), scene);
    ASSERT_EQ(_director->getRunningSceneCamera(), scene->getDefaultCamera());

    Camera* other = Camera::create();
    struct Case {
        Camera* camera;
        float centreX;  // of a 100 x 100 node, at the height of the window's middle
        bool visible;
    };
    // For the default camera a 100-wide node is visible while any part lies within 0..1500: centre
    // -40 spans -90..10 and is kept, centre -60 spans -110..-10 and is culled; 1540 and 1560 check
    // the right edge the same way. Another camera never culls.
    const Case cases[] = {
        {scene->getDefaultCamera(), -40.0f, true},  // reaches 10 points into the window
        {scene->getDefaultCamera(), -60.0f, false},
        {scene->getDefaultCamera(), 1540.0f, true},
        {scene->getDefaultCamera(), 1560.0f, false},
        {other, -60.0f, true},
        {other, -5000.0f, true},
    };
    for (const Case& c : cases) {
        Camera::setVisitingCamera(c.camera);
        Mat4 m;
        // The translation puts the node's lower left corner, half its size below and left of the
        // wanted centre.
        Mat4::createTranslation(c.centreX - 50.0f, 375.0f - 50.0f, 0.0f, &m);
        EXPECT_EQ(renderer()->checkVisibility(m, Size(100, 100)), c.visible) << c.centreX;
    }
    Camera::setVisitingCamera(nullptr);

    // The view culled against is the camera's as its visit began: a camera moved between two visits
    // culls where it now looks, not where it looked before.
    Camera* camera = scene->getDefaultCamera();
    const Vec3 home = camera->getPosition3D();
    Mat4 left;
    Mat4::createTranslation(-60.0f - 50.0f, 375.0f - 50.0f, 0.0f, &left);
    Camera::setVisitingCamera(camera);
    EXPECT_FALSE(renderer()->checkVisibility(left, Size(100, 100)));
    Camera::setVisitingCamera(nullptr);
    // After the camera moves 200 points left, the same node at -110..-10 lies inside its view, so
    // the second check must report it visible.
    camera->setPosition3D(home - Vec3(200.0f, 0.0f, 0.0f));
    Camera::setVisitingCamera(camera);
    EXPECT_TRUE(renderer()->checkVisibility(left, Size(100, 100))) << "the camera now looks 200 points further left";
    Camera::setVisitingCamera(nullptr);
    // The camera goes back to its first position so nothing later sees it moved.
    camera->setPosition3D(home);
}

// Each case runs one frame with as many batches as it names, on the same renderer. A frame that
// fills the capacity grows it by a factor of 1.4: 500 batches take it from 500 to 700, 700 batches
// from 700 to 980.
TEST_F(RendererGLTest, BatchArrayGrowsWhenThe500thBatchStarts) {
    const GLuint a = makeWhiteTexture();
    const GLuint b = makeWhiteTexture();
    struct Case {
        int batches;
        int capacity;
    };
    // Capacity only grows: the cases run from small to large.
    const Case cases[] = {{499, 500}, {500, 700}, {699, 700}, {700, 980}};
    for (const Case& c : cases) {
        std::vector<QuadDraw> quads(std::size_t(c.batches));
        for (int i = 0; i < c.batches; ++i) {
            // Textures alternate so no two neighbouring quads merge and each quad is one batch; x
            // = i % 100 keeps the 1 × 1 quads inside the window.
            quads[std::size_t(i)].init(0, i % 2 ? b : a, textureState(), Rect(float(i % 100), 0, 1, 1),
                                       Color4B(255, 255, 255, 255));
            renderer()->addCommand(&quads[std::size_t(i)].command);
        }
        EXPECT_EQ(renderCountingDraws(), c.batches);
        EXPECT_EQ(renderer()->getTriangleBatchCapacity(), c.capacity) << c.batches << " batches";
    }
}

// A renderer whose view is not yet set up drops what is queued at render: the command does not run
// now, and it does not run after initGLView either, because the first render already emptied the
// queue.
TEST_F(RendererGLTest, CommandsBeforeTheViewAreDropped) {
    Renderer fresh;
    std::vector<std::string> log;
    NamedCommand c("c", &log);
    fresh.addCommand(&c);
    fresh.render();
    EXPECT_TRUE(log.empty());
    fresh.initGLView();
    fresh.render();
    EXPECT_TRUE(log.empty()) << "the queue was emptied by the first render";
    fresh.addCommand(&c);
    fresh.render();
    EXPECT_EQ(log, std::vector<std::string>{"c"});
}

// Records the mesh steps it is asked to run.
struct StepMesh : MeshCommand {
    // Sets the material id that decides which meshes share their bindings; each override only logs
    // which step ran.
    StepMesh(std::string n, std::int32_t material, std::vector<std::string>* log) : name(std::move(n)), log(log) {
        setMaterialID(material);
    }
    void preBatchDraw() override { log->push_back(name + ".pre"); }
    void batchDraw() override { log->push_back(name + ".batch"); }
    void postBatchDraw() override { log->push_back(name + ".post"); }
    void execute() override { log->push_back(name + ".draw"); }
    std::string name;
    std::vector<std::string>* log;
};

// a and b share material 1: a's pre and post steps wrap both batch steps. c is alone in material
// 2, d skips batching and runs only its plain execute step, and the custom command comes last.
TEST_F(RendererGLTest, MeshesOfOneMaterialShareTheirBindings) {
    std::vector<std::string> log;
    StepMesh a("a", 1, &log), b("b", 1, &log), c("c", 2, &log), d("d", 2, &log);
    d.setSkipBatching(true);
    NamedCommand custom("custom", &log);
    for (RenderCommand* cmd : std::initializer_list<RenderCommand*>{&a, &b, &c, &d, &custom})
        renderer()->addCommand(cmd);
    renderer()->render();
    EXPECT_EQ(log,
              (std::vector<std::string>{"a.pre", "a.batch", "b.batch", "a.post", "c.pre", "c.batch", "c.post", "d.draw",
                                        "custom"}));
}

// Frames of more and more quads on a grid, each its own colour: every flush that needs more of the
// quad pattern than was uploaded grows it and still draws every quad.
TEST_F(RendererGLTest, QuadsPastTheUploadedIndexRangeAreAllDrawn) {
    // Three frames of 10, 1,000 and 5,000 quads. The last grid is 100 columns of 15 pixels by 50
    // rows, which fills 1500 × 750 exactly; each quad is 0.6 of its cell, starts 0.2 in, and is
    // probed at the cell's centre.
    const GLuint tex = makeWhiteTexture();
    Mat4 ortho;
    Mat4::createOrthographicOffCenter(0, 1500, 0, 750, -1024, 1024, &ortho);
    struct Step {
        int quads;
        int columns;
        float cell;  // grid pitch in pixels; each quad fills the middle of its cell
    };
    const Step steps[] = {{10, 10, 100.0f}, {1000, 50, 30.0f}, {5000, 100, 15.0f}};
    int uploaded = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.quads);
        std::vector<QuadDraw> quads(std::size_t(step.quads));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The orthographic projection maps one unit to one pixel of a 1500 × 750 window, so quad
        // rectangles are pixel rectangles.
        _director->loadProjectionMatrix(ortho, 0);
        const float side = step.cell * 0.6f;
        for (int i = 0; i < step.quads; ++i) {
            const float x = float(i % step.columns) * step.cell + step.cell * 0.2f;
            const float y = float(i / step.columns) * step.cell + step.cell * 0.2f;
            quads[std::size_t(i)].init(0, tex, textureState(), Rect(x, y, side, side), colourOf(i));
            renderer()->addCommand(&quads[std::size_t(i)].command);
        }
        EXPECT_EQ(renderCountingDraws(), 1) << "one material: one draw of every quad";
        EXPECT_EQ(renderer()->getDrawnVertices(), step.quads * 6);
        // The uploaded quad index range must cover every quad drawn (60, then 6,000, then 30,000
        // indices) and be larger than it was after the previous frame.
        EXPECT_GE(renderer()->getQuadIndexCount(), step.quads * 6);
        EXPECT_GT(renderer()->getQuadIndexCount(), uploaded) << "the range grew for this frame";
        uploaded = renderer()->getQuadIndexCount();

        const test::Frame frame = readFrame();
        int wrong = 0;
        for (int i = 0; i < step.quads; ++i) {
            const int cx = int(float(i % step.columns) * step.cell + step.cell * 0.5f);
            const int cy = int(float(i / step.columns) * step.cell + step.cell * 0.5f);
            const Color4B c = colourOf(i);
            if (!test::near(frame.at(cx, cy), RGBA{c.r, c.g, c.b, 255}, 1)) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "quads missing from the frame";
        if (step.quads == 5000) {
            EXPECT_TRUE(frame.writePng("renderer_quads_past_index_range.png"));
        }
    }
}

// The same six quads are drawn by the fixture's renderer, which uses VAOs, and then by a renderer
// built while VAOs are hidden; the two frames must match byte for byte.
TEST_F(RendererGLTest, VaoPathAndPlainPathDrawTheSamePixels) {
    Configuration* conf = Configuration::getInstance();
    ASSERT_TRUE(renderer()->usesVAO()) << "the fixture offers VAOs and mapped buffers";
    const GLuint tex = makeWhiteTexture();
    std::vector<QuadDraw> quads(6);
    auto drawFrame = [&](Renderer* r) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        _director->loadProjectionMatrix(Mat4::IDENTITY, 0);
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0, 1500, 0, 750, -1024, 1024, &ortho);
        _director->loadProjectionMatrix(ortho, 0);
        for (int i = 0; i < 6; ++i) {
            Mat4 mv;
            Mat4::createTranslation(100.0f + 200.0f * i, 100.0f + 50.0f * i, 0, &mv);
            // Orders run -1, 0, 1, -1, 0, 1. The probe at (150, 150) lies only in quad 0
            // (100..400, 100..300), whose colour is (0, 255, 128).
            quads[std::size_t(i)].init(float(i % 3) - 1.0f, tex, textureState(), Rect(0, 0, 300, 200),
                                       Color4B(GLubyte(40 * i), GLubyte(255 - 40 * i), 128, 255), mv);
            r->addCommand(&quads[std::size_t(i)].command);
        }
        r->render();
        return readFrame();
    };
    const test::Frame withVao = drawFrame(renderer());

    // The same context without the VAO extension.
    GLStateCache::bindVAO(0);
    Configuration::GPUSource source = Configuration::currentContext();
    auto resolve = source.getProcAddress;
    // Any function whose name contains "VertexArray" resolves to null, so gathering GPU info
    // reports no VAO support.
    source.getProcAddress = [resolve](const char* name) -> void* {
        return std::string(name).find("VertexArray") != std::string::npos ? nullptr : resolve(name);
    };
    conf->gatherGPUInfo(source);
    ASSERT_FALSE(conf->supportsShareableVAO());
    {
        Renderer plain;
        plain.initGLView();
        EXPECT_FALSE(plain.usesVAO());
        const test::Frame withoutVao = drawFrame(&plain);
        ASSERT_EQ(withVao.pixels.size(), withoutVao.pixels.size());
        EXPECT_TRUE(withVao.pixels == withoutVao.pixels);
        EXPECT_TRUE(test::near(withoutVao.at(150, 150), RGBA{0, 255, 128, 255}, 1)) << withoutVao.at(150, 150);
    }
    // Gathering again from the unmodified context brings VAO support back for whatever runs next
    // in this context.
    conf->gatherGPUInfo();
    EXPECT_TRUE(conf->supportsShareableVAO());
}

TEST_F(RendererGLTest, CompactAndDepthQuadsOfOneFrameBothDrawRight) {
    const GLuint tex = makeWhiteTexture();
    Mat4 ortho;
    Mat4::createOrthographicOffCenter(0, 1500, 0, 750, -1024, 1024, &ortho);
    _director->loadProjectionMatrix(ortho, 0);
    // Depth testing is on for this frame only, and the clear also resets depth; it is switched off
    // again once the frame is drawn.
    renderer()->setDepthTest(true);
    renderer()->clear();

    // In queue order: two opaque white flat quads (one draw, without the colour multiply), a quad
    // raised to z = 100, a tinted flat quad and another flat quad that half overlaps the raised one
    // (one draw: nearer, the raised quad keeps its pixels), and a quad lowered to z = -100.
    const Color4B white(255, 255, 255, 255), red(200, 50, 50, 255), green(50, 200, 50, 255), blue(50, 50, 200, 255),
        yellow(200, 200, 50, 255);
    struct Placed {
        Rect rect;
        Color4B colour;
        float z;
    };
    const Placed placed[] = {
        {Rect(50, 100, 150, 200), white, 0.0f},    {Rect(250, 100, 150, 200), white, 0.0f},
        {Rect(700, 100, 300, 200), green, 100.0f}, {Rect(450, 100, 150, 200), red, 0.0f},
        {Rect(850, 150, 300, 100), blue, 0.0f},    {Rect(1200, 400, 200, 200), yellow, -100.0f},
    };
    std::vector<QuadDraw> quads(std::size(placed));
    for (std::size_t i = 0; i < quads.size(); ++i) {
        Mat4 mv;
        Mat4::createTranslation(0, 0, placed[i].z, &mv);
        quads[i].init(0, tex, textureState(), placed[i].rect, placed[i].colour, mv);
        renderer()->addCommand(&quads[i].command);
    }
    EXPECT_EQ(renderCountingDraws(), 4) << "white flat, raised, tinted flat, lowered";
    EXPECT_EQ(renderer()->getDrawnVertices(), 6 * 6);
    renderer()->setDepthTest(false);

    const test::Frame frame = readFrame();
    EXPECT_TRUE(frame.writePng("renderer_compact_and_depth_quads.png"));
    // (900, 200) lies in both the raised green quad and the later blue one; the green one is
    // nearer and keeps the pixel. (1100, 200) is blue alone, and (225, 200) falls in the gap
    // between the two white quads.
    expectProbes(frame,
                 {
                     {125, 200, white},
                     {325, 200, white},
                     {525, 200, red},
                     {750, 200, green},
                     {900, 200, green},
                     {1100, 200, blue},
                     {1300, 500, yellow},
                     {225, 200, {0, 0, 0, 255}},
                     {1300, 200, {0, 0, 0, 255}},
                 });
}

// Compact vertices take 20 bytes each, so 11,000 quads of 4 vertices need 11,000 × 4 × 20 =
// 880,000 bytes. The grid of 150 columns of 10 pixels makes 74 rows, 740 pixels high, inside the
// window.
TEST_F(RendererGLTest, VertexBuffersGrowForABigFrameAndKeepDrawingEveryQuad) {
    const GLuint tex = makeWhiteTexture();
    Mat4 ortho;
    Mat4::createOrthographicOffCenter(0, 1500, 0, 750, -1024, 1024, &ortho);
    // 11,000 quads need 880,000 bytes of compact vertices, far past the first storage; the small
    // frames before and after keep the grown storage.
    const int counts[] = {8, 11000, 8};
    std::int64_t grown = 0;
    for (int count : counts) {
        SCOPED_TRACE(count);
        constexpr int kColumns = 150;
        constexpr float kCell = 10.0f;
        std::vector<QuadDraw> quads(static_cast<std::size_t>(count));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        _director->loadProjectionMatrix(ortho, 0);
        for (int i = 0; i < count; ++i) {
            const float x = float(i % kColumns) * kCell + 2.0f;
            const float y = float(i / kColumns) * kCell + 2.0f;
            quads[std::size_t(i)].init(0, tex, textureState(), Rect(x, y, 6, 6), colourOf(i));
            renderer()->addCommand(&quads[std::size_t(i)].command);
        }
        // The draw count is not checked here; only vertices, buffer size and pixels are.
        renderCountingDraws();
        EXPECT_EQ(renderer()->getDrawnVertices(), count * 6);
        const std::int64_t bytes = renderer()->getFlatVertexBufferBytes();
        // The minimum required grows with the quad count but stops at 16,384 quads, which are
        // 65,536 vertices; eight quads need at least 640 bytes.
        EXPECT_GE(bytes, std::int64_t(std::min(count, 16384)) * 4 * 20);
        EXPECT_GE(bytes, grown) << "storage is never given back";
        grown = bytes;

        const test::Frame frame = readFrame();
        int wrong = 0;
        for (int i = 0; i < count; ++i) {
            const int cx = int(float(i % kColumns) * kCell + 5.0f);
            const int cy = int(float(i / kColumns) * kCell + 5.0f);
            const Color4B c = colourOf(i);
            if (!test::near(frame.at(cx, cy), RGBA{c.r, c.g, c.b, 255}, 1)) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "quads missing from the frame";
        if (count == 11000) {
            EXPECT_TRUE(frame.writePng("renderer_grown_vertex_buffers.png"));
        }
    }
    // The largest frame must have left at least 880,000 bytes of compact vertex storage.
    EXPECT_GE(grown, std::int64_t(11000) * 4 * 20);
}

// Vertices are staged as commands are queued; the blocks a frame draws then come from different
// places of the staging arrays: a group's queue in the middle of the main queue's commands, a list
// staged only when drawn (a positive order), and a block that starts with a plain triangle (indices
// numbered from the block, not from the array).
TEST_F(RendererGLTest, BlocksStagedApartDrawInQueueOrder) {
    const GLuint tex = makeWhiteTexture();
    Mat4 ortho;
    Mat4::createOrthographicOffCenter(0, 1500, 0, 750, -1024, 1024, &ortho);
    _director->loadProjectionMatrix(ortho, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    const Color4B red(200, 50, 50, 255), green(50, 200, 50, 255), blue(50, 50, 200, 255), white(255, 255, 255, 255),
        yellow(200, 200, 50, 255);
    // a and b are flat order-0 quads; e has order 1, so within the group it falls in a later list;
    // d is raised to z = 50.
    QuadDraw a, b, e, d;
    a.init(0, tex, textureState(), Rect(100, 100, 300, 200), red);
    b.init(0, tex, textureState(), Rect(300, 100, 300, 200), green);
    e.init(1.0f, tex, textureState(), Rect(1000, 100, 100, 200), white);
    Mat4 raised;
    Mat4::createTranslation(0, 0, 50, &raised);
    d.init(0, tex, textureState(), Rect(800, 400, 150, 100), yellow, raised);
    V3F_C4B_T2F triangle[3];
    const Vec3 corners[3] = {{450, 120, 0}, {700, 120, 0}, {450, 280, 0}};
    for (int i = 0; i < 3; ++i) triangle[i] = V3F_C4B_T2F{corners[i], blue, Tex2F{0.5f, 0.5f}};
    // The triangle's indices count from its own first vertex; drawn right, they must still land on
    // these three corners wherever its vertices were staged.
    GLushort triangleIndices[3] = {0, 1, 2};
    TrianglesCommand c;
    c.init(0, tex, textureState(), BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
           TrianglesCommand::Triangles{triangle, triangleIndices, 3, 3}, Mat4::IDENTITY, 0);

    GroupCommand group;
    group.init(0.0f);
    renderer()->addCommand(&a.command);
    renderer()->addCommand(&group);
    renderer()->pushGroup(group.getRenderQueueID());
    renderer()->addCommand(&b.command);
    renderer()->addCommand(&e.command);
    renderer()->popGroup();
    renderer()->addCommand(&c);
    renderer()->addCommand(&d.command);
    // Five draws: red; the group's green and then its order-1 white; the triangle; the raised
    // quad. Four quads of six vertices plus the triangle's three make 27.
    EXPECT_EQ(renderCountingDraws(), 5) << "red; the group's green and white; the triangle; the raised quad";
    EXPECT_EQ(renderer()->getDrawnVertices(), 4 * 6 + 3);

    const test::Frame frame = readFrame();
    EXPECT_TRUE(frame.writePng("renderer_blocks_staged_apart.png"));
    // (480, 150) lies inside the triangle, which is drawn after green; at x = 500 the triangle's
    // slanted edge is at y = 248, so (500, 270) shows green. At x = 650 the edge is at y = 152, so
    // (650, 200) lies outside the triangle and past green's right edge at 600, and stays black.
    expectProbes(frame,
                 {
                     {200, 200, red},
                     {350, 200, green},
                     {480, 150, blue},
                     {1050, 200, white},
                     {875, 450, yellow},
                     {650, 200, {0, 0, 0, 255}},
                     {500, 270, green},
                 });
}

}  // namespace
}  // namespace dk
