#pragma once
// How much of the process's memory is resident right now, as the kernel counts it.

namespace match_runner {

// Resident set size in kilobytes; -1 when it cannot be read.
long residentKilobytes();

}  // namespace match_runner
