// What the filter wheel program declares to start-up: port, kind, its class and registration,
// its main loop, its error reports, and the texts of its start-up and close messages.
#include <gtest/gtest.h>

#include "filterwheel/core/FilterWheelConstants.h"
#include "filterwheel/texts/FilterWheelTexts.h"
#include "framework/core/MlStringModule.h"

namespace korvex::filterwheel {
namespace {

// Checks every field of the THIRD-port build's constants. Port 2 is the same number that is the
// first argument of each Stepper call recorded in the motion tests.
TEST(FilterWheelConstants, TheThirdPortBuild) {
    const DriverConstants c = FilterWheelConstants();
    EXPECT_EQ(c.port, 2);
    EXPECT_EQ(c.kind, 2);
    EXPECT_EQ(c.progIds, QStringList{"KorvexTHIRDFW.FilterWheel"});
    EXPECT_EQ(c.settingsKey, "KorvexTHIRDFW.FilterWheel");
    // ASSERT rather than EXPECT, so registrations[0] is never read from an empty list.
    ASSERT_EQ(c.registrations.size(), 1);
    EXPECT_EQ(c.registrations[0].deviceType, "FilterWheel");
    EXPECT_EQ(c.registrations[0].progId, "KorvexTHIRDFW.FilterWheel");
    EXPECT_EQ(c.registrationDescription, "Korvex FilterWheel (THIRD port)");
    EXPECT_EQ(c.refusalTrace, "Filter wheel slot not empty!");
    EXPECT_EQ(c.timerIntervalMs, 500);
    EXPECT_EQ(c.firstWindow, FirstWindowRule::A);
    EXPECT_FALSE(c.readsAlwaysOnTop);
    EXPECT_EQ(c.reportError.body, ReportBody::TextLinePrompt);
    EXPECT_TRUE(c.reportError.raisesWhenStartedByBus);
    EXPECT_EQ(c.reportError.source, "Korvex Filter Wheel");
    EXPECT_EQ(c.languageFollow, LanguageFollow::AfterPoll);
}

// Each text id is looked up through a module loaded with the program's own string table in
// English. "?" is returned for an id the table lacks, so a missing id fails the comparison instead
// of matching by accident.
TEST(FilterWheelConstants, StartupAndCloseTextsComeFromTheTable) {
    MlStringModule texts(FilterWheelStringTable(), kLanguageEnglish);
    // The texts are loaded before any lookup.
    texts.InitTexts();
    const DriverConstants c = FilterWheelConstants();
    const StartupTextIds& ids = c.textIds;
    const auto text = [&](int32_t id) { return texts.GetText(id, QStringLiteral("?")); };
    // The missing-platform text is checked twice. The table's entry must equal the constant's own
    // copy, and that copy must equal the expected wording, so the two cannot drift apart.
    EXPECT_EQ(text(ids.ascomMissing), c.ascomMissingText);
    EXPECT_EQ(c.ascomMissingText,
              "You need to install the ASCOM platform for this software to run");
    EXPECT_EQ(text(ids.ascomDownload),
              "Please download it from the ASCOM web site and relaunch Korvex");
    EXPECT_EQ(text(ids.attentionTitle), "Attention!");
    // The administrator message is three separate entries, compared line by line.
    EXPECT_EQ(text(ids.adminLine1), "Sorry you have to be an administrator (and run");
    EXPECT_EQ(text(ids.adminLine2), "this program with admin rights, if using Vista)");
    EXPECT_EQ(text(ids.adminLine3), "Please relaunch it with admin rights");
    // The trailing and leading spaces of these two texts are part of the exact comparison.
    EXPECT_EQ(text(ids.stillThere), "There are still ");
    EXPECT_EQ(text(ids.connectionsActive), " connections active, closing now");
    EXPECT_EQ(text(ids.unpredictable), "can result in unpredictable behaviour, please confirm!");
    EXPECT_EQ(text(ids.closeTitle), "Attention");
}

}  // namespace
}  // namespace korvex::filterwheel
