// An alert that cannot draw (no GL, no label font, no running scene) still keeps its texts, sits
// on the dialog stack and answers by button index, so the flows behind it go on.
#include "game/gui/dialogs/XJAlert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/core/base/RefPtr.h"

namespace {

TEST(XJAlertWithoutScreen, KeepsItsTextsAndAnswersByIndex) {
    dk::RefPtr<XJAlert> alert(XJAlert::create());
    ASSERT_NE(alert.get(), nullptr);
    EXPECT_FALSE(alert->initWithTitle("RATE US", "Five stars?")) << "no font to draw with";
    std::vector<std::string> log;
    alert->addButton("YES", [&] { log.push_back("yes"); });
    alert->addButton("NO", [&] { log.push_back("no"); });
    alert->onDismiss = [&](int r) { log.push_back("dismiss " + std::to_string(r)); };
    EXPECT_EQ(alert->getTitle(), "RATE US");
    EXPECT_EQ(alert->getMessage(), "Five stars?");
    EXPECT_EQ(alert->getButtonTexts(), (std::vector<std::string>{"YES", "NO"}));

    alert->show(true, nullptr);
    EXPECT_EQ(XJDialog::getTopDialog(), alert.get());
    EXPECT_EQ(XJDialog::getOpenCount(), 1);
    alert->pressButton(1);
    EXPECT_EQ(log, (std::vector<std::string>{"no", "dismiss 1"}));
    EXPECT_EQ(XJDialog::getOpenCount(), 0);
    alert->pressButton(0);
    EXPECT_EQ(log.size(), 2u) << "answered once";
}

TEST(XJAlertWithoutScreen, LeavesTheStackWhenFreedOpen) {
    {
        dk::RefPtr<XJAlert> alert(XJAlert::create());
        ASSERT_NE(alert.get(), nullptr);
        alert->initWithTitle("GONE", "");
        alert->show(false, nullptr);
        ASSERT_EQ(XJDialog::getTopDialog(), alert.get());
    }
    // The end of the frame drops the last reference.
    dk::AutoreleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(XJDialog::getTopDialog(), nullptr);
}

}  // namespace
