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
    Add("tempcomp", Verb::Put, {{"TempComp", ParamType::Bool}},
        [this](const Args& a) { return Forward("let", "TempComp", {ArgBool(a, 0)}); });
    AddGet("tempcompavailable",
           [this](const Args&) { return Forward("get", "TempCompAvailable"); });
    AddGet("temperature", [this](const Args&) { return Forward("get", "Temperature"); });
    Add("halt", Verb::Put, {}, [this](const Args&) { return Forward("call", "Halt"); });
    Add("move", Verb::Put, {{"Position", ParamType::Int32}}, [this](const Args& a) {
        // The driver stops a target beyond its limits at the limit.
        return Forward("call", "Move", {ArgInt(a, 0)});
    });
}

}  // namespace korvex::alpaca
