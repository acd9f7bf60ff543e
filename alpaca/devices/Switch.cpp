/*
 * Implements the Alpaca switch members over a fixed count of switches, with two concrete kinds: a
 * relay box's relays and sensors, and the pin-by-pin driver's pins and temperatures. The base
 * constructor registers every member; those taking an Id go through a wrapper that prepends the Id
 * parameter and refuses an out-of-range Id before the member's body runs. Bodies read and write
 * only through the virtual Writable, RangeOf, Name, DescriptionOf, Value and SetState, which each
 * kind answers from its driver object. Boolean views compare a value with its range minimum, and
 * every asynchronous setter is refused.
 */
#include "alpaca/devices/Switch.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace korvex::alpaca {
namespace {

using wire::Outcome;
using wire::ParamType;
using wire::Verb;
namespace err = wire::err;

// Inserted first in each Id member's parameter list, so the Id is always argument 0 and the
// member's own parameter, where it has one, argument 1.
const wire::ParamSpec kId{"Id", ParamType::Int32};

}  // namespace

SwitchDevice::SwitchDevice(DeviceInfo info, PortGuard& ports, int count)
    : Device(std::move(info), ports), count_(count) {
    AddGet("maxswitch", [this](const Args&) { return Outcome::Of(count_); });
    // Every member with an Id refuses an Id out of range before anything else.
    auto withId = [this](std::string name, Verb verb, std::vector<wire::ParamSpec> params,
                         std::function<Outcome(int, const Args&)> body) {
        // Prepending keeps ArgInt(a, 0) the Id for every wrapped body; bodies read their own value
        // at index 1, as setswitch and setswitchvalue do.
        params.insert(params.begin(), kId);
        Add(std::move(name), verb, std::move(params), [this, body](const Args& a) {
            if (auto refused = IdRefused(ArgInt(a, 0))) return *refused;
            return body(ArgInt(a, 0), a);
        });
    };
    withId("canwrite", Verb::Get, {},
           [this](int id, const Args&) { return Outcome::Of(Writable(id)); });
    // No switch here is asynchronous: CanAsync is false for every Id and StateChangeComplete is
    // always true, consistent with the async setters refused below.
    withId("canasync", Verb::Get, {}, [](int, const Args&) { return Outcome::Of(false); });
    withId("statechangecomplete", Verb::Get, {},
           [](int, const Args&) { return Outcome::Of(true); });
    withId("getswitchname", Verb::Get, {}, [this](int id, const Args&) { return Name(id); });
    withId("getswitchdescription", Verb::Get, {},
           [this](int id, const Args&) { return Outcome::Of(DescriptionOf(id)); });
    withId("minswitchvalue", Verb::Get, {},
           [this](int id, const Args&) { return Outcome::Of(RangeOf(id).min); });
    withId("maxswitchvalue", Verb::Get, {},
           [this](int id, const Args&) { return Outcome::Of(RangeOf(id).max); });
    withId("switchstep", Verb::Get, {},
           [this](int id, const Args&) { return Outcome::Of(RangeOf(id).step); });
    withId("getswitchvalue", Verb::Get, {}, [this](int id, const Args&) {
        Outcome error;
        const std::optional<double> value = Value(id, &error);
        return value ? Outcome::Of(*value) : error;
    });
    withId("getswitch", Verb::Get, {}, [this](int id, const Args&) {
        Outcome error;
        const std::optional<double> value = Value(id, &error);
        // GetSwitch is true when the value lies above the range minimum: for the default 0..1
        // range, 1 reads true and 0 false; for a PinSwitch temperature, with minimum -100, any
        // reading above -100 reads true.
        return value ? Outcome::Of(*value > RangeOf(id).min) : error;
    });
    withId("setswitch", Verb::Put, {{"State", ParamType::Bool}}, [this](int id, const Args& a) {
        if (!Writable(id))
            return Outcome::Error(err::NotImplemented,
                                  "Switch " + std::to_string(id) + " is read-only");
        return SetState(id, ArgBool(a, 1));
    });
    withId(
        "setswitchvalue", Verb::Put, {{"Value", ParamType::Double}}, [this](int id, const Args& a) {
            if (!Writable(id))
                return Outcome::Error(err::NotImplemented,
                                      "Switch " + std::to_string(id) + " is read-only");
            const double value = ArgDouble(a, 1);
            const Range range = RangeOf(id);
            // Only the two ends of the range are accepted, since SetState knows just on and off:
            // for a 0..1 switch 1 sets it on, 0 off, and 0.5 is refused. Writable switches of both
            // kinds use the default 0..1 range.
            if (value != range.min && value != range.max) {
                return Outcome::Error(err::InvalidValue, "Switch " + std::to_string(id) +
                                                             " takes " +
                                                             wire::Json(range.min).dump() + " or " +
                                                             wire::Json(range.max).dump() +
                                                             ", not " + wire::Json(value).dump());
            }
            return SetState(id, value == range.max);
        });
    withId("setswitchname", Verb::Put, {{"Name", ParamType::String}}, [](int, const Args&) {
        return Outcome::Error(err::NotImplemented,
                              "Switch names are set in the driver's own settings");
    });
    // One body serves both asynchronous setters; the parameter spec is picked by name so each
    // still declares its own State or Value parameter before refusing.
    for (const char* name : {"setasync", "setasyncvalue"}) {
        withId(name, Verb::Put,
               {name == std::string("setasync") ? wire::ParamSpec{"State", ParamType::Bool}
                                                : wire::ParamSpec{"Value", ParamType::Double}},
               [](int, const Args&) {
                   return Outcome::Error(err::NotImplemented,
                                         "Switches change at once: use SetSwitch");
               });
    }
    withId("cancelasync", Verb::Put, {}, [](int, const Args&) {
        return Outcome::Error(err::NotImplemented, "Switches change at once: nothing to cancel");
    });
}

std::optional<Outcome> SwitchDevice::IdRefused(int32_t id) const {
    // With count_ at 16 (the relay box) Ids 0 to 15 pass, while -1 or 16 is refused with the valid
    // range in the message; the pin driver's count is 6.
    if (id >= 0 && id < count_) return std::nullopt;
    return Outcome::Error(err::InvalidValue, "Switch Id " + std::to_string(id) +
                                                 " is outside 0 to " + std::to_string(count_ - 1));
}

// Built by hand rather than through StateMembers, which returns none, because every entry is per
// Id. A switch whose value cannot be read loses its GetSwitch and GetSwitchValue entries but keeps
// StateChangeComplete, so a failed read shortens the array instead of failing it.
wire::Json SwitchDevice::DeviceState() {
    wire::Json state = wire::Json::array();
    for (int id = 0; id < count_; ++id) {
        Outcome error;
        const std::optional<double> value = Value(id, &error);
        if (value) {
            const std::string n = std::to_string(id);
            state.push_back({{"Name", "GetSwitch" + n}, {"Value", *value > RangeOf(id).min}});
            state.push_back({{"Name", "GetSwitchValue" + n}, {"Value", *value}});
        }
        state.push_back({{"Name", "StateChangeComplete" + std::to_string(id)}, {"Value", true}});
    }
    return state;
}

// Relay box ---------------------------------------------------------------------------------

RelaySwitch::RelaySwitch(DeviceInfo info, PortGuard& ports)
    : SwitchDevice(std::move(info), ports, 2 * kRelays) {}

Outcome RelaySwitch::Name(int id) {
    const bool relay = id < kRelays;
    // Ids 0..7 are relays 1..8 and ids 8..15 sensors 1..8: id 10 asks SensorName for number 3.
    const int number = (relay ? id : id - kRelays) + 1;  // the helper counts from 1
    Outcome error;
    const std::optional<QVariant> name =
        Call("get", relay ? "RelayName" : "SensorName", {number}, &error);
    if (!name) return error;
    const std::string text = name->toString().trimmed().toStdString();
    // A blank name, spaces included since the text is trimmed, falls back to a numbered one such
    // as "Relay 1" or "Sensor 3".
    if (!text.empty()) return Outcome::Of(text);
    return Outcome::Of((relay ? "Relay " : "Sensor ") + std::to_string(number));
}

std::string RelaySwitch::DescriptionOf(int id) const {
    const std::string where =
        std::string(" of the relay box on the ") + PortName(info().port) + " port";
    if (id < kRelays) return "Relay " + std::to_string(id + 1) + where + " (true: closed)";
    return "Sensor " + std::to_string(id - kRelays + 1) + where + " (true: active)";
}

std::optional<double> RelaySwitch::Value(int id, Outcome* error) {
    // The link is checked before any read, so with the link down every relay and sensor returns
    // nullopt with the error LinkUp leaves in *error.
    if (!LinkUp(error)) return std::nullopt;
    const bool relay = id < kRelays;
    const std::optional<QVariant> on = Call("get", relay ? "RelayRead" : "SensorDigRead",
                                            {(relay ? id : id - kRelays) + 1}, error);
    if (!on) return std::nullopt;
    return on->toBool() ? 1.0 : 0.0;
}

Outcome RelaySwitch::SetState(int id, bool on) {
    Outcome error;
    if (!LinkUp(&error)) return error;
    // Reached only for writable ids, which are below kRelays, so id + 1 is the relay's number
    // counted from 1.
    return Forward("call", on ? "RelayClose" : "RelayOpen", {id + 1});
}

// Pin-by-pin --------------------------------------------------------------------------------

PinSwitch::PinSwitch(DeviceInfo info, PortGuard& ports)
    : SwitchDevice(std::move(info), ports, kPins + 2) {}

SwitchDevice::Range PinSwitch::RangeOf(int id) const {
    if (id < kPins) return {};
    // Temperature switches span -100 to 150 in steps of 0.1, matching the tenths the driver
    // reports; pins keep the default 0..1 range with step 1.
    return {-100.0, 150.0, 0.1};  // tenths of a degree, wider than any sensor reading
}

Outcome PinSwitch::Name(int id) {
    // Ids 0..3 are named after pins 2..5; id 4 is the internal and id 5 the external temperature.
    if (id < kPins) return Outcome::Of("Pin " + std::to_string(id + 2));
    return Outcome::Of(id == kPins ? "Internal temperature" : "External temperature");
}

std::string PinSwitch::DescriptionOf(int id) const {
    if (id < kPins) {
        return "Output pin " + std::to_string(id + 2) +
               " (true: on; setting it forces the pin on or off)";
    }
    return std::string(id == kPins ? "Internal" : "External") +
           " temperature sensor, degrees Celsius (read only)";
}

std::optional<double> PinSwitch::Value(int id, Outcome* error) {
    if (id < kPins) {
        // Pins are read from the driver's PinOn property, addressed by pin number id + 2.
        const std::optional<QVariant> on = Call("get", "PinOn", {id + 2}, error);
        if (!on) return std::nullopt;
        return on->toBool() ? 1.0 : 0.0;
    }
    // The driver keeps the last reading while the link is down; that is no live value.
    if (!LinkUp(error)) return std::nullopt;
    const std::optional<QVariant> tenths =
        Call("get", id == kPins ? "InternalTemp" : "ExternalTemp", {}, error);
    if (!tenths) return std::nullopt;
    // The driver reports tenths of a degree: 215 becomes 21.5.
    return tenths->toInt() / 10.0;
}

Outcome PinSwitch::SetState(int id, bool on) {
    Outcome outcome = Forward("let", "PinOn", {id + 2, on});
    if (outcome.error != 0) return outcome;
    // The driver applies a forced pin at its next control tick (twice a second); the call
    // returns once the pin reads as asked, so that a read right after it agrees.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // Polls every 50 ms for at most 1.5 s, about three control ticks. A failing read ends the wait
    // with its error, and a pin that never agrees still returns the set's success once time runs
    // out.
    while (std::chrono::steady_clock::now() < until) {
        Outcome error;
        const std::optional<double> value = Value(id, &error);
        if (!value) return error;
        if ((*value > 0) == on) return outcome;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return outcome;
}

}  // namespace korvex::alpaca
