/*
 * Runs the application's lifecycle hooks. Launch opens a window when the director has none, sets
 * the frame interval and design resolution, and picks search paths and content scale from the
 * frame width. It then starts the external services, logs the device class and loads the startup
 * resources behind the loading screen. The main menu is made once loading ends, retained in a
 * file-scope pointer, and shown. Going to the background stops animation, sends a custom event and
 * pauses sound; coming back undoes these in the same order.
 */
#include "game/app/AppDelegate.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/base/Log.h"
#include "engine/core/events/EventDispatcher.h"
#include "engine/core/files/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "game/app/XJAppEvents.h"
#include "game/match/effects/XJParticleManager.h"
#include "game/match/effects/XJSoundManager.h"
#include "game/match/support/GUIUtilities.h"
#include "game/match/support/XJLocalization.h"
#include "game/match/support/XJUtilities.h"
#include "game/menus/XJMainMenuScene.h"
#include "game/services/Analytics.h"
#include "game/services/ExternalService.h"

// Its width is also the frame width at which setSearchPaths switches to the hd folder and doubles
// the content scale.
const dk::Size designResolutionSize(1500.0f, 750.0f);

namespace {

// The main menu, made once at the end of loading and kept for the rest of the run.
XJMainMenuScene* mainMenu = nullptr;

}  // namespace

void AppDelegate::initGLContextAttrs() { dk::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8}); }

bool AppDelegate::applicationDidFinishLaunching() {
    dk::Director* director = dk::Director::getInstance();
    dk::GLView* view = director->getOpenGLView();
    // A window is created only when the director has none; a failed creation ends the launch with
    // false.
    if (!view) {
        view = dk::GLViewImpl::create("dunkora");
        if (!view) {
            dk::log("AppDelegate: no window could be opened");
            return false;
        }
        director->setGLView(view);
    }
    director->setDisplayStats(false);
    // 0.016666668 s is 1/60 s, so the director aims at about 60 frames per second.
    director->setAnimationInterval(0.016666668f);
    view->setDesignResolutionSize(designResolutionSize.width, designResolutionSize.height,
                                  dk::ResolutionPolicy::NO_BORDER);
    // Runs before loadResources so every startup file is looked up through the chosen folders and
    // content scale.
    setSearchPaths(view);

    // Fonts, game state, analytics, settings and the social services are up before any resource.
    ExternalService::getInstance()->init();
    logAnalyticsEvent("resolution_device", {{"isLRD", XJUtilities::isLowResDevice() ? "yes" : "no"}});

    loadResources();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    dk::Director* director = dk::Director::getInstance();
    director->stopAnimation();
    // Other listeners hear of the pause through the dispatcher before the sound manager is paused.
    director->getEventDispatcher()->dispatchCustom(XJAppEvents::APP_ENTER_BACKGROUND);
    XJSoundManager::getInstance()->pause();
}

void AppDelegate::applicationWillEnterForeground() {
    dk::Director* director = dk::Director::getInstance();
    director->startAnimation();
    director->getEventDispatcher()->dispatchCustom(XJAppEvents::APP_ENTER_FOREGROUND);
    XJSoundManager::getInstance()->resume();
}

void AppDelegate::setSearchPaths(dk::GLView* view) {
    std::vector<std::string> paths;
    float scale = 1.0f;
    // For example, a 1920-wide frame gives res/hd, res/sd, res with scale 2, and a 1280-wide frame
    // gives res/sd, res with scale 1. A null view takes the second case.
    if (view && view->getFrameSize().width >= 1500.0f) {
        paths.push_back("res/hd");
        scale = 2.0f;
    }
    paths.push_back("res/sd");
    paths.push_back("res");
    dk::FileUtils::getInstance()->setSearchPaths(paths);
    dk::Director::getInstance()->setContentScaleFactor(scale);
}

std::vector<XJLoader::Resource> AppDelegate::startupResources() {
    using Type = XJLoader::ResourceType;
    // The menu shows its own three sheets; the fields' and the match's wait until a match draws them.
    constexpr bool kWhenDrawn = true;
    // The fourth field marks a sheet that is loaded only when first drawn; entries without it take
    // the type's default.
    return {
        {"menu.plist", "pw_menu", Type::SPRITE_SHEET_PVR_DKZ},
        {"menu_items.plist", "pw_menu_items", Type::SPRITE_SHEET_PVR_DKZ},
        {"menu_challenges.plist", "pw_menu_challenges", Type::SPRITE_SHEET_PVR_DKZ},
        {"storm_f.plist", "pw_storm_f", Type::SPRITE_SHEET_PVR_DKZ, kWhenDrawn},
        {"classic_f.plist", "pw_classic_f", Type::SPRITE_SHEET_PVR_DKZ, kWhenDrawn},
        {"street_f.plist", "pw_street_f", Type::SPRITE_SHEET_PVR_DKZ, kWhenDrawn},
        {"jupiter_f.plist", "pw_jupiter_f", Type::SPRITE_SHEET_PVR_DKZ, kWhenDrawn},
        {"gameplay.plist", "pw_gameplay", Type::SPRITE_SHEET_PVR_DKZ, kWhenDrawn},
        {"shapes/shapes.plist", "shapes", Type::PHYSICS_SHAPES},
        {"shaders/greyScale.fsh", XJLoader::kGreyScaleProgram, Type::FRAGMENT_SHADER},
        {"shaders/pwbgra.fsh", XJLoader::kBgraProgram, Type::FRAGMENT_SHADER},
        {XJParticleManager::kFireFile, XJParticleManager::kFire, Type::PARTICLE_SYSTEM},
    };
}

void AppDelegate::loadResources() {
    // The loading scene's own text is already in the player's language.
    XJLocalization::getInstance()->load();
    const std::vector<XJLoader::Resource> resources = startupResources();
    XJLoader* loader = XJLoader::getInstance();
    loader->showLoadingScreen();
    // Runs when loading ends; if the menu cannot be made, it logs and shows no new scene.
    loader->loadResources(resources, [] {
        XJMainMenuScene* menu = XJMainMenuScene::create();
        if (!menu) {
            dk::log("AppDelegate: the main menu cannot be made");
            return;
        }
        // Every match returns to this one menu.
        menu->retain();
        mainMenu = menu;
        GUIUtilities::transitionScene(menu, false);
    });
}
