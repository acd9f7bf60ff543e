/*
 * Registers the focuser's Alpaca members, each a GET or PUT forwarded to the driver's object
 * through Forward: "get" and "let" for properties, "call" for methods. Only the TempComp PUT does
 * more: after turning compensation on, it reads the property back and turns a false into an
 * InvalidOperation error instead of a success.
 */
#include "alpaca/devices/Focuser.h"

namespace korvex::alpaca {
namespace {

using wire::Outcome;
using wire::ParamType;
using wire::Verb;
namespace err = wire::err;

}  // namespace

Focuser::Focuser(DeviceInfo info, PortGuard& ports) : Device(std::move(info), ports) {
    AddGet("absolute", [this](const Args&) { return Forward("get", "Absolute"); });
    AddGet("ismoving", [this](const Args&) { return Forward("get", "IsMoving"); });
    AddGet("maxincrement", [this](const Args&) { return Forward("get", "MaxIncrement"); });
    AddGet("maxstep", [this](const Args&) { return Forward("get", "MaxStep"); });
    AddGet("position", [this](const Args&) { return Forward("get", "Position"); });
    AddGet("stepsize", [this](const Args&) { return Forward("get", "StepSize"); });
    AddGet("tempcomp", [this](const Args&) { return Forward("get", "TempComp"); });
    Add("tempcomp", Verb::Put, {{"TempComp", ParamType::Bool}}, [this](const Args& a) {
        Outcome outcome = Forward("let", "TempComp", {ArgBool(a, 0)});
        // A failed set, or a request to turn compensation off, returns the driver's own outcome
        // unchecked; only an accepted true needs the read-back below.
        if (outcome.error != 0 || !ArgBool(a, 0)) return outcome;
        // The driver takes the request and starts nothing when no compensation line fits
        // its profile's points: that is a refusal, not a success.
        Outcome error;
        // If the read-back itself fails, its error is returned in place of the set's success, so a
        // true result is never reported without being confirmed.
        const std::optional<QVariant> active = Call("get", "TempComp", {}, &error);
        if (!active) return error;
        if (!active->toBool()) {
            return Outcome::Error(err::InvalidOperation,
                                  "Temperature compensation did not start: the focuser's "
                                  "compensation profile has no fitted line");
        }
        return outcome;
    });
    AddGet("tempcompavailable",
           [this](const Args&) { return Forward("get", "TempCompAvailable"); });
    AddGet("temperature", [this](const Args&) { return Forward("get", "Temperature"); });
    Add("halt", Verb::Put, {}, [this](const Args&) { return Forward("call", "Halt"); });
    // The Position argument is passed as the absolute target, with no range check of its own here.
    Add("move", Verb::Put, {{"Position", ParamType::Int32}}, [this](const Args& a) {
        // The driver stops a target beyond its limits at the limit.
        return Forward("call", "Move", {ArgInt(a, 0)});
    });
}

}  // namespace korvex::alpaca
