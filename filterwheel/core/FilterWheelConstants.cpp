/*
 * Builds the DriverConstants that the framework's start-up reads for the filter wheel. These cover
 * its port, kind, registration under kProgId, 500 ms loop, first-window rule, language, how
 * start-up and slip failures are reported, and the text ids of the close question.
 */
#include "filterwheel/core/FilterWheelConstants.h"

#include "filterwheel/texts/FilterWheelTexts.h"
#include "framework/core/MlStringModule.h"

namespace korvex::filterwheel {
namespace {

// Maps the close question's pieces to this program's string ids. With two clients the question
// reads "There are still 2 connections active, closing now can result in unpredictable behaviour,
// please confirm!", titled "Attention".
StartupTextIds TextIds() {
    StartupTextIds ids;
    ids.stillThere = txt::StillThere;
    ids.connectionsActive = txt::ConnectionsActive;
    ids.unpredictable = txt::Unpredictable;
    ids.closeTitle = txt::Attention;
    return ids;
}

}  // namespace

// kProgId serves as the program id, as the registered name and as the "FilterWheel" entry's value.
DriverConstants FilterWheelConstants() {
    const QString progId = QString::fromLatin1(kProgId);
    return {port::Third,
            kind::FilterWheel,
            {progId},
            progId,
            {{QStringLiteral("FilterWheel"), progId}},
            QString::fromLatin1(kRegistrationDescription),
            QString::fromLatin1(kRefusalTrace),
            kIntervalMs,
            FirstWindowRule::A,
            QStringLiteral("You need to install the ASCOM platform for this software to run"),
            false,  // "AlwaysOnTop" is stored by the dialog but starts false on every run
            kLanguageEnglish,
            {ReportBody::TextLinePrompt, true, QString::fromLatin1(kReportSource)},
            LanguageFollow::AfterPoll,
            TextIds()};
}

}  // namespace korvex::filterwheel
