#pragma once
// The sound manager the menus play their taps, tabs, back and next sounds and the theme through:
// the shared one, unless a check puts its own recording manager in place. Main thread only.
class XJSoundManager;

namespace XJMenuSounds {

XJSoundManager* get();
// Null goes back to the shared manager.
void set(XJSoundManager* sounds);

}  // namespace XJMenuSounds
