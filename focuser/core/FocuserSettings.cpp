/*
 * Maps each device setting between a profile's subkey and FocuserState, and converts older stored
 * data at start-up. One table, built on first use, gives every entry its key, member, default,
 * optional condition and write order. ReadSettings and SaveSettings run that table against
 * currentProfileKey. UpgradeRegistrationVersion records the running version and, for data from
 * before 4.5.0, rescales the stored move rates.
 */
#include "focuser/core/FocuserSettings.h"

#include <limits>

#include "framework/core/NumberText.h"
#include "framework/core/VantaroUtils.h"

namespace korvex::focuser {
namespace {

using S = FocuserState;

// The four values compensation depends on; if any of them fails to parse on read, compensation is
// switched off.
const QStringList kCompensationValues = {QStringLiteral("TCPendiente"), QStringLiteral("TCOffset"),
                                         QStringLiteral("TCOriTemp"), QStringLiteral("TCOriPos")};

SettingsTable<S> MakeTable() {
    SettingsTable<S> t;
    // Each When ties the entry just before it to tempCompActive, which appears earlier in the
    // table so it has been read before those entries.
    t.Long("MaxStep", &S::maxStep, 50000)
        .Long("MinStep", &S::minStep, 0)
        .Long("Position", &S::position, 25000)
        .Real("StepSize", &S::stepSize, 4.0)
        .Bool("LastMoveWasInc", &S::lastMoveWasInc, false)
        .Short("ButtonStepInc", &S::buttonStepInc, 26)
        .Long("Backlash", &S::backlash, 0)
        .Long("MoveRate", &S::moveRate, 10000)
        .Long("StoppedDuty", &S::stoppedDuty, 0)
        .Long("MaxDuty", &S::maxDuty, 1024)
        .Long("Model", &S::model, 0)
        .Flag("Halfstep", &S::halfstep, 0)
        .Long("StepMode", &S::stepMode, 0)
        .Bool("RevButtons", &S::revButtons, false)
        .Bool("ExtProbeInUse", &S::extProbeInUse, false)
        .Bool("TempCompActive", &S::tempCompActive, false)
        // The line's values are signed: read in the "C" number form they are written in.
        .CReal("TCPendiente", &S::tcPendiente, 0)
        .When(&S::tempCompActive)
        .CReal("TCOffset", &S::tcOffset, 0)
        .When(&S::tempCompActive)
        .CReal("TCOriTemp", &S::tcOriTemp, 0)
        .When(&S::tempCompActive)
        .Long("TCOriPos", &S::tcOriPos, 0)
        .When(&S::tempCompActive)
        .Short("TCCheckEvery", &S::tcCheckEvery, 1800)
        .Short("TCMinDelta", &S::tcMinDelta, 5)
        .Bool("TCAbsolute", &S::tcAbsolute, false)
        // "Position" is written by SavePosition alone.
        .WriteOrder({"MaxStep",       "MinStep",    "StepSize",  "Backlash",      "LastMoveWasInc",
                     "ButtonStepInc", "RevButtons", "MoveRate",  "StoppedDuty",   "MaxDuty",
                     "Model",         "Halfstep",   "StepMode",  "ExtProbeInUse", "TempCompActive",
                     "TCPendiente",   "TCOffset",   "TCOriTemp", "TCOriPos",      "TCCheckEvery",
                     "TCMinDelta",    "TCAbsolute"});
    return t;
}

// The digits of a version text as one number: "4.4.0" -> 440; nothing when it has none.
std::optional<int64_t> VersionNumber(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (c.isDigit()) digits += c;
    }
    bool ok = false;
    // At most fifteen digits, so the number fits in 64 bits; a text with no digits leaves an empty
    // string, which fails to convert.
    const qlonglong n = digits.left(15).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

void ConvertMoveRate(const DriverSettings& settings, const QString& subkey) {
    const int64_t ms = StrToLong(settings.Read(subkey, QStringLiteral("MoveRate")), 10);
    // 25 ms becomes 25000 us; an unreadable rate is taken as 10 ms and becomes 10000.
    int64_t us = ms * 1000;
    // A rate that no longer fits is damaged: it becomes the default.
    if (us < std::numeric_limits<int32_t>::min() || us > std::numeric_limits<int32_t>::max())
        us = 10000;
    settings.Save(subkey, QStringLiteral("MoveRate"), QString::number(us));
}

}  // namespace

const SettingsTable<FocuserState>& FocuserSettingsTable() {
    // Built once, on the first call, and shared by every later read and write.
    static const SettingsTable<S> table = MakeTable();
    return table;
}

void ReadSettings(const DriverSettings& settings, FocuserState& state) {
    const QString& key = state.currentProfileKey;
    FocuserSettingsTable().Read(settings, key, state);
    if (!state.tempCompActive) return;
    for (const QString& name : kCompensationValues) {
        // Only checks that the stored text parses; the values the table already read are left as
        // they are.
        if (!ParseCNumber(settings.Read(key, name))) {
            state.tempCompActive = false;
            return;
        }
    }
}

void SaveSettings(const DriverSettings& settings, const FocuserState& state) {
    // Position is written first, outside the table's write order.
    SavePosition(settings, state);
    FocuserSettingsTable().Write(settings, state.currentProfileKey, state);
}

void SavePosition(const DriverSettings& settings, const FocuserState& state) {
    // A negative count, which limits below 0 allow, is not stored.
    if (state.position < 0) return;
    settings.Save(state.currentProfileKey, QStringLiteral("Position"),
                  QString::number(state.position));
}

bool UpgradeRegistrationVersion(const DriverSettings& settings, const QString& versionText) {
    const QString old = settings.Read({}, QStringLiteral("RegVer"));
    // When no version is stored, or the stored one matches, nothing is written or converted.
    if (old.isEmpty() || old == versionText) return false;
    // Written before the age check, so on the next start the versions match and no conversion runs
    // again.
    settings.Save({}, QStringLiteral("RegVer"), versionText);
    const std::optional<int64_t> number = VersionNumber(old);
    // "4.4.0" gives 440 and is converted; "4.5.0" gives 450 and is not. An old version with no
    // digits is replaced without any conversion.
    if (!number || *number >= 450) return false;

    const int16_t profiles = StrToShort(settings.Read({}, QStringLiteral("TempCompProfiles")), 0);
    // With no profiles, only the default subkey is converted.
    if (profiles < 1) {
        ConvertMoveRate(settings, QString::fromLatin1(kDefaultProfileKey));
        return true;
    }
    for (int i = 1; i <= profiles; ++i) {
        ConvertMoveRate(
            settings,
            QStringLiteral("TCP:") + settings.Read({}, QStringLiteral("TCP") + QString::number(i)));
    }
    return true;
}

}  // namespace korvex::focuser
