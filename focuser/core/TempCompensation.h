// Temperature compensation: the least-squares line through a profile's temperature points, the
// point texts it is read from, and the step every tick runs while compensation is on.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "focuser/core/FocuserState.h"
#include "framework/core/MessageBoxService.h"
#include "framework/core/MlStringModule.h"

namespace korvex::focuser {

class OuterWorldControl;

// Most points a profile holds.
inline constexpr int kMaxPoints = 40;
// Ticks per second of the main loop (250 ms).
inline constexpr int kTicksPerSecond = 4;

// steps = slope * degrees + offset
struct CompensationLine {
    double slope = 0;
    double offset = 0;
};

// "Temp: " + temperature (default text form) + " Focus: " + count.
QString TemperaturePointText(double temperature, int32_t position);
// "Name:" + name + " Focus: " + count.
QString NamedPointText(const QString& name, int32_t position);
// A number with "." or "," as decimal separator, optional sign; nothing when it is not one.
std::optional<double> ParseLocaleNumber(const QString& text);
// The temperature of a temperature point (the text from the seventh character up to the next
// space); nothing for a named point or a text that holds no number there.
std::optional<double> PointTemperature(const QString& text);
// The count after " Focus: ". The last "Focus:" counts, so a point name containing "Focus:"
// cannot stand in for the count the driver wrote after it. Rounded halves to even.
std::optional<int32_t> PointFocus(const QString& text);

// The least-squares line through the temperature points of `points` (named points and texts
// that do not read are skipped); nothing with fewer than two such points or when all their
// temperatures are equal.
std::optional<CompensationLine> FitLine(const QStringList& points);

// Where the line puts the focuser at `state.currentTemp`: absolute mode follows the line,
// relative mode a parallel through the origin; rounded halves to even.
int32_t CompensationTarget(const FocuserState& state);

class TempCompensation {
  public:
    // Every reference must outlive this object.
    TempCompensation(FocuserState& state, OuterWorldControl& owc, MessageBoxService& boxes,
                     const MlStringModule& texts);

    // While start-up runs the check box's handler does nothing: a stored compensation resumes
    // with its stored line and origin.
    void SetStarting(bool starting) { starting_ = starting; }
    bool Starting() const { return starting_; }
    // While set, a failed activation is handed to `report` instead of a message box: a client's
    // call on a program no one can see must not wait for a box no one can close.
    void SetQuietReport(std::function<void(const QString&)> report) { quiet_ = std::move(report); }

    // Switches compensation on with `fit` (the selected profile's line; nothing when it cannot
    // be fitted): line and origin from now, first check at the next tick in absolute mode and a
    // full interval later in relative mode. False when there is no line: compensation stays off.
    bool Activate(const std::optional<CompensationLine>& fit);
    void Deactivate() { state_.tempCompActive = false; }

    // The hand box's check box clicked to `ticked`: nothing while starting; unticked switches
    // off; ticked activates with `fit`, and a missing line is reported ("Make sure you have an
    // active temperature compensation profile..."). Returns what the box must show afterwards.
    bool BoxClicked(bool ticked, const std::optional<CompensationLine>& fit);

    // One tick's check, while the link is up: after 4 * TCCheckEvery ticks, a correction of at
    // least TCMinDelta steps moves the focuser (not clamped) and restarts the count; a smaller
    // one is looked at again on the next tick.
    void Step();

  private:
    FocuserState& state_;
    OuterWorldControl& owc_;
    MessageBoxService& boxes_;
    const MlStringModule& texts_;
    bool starting_ = false;
    std::function<void(const QString&)> quiet_;
};

// The timer work of one tick after the reconnection check: the device poll, then, while the link
// is up, the sensor in use into currentTemp, what the hand box shows of it (`show`), and last the
// compensation step, so a compensation move shows on the next tick.
void PollTick(FocuserState& state, OuterWorldControl& owc, TempCompensation& compensation,
              const std::function<void()>& show = {});

}  // namespace korvex::focuser
