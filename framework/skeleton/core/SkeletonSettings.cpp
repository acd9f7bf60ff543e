/*
 * Defines the skeleton's two settings rows once and reads or writes them under the Default subkey;
 * SavePosition writes the one value directly.
 */
#include "framework/skeleton/core/SkeletonSettings.h"

namespace korvex::skeleton {
namespace {

SettingsTable<SkeletonState> MakeTable() {
    using S = SkeletonState;
    SettingsTable<S> t;
    t.Long("Position", &S::position, 0).Long("StepDelayUs", &S::stepDelayUs, 10000);
    return t;
}

}  // namespace

const SettingsTable<SkeletonState>& SkeletonSettingsTable() {
    // Built on first use and shared by every later call; C++ runs this initialisation once.
    static const SettingsTable<SkeletonState> table = MakeTable();
    return table;
}

void ReadSettings(const DriverSettings& settings, SkeletonState& state) {
    SkeletonSettingsTable().Read(settings, QString::fromLatin1(kSettingsSubkey), state);
}

void SaveSettings(const DriverSettings& settings, const SkeletonState& state) {
    SkeletonSettingsTable().Write(settings, QString::fromLatin1(kSettingsSubkey), state);
}

void SavePosition(const DriverSettings& settings, int32_t steps) {
    // Uses the same name as the table's row, so the next ReadSettings picks this value up.
    settings.Save(QString::fromLatin1(kSettingsSubkey), QStringLiteral("Position"),
                  QString::number(steps));
}

}  // namespace korvex::skeleton
