#include <gtest/gtest.h>

#include "framework/core/StartupTextIds.h"
#include "framework/skeleton/texts/SkeletonTexts.h"

namespace korvex::skeleton {
namespace {

TEST(SkeletonTexts, EveryIdHasBothTexts) {
    const QStringList problems = StringTableProblems(SkeletonStringTable());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// The hand box's texts and the close confirmation start-up shows in the driver's table.
TEST(SkeletonTexts, HoldsEveryIdTheProgramUses) {
    const StartupTextIds startup;
    for (int id : {txt::Caption, txt::Position, txt::Move, txt::Stop, startup.stillThere,
                   startup.connectionsActive, startup.unpredictable, startup.closeTitle}) {
        EXPECT_NE(SkeletonStringTable().Find(id), nullptr) << "missing id " << id;
    }
}

}  // namespace
}  // namespace korvex::skeleton
