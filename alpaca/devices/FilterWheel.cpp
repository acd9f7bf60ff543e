#include "alpaca/devices/FilterWheel.h"

namespace korvex::alpaca {
namespace {

using wire::Outcome;
using wire::ParamType;
using wire::Verb;
namespace err = wire::err;

}  // namespace

FilterWheel::FilterWheel(DeviceInfo info, PortGuard& ports) : Device(std::move(info), ports) {
    AddGet("focusoffsets", [this](const Args&) { return Forward("get", "FocusOffsets"); });
    AddGet("names", [this](const Args&) { return Forward("get", "Names"); });
    AddGet("position", [this](const Args&) { return Forward("get", "Position"); });
    Add("position", Verb::Put, {{"Position", ParamType::Int32}}, [this](const Args& a) {
        // The driver's slot number is 16-bit: a wider number is out of range, not an overflow.
        const int32_t slot = ArgInt(a, 0);
        if (slot < 0 || slot > 32767) {
            return Outcome::Error(err::InvalidValue,
                                  "Position " + std::to_string(slot) + " is not a slot");
        }
        Outcome outcome = Forward("let", "Position", {slot});
        if (outcome.error != err::InvalidValue) return outcome;
        // The driver raises its out-of-range error also for a slot the wheel has but cannot
        // go to as set up (not calibrated, beyond the slots of its mode): a refusal in the
        // present state, not a bad number.
        Outcome error;
        const std::optional<QVariant> names = Call("get", "Names", {}, &error);
        if (names && slot < names->toList().size())
            return Outcome::Error(err::InvalidOperation, outcome.message);
        return outcome;
    });
}

}  // namespace korvex::alpaca
