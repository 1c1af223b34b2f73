// The sprite benchmark: N sprites of one 16 x 16 frame of a generated sheet bounce around a 1500 x 750
// offscreen frame drawn through the director's own loop, for N = 1,000, 10,000 and 50,000. Each N
// runs 60 warm-up frames and 300 timed frames, every frame ending in glFinish, and prints one line:
//   sprites n=<N> frames=300 wall_ms_per_frame=<x.xx> cpu_ms_per_frame=<x.xx> draw_calls_per_frame=<y.y>
// Figures compare runs on one machine in one environment; they are no targets. Set
// GLIBC_TUNABLES before starting it to measure the second environment of the protocol.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/Value.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/images/Image.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "engine/scene/sprites/SpriteFrameCache.h"

namespace {

constexpr float kWidth = 1500.0f;
constexpr float kHeight = 750.0f;
constexpr int kWarmUpFrames = 60;
constexpr int kTimedFrames = 300;
constexpr const char* kFrameName = "bench_disc.png";

class BenchApp : public dk::Application {
public:
    void initGLContextAttrs() override { dk::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// A 64 x 64 sheet whose frame at (16, 16) is a 16 x 16 disc with a soft edge; the rest of the sheet
// holds other pictures no sprite shows.
bool addSheet(dk::Director* director) {
    constexpr int kSize = 64;
    std::vector<std::uint8_t> pixels(std::size_t(kSize * kSize * 4), 0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            std::uint8_t* p = &pixels[std::size_t((y * kSize + x) * 4)];
            if (x >= 16 && x < 32 && y >= 16 && y < 32) {
                const float d = std::hypot(float(x - 16) - 7.5f, float(y - 16) - 7.5f);
                const float alpha = std::fmax(0.0f, std::fmin(1.0f, (8.0f - d) / 3.0f));
                p[0] = 255;
                p[1] = std::uint8_t(120 + (x - 16) * 8);
                p[2] = 40;
                p[3] = std::uint8_t(alpha * 255.0f);
            } else if (x >= 40 && y >= 40) {
                p[0] = p[3] = 255;
            }
        }
    }
    auto* image = new (std::nothrow) dk::Image();
    if (!image) return false;
    dk::Texture2D* texture = nullptr;
    if (image->initWithRawData(pixels.data(), std::int64_t(pixels.size()), kSize, kSize, 8, false))
        texture = director->getTextureCache()->addImage(image, "bench_sheet");
    image->release();
    if (!texture) return false;

    dk::ValueMap frame;
    frame["frame"] = dk::Value("{{16,16},{16,16}}");
    frame["offset"] = dk::Value("{0,0}");
    frame["sourceSize"] = dk::Value("{16,16}");
    frame["rotated"] = dk::Value(false);
    dk::ValueMap frames;
    frames[kFrameName] = dk::Value(frame);
    dk::ValueMap metadata;
    metadata["format"] = dk::Value(2);
    dk::ValueMap sheet;
    sheet["frames"] = dk::Value(frames);
    sheet["metadata"] = dk::Value(metadata);
    dk::SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, texture);
    return dk::SpriteFrameCache::getInstance()->getSpriteFrameByName(kFrameName) != nullptr;
}

// One step along an axis, reflected at 0 and at the limit.
void bounce(float& position, float& velocity, float limit) {
    position += velocity;
    if (position < 0.0f) {
        position = -position;
        velocity = -velocity;
    } else if (position > limit) {
        position = 2.0f * limit - position;
        velocity = -velocity;
    }
}

// The scene of one run: moves every sprite once per frame and reflects it at the edges.
class BounceScene : public dk::Scene {
public:
    static BounceScene* create(int count, std::uint32_t seed) {
        auto* scene = new (std::nothrow) BounceScene();
        if (!scene) return nullptr;
        if (!scene->init() || !scene->populate(count, seed)) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        scene->scheduleUpdate();
        return scene;
    }

    void update(float) override {
        for (Mover& m : _movers) {
            bounce(m.x, m.vx, kWidth);
            bounce(m.y, m.vy, kHeight);
            m.sprite->setPosition(m.x, m.y);
        }
    }

private:
    struct Mover {
        dk::Sprite* sprite;  // a child of the scene, which keeps it alive
        float x, y, vx, vy;
    };

    bool populate(int count, std::uint32_t seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> across(0.0f, kWidth);
        std::uniform_real_distribution<float> up(0.0f, kHeight);
        std::uniform_real_distribution<float> speed(-4.0f, 4.0f);
        _movers.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            dk::Sprite* sprite = dk::Sprite::createWithSpriteFrameName(kFrameName);
            if (!sprite) return false;
            Mover m{sprite, across(random), up(random), 0.0f, 0.0f};
            m.vx = speed(random);
            m.vy = speed(random);
            sprite->setPosition(m.x, m.y);
            addChild(sprite);
            _movers.push_back(m);
        }
        return true;
    }

    std::vector<Mover> _movers;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main() {
    // The protocol's environment, unless the caller chose otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    setenv("LP_NUM_THREADS", "2", 0);

    BenchApp app;
    app.initGLContextAttrs();
    dk::Director* director = dk::Director::getInstance();
    dk::GLViewImpl* view = dk::GLViewImpl::createWithRect("sprites", dk::Rect(0, 0, kWidth, kHeight));
    if (!view) {
        std::fprintf(stderr, "sprites: no offscreen GL view\n");
        return 1;
    }
    director->setGLView(view);
    SDL_GL_SetSwapInterval(0);  // vsync off
    view->setDesignResolutionSize(kWidth, kHeight, dk::ResolutionPolicy::NO_BORDER);
    director->setDisplayStats(false);
    if (!addSheet(director)) {
        std::fprintf(stderr, "sprites: cannot make the sheet\n");
        return 1;
    }

    bool first = true;
    for (int count : {1000, 10000, 50000}) {
        BounceScene* scene = BounceScene::create(count, 20261214u);
        if (!scene) {
            std::fprintf(stderr, "sprites: cannot make %d sprites\n", count);
            return 1;
        }
        if (first) {
            director->runWithScene(scene);
            first = false;
        } else {
            director->replaceScene(scene);
        }
        for (int i = 0; i < kWarmUpFrames; ++i) {
            director->mainLoop();
            glFinish();
        }

        std::int64_t drawCalls = 0;
        const double cpuStart = cpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kTimedFrames; ++i) {
            director->mainLoop();
            glFinish();
            drawCalls += director->getRenderer()->getDrawnBatches();
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double cpu = cpuSeconds() - cpuStart;
        std::printf("sprites n=%d frames=%d wall_ms_per_frame=%.2f cpu_ms_per_frame=%.2f draw_calls_per_frame=%.1f\n",
                    count, kTimedFrames, wall * 1000.0 / kTimedFrames, cpu * 1000.0 / kTimedFrames,
                    double(drawCalls) / kTimedFrames);
        std::fflush(stdout);
    }

    director->end();
    director->mainLoop();
    return 0;
}
