#include "pinbypin/core/PinByPinSettings.h"

#include <array>

namespace korvex::pinbypin {
namespace {

using S = PinByPinState;

SettingsTable<S>& ShortAt(SettingsTable<S>& t, const char* stem, int index, PinTable S::*field,
                          int16_t def) {
    // One value per row: the pin's full value name, no index of the table's own.
    return t.Indexed<int16_t>(
        QString::fromLatin1(stem) + QString::number(index), SettingKind::Short, 0,
        [field, index](S& s, int) -> int16_t& { return (s.*field)[index]; },
        [def](int) { return def; });
}

SettingsTable<S> MakePinTable(int i) {
    SettingsTable<S> t;
    ShortAt(t, "PinMode", i, &S::pinMode, 0);
    t.Indexed<QString>(
        QStringLiteral("PinName") + QString::number(i), SettingKind::Text, 0,
        [i](S& s, int) -> QString& { return s.pinName[i]; }, [](int) { return QString(); });
    ShortAt(t, "DeltaToActivate", i, &S::deltaToActivate, 6);
    ShortAt(t, "DeltaToDeActivate", i, &S::deltaToDeActivate, 2);
    ShortAt(t, "OperatingMode", i, &S::operatingMode, 2);
    ShortAt(t, "SlowPWM", i, &S::slowPwm, 0);
    return t;
}

SettingsTable<S> MakeGlobalTable() {
    SettingsTable<S> t;
    t.Short("SIntOffset", &S::sIntOffset, 0).Bool("IsV2", &S::isV2, false);
    return t;
}

const SettingsTable<S>& GlobalTable() {
    static const SettingsTable<S> table = MakeGlobalTable();
    return table;
}

}  // namespace

const SettingsTable<PinByPinState>& PinSettingsTable(int index) {
    static const std::array<SettingsTable<S>, kPins> tables = {MakePinTable(0), MakePinTable(1),
                                                               MakePinTable(2), MakePinTable(3)};
    return tables.at(index);
}

void ReadSettings(const DriverSettings& settings, PinByPinState& state) {
    for (int i = 0; i < kPins; ++i) {
        PinSettingsTable(i).Read(settings, {}, state);
        state.pinState[i] = -1;
    }
    GlobalTable().Read(settings, {}, state);
}

void SavePinSettings(const DriverSettings& settings, const PinByPinState& state, int index) {
    PinSettingsTable(index).Write(settings, {}, state);
}

void SaveIntOffset(const DriverSettings& settings, const PinByPinState& state) {
    GlobalTable().WriteOne(settings, {}, QStringLiteral("SIntOffset"), state);
}

void SaveIsV2(const DriverSettings& settings, const PinByPinState& state) {
    GlobalTable().WriteOne(settings, {}, QStringLiteral("IsV2"), state);
}

}  // namespace korvex::pinbypin
