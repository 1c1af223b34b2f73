// A steady scene asks for no memory frame after frame. Every allocation through operator new on the
// frame's thread is counted while 100 frames of sprites that move every frame are visited and
// rendered as the director's frame does it: flat ones of two textures, a tinted one, one off the
// plane z = 0 and one of a later global order.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/base/RefPtr.h"
#include "engine/renderer/PixelFormat.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/sprites/Sprite.h"
#include "tests/support/RendererFixture.h"

// The replacements take their memory from malloc; the compiler cannot see that new and delete here
// pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool t_counting = false;
thread_local long t_allocations = 0;

void* allocate(std::size_t size) {
    if (t_counting) ++t_allocations;
    return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace dk {
namespace {

class SteadyScene : public Scene {
public:
    static SteadyScene* make(Texture2D* first, Texture2D* second) {
        auto* scene = new SteadyScene();
        scene->init();
        scene->autorelease();
        for (int i = 0; i < 400; ++i) {
            Sprite* sprite = Sprite::createWithTexture(i % 100 == 99 ? second : first);
            sprite->setPosition(float(i % 40) * 36.0f + 10.0f, float(i / 40) * 70.0f + 20.0f);
            scene->addChild(sprite);
            scene->_sprites.push_back(sprite);
        }
        scene->_sprites[5]->setColor(Color3B(255, 120, 40));
        scene->_sprites[17]->setPositionZ(-30.0f);
        scene->_sprites[23]->setGlobalZOrder(1.0f);
        return scene;
    }

    void step() {
        ++_step;
        for (Sprite* sprite : _sprites) {
            const Vec2& p = sprite->getPosition();
            sprite->setPosition(p.x + (_step % 2 ? 3.0f : -3.0f), p.y);
        }
    }

private:
    std::vector<Sprite*> _sprites;  // the scene's children
    int _step = 0;
};

class RendererAllocationsTest : public test::RendererTest {
protected:
    Texture2D* makeTexture(std::uint8_t shade) {
        std::vector<std::uint8_t> pixels(16 * 16 * 4, shade);
        auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
        if (!texture->initWithData(pixels.data(), std::int64_t(pixels.size()), PixelFormat::RGBA8888, 16, 16,
                                   Size(16, 16)))
            return nullptr;
        _ownedTextures.push_back(texture);
        return texture.get();
    }
    void TearDown() override {
        RendererTest::TearDown();
        _ownedTextures.clear();
    }
    std::vector<RefPtr<Texture2D>> _ownedTextures;
};

TEST_F(RendererAllocationsTest, ASteadySceneAllocatesNothingFrameAfterFrame) {
    Texture2D* first = makeTexture(255);
    Texture2D* second = makeTexture(128);
    ASSERT_TRUE(first && second);
    SteadyScene* scene = SteadyScene::make(first, second);
    _director->runWithScene(scene);
    _director->mainLoop();
    ASSERT_EQ(_director->getRunningScene(), scene);

    // The visit and the render of the director's frame, after the scene has moved.
    const auto frame = [&] {
        scene->step();
        t_counting = true;
        renderer()->clear();
        renderer()->clearDrawStats();
        _view->renderScene([scene, r = renderer()] { scene->render(r, Mat4::IDENTITY, nullptr); });
        renderer()->render();
        t_counting = false;
    };
    for (int i = 0; i < 10; ++i) frame();  // the frame's arrays and buffers reach their size
    EXPECT_GE(renderer()->getDrawnBatches(), 4) << "both textures, the raised sprite and the later one draw";

    t_allocations = 0;
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_EQ(t_allocations, 0) << "allocations in 100 frames of a steady scene";
}

}  // namespace
}  // namespace dk
