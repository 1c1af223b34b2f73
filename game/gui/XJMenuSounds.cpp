/*
 * Returns the replacement manager while one is set, otherwise the shared instance; set(nullptr)
 * restores the shared one.
 */
#include "game/gui/XJMenuSounds.h"

#include "game/match/effects/XJSoundManager.h"

namespace {
XJSoundManager* replacement = nullptr;
}

namespace XJMenuSounds {

XJSoundManager* get() { return replacement != nullptr ? replacement : XJSoundManager::getInstance(); }

void set(XJSoundManager* sounds) { replacement = sounds; }

}  // namespace XJMenuSounds
