/*
 * Reads the process's resident pages from /proc/self/statm and returns them in kilobytes, or -1
 * when the file, its two fields or the page size cannot be had.
 */
#include "tools/match_runner/ResidentMemory.h"

#include <unistd.h>

#include <cstdio>

namespace match_runner {

long residentKilobytes() {
    // The second field of statm: resident pages.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    long size = 0;
    long resident = -1;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    const long page = sysconf(_SC_PAGESIZE);
    if (read != 2 || resident < 0 || page <= 0) return -1;
    // With 4096-byte pages each page is 4 kB, so 1000 pages give 4000.
    return resident * (page / 1024);
}

}  // namespace match_runner
