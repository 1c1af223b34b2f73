/*
 * Holds the single installed views instance; set replaces it.
 */
#include "game/match/control/XJMatchViews.h"

namespace {
XJMatchViews* installed = nullptr;
}

XJMatchViews* XJMatchViews::get() { return installed; }

void XJMatchViews::set(XJMatchViews* views) { installed = views; }
