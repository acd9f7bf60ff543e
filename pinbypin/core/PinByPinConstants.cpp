#include "pinbypin/core/PinByPinConstants.h"

#include "framework/core/MlStringModule.h"

namespace korvex::pinbypin {
namespace {

// The close confirmation's texts are numbered 151 to 154 in this driver's table.
StartupTextIds CloseTextIds() {
    StartupTextIds ids;
    ids.stillThere = 151;
    ids.connectionsActive = 152;
    ids.unpredictable = 153;
    ids.closeTitle = 154;
    return ids;
}

}  // namespace

DriverConstants PinByPinConstants() {
    return {port::Third,
            kind::PinByPin,
            {QString::fromLatin1(kProgId)},
            QString::fromLatin1(kSettingsKey),
            {},
            {},
            QString::fromLatin1(kRefusalTrace),
            500,
            FirstWindowRule::B,
            {},  // the Profile is never asked for
            false,
            kLanguageEnglish,
            {ReportBody::TextLinePrompt, false, QString::fromLatin1(kErrorSource)},
            LanguageFollow::AfterPoll,
            CloseTextIds()};
}

}  // namespace korvex::pinbypin
