/*
 * Runs the framework's StringTableProblems over the pin-by-pin table and prints each problem it
 * reports.
 */
#include <gtest/gtest.h>

#include "pinbypin/texts/PinByPinTexts.h"

namespace korvex::pinbypin {
namespace {

TEST(PinByPinTexts, EveryIdHasBothTexts) {
    const QStringList problems = StringTableProblems(PinByPinStringTable());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

}  // namespace
}  // namespace korvex::pinbypin
