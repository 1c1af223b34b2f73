#pragma once
// Stand-in for the start-up loader and the delegate's search paths until the application shell
// exists: everything a match reads, loaded at once on the main thread with a GL context current.
#include <string>

namespace XJMatchResources {

// The resource folder "res" beside the running executable.
std::string defaultFolder();

// Search paths (folder/hd first on frames at least 1500 pixels wide, then folder/sd and folder),
// the director's content scale, the eight sprite sheets, the physics shapes at scale 2, the
// programs "greyScale" and "pwbgra" and the fire particles. False, with a log line, when the folder
// does not hold the field catalogue; a sheet or program that fails to load is logged and skipped.
bool load(const std::string& folder);

}  // namespace XJMatchResources
