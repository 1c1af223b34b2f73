#pragma once
// A panel that explains what the hands showed, over the head-up display: "Next" goes on, "Skip"
// ends the tutorial match; the final panel has one accept button and ends the match as finished.
#include <string>

#include "game/flow/tutorial/MGTutorialStep.h"

class XJAlert;

class MGTutorialStepPanel : public MGTutorialStep {
public:
    static constexpr const char* kFinishedEvent = "how_to_play_finished";

    // The text of `key` is looked up now, in the language loaded at the time.
    MGTutorialStepPanel(const std::string& key, bool final);

    void runStep(XJTutorialController* tutorial, XJGameController* game) override;
    void pauseStep() override {}
    void resumeStep() override {}

    const std::string& getText() const { return text_; }
    bool isFinal() const { return final_; }
    // The panel on show, until a choice closes it.
    XJAlert* getAlert() const { return alert_; }

private:
    std::string text_;
    bool final_ = false;
    XJAlert* alert_ = nullptr;  // owned by the head-up display while shown
};
