#pragma once

#include <algorithm>

#include "engine/core/base/Vector.h"

namespace dk {

// Orders a child list ascending by order key (local z in the high half, arrival number in the low
// half, compared as one signed 64-bit value). Keys in one list are distinct until the arrival counter
// wraps, so an unstable sort gives the same order as a stable one.
template <class T>
void sortNodes(Vector<T>& nodes) {
    std::sort(nodes.begin(), nodes.end(), [](const T a, const T b) { return a->getOrderKey() < b->getOrderKey(); });
}

}  // namespace dk
