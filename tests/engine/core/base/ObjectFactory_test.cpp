/*
 * Checks the shared name registry from ObjectFactory::getInstance(): constructing a TypeRecord
 * registers a name with a creator, and findType looks it up. Entries outlive their records and are
 * shared by all tests. So each test uses a name of its own, apart from one that the engine may
 * register itself.
 */
#include <gtest/gtest.h>

#include "engine/core/base/ObjectFactory.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/RefPtr.h"

namespace {

class Made : public dk::Ref {
public:
    explicit Made(int kind) : kind(kind) {}
    int kind;
};

dk::Ref* makeFirst() { return new Made(1); }
dk::Ref* makeSecond() { return new Made(2); }

TEST(ObjectFactoryTest, FirstRegistrationOfANameWins) {
    // The second record's name is already taken, so its creator never replaces makeFirst.
    dk::ObjectFactory::TypeRecord first("TestScrollView", makeFirst);
    dk::ObjectFactory::TypeRecord second("TestScrollView", makeSecond);

    const dk::ObjectFactory::TypeRecord* found = dk::ObjectFactory::getInstance()->findType("TestScrollView");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->className, "TestScrollView");
    EXPECT_EQ(found->creator, &makeFirst);
    EXPECT_FALSE(found->functionCreator);

    auto made = dk::RefPtr<dk::Ref>::adopt(found->creator());
    EXPECT_EQ(static_cast<Made*>(made.get())->kind, 1);
}

TEST(ObjectFactoryTest, ScrollViewKeepsItsFirstCreator) {
    dk::ObjectFactory* factory = dk::ObjectFactory::getInstance();
    // Has no effect when the widget itself registered the name already.
    dk::ObjectFactory::TypeRecord first("ScrollView", makeFirst);
    ASSERT_NE(factory->findType("ScrollView"), nullptr);
    // This is the engine's creator if it registered the name first, and makeFirst otherwise.
    dk::ObjectFactory::Instance original = factory->findType("ScrollView")->creator;

    dk::ObjectFactory::TypeRecord again("ScrollView", makeSecond);
    EXPECT_EQ(factory->findType("ScrollView")->creator, original);
    EXPECT_NE(original, &makeSecond);
}

TEST(ObjectFactoryTest, DestroyedRecordClearsItselfButNotTheMap) {
    dk::ObjectFactory::TypeRecord* record = new dk::ObjectFactory::TypeRecord("TestShortLived", makeSecond);
    // Deleting the record leaves its name registered with the creator it gave.
    delete record;
    const dk::ObjectFactory::TypeRecord* found = dk::ObjectFactory::getInstance()->findType("TestShortLived");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->className, "TestShortLived");
    EXPECT_EQ(found->creator, &makeSecond);
    EXPECT_EQ(dk::ObjectFactory::getInstance()->findType("NeverRegistered"), nullptr);
}

}  // namespace
