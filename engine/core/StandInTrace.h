#pragma once
// Record of calls into placeholder classes that have no effect of their own yet (cache purges and
// the like), so the order in which the engine calls them can be checked. Each placeholder drops its
// line when the real class takes its place.

#include <string>
#include <vector>

namespace dk {

class StandInTrace {
public:
    static void record(const char* call);
    // The calls recorded since the last take, oldest first; empties the record.
    static std::vector<std::string> take();
};

}  // namespace dk
