/*
 * Checks that the focuser string table reports no problems, and prints each reported problem on
 * its own line when it fails.
 */
#include <gtest/gtest.h>

#include "focuser/texts/FocuserTexts.h"

namespace korvex::focuser {
namespace {

TEST(FocuserTexts, EveryIdHasBothTexts) {
    const QStringList problems = StringTableProblems(FocuserStringTable());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

}  // namespace
}  // namespace korvex::focuser
