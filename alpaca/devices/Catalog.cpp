/*
 * Builds the served devices from a fixed declaration list and gives each one a persistent unique
 * id. The constructor reads the id file and makes a new id for any device that lacks one. It picks
 * the device class by type, and for switches also by program id. It rewrites the file only when
 * ids were added, and keeps uniqueIds_ index for index with devices_. All devices share ports_,
 * and rotators also share the sync offsets store. Find and UniqueId are linear scans, and
 * DisconnectAll calls each device's disconnect member at shutdown.
 */
#include "alpaca/devices/Catalog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

#include "alpaca/devices/Dome.h"
#include "alpaca/devices/FilterWheel.h"
#include "alpaca/devices/Focuser.h"
#include "alpaca/devices/Rotator.h"
#include "alpaca/devices/Switch.h"

namespace korvex::alpaca {
namespace {

// driverHasIdentity defaults to true, and only the switch declarations pass false.
DeviceInfo Declare(std::string type, std::string typeName, uint32_t number, std::string deviceName,
                   std::string program, std::string progId, int port, int version,
                   std::string description, std::string name, std::string linkMember,
                   bool driverHasIdentity = true) {
    DeviceInfo info;
    info.type = std::move(type);
    info.typeName = std::move(typeName);
    info.number = number;
    info.deviceName = std::move(deviceName);
    info.program = std::move(program);
    info.progId = std::move(progId);
    info.port = port;
    info.interfaceVersion = version;
    info.description = std::move(description);
    info.name = std::move(name);
    info.linkMember = std::move(linkMember);
    info.driverHasIdentity = driverHasIdentity;
    return info;
}

// The id file's key, such as "rotator/0". Type and number together are unique in the declared
// list.
std::string Key(const DeviceInfo& info) { return info.type + "/" + std::to_string(info.number); }

}  // namespace

std::vector<DeviceInfo> ServedDevices() {
    const std::string rotator = "Vantaro's Korvex Rotator driver";
    const std::string dome = "Vantaro's Korvex Dome driver for the Quill";
    // In every entry the port argument matches the suffix of the device name: 0 for MAIN, 1 for
    // EXP, 2 for THIRD. The version argument is the interface version shown on the setup page.
    return {
        Declare("rotator", "Rotator", 0, "Korvex Rotator (MAIN port)", "rotator",
                "KorvexRotator.Rotator", 0, 4, rotator, "Korvex Rotator", "Connected"),
        Declare("rotator", "Rotator", 1, "Korvex Rotator (EXP port)", "wexmoor",
                "KorvexEXPRotator.Rotator", 1, 4, rotator, "Korvex Rotator", "Connected"),
        Declare("rotator", "Rotator", 2, "Korvex Rotator (THIRD port)", "hallowby",
                "KorvexTHIRDRotator.Rotator", 2, 4, rotator, "Korvex Rotator", "Connected"),
        Declare("focuser", "Focuser", 0, "Korvex Focuser (THIRD port)", "brantley",
                "KorvexTHIRDFocuser.Focuser", 2, 4, "Vantaro's Korvex Focuser driver",
                "Korvex Focuser", "Link"),
        Declare("dome", "Dome", 0, "Korvex Quill (THIRD port)", "corrindale", "Corrindale.Dome", 2,
                3, dome, "Korvex Quill", "Connected"),
        Declare("dome", "Dome", 1, "Korvex Quill (EXP port)", "ashgrove", "Ashgrove.Dome", 1, 3,
                dome, "Korvex Quill", "Connected"),
        Declare("switch", "Switch", 0, "Korvex Quill relays and sensors (THIRD port)", "corrindale",
                "Corrindale.Help", 2, 3,
                "Relays and sensors of the Korvex Quill relay box (THIRD port)",
                "Korvex Quill relays", "Connected", false),
        Declare("switch", "Switch", 1, "Korvex Quill relays and sensors (EXP port)", "ashgrove",
                "Ashgrove.Help", 1, 3,
                "Relays and sensors of the Korvex Quill relay box (EXP port)",
                "Korvex Quill relays", "Connected", false),
        Declare("switch", "Switch", 2, "Korvex PinByPin (THIRD port)", "pellworth",
                "KorvexTHIRDPinByPin.PinByPin", 2, 3,
                "Output pins and temperatures of the Korvex PinByPin driver (THIRD port)",
                "Korvex PinByPin", "Link", false),
        Declare("filterwheel", "FilterWheel", 0, "Korvex Filter Wheel (THIRD port)", "dunmere",
                "KorvexTHIRDFW.FilterWheel", 2, 3, "Vantaro's Korvex Filter Wheel driver",
                "Korvex Filter Wheel", "Connected"),
    };
}

Catalog::Catalog(const std::string& idFile, const std::string& offsetFile)
    : offsets_(offsetFile, "korvex-alpaca: rotator sync offsets") {
    QJsonObject ids;
    QFile file(QString::fromStdString(idFile));
    // A missing, unreadable or non-object file leaves ids empty, so every device gets a fresh id
    // and the file is written anew.
    if (file.open(QIODevice::ReadOnly)) ids = QJsonDocument::fromJson(file.readAll()).object();
    bool added = false;
    for (DeviceInfo& info : ServedDevices()) {
        const QString key = QString::fromStdString(Key(info));
        // An empty string counts as missing, so a blanked entry is replaced instead of being
        // served.
        if (!ids.contains(key) || ids.value(key).toString().isEmpty()) {
            ids.insert(key, QUuid::createUuid().toString(QUuid::WithoutBraces));
            added = true;
        }
        // Pushed in the same iteration as the device, so index i of uniqueIds_ always holds device
        // i's id.
        uniqueIds_.push_back(ids.value(key).toString().toStdString());
        // Dispatches by type. A switch becomes a PinSwitch when its program id contains
        // "PinByPin", and every other switch, or any other type, becomes a RelaySwitch.
        if (info.type == "rotator")
            devices_.push_back(std::make_unique<Rotator>(info, ports_, offsets_));
        else if (info.type == "focuser")
            devices_.push_back(std::make_unique<Focuser>(info, ports_));
        else if (info.type == "dome")
            devices_.push_back(std::make_unique<Dome>(info, ports_));
        else if (info.type == "filterwheel")
            devices_.push_back(std::make_unique<FilterWheel>(info, ports_));
        else if (info.progId.find("PinByPin") != std::string::npos)
            devices_.push_back(std::make_unique<PinSwitch>(info, ports_));
        else
            devices_.push_back(std::make_unique<RelaySwitch>(info, ports_));
    }
    // Written only when an id was added. QSaveFile means a failed write leaves the old file whole.
    // An open or commit failure is skipped silently, and the new ids then last only for this run.
    if (added) {
        QSaveFile out(QString::fromStdString(idFile));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(QJsonDocument(ids).toJson());
            out.commit();
        }
    }
}

// Returns the first match of type and number, or nullptr.
Device* Catalog::Find(const std::string& type, uint32_t number) const {
    for (const auto& device : devices_) {
        if (device->info().type == type && device->info().number == number) return device.get();
    }
    return nullptr;
}

const std::string& Catalog::UniqueId(const Device& device) const {
    for (size_t i = 0; i < devices_.size(); ++i) {
        if (devices_[i].get() == &device) return uniqueIds_[i];
    }
    // A device not from this catalog gets a reference to an empty static string, which stays valid
    // for the life of the program.
    static const std::string none;
    return none;
}

void Catalog::DisconnectAll() {
    for (const auto& device : devices_) {
        const wire::MemberSpec* disconnect = nullptr;
        // The loop keeps the last member named "disconnect". A device with none is skipped, and
        // the result of Invoke is not checked.
        for (const wire::MemberSpec& m : device->Members()) {
            if (m.name == "disconnect") disconnect = &m;
        }
        if (disconnect) device->Invoke(*disconnect, {});
    }
}

}  // namespace korvex::alpaca
