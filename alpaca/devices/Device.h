// An Alpaca device served over one driver object: the members every device type has, the
// connection to the driver (one device per controller port at a time), and the member table
// the type adapters fill.
#pragma once

#include <QVariant>
#include <QVariantList>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "alpaca/devices/DriverLink.h"
#include "alpaca/wire/Api.h"

namespace korvex::alpaca {

struct DeviceInfo {
    std::string type;      // path form: "rotator"
    std::string typeName;  // "Rotator"
    uint32_t number = 0;
    std::string deviceName;  // "Korvex Rotator (MAIN port)"
    std::string program;     // the driver program: "rotator", "corrindale", ...
    std::string progId;
    int port = 0;  // 0 MAIN, 1 EXP, 2 THIRD
    int interfaceVersion = 1;
    // Identity answered while no driver object is held; once connected the driver's own.
    std::string description;
    std::string name;
    std::string linkMember;         // the driver's member that reads the controller link
    bool driverHasIdentity = true;  // the driver object answers Description, DriverInfo, ...
};

const char* PortName(int port);

class Device;

// The devices that share the controller's ports, and who holds each.
class PortGuard {
  public:
    void Add(Device* device) { devices_.push_back(device); }
    std::mutex& mutex() { return mutex_; }
    // Another held device on `port` served by a program other than `program` (the guard's
    // mutex held).
    const Device* HolderOf(int port, const std::string& program) const;
    void NoteRelease(int port);
    bool ReleasedLately(int port) const;

  private:
    std::mutex mutex_;
    std::vector<Device*> devices_;
    std::chrono::steady_clock::time_point released_[3]{};
};

class Device : public wire::DeviceEndpoint {
  public:
    Device(DeviceInfo info, PortGuard& ports);

    const DeviceInfo& info() const { return info_; }
    bool Held() const { return held_.load(); }

    const std::vector<wire::MemberSpec>& Members() const override { return members_; }
    wire::Outcome Invoke(const wire::MemberSpec& member,
                         const std::vector<wire::Arg>& args) override;

    // For the setup pages: name and value text of what the gateway keeps for the device,
    // shown connected or not.
    virtual std::vector<std::pair<std::string, std::string>> Settings() const { return {}; }
    // For the setup pages: name and value text of the live state, empty when not connected.
    std::vector<std::pair<std::string, std::string>> LiveState();

  protected:
    using Args = std::vector<wire::Arg>;
    using Handler = std::function<wire::Outcome(const Args&)>;
    enum class Needs { Nothing, Connection };

    void Add(std::string name, wire::Verb verb, std::vector<wire::ParamSpec> params,
             Handler handler, Needs needs = Needs::Connection);
    void AddGet(std::string name, Handler handler) {
        Add(std::move(name), wire::Verb::Get, {}, std::move(handler));
    }

    // A driver member; nullopt with *error set on failure.
    std::optional<QVariant> Call(const char* kind, const char* member, QVariantList args,
                                 wire::Outcome* error);
    // A driver member's value as the answer.
    wire::Outcome Forward(const char* kind, const char* member, QVariantList args = {});
    // The controller link as the driver reads it; false with *error set when it is down.
    bool LinkUp(wire::Outcome* error);
    // The same from a reading at most `age` old (any member that read the link refreshes it),
    // for readings the driver keeps answering from its last state while the link is down.
    bool LinkUpLately(wire::Outcome* error, std::chrono::milliseconds age);
    // Runs a GET member of this device's table (for DeviceState).
    wire::Outcome Read(const std::string& member, const Args& args = {});

    // DeviceState entries: Name and the GET member that gives the value.
    virtual std::vector<std::pair<std::string, std::string>> StateMembers() const = 0;
    virtual wire::Json DeviceState();
    // Runs after a Connect whose object creation started the driver program: a type whose
    // driver answers start-up values until its first poll waits for that poll here.
    virtual void AfterDriverStart() {}

    static wire::Json ToJson(const QVariant& value);

  private:
    wire::Outcome Connect();
    wire::Outcome Disconnect();
    wire::Outcome Identity(const char* member, const std::string& fallback);
    bool LinkReading();

    DeviceInfo info_;
    PortGuard& ports_;
    DriverLink link_;
    std::atomic<bool> held_{false};
    bool linkWasUp_ = false;
    std::chrono::steady_clock::time_point linkReadAt_{};
    std::mutex mutex_;  // one call at a time to the driver object
    std::vector<wire::MemberSpec> members_;
    std::vector<std::pair<Handler, Needs>> handlers_;
};

// Helpers for adapters.
inline double ArgDouble(const std::vector<wire::Arg>& a, size_t i) {
    return std::get<double>(a[i]);
}
inline int32_t ArgInt(const std::vector<wire::Arg>& a, size_t i) { return std::get<int32_t>(a[i]); }
inline bool ArgBool(const std::vector<wire::Arg>& a, size_t i) { return std::get<bool>(a[i]); }

}  // namespace korvex::alpaca
