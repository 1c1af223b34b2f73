// Layout parameters: their kinds, defaults and clones.
#include "engine/widgets/LayoutParameter.h"

#include <gtest/gtest.h>

#include "engine/core/base/AutoreleasePool.h"
#include "engine/core/base/AutoreleasePoolManager.h"
#include "engine/widgets/LinearLayoutParameter.h"
#include "engine/widgets/RelativeLayoutParameter.h"

namespace dk::ui {
namespace {

class LayoutParameterTest : public ::testing::Test {
protected:
    // Parameters are created autoreleased; TearDown clears the pool once the test ends.
    void TearDown() override { AutoreleasePoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(LayoutParameterTest, KindsAndDefaults) {
    LayoutParameter* plain = LayoutParameter::create();
    EXPECT_EQ(plain->getLayoutType(), LayoutParameter::Type::NONE);
    // A plain parameter is of kind NONE with a zero margin.
    EXPECT_EQ(plain->getMargin(), Margin::ZERO);

    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    EXPECT_EQ(linear->getLayoutType(), LayoutParameter::Type::LINEAR);
    EXPECT_EQ(linear->getGravity(), LinearLayoutParameter::LinearGravity::NONE);

    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    EXPECT_EQ(relative->getLayoutType(), LayoutParameter::Type::RELATIVE);
    EXPECT_EQ(relative->getAlign(), RelativeLayoutParameter::RelativeAlign::NONE);
    EXPECT_TRUE(relative->getRelativeName().empty());
    EXPECT_TRUE(relative->getRelativeToWidgetName().empty());
    // A new relative parameter has no names, no alignment and is not yet put.
    EXPECT_FALSE(relative->isPut());
    // The numbering is pinned: the layout manager tests rely on 21 being the last alignment.
    EXPECT_EQ(int(RelativeLayoutParameter::RelativeAlign::BELOW_RIGHT_ALIGNED), 21);
    EXPECT_EQ(int(LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL), 6);
}

TEST_F(LayoutParameterTest, ClonesAreNewObjectsOfTheSameClass) {
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setMargin(Margin(1, 2, 3, 4));
    linear->setGravity(LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
    // clone returns the base type; the dynamic_cast confirms the copy has the same class as the
    // original.
    auto* linearCopy = dynamic_cast<LinearLayoutParameter*>(linear->clone());
    ASSERT_NE(linearCopy, nullptr);
    // The copy is a distinct object, not the original returned again.
    EXPECT_NE(linearCopy, linear);
    EXPECT_EQ(linearCopy->getMargin(), Margin(1, 2, 3, 4));
    EXPECT_EQ(linearCopy->getGravity(), LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);

    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setMargin(Margin(5, 6, 7, 8));
    relative->setAlign(RelativeLayoutParameter::RelativeAlign::ABOVE_CENTERED);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("it");
    // Put is set here only to show that the clone does not carry it over.
    relative->setPut(true);
    auto* relativeCopy = dynamic_cast<RelativeLayoutParameter*>(relative->clone());
    ASSERT_NE(relativeCopy, nullptr);
    EXPECT_EQ(relativeCopy->getMargin(), Margin(5, 6, 7, 8));
    EXPECT_EQ(relativeCopy->getAlign(), RelativeLayoutParameter::RelativeAlign::ABOVE_CENTERED);
    EXPECT_EQ(relativeCopy->getRelativeName(), "me");
    EXPECT_EQ(relativeCopy->getRelativeToWidgetName(), "it");
    EXPECT_FALSE(relativeCopy->isPut()) << "put belongs to a layout pass, not to the parameter's settings";

    LayoutParameter* plain = LayoutParameter::create();
    plain->setMargin(Margin(9, 9, 9, 9));
    LayoutParameter* plainCopy = plain->clone();
    // A plain parameter's clone keeps kind NONE and the margin.
    EXPECT_EQ(plainCopy->getLayoutType(), LayoutParameter::Type::NONE);
    EXPECT_EQ(plainCopy->getMargin(), Margin(9, 9, 9, 9));
}

TEST_F(LayoutParameterTest, CopyingFromAnotherKindTakesTheMarginOnly) {
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setMargin(Margin(1, 1, 1, 1));
    relative->setAlign(RelativeLayoutParameter::RelativeAlign::PARENT_CENTER);
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setGravity(LinearLayoutParameter::LinearGravity::RIGHT);
    // Copying from a parameter of another kind takes only the margin; the linear gravity set
    // before stays RIGHT.
    linear->copyProperties(relative);
    EXPECT_EQ(linear->getMargin(), Margin(1, 1, 1, 1));
    EXPECT_EQ(linear->getGravity(), LinearLayoutParameter::LinearGravity::RIGHT);

    linear->setMargin(Margin(2, 2, 2, 2));
    // The other direction works the same way: the margin is copied and the alignment is kept.
    relative->copyProperties(linear);
    EXPECT_EQ(relative->getMargin(), Margin(2, 2, 2, 2));
    EXPECT_EQ(relative->getAlign(), RelativeLayoutParameter::RelativeAlign::PARENT_CENTER);
}

}  // namespace
}  // namespace dk::ui
