/*
 * Turns profile point texts into a least-squares line of focuser count against temperature and,
 * while compensation is on, moves the focuser to where that line puts the current temperature.
 * FitLine reads its points through PointTemperature and PointFocus. Activate copies the line and
 * an origin into the shared FocuserState. PollTick runs once per timer tick, refreshes currentTemp
 * and then calls Step, which counts ticks and issues FocuserGoto once the correction is large
 * enough. BoxClicked leads check box clicks into Activate or Deactivate.
 */
#include "focuser/core/TempCompensation.h"

#include <cmath>
#include <cstdlib>

#include "focuser/core/OuterWorldControl.h"
#include "focuser/texts/FocuserTexts.h"
#include "framework/core/NumberText.h"

namespace korvex::focuser {
namespace {

const QString kFocus = QStringLiteral("Focus:");
// Characters before the temperature of "Temp: 21.5 Focus: 1000" and before the count after
// "Focus:".
constexpr int kTempStart = 6;
// Six characters of "Focus:" plus the space the point texts put after it.
constexpr int kAfterFocus = 7;

}  // namespace

QString TemperaturePointText(double temperature, int32_t position) {
    return QStringLiteral("Temp: ") + DefaultText(temperature) + QStringLiteral(" Focus: ") +
           QString::number(position);
}

QString NamedPointText(const QString& name, int32_t position) {
    return QStringLiteral("Name:") + name + QStringLiteral(" Focus: ") + QString::number(position);
}

std::optional<double> ParseLocaleNumber(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return ParseCNumber(t);
}

// The first six characters are skipped unchecked. The search for the ending space starts one past
// them, so a blank at the seventh character stays in the number and is trimmed away. For "Temp: 10
// Focus: 1000" the space is at index 8 and the number is "10".
std::optional<double> PointTemperature(const QString& text) {
    if (text.left(5) == QStringLiteral("Name:") || text.size() <= kTempStart) return std::nullopt;
    const int space = text.indexOf(QLatin1Char(' '), kTempStart + 1);
    const QString number =
        space < 0 ? text.mid(kTempStart) : text.mid(kTempStart, space - kTempStart);
    return ParseLocaleNumber(number);
}

// Requiring the match at index 7 or later also rejects a text with no "Focus:", where lastIndexOf
// gives -1. In "Name:a focus: 12" the match is at 7 and the text from index 14 is "12".
std::optional<int32_t> PointFocus(const QString& text) {
    const int at = text.lastIndexOf(kFocus, -1, Qt::CaseInsensitive);
    if (at < kAfterFocus) return std::nullopt;
    const std::optional<double> value = ParseLocaleNumber(text.mid(at + kAfterFocus));
    if (!value || std::fabs(*value) > 2147483647.0) return std::nullopt;
    return RoundToInt32(*value);
}

// Counts the readable points and sums x, y, x·y and x², then solves the normal equations. For (10,
// 1000) and (20, 800): den = 2·500 − 30² = 100, slope = (52000 − 54000) / 100 = −20, and offset =
// (500·1800 − 30·26000) / 100 = 1200.
std::optional<CompensationLine> FitLine(const QStringList& points) {
    double m = 0, sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (const QString& text : points) {
        const std::optional<double> x = PointTemperature(text);
        const std::optional<int32_t> y = PointFocus(text);
        if (!x || !y) continue;
        m += 1;
        sx += *x;
        sy += *y;
        sxy += *x * *y;
        sxx += *x * *x;
    }
    if (m < 2) return std::nullopt;
    const double den = m * sxx - sx * sx;
    // A zero determinant means every temperature is equal: two points at 10 give 2·200 − 20² = 0.
    if (den == 0) return std::nullopt;
    return CompensationLine{(m * sxy - sx * sy) / den, (sxx * sy - sx * sxy) / den};
}

// Relative mode runs through the origin stored by Activate. With slope −20, origin 12 °C at 5000
// and a reading of 13.5 °C, the target is 1.5·−20 + 5000 = 4970.
int32_t CompensationTarget(const FocuserState& s) {
    const double target = s.tcAbsolute ? s.tcPendiente * s.currentTemp + s.tcOffset
                                       : (s.currentTemp - s.tcOriTemp) * s.tcPendiente + s.tcOriPos;
    return RoundToInt32(target);
}

TempCompensation::TempCompensation(FocuserState& state, OuterWorldControl& owc,
                                   MessageBoxService& boxes, const MlStringModule& texts)
    : state_(state), owc_(owc), boxes_(boxes), texts_(texts) {}

bool TempCompensation::BoxClicked(bool ticked, const std::optional<CompensationLine>& fit) {
    // During start-up the stored state is left untouched and the box keeps the tick it was given.
    if (starting_) return ticked;
    if (!ticked) {
        Deactivate();
        return false;
    }
    if (Activate(fit)) return true;
    // The two texts are joined by a newline, and false is returned so the box shows unticked.
    MessageRequest request;
    request.text =
        texts_.GetText(
            txt::NoFit1,
            QStringLiteral("Make sure you have an active temperature compensation profile")) +
        QLatin1Char('\n') +
        texts_.GetText(txt::NoFit2,
                       QStringLiteral("with at least 2 data points temperature / posititon"));
    request.title = texts_.GetText(txt::Attention, QStringLiteral("Attention"));
    request.buttons = MsgButtons::OK;
    if (quiet_) {
        quiet_(request.text);
    } else {
        boxes_.Show(request);
    }
    return false;
}

void PollTick(FocuserState& state, OuterWorldControl& owc, TempCompensation& compensation,
              const std::function<void()>& show) {
    owc.PollController();
    // With the link down neither currentTemp nor the tick count changes, so the interval only runs
    // while the controller answers.
    if (!owc.LinkUp()) return;
    state.currentTemp = state.extProbeInUse ? state.extTemp : state.intTemp;
    if (show) show();
    compensation.Step();
}

bool TempCompensation::Activate(const std::optional<CompensationLine>& fit) {
    if (!fit) {
        state_.tempCompActive = false;
        return false;
    }
    state_.tcPendiente = fit->slope;
    state_.tcOffset = fit->offset;
    state_.tcOriTemp = state_.currentTemp;
    state_.tcOriPos = state_.position;
    state_.tempCompActive = true;
    state_.compTickCount = state_.tcAbsolute ? kCompTicksAtStart : 0;
    return true;
}

void TempCompensation::Step() {
    if (!state_.tempCompActive) return;
    // The check runs on the tick when the count already exceeds 4·tcCheckEvery. After a reset to 0
    // it therefore comes on tick 4·N + 2: with tcCheckEvery 2 the count climbs from 0 to 9 over
    // nine ticks and the tenth tick checks.
    if (state_.compTickCount <= kTicksPerSecond * int32_t{state_.tcCheckEvery}) {
        ++state_.compTickCount;
        return;
    }
    const int32_t target = CompensationTarget(state_);
    // The difference is taken in 64 bits so counts near opposite ends of the int32 range cannot
    // overflow. A correction below tcMinDelta keeps the count as it is, so it is checked again on
    // every following tick.
    if (std::llabs(int64_t{target} - state_.position) < state_.tcMinDelta) return;
    owc_.FocuserGoto(target);
    state_.compTickCount = 0;
}

}  // namespace korvex::focuser
