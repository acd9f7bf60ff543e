// The focuser hardware layer: the only code that moves the THIRD port's stepper and reads its
// count and the two temperature sensors. Every routine does nothing while the link is down
// (TKLCommIsUp() other than -1); link-library results are ignored unless a routine says so.
#pragma once

#include <cstdint>

#include "focuser/core/FocuserState.h"
#include "framework/core/CallSpy.h"
#include "framework/core/DriverSettings.h"
#include "tkl_table.h"

namespace korvex::focuser {

class OuterWorldControl {
  public:
    // Every reference must outlive this object.
    OuterWorldControl(FocuserState& state, const LinkTable& link, CallSpyHolder& spy,
                      const DriverSettings& settings, int32_t port);

    bool LinkUp() const;

    // Starts a move to `target` (not clamped: callers clamp). A move against the direction of
    // the last move to another count carries the backlash (StepperGotoBlash); a move to the
    // current count is never a reversal and keeps the direction.
    void FocuserGoto(int32_t target);
    // Stops the motor; when the count can be read, position and target become it.
    void FocuserHalt();
    // Redefines the count without motion. Throws KorvexError 0x80040404 (source "Korvex") for a
    // negative count while the link is up.
    void SetFocuserPosition(int32_t p);
    // Model, half step, wiring, powers and the move rate (slowest = fastest).
    void PushConfiguration();
    // On every fresh connection: the driver's count into the controller, then its settings.
    void ConfigureController();
    // The device poll (after the framework's reconnection check): the count, the end of a move
    // (its position stored), the two temperatures. A failed read keeps the previous value.
    void PollController();
    // Both temperature sensors, in degrees (the library reports tenths); a failed read keeps the
    // previous value.
    void ReadTemperatures();

  private:
    CallSpy* Spy() const { return spy_.Window(); }
    void Trace(const char* text) const;

    FocuserState& state_;
    const LinkTable& link_;
    CallSpyHolder& spy_;
    const DriverSettings& settings_;
    int32_t port_;
};

}  // namespace korvex::focuser
