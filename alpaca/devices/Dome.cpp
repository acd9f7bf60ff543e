/*
 * Serves the Alpaca Dome members by forwarding each one to the driver's dome member of the same
 * name, with the path in lower case. The shutter members check the controller link first, so a
 * down link gives NotConnected instead of the driver's answer. Slewing is computed from two
 * readings so that a moving shutter also counts as slewing.
 */
#include "alpaca/devices/Dome.h"

namespace korvex::alpaca {
namespace {

using wire::Outcome;
using wire::ParamType;
using wire::Verb;
namespace err = wire::err;

// ShutterStatus values that the slewing member treats as motion.
constexpr int kShutterOpening = 2;
constexpr int kShutterClosing = 3;

}  // namespace

Dome::Dome(DeviceInfo info, PortGuard& ports) : Device(std::move(info), ports) {
    // The driver raises its not-implemented error for these.
    for (const auto& [path, member] :
         std::vector<std::pair<std::string, std::string>>{{"altitude", "Altitude"},
                                                          {"athome", "AtHome"},
                                                          {"atpark", "AtPark"},
                                                          {"azimuth", "Azimuth"}}) {
        // The member name is captured by value because the pair list is a temporary destroyed
        // after the loop, so a reference would dangle.
        AddGet(path, [this, member](const Args&) { return Forward("get", member.c_str()); });
    }
    for (const char* flag : {"CanFindHome", "CanPark", "CanSetAltitude", "CanSetAzimuth",
                             "CanSetPark", "CanSetShutter", "CanSlave", "CanSyncAzimuth"}) {
        std::string path(flag);
        // The path is the flag lowercased, e.g. CanSetShutter becomes cansetshutter, while the
        // handler forwards the original flag literal.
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
        // Both readings share one error slot, and the first failing call's error is the answer.
        const std::optional<QVariant> slewing = Call("get", "Slewing", {}, &error);
        if (!slewing) return error;
        const std::optional<QVariant> shutter = Call("get", "ShutterStatus", {}, &error);
        if (!shutter) return error;
        // E.g. Slewing false with ShutterStatus 2 answers true; Slewing false with any status
        // other than 2 or 3 answers false.
        const int status = shutter->toInt();
        return Outcome::Of(slewing->toBool() || status == kShutterOpening ||
                           status == kShutterClosing);
    });
    for (const auto& [path, member] :
         std::vector<std::pair<std::string, std::string>>{{"abortslew", "AbortSlew"},
                                                          {"closeshutter", "CloseShutter"},
                                                          {"openshutter", "OpenShutter"}}) {
        // Shutter commands and abortslew check the link before calling, while findhome, park and
        // setpark below forward without that check.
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
    // The Double argument goes to the driver unchanged, with no range check here.
    Add("slewtoaltitude", Verb::Put, {{"Altitude", ParamType::Double}},
        [this](const Args& a) { return Forward("call", "SlewToAltitude", {ArgDouble(a, 0)}); });
    Add("slewtoazimuth", Verb::Put, {{"Azimuth", ParamType::Double}},
        [this](const Args& a) { return Forward("call", "SlewToAzimuth", {ArgDouble(a, 0)}); });
    Add("synctoazimuth", Verb::Put, {{"Azimuth", ParamType::Double}},
        [this](const Args& a) { return Forward("call", "SyncToAzimuth", {ArgDouble(a, 0)}); });
}

}  // namespace korvex::alpaca
