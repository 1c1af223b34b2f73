#include "game/flow/tutorial/MGTutorialStep.h"

void MGTutorialStep::finish() {
    // The callback runs the following steps; one of them may replace or drop this step's callback.
    auto done = done_;
    if (done) done();
}
