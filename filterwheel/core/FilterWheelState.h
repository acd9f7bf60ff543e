// The process-wide filter wheel state: one per program, owned by the program object and shared
// by the motion layer, the settings routines, the device logic and the windows. Slots are
// 1-based here (slot n is a client's position n - 1); 0 stands for no slot.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "framework/core/KorvexError.h"

namespace korvex::filterwheel {

// Entries of the slot table: entry k describes slot k + 1. The windows offer 8 slots.
inline constexpr int kSlotEntries = 9;
inline constexpr int kWindowSlots = 8;
inline constexpr int32_t kNotCalibrated = -1;

namespace mode {
inline constexpr int16_t Stepper = 0;
inline constexpr int16_t Atik = 1;
}  // namespace mode

struct SlotEntry {
    QString name;
    int32_t position = kNotCalibrated;  // stored step position
};

// What the connection label shows.
enum class ConnectionShown { Waiting, Connected, Unconnected };

struct FilterWheelState {
    int32_t position = 25000;        // step counter as last read ("Position")
    int32_t targetPosition = 25000;  // step target of the last move command
    bool isMoving = false;
    int16_t currentSlot = 1;  // ("CurrentSlot")
    int16_t targetSlot = 0;
    bool slotMoveInProgress = false;
    int16_t operatingMode = mode::Stepper;  // ("OperatingMode")
    int32_t totalSlots = 5;                 // slots reported to clients ("TotalSlots")
    std::array<SlotEntry, kSlotEntries> slotTable;

    // Motor settings.
    int32_t moveRate = 10;      // ms between steps in stepper mode ("MoveRate")
    int32_t stoppedDuty = 0;    // 0..1024 ("StoppedDuty")
    int32_t maxDuty = 1024;     // 0..1024 ("MaxDuty")
    int32_t model = 0;          // 0..3 ("Model")
    int32_t halfstep = 0;       // ("Halfstep")
    int32_t stepMode = 0;       // wiring option 0..3 ("StepMode")
    int16_t atikMoveRate = 30;  // speed argument in mark-counting mode ("AtikMoveRate")

    // Search state of the mark-counting mode.
    int16_t marksToGo = 0;
    bool sensorLatched = false;
    int32_t lastMarkPosition = 0;
    // A slot asked for during a search run, searched for once the run has found its own slot
    // (marks are counted from a known slot); 0 for none.
    int16_t pendingSlot = 0;

    bool calibrationOpen = false;
    bool hasConnected = false;

    // What the hand box shows, as the motion layer last set it.
    ConnectionShown connection = ConnectionShown::Waiting;
    QString slotShown = QStringLiteral("-");  // txtCurPos: the slot, or "-" during a slot move
    bool movingShown = false;                 // txtMoving: "Moving" or "Stopped"
    // A slip failure reported while no one could see a message box: the next client call that
    // asks for a position gets it, once.
    std::optional<KorvexError> pendingSlipError;
};

// Every entry named "Filter " + k (slot 1 is "Filter 0"), not calibrated.
void SetSlotDefaults(FilterWheelState& state);

}  // namespace korvex::filterwheel
