#pragma once
// The line that tells the player where a share went on the desktop, where the share sheet is the
// clipboard: an alert saying the text is on the clipboard and, when a picture was written, its file.
#include <string>

class XJShareNotice {
public:
    // Makes the desktop's share sheet show the line after each share that succeeded.
    static void install();
    // The line in the player's language; the file name as it stands.
    static std::string line(const std::string& pictureFile);
    // The line in the game's alert over the running scene, with its accept button.
    static void show(const std::string& pictureFile);
};
