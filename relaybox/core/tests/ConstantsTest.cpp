// What each build declares to start-up: port, kind, the classes it serves, its Profile
// registrations and the texts of its start-up and close messages.
#include <gtest/gtest.h>

#include "framework/core/MlStringModule.h"
#include "relaybox/core/RelayBoxConstants.h"
#include "relaybox/texts/RelayBoxTexts.h"

namespace korvex::relaybox {
namespace {

// The THIRD build serves three ProgIDs but registers only Dome and Switch, and it keys its
// settings on the Dome ProgID. The EXP build has no Switch class, so only Dome is registered.
TEST(RelayBoxConstants, TheTwoBuilds) {
    const DriverConstants third = RelayBoxConstants(port::Third);
    EXPECT_EQ(third.port, 2);
    EXPECT_EQ(third.kind, 6);
    EXPECT_EQ(third.progIds,
              (QStringList{"Corrindale.Dome", "Corrindale.Switch", "Corrindale.Help"}));
    EXPECT_EQ(third.settingsKey, "Corrindale.Dome");
    // ASSERT rather than EXPECT, so the indexed checks below never read past a shorter list.
    ASSERT_EQ(third.registrations.size(), 2);
    EXPECT_EQ(third.registrations[0].deviceType, "Dome");
    EXPECT_EQ(third.registrations[0].progId, "Corrindale.Dome");
    EXPECT_EQ(third.registrations[1].deviceType, "Switch");
    EXPECT_EQ(third.registrations[1].progId, "Corrindale.Switch");
    EXPECT_EQ(third.registrationDescription, "Korvex Quill (THIRD port)");
    EXPECT_EQ(third.refusalTrace, "Quill slot not empty!");
    EXPECT_EQ(third.firstWindow, FirstWindowRule::Normal);
    EXPECT_EQ(third.languageFollow, LanguageFollow::AfterPoll);

    const DriverConstants exp = RelayBoxConstants(port::Exp);
    EXPECT_EQ(exp.port, 1);
    EXPECT_EQ(exp.progIds, (QStringList{"Ashgrove.Dome", "Ashgrove.Help"}));
    EXPECT_EQ(exp.settingsKey, "Ashgrove.Dome");
    // Same guard for the EXP build's single registration.
    ASSERT_EQ(exp.registrations.size(), 1);
    EXPECT_EQ(exp.registrations[0].deviceType, "Dome");
    EXPECT_EQ(exp.registrationDescription, "Korvex Quill (EXP port)");
}

// Looks up the THIRD build's start-up and close message ids in the English string table. "?" is
// the fallback, so an id missing from the table shows up as a mismatch rather than an empty
// string.
TEST(RelayBoxConstants, StartupAndCloseTextsComeFromTheTable) {
    MlStringModule texts(RelayBoxStringTable(), kLanguageEnglish);
    texts.InitTexts();
    const StartupTextIds ids = RelayBoxConstants(port::Third).textIds;
    const auto text = [&](int32_t id) { return texts.GetText(id, QStringLiteral("?")); };
    EXPECT_EQ(text(ids.ascomMissing),
              "You need to install the ASCOM 5.5.1 platform or newer for this software to run");
    EXPECT_EQ(text(ids.ascomDownload),
              "Please download it from the ASCOM web site and relaunch Korvex");
    EXPECT_EQ(text(ids.attentionTitle), "Attention!");
    EXPECT_EQ(text(ids.adminLine1), "Sorry you have to be an administrator (and run");
    EXPECT_EQ(text(ids.adminLine3), "Please relaunch it with admin rights");
    // The spaces at the ends are part of the compared texts, so trimming them in the table would
    // fail these checks.
    EXPECT_EQ(text(ids.stillThere), "There are still ");
    EXPECT_EQ(text(ids.connectionsActive), " connections active, closing now");
    EXPECT_EQ(text(ids.closeTitle), "Attention");
}

}  // namespace
}  // namespace korvex::relaybox
