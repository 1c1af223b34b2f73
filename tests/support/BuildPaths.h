#pragma once
// Where this build keeps what the tests read and run. The build writes these into one generated unit,
// so no other test unit depends on the folder the checkout sits in and a clone elsewhere hits the
// compiler cache.
#include <string>

namespace dk::test {

// The build folder (holds res/, tools/, test-output/ and the executables).
const std::string& buildDir();
// The checkout's tests/ folder.
const std::string& testSourceDir();
// The built game and the headless match tool.
const std::string& gameExecutable();
const std::string& matchRunnerExecutable();
// The clips the video tests read, made at build time.
const std::string& testVideoDir();

}  // namespace dk::test
