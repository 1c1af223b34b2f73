#pragma once
// The library's two ways to move work: to the main queue (the engine thread) and to one background
// thread of its own. Both may be called from any thread.
#include <cstdint>
#include <functional>

namespace varko {

// Runs a copy of `function` once on the engine thread, at the start of the first scheduler update at
// which at least `delayMs` milliseconds of engine time have passed. Zero still waits for an update:
// the function never runs inside this call, and one posted by a queued function waits for the next
// update. Functions with equal due times run in the order posted. Engine time is the scheduler's
// (scaled) frame time, so nothing runs while the director is paused; in the background the queue
// goes on with the application's background ticks (dk::BackgroundTicks).
void runOnMainQueue(const std::function<void()>& function, std::uint64_t delayMs);

// Runs a copy of `function` once on the library's background thread, started on first use and kept
// for the life of the process; functions run one at a time, in the order posted. They must not
// touch the scene graph.
void runInBackground(const std::function<void()>& function);

}  // namespace varko
