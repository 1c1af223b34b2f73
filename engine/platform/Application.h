#pragma once
// The application object the game's delegate derives from. Placeholder: the delegate hooks and the
// frame interval, stored for the frame driver that the platform window brings.

namespace dk {

class ApplicationProtocol {
public:
    virtual ~ApplicationProtocol() = default;
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float interval) = 0;
    virtual void initGLContextAttrs() {}
};

class Application : public ApplicationProtocol {
public:
    // The single application; null while none exists.
    static Application* getInstance();

    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void setAnimationInterval(float interval) override;
    float getAnimationInterval() const { return _animationInterval; }

private:
    float _animationInterval = 1.0f / 60;

    static Application* s_sharedApplication;
};

}  // namespace dk
