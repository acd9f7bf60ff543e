/*
 * Implements the script helper over three shared collaborators. Numbered tables live in
 * RelayBoxState, relay and sensor I/O goes through OuterWorldControl, and log calls forward to
 * ScriptLog. Script numbers become indexes in one of two ways: ZeroBased subtracts one with only
 * an overflow check, and Checked also demands the range 1..kItems. Values are taken from the
 * library's out parameters, and its result codes are not looked at.
 */
#include "relaybox/core/HelpDevice.h"

#include <limits>

#include "framework/core/KorvexError.h"
#include "relaybox/core/LogLines.h"
#include "relaybox/core/OuterWorldControl.h"
#include "relaybox/core/RelayBoxConstants.h"

namespace korvex::relaybox {
namespace {

// Every fault reaches the script as a KorvexError carrying the shared source text.
[[noreturn]] void Raise(uint32_t number, const QString& description) {
    throw KorvexError(number, QString::fromLatin1(kErrorSource), description);
}

// number - 1, or kOverflow when the type has no predecessor of `number`.
template <class T>
int ZeroBased(T number, const char* what) {
    // The lowest value of T is refused because subtracting one from it would overflow. For
    // int32_t, -2147483648 - 1 does not fit in int. The same test is applied to the 16-bit ids for
    // uniform behaviour.
    if (number == std::numeric_limits<T>::min()) {
        Raise(kOverflow,
              QStringLiteral("Overflow: %1 %2 has no index").arg(QLatin1String(what)).arg(number));
    }
    return static_cast<int>(number) - 1;
}

// The 0-based index of a checked number 1..8.
template <class T>
int Checked(T number, const char* what) {
    const int index = ZeroBased(number, what);
    // Examples: 0 gives -1 and 9 gives 8. Both raise before any table is indexed.
    if (index < 0 || index >= kItems) {
        Raise(kOutOfRange, QStringLiteral("Subscript out of range: %1 %2 is not 1 to 8")
                               .arg(QLatin1String(what))
                               .arg(number));
    }
    return index;
}

}  // namespace

HelpDevice::HelpDevice(RelayBoxState& state, OuterWorldControl& owc, ScriptLog& log,
                       const LinkTable& link, CallSpyHolder& spy, QString versionText)
    : DeviceBase(link, spy, {QString::fromLatin1(kErrorSource), QString()}, std::move(versionText)),
      state_(state),
      owc_(owc),
      log_(log) {}

bool HelpDevice::Connected() const { return link_.TKLCommIsUp && link_.TKLCommIsUp() != 0; }

// The out values start at 0: a failed library call answers 0 (false), never an older reading.
int16_t HelpDevice::SensorAnRead(int32_t sensor) {
    // If the library call fails without writing, out stays 0 and the reading is 0.
    int32_t out = 0;
    owc_.ReadInputAnalog(ZeroBased(sensor, "sensor"), &out);
    // The library writes 32 bits but the result is 16 bits. A reading of 40000 raises kOverflow
    // instead of wrapping.
    if (out < std::numeric_limits<int16_t>::min() || out > std::numeric_limits<int16_t>::max()) {
        Raise(kOverflow, QStringLiteral("Overflow: reading %1 does not fit in 16 bits").arg(out));
    }
    return static_cast<int16_t>(out);
}

bool HelpDevice::SensorDigRead(int32_t sensor) {
    int32_t out = 0;
    owc_.ReadInputDigital(ZeroBased(sensor, "sensor"), &out);
    return out != 0;
}

QString HelpDevice::SensorName(int32_t sensor) const {
    return state_.sensors[Checked(sensor, "sensor")].name;
}

QString HelpDevice::RelayName(int32_t relay) const {
    return state_.relays[Checked(relay, "relay")].name;
}

void HelpDevice::SetTimer(int16_t id, int32_t value) {
    const int i = Checked(id, "timer");
    state_.helperTimer[i] = value;
    // SetTimer(1, 0) stores 0 and leaves TimerActive(1) as it was.
    if (value > 0) state_.helperTimerActive[i] = true;
}

int32_t HelpDevice::Timer(int16_t id) const { return state_.helperTimer[Checked(id, "timer")]; }

void HelpDevice::SetTimerActive(int16_t id, bool value) {
    state_.helperTimerActive[Checked(id, "timer")] = value;
}

bool HelpDevice::TimerActive(int16_t id) const {
    return state_.helperTimerActive[Checked(id, "timer")];
}

void HelpDevice::SetFlag(int16_t id, bool value) { state_.helperFlag[Checked(id, "flag")] = value; }

bool HelpDevice::Flag(int16_t id) const { return state_.helperFlag[Checked(id, "flag")]; }

void HelpDevice::SetUserVar(int16_t id, int32_t value) {
    state_.helperUserVar[Checked(id, "variable")] = value;
}

int32_t HelpDevice::UserVar(int16_t id) const {
    return state_.helperUserVar[Checked(id, "variable")];
}

void HelpDevice::RelayClose(int32_t relay) {
    int32_t out = 0;
    // The out value is discarded. The relay's level in the state is only refreshed when the poll
    // next reads this relay.
    owc_.SetRelay(ZeroBased(relay, "relay"), 1, &out);
}

void HelpDevice::RelayOpen(int32_t relay) {
    int32_t out = 0;
    owc_.SetRelay(ZeroBased(relay, "relay"), 0, &out);
}

void HelpDevice::RelayChange(int32_t relay) {
    int32_t out = 0;
    // Checked is used here because ChangeRelay indexes state_.relays with at(). An out-of-range
    // number therefore gets the script-visible kOutOfRange instead of a std::out_of_range from the
    // container.
    owc_.ChangeRelay(Checked(relay, "relay"), &out);
}

bool HelpDevice::RelayRead(int32_t relay) {
    int32_t out = 0;
    owc_.ReadRelay(ZeroBased(relay, "relay"), &out);
    return out != 0;
}

// The log calls forward unchanged. ScriptLog creates its window on demand, so none of them needs a
// check here.
void HelpDevice::LogClear() { log_.Clear(); }
void HelpDevice::LogShow() { log_.Show(); }
void HelpDevice::LogHide() { log_.Hide(); }
void HelpDevice::LogAddLine(const QString& text) { log_.AddLine(text); }
void HelpDevice::LogUpdateLine(const QString& text) { log_.UpdateLine(text); }
void HelpDevice::LogAddToLine(const QString& text) { log_.AddToLine(text); }
void HelpDevice::LogSetForeColor(int32_t colour) { log_.SetForeColor(colour); }
void HelpDevice::LogSetBackColor(int32_t colour) { log_.SetBackColor(colour); }
void HelpDevice::LogSetBold(bool bold) { log_.SetBold(bold); }

// The shared field is also what DomeDevice::ShutterStatus returns.
void HelpDevice::SetAscomShutterStatus(int32_t value) { state_.shutterStatusValue = value; }

int32_t HelpDevice::AscomShutterStatus() const { return state_.shutterStatusValue; }

}  // namespace korvex::relaybox
