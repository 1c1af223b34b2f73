#pragma once
// Least stand-in for the bonus-time offer until the match presentation lands: showing it adds it
// to the parent and records the offer; accept or decline answer it and take it away.
#include <functional>

#include "engine/scene/Node.h"

class XJBonusTimeDialog : public dk::Node {
public:
    static XJBonusTimeDialog* create();
    ~XJBonusTimeDialog() override;

    void setBonusTime(int seconds) { seconds_ = seconds; }
    int getBonusTime() const { return seconds_; }
    void setAcceptFunction(std::function<void()> accept) { accept_ = std::move(accept); }
    void setDeclineFunction(std::function<void()> decline) { decline_ = std::move(decline); }

    void show(bool animated, dk::Node* parent);
    // The player takes the offer, or dismisses it.
    void accept();
    void decline();

    // The offer on screen, or null; and how many offers were shown in this process.
    static XJBonusTimeDialog* getShownDialog() { return shown_; }
    static int getShownCount() { return shownCount_; }

private:
    XJBonusTimeDialog() = default;
    void answer(const std::function<void()>& action);

    int seconds_ = 0;
    std::function<void()> accept_;
    std::function<void()> decline_;
    static XJBonusTimeDialog* shown_;
    static int shownCount_;
};
