#pragma once
// The application object the game's delegate derives from: it opens the window, runs the frame
// loop, takes the frame interval, and answers the language, platform, version and URL questions.
#include <cstdint>
#include <string>

namespace dk {

enum class LanguageType {
    ENGLISH = 0,
    CHINESE = 1,
    TRADITIONAL_CHINESE = 2,
    FRENCH = 3,
    ITALIAN = 4,
    GERMAN = 5,
    SPANISH = 6,
    DUTCH = 7,
    RUSSIAN = 8,
    KOREAN = 9,
    JAPANESE = 10,
    HUNGARIAN = 11,
    PORTUGUESE = 12,
    ARABIC = 13,
    NORWEGIAN = 14,
    POLISH = 15,
    TURKISH = 16,
    UKRAINIAN = 17,
    ROMANIAN = 18,
    BULGARIAN = 19,
    CATALAN = 20,
    INDONESIAN = 21,
};

class ApplicationProtocol {
public:
    enum class Platform { OS_IPHONE = 4, OS_IPAD = 5 };

    // Destroys the autorelease pool manager.
    virtual ~ApplicationProtocol();
    // Called on the main (engine) thread, like every member here; true starts the frame loop.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Seconds between frames.
    virtual void setAnimationInterval(float interval) = 0;
    virtual void initGLContextAttrs() {}
    virtual LanguageType getCurrentLanguage() = 0;
    // Two letters (ISO 639-1, such as "en") in a static buffer that the next call overwrites.
    virtual const char* getCurrentLanguageCode() = 0;
    virtual Platform getTargetPlatform() = 0;
    virtual std::string getVersion() = 0;
    virtual bool openURL(const std::string& url) = 0;
};

class Application : public ApplicationProtocol {
public:
    // The single application; null while none exists.
    // Borrowed: the program owns its application object.
    static Application* getInstance();

    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The shell's launch: the delegate's GL attributes, the window and its view handed to the
    // director; then applicationDidFinishLaunching and, when it answers true, the frame loop until
    // the window closes or the director ends. 0 on a normal end, 1 when no window could be opened.
    int run();

    // Frame interval in display refreshes = integer part of (seconds x 60), at least 1.
    void setAnimationInterval(float interval) override;
    float getAnimationInterval() const { return _animationInterval; }
    int getFrameInterval() const { return _frameInterval; }

    // From the locale environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): zh with TW, HK or Hant is
    // traditional Chinese, other zh simplified; unknown codes are English.
    LanguageType getCurrentLanguage() override;
    // At most two ASCII letters in a buffer that each call overwrites.
    const char* getCurrentLanguageCode() override;
    // A desktop reports the phone idiom.
    Platform getTargetPlatform() override { return Platform::OS_IPHONE; }
    // The build's version.
    std::string getVersion() override;
    // Only http, https and mailto addresses, handed to xdg-open without a shell.
    bool openURL(const std::string& url) override;

    // After the surface changed size (width, height in pixels); nothing by default.
    virtual void applicationScreenSizeChanged(std::int32_t newWidth, std::int32_t newHeight);

    // The locale's language name (for example "zh_TW.UTF-8") mapped as above; exposed for tests.
    static LanguageType languageFromLocale(const std::string& locale);

private:
    void mainLoop();

    float _animationInterval = 1.0f / 60;
    int _frameInterval = 1;

    static Application* s_sharedApplication;
};

}  // namespace dk
