/*
 * Keeps the installed graph in one file-level pointer that is borrowed and never deleted here; set
 * also accepts null.
 */
#include "engine/core/events/EventNodeGraph.h"

namespace dk {

namespace {
const EventNodeGraph* s_graph = nullptr;
}  // namespace

const EventNodeGraph* EventNodeGraph::get() { return s_graph; }

void EventNodeGraph::set(const EventNodeGraph* graph) { s_graph = graph; }

}  // namespace dk
