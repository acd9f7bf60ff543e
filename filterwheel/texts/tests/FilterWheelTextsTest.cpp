/*
 * Checks that StringTableProblems finds nothing wrong with the filter wheel table, and that in
 * English SlotNumber turns slots 1 to 8 into the texts "1" to "8".
 */
#include <gtest/gtest.h>

#include "filterwheel/texts/FilterWheelTexts.h"

namespace korvex::filterwheel {
namespace {

TEST(FilterWheelTexts, EveryIdHasBothTexts) {
    const QStringList problems = StringTableProblems(FilterWheelStringTable());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST(FilterWheelTexts, SlotButtonsAreNumberedOneToEight) {
    MlStringModule texts(FilterWheelStringTable());
    // InitTexts is called before SetLanguage, so the table is loaded before any lookup.
    texts.InitTexts();
    texts.SetLanguage(kLanguageEnglish);
    for (int slot = 1; slot <= 8; ++slot) {
        EXPECT_EQ(texts.GetText(txt::SlotNumber(slot), QString()), QString::number(slot)) << slot;
    }
}

}  // namespace
}  // namespace korvex::filterwheel
