/*
 * Keeps call names in one function-local static list: record appends, take returns the list and
 * leaves it empty.
 */
#include "engine/core/StandInTrace.h"

#include <utility>

namespace dk {

namespace {
std::vector<std::string>& calls() {
    static std::vector<std::string> recorded;
    return recorded;
}
}  // namespace

void StandInTrace::record(const char* call) { calls().emplace_back(call); }

std::vector<std::string> StandInTrace::take() { return std::exchange(calls(), {}); }

}  // namespace dk
