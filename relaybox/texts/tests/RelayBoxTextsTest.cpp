/*
 * Runs the relay box string table through StringTableProblems and fails, printing each reported
 * problem on its own line.
 */
#include <gtest/gtest.h>

#include "relaybox/texts/RelayBoxTexts.h"

namespace korvex::relaybox {
namespace {

TEST(RelayBoxTexts, EveryIdHasBothTexts) {
    const QStringList problems = StringTableProblems(RelayBoxStringTable());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

}  // namespace
}  // namespace korvex::relaybox
