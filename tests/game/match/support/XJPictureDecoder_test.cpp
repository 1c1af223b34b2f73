// Downloaded pictures are decoded on the engine's picture worker: the engine thread keeps running its
// updates while a decode is held, and the picture reaches it afterwards, in the order asked.
#include "game/match/support/XJPictureDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/renderer/images/Image.h"
#include "game/match/support/XJNetworkUtils.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TestHttpServer.h"

namespace {

using dk::test::Gate;
using namespace std::chrono_literals;

// Opens the gate when the test leaves, however it leaves, so no worker stays held.
struct OpenOnExit {
    Gate& gate;
    ~OpenOnExit() { gate.open(); }
};

std::vector<char> pngBytes(int width, int height) {
    dk::test::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0x60);
    const dk::test::Bytes png = dk::test::makePng(spec);
    return std::vector<char>(png.begin(), png.end());
}

// Runs engine-thread updates until `done`, for at most a minute.
bool updateUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        dk::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(XJPictureDecoder, TheEngineThreadRunsOnWhileAPictureDecodesAndThePictureComesBackToIt) {
    const std::thread::id engine = std::this_thread::get_id();
    Gate started;
    Gate release;
    const OpenOnExit releaseOnExit{release};
    std::thread::id decodedOn;
    std::thread::id answeredOn;
    bool answered = false;
    int width = 0;
    dk::Image* kept = nullptr;
    XJPictureDecoder::decode(
        pngBytes(6, 4),
        [&](const std::vector<char>& bytes) {
            decodedOn = std::this_thread::get_id();
            started.open();
            release.wait(60s);
            return XJNetworkUtils::decodeImage(bytes);
        },
        [&](dk::Image* image) {
            answeredOn = std::this_thread::get_id();
            answered = true;
            width = image != nullptr ? image->getWidth() : -1;
            // Kept past the frame: the count the worker handed over is the engine thread's now.
            if (image != nullptr) image->retain();
            kept = image;
        });
    EXPECT_FALSE(answered) << "returns at once";
    ASSERT_TRUE(started.wait(60s));
    // The decode is held on the worker: updates go on and nothing arrives (however many run).
    for (int i = 0; i < 20; ++i) {
        dk::Director::getInstance()->getScheduler()->update(1.0f / 60.0f);
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_FALSE(answered);
    release.open();
    ASSERT_TRUE(updateUntil([&] { return answered; }));
    EXPECT_NE(decodedOn, engine);
    EXPECT_EQ(answeredOn, engine);
    EXPECT_EQ(width, 6);
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    kept = nullptr;
}

TEST(XJPictureDecoder, AnswersComeInTheOrderAsked) {
    std::vector<int> order;
    const std::vector<char> bodies[] = {pngBytes(3, 3), {}, pngBytes(5, 2), std::vector<char>{'n', 'o'}};
    for (const std::vector<char>& body : bodies) {
        XJPictureDecoder::decode(body, XJNetworkUtils::decodeImage,
                                 [&](dk::Image* image) { order.push_back(image != nullptr ? image->getWidth() : 0); });
    }
    ASSERT_TRUE(updateUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{3, 0, 5, 0}));
}

}  // namespace
