/*
 * Serves the members every Alpaca device type shares over one driver object held through
 * DriverLink, and keeps a device from taking a controller port that another program's device
 * holds. The constructor fills members_ and handlers_ side by side, so a member's index in one is
 * its handler's index in the other, and type adapters append their own members the same way.
 * Invoke runs handlers one at a time under the device's mutex. Connect, Disconnect and a lost
 * driver change the held state under the PortGuard's mutex, which a connecting handler takes after
 * the device's own. Call drops the object when the driver program stops answering, so later calls
 * report not connected until a new Connect.
 */
#include "alpaca/devices/Device.h"

#include <QMetaType>
#include <charconv>
#include <thread>

namespace korvex::alpaca {
namespace {

using wire::Outcome;
using wire::ParamType;
using wire::Verb;
namespace err = wire::err;

// A bus-started driver closes after its last object is released; until it has, its port is
// still taken, so a connection right after a release retries for this long.
constexpr auto kReleaseSettle = std::chrono::seconds(5);
// The pause between creation attempts in Connect's retry, so a window of kReleaseSettle allows
// about 25 attempts.
constexpr auto kRetryPause = std::chrono::milliseconds(200);

}  // namespace

// Any port number other than 0 or 1 is named THIRD.
const char* PortName(int port) {
    switch (port) {
        case 0:
            return "MAIN";
        case 1:
            return "EXP";
        default:
            return "THIRD";
    }
}

// Devices of the same program on the same port are not counted as holders, so one driver program's
// devices can be held together; the first match in Add order is reported.
const Device* PortGuard::HolderOf(int port, const std::string& program) const {
    for (const Device* device : devices_) {
        if (device->Held() && device->info().port == port && device->info().program != program)
            return device;
    }
    return nullptr;
}

void PortGuard::NoteRelease(int port) { released_[port] = std::chrono::steady_clock::now(); }

bool PortGuard::ReleasedLately(int port) const {
    return std::chrono::steady_clock::now() - released_[port] < kReleaseSettle;
}

Device::Device(DeviceInfo info, PortGuard& ports)
    : info_(std::move(info)), ports_(ports), link_(QString::fromStdString(info_.progId)) {
    ports_.Add(this);
    const Needs always = Needs::Nothing;
    // Reports connected only when the object is held and the driver also reads its controller link
    // as up; that reading also refreshes the time LinkUpLately compares against.
    Add(
        "connected", Verb::Get, {},
        [this](const Args&) { return Outcome::Of(Held() && LinkReading()); }, always);
    // Connect and Disconnect return Done when the device is already in the asked state, so a
    // repeated PUT changes nothing.
    Add(
        "connected", Verb::Put, {{"Connected", ParamType::Bool}},
        [this](const Args& a) { return ArgBool(a, 0) ? Connect() : Disconnect(); }, always);
    Add(
        "connect", Verb::Put, {}, [this](const Args&) { return Connect(); }, always);
    Add(
        "disconnect", Verb::Put, {}, [this](const Args&) { return Disconnect(); }, always);
    // Connect and Disconnect are done by the time their call returns.
    Add(
        "connecting", Verb::Get, {}, [](const Args&) { return Outcome::Of(false); }, always);
    Add(
        "description", Verb::Get, {},
        [this](const Args&) { return Identity("Description", info_.description); }, always);
    Add(
        "driverinfo", Verb::Get, {},
        [this](const Args&) {
            return Identity("DriverInfo", info_.name + " driver ver. " KORVEX_VERSION);
        },
        always);
    Add(
        "driverversion", Verb::Get, {},
        [this](const Args&) { return Identity("DriverVersion", KORVEX_VERSION_MAJOR_MINOR); },
        always);
    Add(
        "name", Verb::Get, {}, [this](const Args&) { return Identity("name", info_.name); },
        always);
    Add(
        "interfaceversion", Verb::Get, {},
        [this](const Args&) { return Outcome::Of(info_.interfaceVersion); }, always);
    Add(
        "supportedactions", Verb::Get, {},
        [](const Args&) { return Outcome::Of(wire::Json::array()); }, always);
    Add(
        "action", Verb::Put, {{"Action", ParamType::String}, {"Parameters", ParamType::String}},
        [](const Args&) {
            return Outcome::Error(err::NotImplemented, "This device has no actions");
        },
        always);
    for (const char* command : {"commandblind", "commandbool", "commandstring"}) {
        Add(
            command, Verb::Put, {{"Command", ParamType::String}, {"Raw", ParamType::Bool}},
            [](const Args&) {
                return Outcome::Error(err::NotImplemented,
                                      "This device takes no commands of its own");
            },
            always);
    }
    // devicestate keeps the default Needs::Connection, so it answers NotConnected while no object
    // is held.
    Add("devicestate", Verb::Get, {}, [this](const Args&) { return Outcome::Of(DeviceState()); });
}

void Device::Add(std::string name, Verb verb, std::vector<wire::ParamSpec> params, Handler handler,
                 Needs needs) {
    members_.push_back({std::move(name), verb, std::move(params)});
    handlers_.emplace_back(std::move(handler), needs);
}

Outcome Device::Invoke(const wire::MemberSpec& member, const Args& args) {
    // The member must be an element of members_, as handed out by Members(); its offset from the
    // start is the index of its handler.
    const size_t index = static_cast<size_t>(&member - members_.data());
    const auto& [handler, needs] = handlers_.at(index);
    // Holding the device's mutex for the whole handler keeps one call at a time on the driver
    // object; devicestate's handler reaches Read under this lock, which is why Read takes none.
    std::lock_guard lock(mutex_);
    if (needs == Needs::Connection && !Held()) {
        return Outcome::Error(err::NotConnected, info_.deviceName + " is not connected");
    }
    return handler(args);
}

// Runs the first GET handler of that name directly, skipping the lock and the Needs check; an
// unknown name gives NotImplemented with the name as its message.
Outcome Device::Read(const std::string& member, const Args& args) {
    for (size_t i = 0; i < members_.size(); ++i) {
        if (members_[i].name == member && members_[i].verb == Verb::Get)
            return handlers_[i].first(args);
    }
    return Outcome::Error(err::NotImplemented, member);
}

std::optional<QVariant> Device::Call(const char* kind, const char* member, QVariantList args,
                                     Outcome* error) {
    std::optional<QVariant> value = link_.Invoke(kind, member, std::move(args), error);
    // Only DriverUnreachable drops the object; errors the driver itself raises leave it held.
    if (!value && error->error == err::DriverUnreachable) {
        // The program is gone or stuck: the object is no longer held.
        std::lock_guard lock(ports_.mutex());
        link_.Release();
        held_ = false;
        ports_.NoteRelease(info_.port);
    }
    return value;
}

Outcome Device::Forward(const char* kind, const char* member, QVariantList args) {
    Outcome error;
    const std::optional<QVariant> value = Call(kind, member, std::move(args), &error);
    if (!value) return error;
    // Calls other than "get" only succeed or fail; any value they return is discarded.
    if (std::string_view(kind) != "get") return Outcome::Done();
    return Outcome::Of(ToJson(*value));
}

bool Device::LinkReading() {
    Outcome ignored;
    // Any failure of the call counts as a down link, and its error is dropped.
    const std::optional<QVariant> up = Call("get", info_.linkMember.c_str(), {}, &ignored);
    linkWasUp_ = up && up->toBool();
    linkReadAt_ = std::chrono::steady_clock::now();
    return linkWasUp_;
}

bool Device::LinkUpLately(Outcome* error, std::chrono::milliseconds age) {
    // The cached reading is used only when it was up and no older than age; e.g. with age 500 ms,
    // a reading 700 ms old triggers a fresh call.
    if (!linkWasUp_ || std::chrono::steady_clock::now() - linkReadAt_ > age) return LinkUp(error);
    return true;
}

bool Device::LinkUp(Outcome* error) {
    if (LinkReading()) return true;
    *error =
        Outcome::Error(err::NotConnected, "The controller is not connected to " + info_.deviceName);
    return false;
}

Outcome Device::Identity(const char* member, const std::string& fallback) {
    // Before connecting, or for a driver without identity members, the configured text answers;
    // otherwise the driver's own member is forwarded.
    if (!Held() || !info_.driverHasIdentity) return Outcome::Of(fallback);
    return Forward("get", member);
}

Outcome Device::Connect() {
    // The guard's mutex covers the whole connect, retry pauses included, so other devices' Connect
    // and Disconnect wait until it ends.
    std::lock_guard lock(ports_.mutex());
    if (Held()) return Outcome::Done();
    if (const Device* holder = ports_.HolderOf(info_.port, info_.program)) {
        const DeviceInfo& h = holder->info();
        return Outcome::Error(err::InvalidOperation,
                              std::string("The ") + PortName(info_.port) + " port is held by " +
                                  h.type + " " + std::to_string(h.number) + " (" + h.deviceName +
                                  ", program " + h.program + "): disconnect it first");
    }
    const auto start = std::chrono::steady_clock::now();
    while (true) {
        std::string why;
        uint32_t number = 0;
        if (link_.Create(&why, &number)) break;
        // A driver closing after a release still holds the port, or takes the creation
        // with it as it leaves the bus.
        if ((number == 0x80040402 || number == 0) && ports_.ReleasedLately(info_.port) &&
            std::chrono::steady_clock::now() - start < kReleaseSettle) {
            std::this_thread::sleep_for(kRetryPause);
            continue;
        }
        // Once the retry window is over, the driver's not-connected number is reported as
        // InvalidOperation rather than AlpacaNumber's NotConnected.
        if (number == 0x80040402) {
            return Outcome::Error(err::InvalidOperation,
                                  "Cannot connect " + info_.deviceName + ": " + why);
        }
        if (number == 0) {
            return Outcome::Error(
                err::DriverUnreachable,
                "Cannot reach the driver " + info_.program + " (" + info_.progId + "): " + why);
        }
        return Outcome::Error(AlpacaNumber(number), why);
    }
    held_ = true;
    // held_ is set first, so Held() is true while AfterDriverStart runs.
    if (link_.StartedProgram()) AfterDriverStart();
    return Outcome::Done();
}

Outcome Device::Disconnect() {
    std::lock_guard lock(ports_.mutex());
    if (!Held()) return Outcome::Done();
    link_.Release();
    held_ = false;
    ports_.NoteRelease(info_.port);
    return Outcome::Done();
}

wire::Json Device::DeviceState() {
    wire::Json state = wire::Json::array();
    // Entries whose read fails or yields no value are left out, so one failing member does not
    // fail the whole state.
    for (const auto& [name, member] : StateMembers()) {
        const Outcome outcome = Read(member);
        if (outcome.error == 0 && outcome.value)
            state.push_back({{"Name", name}, {"Value", *outcome.value}});
    }
    return state;
}

std::vector<std::pair<std::string, std::string>> Device::LiveState() {
    // Takes the device's mutex itself, since this path does not pass through Invoke, and returns
    // no rows while no object is held.
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::string>> rows;
    if (!Held()) return rows;
    for (const wire::Json& entry : DeviceState()) {
        const wire::Json& value = entry["Value"];
        // String values are shown as their text and anything else as its JSON dump, e.g. 12.5 as
        // "12.5" and true as "true".
        rows.emplace_back(entry["Name"].get<std::string>(),
                          value.is_string() ? value.get<std::string>() : value.dump());
    }
    return rows;
}

wire::Json Device::ToJson(const QVariant& value) {
    switch (value.metaType().id()) {
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UChar:
            return value.toInt();
        // Unsigned int and the 64-bit types go to a 64-bit integer because their values may not
        // fit in an int.
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toLongLong();
        case QMetaType::Float: {
            // The float's shortest decimal form, so that 45.025f reads 45.025 and not
            // 45.02499771118164.
            char text[32];
            // to_chars with no format writes the shortest text that reads back as the same float,
            // and parsing that text as a double keeps exactly those digits.
            const auto end = std::to_chars(text, text + sizeof text, value.toFloat()).ptr;
            double wide = 0;
            std::from_chars(text, end, wide);
            return wide;
        }
        case QMetaType::Double:
            return value.toDouble();
        case QMetaType::QString:
            return value.toString().toStdString();
        case QMetaType::QVariantList: {
            wire::Json list = wire::Json::array();
            for (const QVariant& element : value.toList()) list.push_back(ToJson(element));
            return list;
        }
        default:
            break;
    }
    // Other types are sent as text when Qt can convert them to a string, and as JSON null
    // otherwise.
    if (value.canConvert<QString>()) return value.toString().toStdString();
    return nullptr;
}

}  // namespace korvex::alpaca
