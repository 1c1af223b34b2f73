// The application's own main loop with a minimised window: it draws nothing, yet the pump still
// polls the layer's sockets, so what a peer sends then is read then.
#include "varko/multiplayer/linux/SocketPump.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/linux/GLViewImpl.h"

namespace {

using varko::multiplayer::Pollable;
using varko::multiplayer::SocketPump;

class MinimisedApp : public dk::Application {
public:
    void initGLContextAttrs() override { dk::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {
        framesWhenMinimised = dk::Director::getInstance()->getTotalFrames();
        minimised = true;
    }
    void applicationWillEnterForeground() override {}
    std::atomic<bool> minimised{false};
    std::uint32_t framesWhenMinimised = 0;
};

// One end of a socket pair, read whenever the pump polls it.
class SocketReader : public Pollable {
public:
    explicit SocketReader(int fd) : _fd(fd) {}
    bool poll(double /*now*/) override {
        char chunk[64];
        const ssize_t n = ::recv(_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0 && onData) onData(std::string(chunk, static_cast<std::size_t>(n)));
        return true;
    }
    std::function<void(const std::string&)> onData;

private:
    int _fd;
};

void pushWindowEvent(Uint32 windowId, SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    event.window.event = Uint8(id);
    SDL_PushEvent(&event);
}

TEST(SocketPumpInTheBackground, AMinimisedGamesMainLoopStillReadsItsPeer) {
    MinimisedApp app;
    app.initGLContextAttrs();
    dk::GLViewImpl* view = dk::GLViewImpl::createWithRect("dk-test", dk::Rect(0, 0, 200, 100));
    ASSERT_NE(view, nullptr) << SDL_GetError();
    dk::Director* director = dk::Director::getInstance();
    director->setGLView(view);
    const Uint32 windowId = SDL_GetWindowID(static_cast<SDL_Window*>(view->getEAGLView()));

    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    auto reader = std::make_shared<SocketReader>(fds[0]);
    std::string received;
    bool activeWhenRead = true;
    std::uint32_t framesWhenRead = 0;
    reader->onData = [&](const std::string& data) {
        received += data;
        activeWhenRead = view->isActive();
        framesWhenRead = director->getTotalFrames();
        pushWindowEvent(windowId, SDL_WINDOWEVENT_CLOSE);
    };
    SocketPump::instance().add(reader);

    // Minimised at the first frame; the peer writes only once the game is in the background. A
    // loop that never reads ends at the ceiling, which only a starved pump reaches.
    pushWindowEvent(windowId, SDL_WINDOWEVENT_MINIMIZED);
    std::atomic<bool> over{false};
    std::thread peer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!app.minimised && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(::write(fds[1], "ping", 4), 4);
        while (!over && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!over) pushWindowEvent(windowId, SDL_WINDOWEVENT_CLOSE);
    });
    EXPECT_EQ(app.run(), 0);
    over = true;
    peer.join();
    ::close(fds[0]);
    ::close(fds[1]);
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();

    ASSERT_TRUE(app.minimised);
    EXPECT_EQ(received, "ping") << "the pump starved while the window was minimised";
    EXPECT_FALSE(activeWhenRead);
    // The frame whose events minimised the window ends; no other is drawn.
    EXPECT_LE(framesWhenRead, app.framesWhenMinimised + 1) << "read in the background, with no frame drawn";
}

}  // namespace
