#include "alpaca/devices/Focuser.h"

namespace korvex::alpaca {
namespace {

using wire::Outcome;
using wire::ParamType;
using wire::Verb;
namespace err = wire::err;

constexpr int kShutterOpening = 2;
constexpr int kShutterClosing = 3;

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
        return Forward("let", "Position", {slot});
    });
}

Dome::Dome(DeviceInfo info, PortGuard& ports) : Device(std::move(info), ports) {
    for (const char* member : {"altitude", "athome", "atpark", "azimuth"}) {
        const std::string driverMember = member == std::string("athome")     ? "AtHome"
                                         : member == std::string("atpark")   ? "AtPark"
                                         : member == std::string("altitude") ? "Altitude"
                                                                             : "Azimuth";
        AddGet(member,
               [this, driverMember](const Args&) { return Forward("get", driverMember.c_str()); });
    }
    for (const char* flag : {"CanFindHome", "CanPark", "CanSetAltitude", "CanSetAzimuth",
                             "CanSetPark", "CanSetShutter", "CanSlave", "CanSyncAzimuth"}) {
        std::string path(flag);
        for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        AddGet(path, [this, flag](const Args&) { return Forward("get", flag); });
    }
    AddGet("shutterstatus", [this](const Args&) {
        Outcome error;
        if (!LinkUp(&error)) return error;
        return Forward("get", "ShutterStatus");
    });
    AddGet("slaved", [this](const Args&) { return Forward("get", "Slaved"); });
    Add("slaved", Verb::Put, {{"Slaved", ParamType::Bool}},
        [this](const Args& a) { return Forward("let", "Slaved", {ArgBool(a, 0)}); });
    // The driver's dome never slews; its shutter does, and a moving shutter is a slew.
    AddGet("slewing", [this](const Args&) {
        Outcome error;
        const std::optional<QVariant> slewing = Call("get", "Slewing", {}, &error);
        if (!slewing) return error;
        const std::optional<QVariant> shutter = Call("get", "ShutterStatus", {}, &error);
        if (!shutter) return error;
        const int status = shutter->toInt();
        return Outcome::Of(slewing->toBool() || status == kShutterOpening ||
                           status == kShutterClosing);
    });
    for (const auto& [path, member] :
         std::vector<std::pair<std::string, std::string>>{{"abortslew", "AbortSlew"},
                                                          {"closeshutter", "CloseShutter"},
                                                          {"openshutter", "OpenShutter"}}) {
        Add(path, Verb::Put, {}, [this, member](const Args&) {
            Outcome error;
            if (!LinkUp(&error)) return error;
            return Forward("call", member.c_str());
        });
    }
    for (const auto& [path, member] : std::vector<std::pair<std::string, std::string>>{
             {"findhome", "FindHome"}, {"park", "Park"}, {"setpark", "SetPark"}}) {
        Add(path, Verb::Put, {},
            [this, member](const Args&) { return Forward("call", member.c_str()); });
    }
    Add("slewtoaltitude", Verb::Put, {{"Altitude", ParamType::Double}},
        [this](const Args& a) { return Forward("call", "SlewToAltitude", {ArgDouble(a, 0)}); });
    Add("slewtoazimuth", Verb::Put, {{"Azimuth", ParamType::Double}},
        [this](const Args& a) { return Forward("call", "SlewToAzimuth", {ArgDouble(a, 0)}); });
    Add("synctoazimuth", Verb::Put, {{"Azimuth", ParamType::Double}},
        [this](const Args& a) { return Forward("call", "SyncToAzimuth", {ArgDouble(a, 0)}); });
}

}  // namespace korvex::alpaca
