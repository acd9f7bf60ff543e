// The filter wheel's motion and hardware layer: slot moves in the two operating modes, the motor
// configuration, arrival, the search for a slot by counting the sensor's marks, and the work of
// every main-loop tick. No widgets: what the hand box shows is left in the state.
//
// Mark-counting mode: a search run sets the step counter to 1800 and drives toward 0, reading
// the mark sensor on every 50 ms tick. Each reading of 996 or more that follows one of 995 or
// less is a new mark. Slot 1 carries two marks less than 60 steps apart; any other slot is found
// by counting marks from the current one (six marks a turn). A run that reaches step 0 is a slip
// failure: the run ends, the main loop stops until the configuration dialog closes, and the
// failure is reported.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "filterwheel/core/FilterWheelState.h"
#include "tkl_table.h"

namespace korvex {
class DriverSettings;
class OWCSub;
class PollLoop;
}  // namespace korvex

namespace korvex::filterwheel {

inline constexpr int32_t kSearchStart = 1800;
inline constexpr int32_t kSearchEnd = 0;
inline constexpr int32_t kMarkThreshold = 996;  // a reading of this or more is a mark
inline constexpr int16_t kMarksPerTurn = 6;
inline constexpr int32_t kDoubleMarkSpacing = 60;  // closer marks than this are slot 1
inline constexpr int16_t kAtikSlots = 5;
inline constexpr auto kSlipText = "Slip problem with the ATIK MFW. Please check its operation";

class OuterWorldControl {
  public:
    // Every reference must outlive this object. `owc` is the attachment (reopening a link
    // closed after a failed read); `loop` the main loop whose interval a search run changes and
    // a slip failure stops.
    OuterWorldControl(FilterWheelState& state, const LinkTable& link, int32_t port,
                      const DriverSettings& settings, OWCSub& owc, PollLoop& loop);

    // The slip failure's report (ReportError in the driver's form; may throw when no one can
    // see a message box). Unset: nothing is reported.
    void SetReportSlip(std::function<void(const QString& text)> report) {
        reportSlip_ = std::move(report);
    }

    bool LinkUp() const;

    // OperatingMode := mode, its motor configuration sent; mode 1 forgets the slot and searches
    // for slot 1. Leaving mode 1 during a search run halts the run, no slot known.
    void SetOperatingMode(int16_t mode);
    // StepperSetModel, SetHalfstep, SetSpeed, SetStopPow, SetMovePow for `mode`: the stored
    // motor settings in stepper mode, the fixed ones (0, 0, AtikMoveRate, 0, 1024) in
    // mark-counting mode, nothing for another mode. Results are not examined.
    void PushWheelConfiguration(int16_t mode);
    // On every connection: the step counter restored from Position (on success: not moving,
    // target = Position, HasConnected), then SetOperatingMode(OperatingMode). The counter goes
    // first because restoring it stops a move in progress, which would strand the search run
    // that mark-counting mode starts.
    void ConfigureWheel();
    // StepperGoto(target) and moving toward it; nothing while the link is not up.
    void MoveToSteps(int32_t target);
    // -1 raises 0x80040404 ("Korvex", "Can't SetFocuserPosition at -1"). Otherwise, with the
    // link up: stop, Position = TargetPosition = p, StepperSetPos(p).
    void SetStepPosition(int32_t p);
    // With the link up: stop, read the counter; a failed read closes the link (reopened by the
    // next tick), else not moving and Position = TargetPosition = the count.
    void HaltWheel();
    // The mark sensor's reading; 0 while the link is not up.
    int16_t ReadWheelSensor();
    // Closing the hand box: a moving motor is halted. A slot move it was making will not arrive:
    // it ends with no slot known (a search run also gives back the fast tick), so neither a
    // cancelled close nor the next run takes the wheel for standing at a slot.
    void HaltForClose();

    // A slot move (1-based). Nothing for the current slot unless a slot move is under way.
    // Stepper mode: to the slot's stored position; false, and nothing moved, for a slot that
    // has none. Mark-counting mode: a search run for the slot; during a run, slot 1 restarts it
    // and another slot is searched for when the run has found its own. Another mode: only
    // TargetSlot changes. True otherwise.
    bool GotoSlot(int16_t slot);

    // The main loop's tick, in three parts around the framework's reconnection check:
    // BeforeCheck reopens a link that is not up (configuring the wheel when it comes up) and
    // sets the connection label; PollWheel (run unless the check found the link down) reads the
    // counter and finishes moves, storing "Position" on arrival; AfterPoll sets the slot and
    // moving labels and checks a slot move's arrival.
    void BeforeCheck();
    void PollWheel();
    void AfterPoll();
    // Arrival of a slot move, run by AfterPoll.
    void CheckSlotArrival();

  private:
    void EndSearch(int16_t slot);
    void AbandonSlotMove();
    void Slip();

    FilterWheelState& state_;
    const LinkTable& link_;
    int32_t port_;
    const DriverSettings& settings_;
    OWCSub& owc_;
    PollLoop& loop_;
    std::function<void(const QString&)> reportSlip_;
};

// The display text of an operating mode: "Stepper", "ATIK MFW", "..Error..".
int ModeTextId(int16_t mode);

}  // namespace korvex::filterwheel
