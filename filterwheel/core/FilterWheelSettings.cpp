/*
 * Declares the filter wheel's stored values once, as SettingsTable entries used both for the
 * start-up read and the shutdown write. One table holds the motor and wheel values, and its After
 * hooks pull damaged TotalSlots and CurrentSlot back into the slot table's range. One table per
 * slot entry, built once, holds that entry's name and step position. Reading resets every slot
 * entry first, so entries at or past TotalSlots keep the default name and no position.
 */
#include "filterwheel/core/FilterWheelSettings.h"

#include "framework/core/SettingsTable.h"

namespace korvex::filterwheel {
namespace {

using S = FilterWheelState;

SettingsTable<S> MakeWheelTable() {
    SettingsTable<S> t;
    t.Long("Position", &S::position, 25000)
        .Short("AtikMoveRate", &S::atikMoveRate, 30)
        .Long("MoveRate", &S::moveRate, 10)
        .Long("StoppedDuty", &S::stoppedDuty, 0)
        .Long("MaxDuty", &S::maxDuty, 1024)
        .Long("TotalSlots", &S::totalSlots, 5)
        .After([](S& s, int) {
            // ReadSettings reads totalSlots slot tables and SlotTable uses at(), which throws past
            // entry 8. This clamp keeps the loop in range: a stored 0 or 12 becomes 5.
            if (s.totalSlots < 1 || s.totalSlots > kSlotEntries) s.totalSlots = 5;
        })
        .Short("OperatingMode", &S::operatingMode, mode::Stepper)
        .Short("CurrentSlot", &S::currentSlot, 1)
        .After([](S& s, int) {
            // 0 means no slot is known, so a stored -3 or 10 leaves the wheel at an unknown slot.
            if (s.currentSlot < 0 || s.currentSlot > kSlotEntries) s.currentSlot = 0;
        })
        .Long("Model", &S::model, 0)
        .Flag("Halfstep", &S::halfstep, 0)
        .Long("StepMode", &S::stepMode, 0);
    // The order SaveSettings writes in, which differs from the declaration and read order.
    t.WriteOrder({QStringLiteral("Position"), QStringLiteral("MoveRate"),
                  QStringLiteral("StoppedDuty"), QStringLiteral("MaxDuty"), QStringLiteral("Model"),
                  QStringLiteral("Halfstep"), QStringLiteral("StepMode"),
                  QStringLiteral("OperatingMode"), QStringLiteral("TotalSlots"),
                  QStringLiteral("CurrentSlot"), QStringLiteral("AtikMoveRate")});
    return t;
}

const SettingsTable<S>& WheelTable() {
    // Built on first use; a function-local static is initialised once, even with concurrent
    // callers.
    static const SettingsTable<S> table = MakeWheelTable();
    return table;
}

// Takes the entry index, so entry 0 (slot 1) is named "Filter 0".
QString DefaultName(int entry) { return QStringLiteral("Filter ") + QString::number(entry); }

// The two values of slot entry `entry`.
SettingsTable<S> MakeSlotTable(int entry) {
    SettingsTable<S> t;
    t.Indexed<QString>(
         QStringLiteral("SlotName") + QString::number(entry), SettingKind::Text, 0,
         [entry](S& s, int) -> QString& { return s.slotTable[entry].name; },
         [entry](int) { return DefaultName(entry); })
        .After([entry](S& s, int) {
            // Whitespace-only names count as blank.
            if (s.slotTable[entry].name.trimmed().isEmpty())
                s.slotTable[entry].name = DefaultName(entry);
        });
    t.Indexed<int32_t>(
         QStringLiteral("SlotPos") + QString::number(entry), SettingKind::Long, 0,
         [entry](S& s, int) -> int32_t& { return s.slotTable[entry].position; },
         [](int) { return kNotCalibrated; })
        .After([entry](S& s, int) {
            // Any negative value becomes kNotCalibrated (-1), so GotoSlot's single check catches
            // it; -250 becomes -1.
            if (s.slotTable[entry].position < 0) s.slotTable[entry].position = kNotCalibrated;
        });
    return t;
}

const SettingsTable<S>& SlotTable(int entry) {
    static const std::array<SettingsTable<S>, kSlotEntries> tables = {
        MakeSlotTable(0), MakeSlotTable(1), MakeSlotTable(2), MakeSlotTable(3), MakeSlotTable(4),
        MakeSlotTable(5), MakeSlotTable(6), MakeSlotTable(7), MakeSlotTable(8)};
    // at() throws std::out_of_range for an entry outside 0..8.
    return tables.at(entry);
}

}  // namespace

void SetSlotDefaults(FilterWheelState& state) {
    for (int k = 0; k < kSlotEntries; ++k) state.slotTable[k] = {DefaultName(k), kNotCalibrated};
}

void ReadSettings(const DriverSettings& settings, FilterWheelState& state) {
    // Defaults go first so that entries not read, at or past totalSlots, hold no values from
    // before.
    SetSlotDefaults(state);
    WheelTable().Read(settings, {}, state);
    for (int n = 0; n < state.totalSlots; ++n) SlotTable(n).Read(settings, {}, state);
    // With target equal to position, a motor that reports the saved position counts as arrived in
    // PollWheel, not moving.
    state.targetPosition = state.position;
}

void SaveSettings(const DriverSettings& settings, const FilterWheelState& state) {
    WheelTable().Write(settings, {}, state);
    // Bounded again, because the state may have changed since it was read.
    for (int n = 0; n < state.totalSlots && n < kSlotEntries; ++n) {
        SlotTable(n).Write(settings, {}, state);
    }
}

void SavePosition(const DriverSettings& settings, const FilterWheelState& state) {
    // Writes only "Position"; PollWheel calls this on each arrival.
    WheelTable().WriteOne(settings, {}, QStringLiteral("Position"), state);
}

}  // namespace korvex::filterwheel
