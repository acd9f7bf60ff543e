/*
 * Runs the relay box's periodic work and button actions on the shared RelayBoxState. PollStep
 * refreshes one item per call through OuterWorldControl, counts the helper timers down, warns once
 * about firmware, updates the shown connection, and passes level changes to SensorCheck and
 * RelayCheck, which start event scripts through ScriptRunner. Command performs button actions and
 * asks through MessageBoxService first for protected relays. ResetForStart runs before polling so
 * that lastTick and the change memory start fresh.
 */
#include "relaybox/core/RelayBoxControl.h"

#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"
#include "framework/core/StartupAndTicks.h"
#include "relaybox/core/RelayRules.h"
#include "relaybox/texts/RelayBoxTexts.h"

namespace korvex::relaybox {

namespace {
// The CommMethod value that marks a network link, used to tell a dropped network apart from no
// connection.
constexpr int32_t kNetworkLink = 1;
}

RelayBoxControl::RelayBoxControl(RelayBoxState& state, OuterWorldControl& owc,
                                 ScriptRunner& scripts, MessageBoxService& boxes,
                                 const MlStringModule& texts)
    : state_(state), owc_(owc), scripts_(scripts), boxes_(boxes), texts_(texts) {}

void RelayBoxControl::ResetForStart() {
    state_.helperTimer.fill(0);
    state_.helperTimerActive.fill(false);
    state_.helperFlag.fill(false);
    state_.helperUserVar.fill(0);
    // Without this, the first step's elapsed time would be measured from a stale lastTick and cut
    // the timers short.
    state_.lastTick = GetTicks();
    // An unknown memory means each item's first reading is only remembered and starts no script.
    for (Relay& r : state_.relays) r.levelSeen = kUnknown;
    for (Sensor& s : state_.sensors) s.levelSeen = kUnknown;
    state_.firmwareWarned = false;
}

void RelayBoxControl::PollStep() {
    const uint32_t now = GetTicks();
    // Wrap-around is harmless. With lastTick 0xFFFFFF00 and now 0x100, elapsed is 512 ms.
    const uint32_t elapsed = ElapsedMs(now, state_.lastTick);
    state_.lastTick = now;

    // The item is captured once so that the refresh, both checks and lastPolled all concern the
    // same item.
    const int index = state_.pollIndex;
    owc_.RefreshItem(index);
    CountDownTimers(state_.helperTimer, elapsed);

    // The flag goes up before the box: ticks keep running while it is open.
    if (!state_.firmwareWarned && FirmwareTooOld(state_.firmwareVersion) && owc_.CommIsUp() != 0) {
        state_.firmwareWarned = true;
        boxes_.Show(
            {texts_.GetText(txt::FirmwareTooOld,
                            QStringLiteral("This programs needs at least firmware 2.4 to run.")) +
                 QLatin1Char('\n') +
                 texts_.GetText(txt::UpdateFirmware,
                                QStringLiteral("Please exit and update the firmware")),
             texts_.GetText(txt::Attention, QStringLiteral("Attention")), MsgIcon::Critical,
             MsgButtons::OK});
    }

    // Until a connection has been noted, the shown connection is left as it was.
    if (state_.hasConnected) {
        if (owc_.CommIsUp() != 0) {
            state_.connection = ConnectionShown::Connected;
        } else if (owc_.CommMethod() == kNetworkLink) {
            state_.connection = ConnectionShown::NetworkDown;
        } else {
            state_.connection = ConnectionShown::Unconnected;
        }
    }

    SensorCheck(index);
    RelayCheck(index);
    state_.lastPolled = static_cast<int16_t>(index);
    // Item 7 is followed by item 0.
    state_.pollIndex = static_cast<int16_t>((state_.pollIndex + 1) % kItems);
}

void RelayBoxControl::SensorCheck(int index) {
    Sensor& s = state_.sensors.at(index);
    if (s.level == s.levelSeen) return;
    if (state_.sensorScriptsOn && s.levelSeen != kUnknown && s.level != kUnknown) {
        // 512 is the switch point. A level of 600 on index 2 runs "SensorOn3", and 300 runs
        // "SensorOff3".
        const QString stem =
            s.level >= 512 ? QStringLiteral("SensorOn") : QStringLiteral("SensorOff");
        scripts_.Run(stem + QString::number(index + 1));
    }
    // The memory advances even when scripts are off, so switching them on later does not replay
    // old changes.
    s.levelSeen = s.level;
}

void RelayBoxControl::RelayCheck(int index) {
    Relay& r = state_.relays.at(index);
    if (r.level == r.levelSeen) return;
    if (state_.relayScriptsOn && r.levelSeen != kUnknown && r.level != kUnknown) {
        // Any non-zero level counts as closed.
        const QString stem =
            r.level != 0 ? QStringLiteral("RelayClose") : QStringLiteral("RelayOpen");
        scripts_.Run(stem + QString::number(index + 1));
    }
    r.levelSeen = r.level;
}

bool RelayBoxControl::Confirm(int index, RelayCommand command) {
    const Relay& r = state_.relays.at(index);
    // Every text comes from the language table, with the English literal as fallback.
    const QString relay = texts_.GetText(txt::TheRelay, QStringLiteral("the relay ")) + r.name;
    const QString settingIt = texts_.GetText(txt::SettingItTo, QStringLiteral("(setting it to "));
    QString text;
    switch (command) {
        case RelayCommand::Open:
            text =
                texts_.GetText(txt::SureToOpen, QStringLiteral("Are you sure you want to open")) +
                QLatin1Char('\n') + relay + QLatin1Char('\n') + settingIt + r.openLabel +
                QStringLiteral(")?");
            break;
        case RelayCommand::Close:
            text =
                texts_.GetText(txt::SureToClose, QStringLiteral("Are you sure you want to close")) +
                QLatin1Char('\n') + relay + QLatin1Char('\n') + settingIt + r.closedLabel +
                QStringLiteral(")?");
            break;
        case RelayCommand::Change:
            text = texts_.GetText(txt::SureToChange,
                                  QStringLiteral("Are you sure you want to change")) +
                   QLatin1Char('\n') + relay + QLatin1Char('?');
            break;
    }
    // Only Yes confirms. No, or closing the box, declines.
    return boxes_.Show({text, texts_.GetText(txt::PleaseConfirm, QStringLiteral("Please confirm")),
                        MsgIcon::None, MsgButtons::YesNo}) == MsgResult::Yes;
}

bool RelayBoxControl::Command(int index, RelayCommand command) {
    // Short-circuit: an unprotected relay never reaches Confirm.
    if (state_.relays.at(index).isProtected && !Confirm(index, command)) return false;
    // Looked up again: the question lets other handlers run.
    int32_t& level = state_.relays.at(index).level;
    switch (command) {
        case RelayCommand::Open:
            // The out value is written straight into the relay's level, so the window shows the
            // new state without waiting for the poll to reach this relay.
            owc_.SetRelay(index, 0, &level);
            break;
        case RelayCommand::Close:
            owc_.SetRelay(index, 1, &level);
            break;
        case RelayCommand::Change:
            owc_.ChangeRelay(index, &level);
            break;
    }
    return true;
}

void RelayBoxControl::ForceCheck(int index) {
    Sensor& s = state_.sensors.at(index);
    int32_t reading = 0;
    s.level =
        owc_.ReadInputAnalog(index, &reading) < 0 ? kUnknown : SensorLevelFromReading(reading, s);
}

}  // namespace korvex::relaybox
