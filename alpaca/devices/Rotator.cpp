#include "alpaca/devices/Rotator.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace korvex::alpaca {
namespace {

using wire::Outcome;
using wire::ParamType;
using wire::Verb;
namespace err = wire::err;

std::optional<Outcome> AngleRefused(const char* member, double angle) {
    if (angle >= 0 && angle < 360) return std::nullopt;
    return Outcome::Error(err::InvalidValue, std::string(member) + ": " + wire::Json(angle).dump() +
                                                 " is outside 0 to 359.999 degrees");
}

}  // namespace

Rotator::Rotator(DeviceInfo info, PortGuard& ports, SyncOffsets& offsets)
    : Device(std::move(info), ports),
      offsets_(offsets),
      key_(this->info().type + "/" + std::to_string(this->info().number)),
      offset_(offsets.Get(key_)) {
    AddGet("canreverse", [](const Args&) { return Outcome::Of(true); });
    AddGet("ismoving", [this](const Args&) { return Forward("get", "IsMoving"); });
    AddGet("mechanicalposition", [this](const Args&) {
        Outcome error;
        const std::optional<double> angle = Mechanical("Position", &error);
        return angle ? Outcome::Of(Normalized(*angle)) : error;
    });
    AddGet("position", [this](const Args&) {
        Outcome error;
        const std::optional<double> angle = Mechanical("Position", &error);
        return angle ? Outcome::Of(Normalized(*angle + offset_)) : error;
    });
    AddGet("targetposition", [this](const Args&) {
        Outcome error;
        const std::optional<double> angle = Mechanical("TargetPosition", &error);
        return angle ? Outcome::Of(Normalized(*angle + offset_)) : error;
    });
    AddGet("reverse", [this](const Args&) { return Forward("get", "Reverse"); });
    Add("reverse", Verb::Put, {{"Reverse", ParamType::Bool}},
        [this](const Args& a) { return Forward("let", "Reverse", {ArgBool(a, 0)}); });
    AddGet("stepsize", [this](const Args&) { return Forward("get", "StepSize"); });
    Add("halt", Verb::Put, {}, [this](const Args&) { return Forward("call", "Halt"); });
    Add("move", Verb::Put, {{"Position", ParamType::Double}}, [this](const Args& a) {
        // Relative to the current angle. The driver brings a target within one turn of
        // 0..360 back into it and sends anything further to a limit, so a move of more than a
        // turn goes as its remainder of a turn.
        return Forward("call", "Move", {std::fmod(ArgDouble(a, 0), 360.0)});
    });
    Add("moveabsolute", Verb::Put, {{"Position", ParamType::Double}}, [this](const Args& a) {
        if (auto refused = AngleRefused("MoveAbsolute", ArgDouble(a, 0))) return *refused;
        return MoveTo(Normalized(ArgDouble(a, 0) - offset_));
    });
    Add("movemechanical", Verb::Put, {{"Position", ParamType::Double}}, [this](const Args& a) {
        if (auto refused = AngleRefused("MoveMechanical", ArgDouble(a, 0))) return *refused;
        return MoveTo(ArgDouble(a, 0));
    });
    Add("sync", Verb::Put, {{"Position", ParamType::Double}}, [this](const Args& a) {
        if (auto refused = AngleRefused("Sync", ArgDouble(a, 0))) return *refused;
        Outcome error;
        // The driver raises its not-connected error here, as for a move.
        if (!Call("get", "IsMoving", {}, &error)) return error;
        const std::optional<double> angle = Mechanical("Position", &error);
        if (!angle) return error;
        const double offset = ArgDouble(a, 0) - Normalized(*angle);
        // Kept before it counts: a sync that would be lost at the next start is refused.
        std::string why;
        if (!offsets_.Set(key_, offset, &why))
            return Outcome::Error(err::Driver, "Sync: the new offset cannot be kept (" + why + ")");
        offset_ = offset;
        return Outcome::Done();
    });
}

std::vector<std::pair<std::string, std::string>> Rotator::Settings() const {
    return {{"Sync offset", wire::Json(SyncOffset()).dump() +
                                "\u00b0 (Position minus MechanicalPosition; set by Sync, kept "
                                "across restarts)"}};
}

void Rotator::AfterDriverStart() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

std::optional<double> Rotator::Mechanical(const char* member, Outcome* error) {
    // The driver answers its angles from the last state it read, also while the controller is
    // unplugged: without the link they are no live reading.
    if (!LinkUpLately(error, std::chrono::milliseconds(100))) return std::nullopt;
    const std::optional<QVariant> value = Call("get", member, {}, error);
    if (!value) return std::nullopt;
    return ToJson(*value).get<double>();
}

Outcome Rotator::MoveTo(double mechanical) { return Forward("call", "MoveAbsolute", {mechanical}); }

}  // namespace korvex::alpaca
