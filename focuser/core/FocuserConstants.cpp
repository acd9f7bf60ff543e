/*
 * Builds the declaration the focuser gives to the framework's start-up: its port, kind, names and
 * registered class, loop period, messages and the ids of its start-up texts.
 */
#include "focuser/core/FocuserConstants.h"

#include "focuser/texts/FocuserTexts.h"

namespace korvex::focuser {
namespace {

// The close prompt's title uses the Attention text.
StartupTextIds TextIds() {
    StartupTextIds ids;
    ids.stillThere = txt::StillThere;
    ids.connectionsActive = txt::ConnectionsActive;
    ids.unpredictable = txt::Unpredictable;
    ids.closeTitle = txt::Attention;
    return ids;
}

}  // namespace

DriverConstants FocuserConstants() {
    const QString progId = QString::fromLatin1(kProgId);
    // Fields follow DriverConstants' order; the prog id serves as the name and as the "Focuser"
    // class.
    return {port::Third,
            kind::Focuser,
            {progId},
            progId,
            {{QStringLiteral("Focuser"), progId}},
            QString::fromLatin1(kRegistrationDescription),
            QString::fromLatin1(kRefusalTrace),
            250,
            FirstWindowRule::A,
            QStringLiteral(
                "You need to install the ASCOM 5.5.1 platform or newer for this software to run"),
            true,
            0,
            {ReportBody::PromptOnly, true, QStringLiteral("Korvex Focuser")},
            LanguageFollow::BeforePoll,
            TextIds()};
}

}  // namespace korvex::focuser
