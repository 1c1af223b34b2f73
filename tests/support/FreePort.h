#pragma once
// Ports for tests that listen, so they never take the game's own port and may run in parallel.
#include <cstdint>
#include <string>

namespace dk::test {

// A port of 127.0.0.1 that nobody listens on now, from the kernel's own choice; 0 when none could be
// had.
std::uint16_t freePort();

// "127.0.0.1:port", as the rendezvous setting holds it.
std::string loopbackAddress(std::uint16_t port);

}  // namespace dk::test
