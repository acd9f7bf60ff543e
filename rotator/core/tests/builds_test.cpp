// The per-build constants.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/core/DriverConstants.h"
#include "framework/core/VantaroUtils.h"
#include "rotator/core/RotatorBuild.h"
#include "rotator/core/RotatorNumbers.h"
#include "rotator/texts/RotatorTexts.h"

namespace korvex::rotator {
namespace {

// For every build, its table entry must agree with the driver constants derived from it (port,
// first ProgID, settings key, registration text). Its title id must resolve in the rotator string
// table to the same English text, and the lookup by port must return that same entry.
TEST(RotatorBuilds, MatchTheDriverConstantsAndTitles) {
    for (const RotatorBuild& build : kRotatorBuilds) {
        const DriverConstants& constants = RotatorConstants(build);
        EXPECT_EQ(build.port, constants.port) << build.progId;
        EXPECT_EQ(QString::fromLatin1(build.progId), constants.progIds.value(0));
        EXPECT_EQ(QString::fromLatin1(build.progId), constants.settingsKey);
        EXPECT_EQ(QString::fromLatin1(build.registrationDescription),
                  constants.registrationDescription);
        const TextEntry* title = RotatorStringTable().Find(build.titleTextId);
        ASSERT_NE(title, nullptr) << build.progId;
        EXPECT_STREQ(title->english, build.titleText);
        EXPECT_EQ(RotatorBuildForPort(build.port), &build);
        EXPECT_EQ(constants.kind, kind::Rotator);
        EXPECT_EQ(constants.timerIntervalMs, 250);
        EXPECT_EQ(constants.registrations.value(0).deviceType, "Rotator");
    }
    // Port 3 has no build entry, so the lookup yields null.
    EXPECT_EQ(RotatorBuildForPort(3), nullptr);
}

}  // namespace
}  // namespace korvex::rotator
