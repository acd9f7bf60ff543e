/*
 * Declares each build to the framework. NamesForPort chooses one name set by port, and
 * RelayBoxConstants turns it into the ProgIDs served, the registrations, and the fixed start-up
 * settings and message text ids.
 */
#include "relaybox/core/RelayBoxConstants.h"

#include "framework/core/MlStringModule.h"
#include "relaybox/texts/RelayBoxTexts.h"

namespace korvex::relaybox {
namespace {

// Maps the framework's start-up message slots to this program's text table ids.
StartupTextIds TextIds() {
    StartupTextIds ids;
    ids.attentionTitle = txt::AttentionBang;
    ids.ascomMissing = txt::AscomMissing;
    ids.ascomDownload = txt::AscomDownload;
    ids.adminLine1 = txt::AdminLine1;
    ids.adminLine2 = txt::AdminLine2;
    ids.adminLine3 = txt::AdminLine3;
    ids.stillThere = txt::StillThere;
    ids.connectionsActive = txt::ConnectionsActive;
    ids.unpredictable = txt::Unpredictable;
    ids.closeTitle = txt::Attention;
    return ids;
}

}  // namespace

RelayBoxNames NamesForPort(int32_t port) {
    // Any port other than port::Third gets the EXP names.
    if (port == port::Third) {
        return {QStringLiteral("Corrindale.Dome"), QStringLiteral("Corrindale.Switch"),
                QStringLiteral("Corrindale.Help"), QStringLiteral("Korvex Quill (THIRD port)"),
                QStringLiteral("THIRD")};
    }
    return {QStringLiteral("Ashgrove.Dome"), QString(), QStringLiteral("Ashgrove.Help"),
            QStringLiteral("Korvex Quill (EXP port)"), QStringLiteral("EXP")};
}

DriverConstants RelayBoxConstants(int32_t port) {
    const RelayBoxNames names = NamesForPort(port);
    QStringList progIds{names.domeProgId};
    QList<AscomRegistration> registrations{{QStringLiteral("Dome"), names.domeProgId}};
    // The EXP build's empty switchProgId leaves out the switch. THIRD serves Dome, Switch and Help
    // in that order, while EXP serves Dome and Help.
    if (!names.switchProgId.isEmpty()) {
        progIds << names.switchProgId;
        registrations << AscomRegistration{QStringLiteral("Switch"), names.switchProgId};
    }
    progIds << names.helpProgId;
    // The values are positional, so their order must follow the member order of DriverConstants.
    return {port,
            kind::RelayBox,
            progIds,
            names.domeProgId,
            registrations,
            names.description,
            QString::fromLatin1(kRefusalTrace),
            1000,
            FirstWindowRule::Normal,
            QStringLiteral(
                "You need to install the ASCOM 5.5.1 platform or newer for this software to run"),
            false,
            kLanguageEnglish,
            {ReportBody::PromptOnly, true, QString::fromLatin1(kErrorSource)},
            LanguageFollow::AfterPoll,
            TextIds()};
}

}  // namespace korvex::relaybox
