#pragma once
// The process-wide custom event names: the application leaving for the background and coming back
// (sent by the application delegate), and what the match core and the field scenes tell each other.
#include <string>

namespace XJAppEvents {

// No user data.
inline const std::string APP_ENTER_BACKGROUND = "APP_ENTER_BACKGROUND";
inline const std::string APP_ENTER_FOREGROUND = "APP_ENTER_FOREGROUND";
// User data: the integer multiplier.
inline const std::string GAMEPLAY_MULTIPLIER = "GAMEPLAY_MULTIPLIER";
inline const std::string GAMEPLAY_SHAKE_SCREEN = "GAMEPLAY_SHAKE_SCREEN";
inline const std::string GAMEPLAY_WHITE_SCREEN = "GAMEPLAY_WHITE_SCREEN";
inline const std::string GAMEPLAY_SPACE_ENGINE_ON = "GAMEPLAY_SPACE_ENGINE_ON";
inline const std::string GAMEPLAY_SPACE_ENGINE_OFF = "GAMEPLAY_SPACE_ENGINE_OFF";
inline const std::string GAMEPLAY_CLEAN_SHOT = "GAMEPLAY_CLEAN_SHOT";

}  // namespace XJAppEvents
