/*
 * Builds settings tables that map named keys onto fields of RelayBoxState, and uses them to load
 * and save the relay box settings. There is one twelve-row table per item and one table for the
 * global values. Each table is built on first use and kept in a function-local static, so every
 * later read or write walks the same rows. ReadSettings fills items 0..7 before the global values.
 * The Save functions write single rows, found by the full key, which must match the
 * stem-plus-index name the table built.
 */
#include "relaybox/core/RelayBoxSettings.h"

#include "framework/core/DriverConstants.h"

namespace korvex::relaybox {
namespace {

using S = RelayBoxState;

// Adds one indexed row whose key is the stem followed by the zero-based index, so "RelayOpen" with
// index 3 gives "RelayOpen3". The accessor captures the member-array pointer, the field pointer
// and the index, so that row always reaches state.relays[3].openLabel; both lambdas ignore their
// int argument.
template <class T, class Item>
void Row(SettingsTable<S>& t, const char* stem, int index, SettingKind kind,
         std::array<Item, kItems> S::*items, T Item::*field, T def) {
    t.Indexed<T>(
        QString::fromLatin1(stem) + QString::number(index), kind, 0,
        [items, field, index](S& s, int) -> T& { return (s.*items)[index].*field; },
        [def](int) { return def; });
}

// Default texts count from one while keys count from zero, so item 0 gets the default "Relay1"
// under the key "Relay0".
QString Numbered(const char* stem, int index) {
    return QString::fromLatin1(stem) + QString::number(index + 1);
}

// The order of the Row calls is the load order, and the index is fixed when the table is built.
SettingsTable<S> MakeItemTable(int i) {
    SettingsTable<S> t;
    const auto text = SettingKind::Text;
    Row(t, "Relay", i, text, &S::relays, &Relay::name, Numbered("Relay", i));
    Row(t, "Sensor", i, text, &S::sensors, &Sensor::name, Numbered("Sensor", i));
    Row(t, "RelayOpen", i, text, &S::relays, &Relay::openLabel, Numbered("Open", i));
    Row(t, "RelayClosed", i, text, &S::relays, &Relay::closedLabel, Numbered("Closed", i));
    Row(t, "SensorOpen", i, text, &S::sensors, &Sensor::openLabel, Numbered("Open", i));
    Row(t, "SensorClosed", i, text, &S::sensors, &Sensor::closedLabel, Numbered("Closed", i));
    Row(t, "RelayPulsed", i, SettingKind::Bool, &S::relays, &Relay::pulsed, false);
    Row(t, "RelayPulsePeriod", i, SettingKind::Long, &S::relays, &Relay::pulsePeriod, 2000);
    Row(t, "RelayProtected", i, SettingKind::Bool, &S::relays, &Relay::isProtected, false);
    Row(t, "SensIsAnalog", i, SettingKind::Bool, &S::sensors, &Sensor::analog, false);
    Row(t, "SensAnalogMin", i, SettingKind::Long, &S::sensors, &Sensor::analogMin, 512);
    Row(t, "SensAnalogMax", i, SettingKind::Long, &S::sensors, &Sensor::analogMax, 1024);
    return t;
}

// The refresh period is read from the "IPData" subkey and then passed through
// RefreshPeriodInterval, so state holds the range-checked value rather than the raw stored number.
SettingsTable<S> MakeGlobalTable() {
    SettingsTable<S> t;
    t.Long("Refresh", &S::refreshPeriod, 1000)
        .InSubkey(QStringLiteral("IPData"))
        .After([](S& s, int) { s.refreshPeriod = RefreshPeriodInterval(s.refreshPeriod); });
    t.Bool("SensorScripts", &S::sensorScriptsOn, false);
    t.Bool("RelayScripts", &S::relayScriptsOn, false);
    return t;
}

// Writes only the listed rows of item index, each looked up by the same stem-plus-index key that
// MakeItemTable built; the item's other rows are left untouched.
void WriteNamed(const DriverSettings& settings, const RelayBoxState& state, int index,
                std::initializer_list<const char*> stems) {
    for (const char* stem : stems) {
        ItemSettingsTable(index).WriteOne(
            settings, {}, QString::fromLatin1(stem) + QString::number(index), state);
    }
}

}  // namespace

// The eight initializers match kItems and are all built on the first call. tables.at throws
// std::out_of_range for an index outside 0..7 instead of reading past the array.
const SettingsTable<RelayBoxState>& ItemSettingsTable(int index) {
    static const std::array<SettingsTable<S>, kItems> tables = {
        MakeItemTable(0), MakeItemTable(1), MakeItemTable(2), MakeItemTable(3),
        MakeItemTable(4), MakeItemTable(5), MakeItemTable(6), MakeItemTable(7)};
    return tables.at(index);
}

const SettingsTable<RelayBoxState>& GlobalSettingsTable() {
    static const SettingsTable<S> table = MakeGlobalTable();
    return table;
}

// Items are read before the global table, and each table's Read fills only its own rows.
void ReadSettings(const DriverSettings& settings, RelayBoxState& state) {
    for (int i = 0; i < kItems; ++i) ItemSettingsTable(i).Read(settings, {}, state);
    GlobalSettingsTable().Read(settings, {}, state);
}

void SaveRelaySettings(const DriverSettings& settings, const RelayBoxState& state, int index) {
    WriteNamed(
        settings, state, index,
        {"Relay", "RelayOpen", "RelayClosed", "RelayPulsed", "RelayPulsePeriod", "RelayProtected"});
}

void SaveSensorSettings(const DriverSettings& settings, const RelayBoxState& state, int index) {
    WriteNamed(
        settings, state, index,
        {"Sensor", "SensorOpen", "SensorClosed", "SensIsAnalog", "SensAnalogMin", "SensAnalogMax"});
}

void SaveRefreshPeriod(const DriverSettings& settings, const RelayBoxState& state) {
    GlobalSettingsTable().WriteOne(settings, {}, QStringLiteral("Refresh"), state);
}

// The two script switches are written separately, each by its own key.
void SaveScriptSwitches(const DriverSettings& settings, const RelayBoxState& state) {
    GlobalSettingsTable().WriteOne(settings, {}, QStringLiteral("SensorScripts"), state);
    GlobalSettingsTable().WriteOne(settings, {}, QStringLiteral("RelayScripts"), state);
}

}  // namespace korvex::relaybox
