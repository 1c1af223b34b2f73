// The bonus-time offer without a screen (no GL, no font): one that is built but never shown leaves
// nothing open and nothing behind (the leak check of this test kind catches a host and panel that
// keep each other alive), and one shown without its pictures still answers once.
#include "game/presentation/hud/XJBonusTimeDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/gui/dialogs/XJDialog.h"
#include "game/gui/dialogs/XJNodeDialog.h"

namespace {

TEST(BonusOfferWithoutScreen, OneNeverShownIsFreedWithItsHost) {
    {
        auto panel = dk::RefPtr<XJBonusTimeDialog>::adopt(new XJBonusTimeDialog());
        panel->setBonusTime(20);
        ASSERT_NE(panel->getHost(), nullptr);
        EXPECT_EQ(panel->getBonusTime(), 20);
        EXPECT_EQ(XJDialog::getTopDialog(), nullptr) << "not open until shown";
    }
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(XJDialog::getOpenCount(), 0);
}

TEST(BonusOfferWithoutScreen, ContinueThenTheBackKeyAnswerOnce) {
    std::vector<std::string> answers;
    XJBonusTimeDialog* panel = nullptr;
    dk::RefPtr<dk::Node> hud(dk::Node::create());
    {
        auto made = dk::RefPtr<XJBonusTimeDialog>::adopt(new XJBonusTimeDialog());
        made->setBonusTime(30);
        made->onContinue = [&] { answers.push_back("continue"); };
        made->onDismissed = [&] { answers.push_back("dismissed"); };
        made->show(false, hud.get());
        panel = made.get();
        ASSERT_EQ(XJDialog::getTopDialog(), panel->getHost());
        // Held by the open host from here on, as on the head-up display.
        made = nullptr;
        XJNodeDialog* host = panel->getHost();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->getParent(), hud.get());
        panel->pressContinue();
        host->close(true, -1);
        EXPECT_EQ(answers, std::vector<std::string>{"continue"});
        EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
    }
    hud->removeAllChildren(true);
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace
