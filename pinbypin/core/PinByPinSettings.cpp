/*
 * Builds one settings table per pin and one global table. Reading fills the shared state, corrects
 * out-of-range choices and resets the applied states. The save routines write single pins, single
 * globals or everything. Pin tables are built once, on first use, and kept for the process.
 */
#include "pinbypin/core/PinByPinSettings.h"

#include <array>
#include <functional>

namespace korvex::pinbypin {
namespace {

using S = PinByPinState;

// Example: stem "DeltaToActivate" with index 2 names the row "DeltaToActivate2", bound to
// deltaToActivate[2]; the accessor ignores the table's own index argument.
SettingsTable<S>& ShortAt(SettingsTable<S>& t, const char* stem, int index, PinTable S::*field,
                          int16_t def) {
    // One value per row: the pin's full value name, no index of the table's own.
    return t.Indexed<int16_t>(
        QString::fromLatin1(stem) + QString::number(index), SettingKind::Short, 0,
        [field, index](S& s, int) -> int16_t& { return (s.*field)[index]; },
        [def](int) { return def; });
}

// A choice outside 0..count-1 takes the default: an unknown reference or mode would leave the
// pin unapplied or compared with the wrong value, a duty choice past 9 would never switch it.
std::function<void(S&, int)> WithinChoices(int index, PinTable S::*field, int16_t count,
                                           int16_t def) {
    return [=](S& s, int) {
        int16_t& value = (s.*field)[index];
        // Example: OperatingMode 7 with count 3 becomes 2 (Auto); -1 also becomes 2.
        if (value < 0 || value >= count) value = def;
    };
}

SettingsTable<S> MakePinTable(int i) {
    SettingsTable<S> t;
    // Three references: Delta, AbsExternal, AbsInternal.
    ShortAt(t, "PinMode", i, &S::pinMode, 0).After(WithinChoices(i, &S::pinMode, 3, 0));
    t.Indexed<QString>(
        QStringLiteral("PinName") + QString::number(i), SettingKind::Text, 0,
        [i](S& s, int) -> QString& { return s.pinName[i]; }, [](int) { return QString(); });
    ShortAt(t, "DeltaToActivate", i, &S::deltaToActivate, 6);
    ShortAt(t, "DeltaToDeActivate", i, &S::deltaToDeActivate, 2);
    ShortAt(t, "OperatingMode", i, &S::operatingMode, 2)
        .After(WithinChoices(i, &S::operatingMode, 3, 2));
    // A count of 10 allows duty choices 0..9.
    ShortAt(t, "SlowPWM", i, &S::slowPwm, 0).After(WithinChoices(i, &S::slowPwm, 10, 0));
    return t;
}

SettingsTable<S> MakeGlobalTable() {
    SettingsTable<S> t;
    // Rows for the whole program, stored without a pin index.
    t.Short("SIntOffset", &S::sIntOffset, 0).Bool("IsV2", &S::isV2, false);
    return t;
}

const SettingsTable<S>& GlobalTable() {
    static const SettingsTable<S> table = MakeGlobalTable();
    return table;
}

}  // namespace

const SettingsTable<PinByPinState>& PinSettingsTable(int index) {
    // at() throws std::out_of_range for any index outside 0..3.
    static const std::array<SettingsTable<S>, kPins> tables = {MakePinTable(0), MakePinTable(1),
                                                               MakePinTable(2), MakePinTable(3)};
    return tables.at(index);
}

void ReadSettings(const DriverSettings& settings, PinByPinState& state) {
    for (int i = 0; i < kPins; ++i) {
        PinSettingsTable(i).Read(settings, {}, state);
        // -1 marks each pin as not yet applied, whatever was read.
        state.pinState[i] = -1;
    }
    GlobalTable().Read(settings, {}, state);
}

void SavePinSettings(const DriverSettings& settings, const PinByPinState& state, int index) {
    PinSettingsTable(index).Write(settings, {}, state);
}

void SaveIntOffset(const DriverSettings& settings, const PinByPinState& state) {
    // Writes only the named row of the global table.
    GlobalTable().WriteOne(settings, {}, QStringLiteral("SIntOffset"), state);
}

void SaveIsV2(const DriverSettings& settings, const PinByPinState& state) {
    GlobalTable().WriteOne(settings, {}, QStringLiteral("IsV2"), state);
}

void SaveSetup(const DriverSettings& settings, const PinByPinState& state) {
    // Same order as shutdown: the pins first, then the globals.
    for (int i = 0; i < kPins; ++i) SavePinSettings(settings, state, i);
    SaveIntOffset(settings, state);
    SaveIsV2(settings, state);
}

}  // namespace korvex::pinbypin
