#include "engine/platform/Application.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/core/BackgroundTicks.h"
#include "engine/core/Director.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/Log.h"
#include "engine/platform/linux/DesktopURLOpener.h"
#include "engine/platform/linux/GLViewImpl.h"

namespace dk {

namespace {

// The preferred language as the locale environment gives it; "" when none is set.
std::string localeName() {
    // LANGUAGE is a list in order of preference; its first entry wins, as the first preferred
    // language does elsewhere.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string text(value);
        text = text.substr(0, text.find(':'));
        if (!text.empty()) return text;
    }
    return {};
}

std::string languageCode(const std::string& locale) {
    std::string code;
    for (char c : locale) {
        if (code.size() == 2 || !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) break;
        code += char(c | 0x20);
    }
    return code;
}

}  // namespace

ApplicationProtocol::~ApplicationProtocol() { AutoreleasePoolManager::destroyInstance(); }

Application* Application::s_sharedApplication = nullptr;

Application* Application::getInstance() { return s_sharedApplication; }

Application::Application() { s_sharedApplication = this; }

Application::~Application() {
    if (s_sharedApplication == this) s_sharedApplication = nullptr;
}

void Application::setAnimationInterval(float interval) {
    _animationInterval = interval;
    const float refreshes = interval * 60.0f;
    _frameInterval = refreshes >= 1.0f && refreshes < 1e6f ? int(refreshes) : 1;
}

LanguageType Application::languageFromLocale(const std::string& locale) {
    const std::string code = languageCode(locale);
    if (code == "zh") {
        const bool traditional = locale.find("TW") != std::string::npos || locale.find("HK") != std::string::npos ||
            locale.find("Hant") != std::string::npos;
        return traditional ? LanguageType::TRADITIONAL_CHINESE : LanguageType::CHINESE;
    }
    static const struct {
        const char* code;
        LanguageType type;
    } table[] = {
        {"en", LanguageType::ENGLISH},   {"fr", LanguageType::FRENCH},     {"it", LanguageType::ITALIAN},
        {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},    {"nl", LanguageType::DUTCH},
        {"ru", LanguageType::RUSSIAN},   {"ko", LanguageType::KOREAN},     {"ja", LanguageType::JAPANESE},
        {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE}, {"ar", LanguageType::ARABIC},
        {"nb", LanguageType::NORWEGIAN}, {"pl", LanguageType::POLISH},     {"tr", LanguageType::TURKISH},
        {"uk", LanguageType::UKRAINIAN}, {"ro", LanguageType::ROMANIAN},   {"bg", LanguageType::BULGARIAN},
        {"ca", LanguageType::CATALAN},   {"id", LanguageType::INDONESIAN},
    };
    for (const auto& entry : table)
        if (code == entry.code) return entry.type;
    return LanguageType::ENGLISH;
}

LanguageType Application::getCurrentLanguage() { return languageFromLocale(localeName()); }

const char* Application::getCurrentLanguageCode() {
    static char code[3];
    const std::string text = languageCode(localeName());
    std::memset(code, 0, sizeof code);
    std::memcpy(code, text.data(), text.size());
    return code;
}

std::string Application::getVersion() { return DK_VERSION_TEXT; }

bool Application::openURL(const std::string& url) { return DesktopURLOpener::open(url); }

void Application::applicationScreenSizeChanged(std::int32_t /*newWidth*/, std::int32_t /*newHeight*/) {}

int Application::run() {
    initGLContextAttrs();
    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) {
        GLViewImpl* view = GLViewImpl::create("Dunkora");
        if (!view) {
            log("Application: no window could be opened: %s", GLViewImpl::getOpenError().c_str());
            return 1;
        }
        director->setGLView(view);
    }
    if (applicationDidFinishLaunching()) mainLoop();
    return 0;
}

void Application::mainLoop() {
    using Clock = std::chrono::steady_clock;
    // Held for the whole loop, so a purge that ends the director leaves it readable until here.
    const RefPtr<Director> director(Director::getInstance());
    Clock::time_point next = Clock::now();
    Clock::time_point last = next;  // of the last frame or background tick
    while (true) {
        GLView* view = director->getOpenGLView();
        if (!view) break;  // purged: the director gave its view up
        if (view->windowShouldClose()) {
            director->end();
            director->mainLoop();
            break;
        }
        auto* impl = dynamic_cast<GLViewImpl*>(view);
        if (director->isInvalid() || (impl && !impl->isActive())) {
            // Nothing is drawn, but the window still has to tell when it comes back, and what must
            // not starve (the network) goes on.
            view->pollInputEvents();
            const Clock::time_point tick = Clock::now();
            BackgroundTicks::run(std::chrono::duration<float>(tick - last).count());
            last = tick;
        } else {
            last = Clock::now();
            if (impl) impl->makeCurrent();
            director->mainLoop();
        }
        // One tick every frame interval of a 60 Hz display; a late frame starts the next at once, and
        // so does every frame on a fixed game clock.
        next += std::chrono::microseconds(std::int64_t(_frameInterval * 1000000 / (60 * director->getClockScale())));
        const Clock::time_point now = Clock::now();
        if (next > now && director->getFixedDeltaTime() <= 0.0f)
            std::this_thread::sleep_until(next);
        else
            next = now;
    }
}

}  // namespace dk
