/*
 * Builds three class descriptions, each binding client-visible names to members of one device
 * object. Get binds a read, Let a write, and Call a method. Each class sets the text module to the
 * current language whenever a client creates an instance. The dome class carries the full dome
 * interface, and the switch class only connection and identity. The help class gives scripts
 * sensor reads, relay names and commands, helper timers, flags, user variables, the script log and
 * a shutter status. The names are the exact strings clients use, lower-case ones included.
 */
#include "relaybox/device/RelayBoxClasses.h"

#include "framework/com/ClassBuilder.h"
#include "framework/core/LanguageService.h"
#include "framework/core/MlStringModule.h"
#include "relaybox/core/DomeDevice.h"
#include "relaybox/core/HelpDevice.h"
#include "relaybox/core/SwitchDevice.h"

namespace korvex::relaybox {

// The OnCreate callback keeps texts and language by reference, so both must outlive the returned
// class.
std::shared_ptr<const com::DeviceClass> MakeDomeClass(const QString& progId, DomeDevice& device,
                                                      MlStringModule& texts,
                                                      LanguageService& language) {
    using D = DomeDevice;
    return com::ClassBuilder<D>(progId, device)
        .Get("Connected", &D::Connected)
        .Let("Connected", &D::SetConnected)
        .Get("Description", &D::Description)
        .Get("DriverInfo", &D::DriverInfo)
        .Get("DriverVersion", &D::DriverVersion)
        .Get("InterfaceVersion", &D::InterfaceVersion)
        .Get("name", &D::Name)
        .Get("ShutterStatus", &D::ShutterStatus)
        .Get("Slewing", &D::Slewing)
        .Get("Altitude", &D::Altitude)
        .Get("AtHome", &D::AtHome)
        .Get("AtPark", &D::AtPark)
        .Get("Azimuth", &D::Azimuth)
        .Get("CanFindHome", &D::CanFindHome)
        .Get("CanPark", &D::CanPark)
        .Get("CanSetAltitude", &D::CanSetAltitude)
        .Get("CanSetAzimuth", &D::CanSetAzimuth)
        .Get("CanSetPark", &D::CanSetPark)
        .Get("CanSetShutter", &D::CanSetShutter)
        .Get("CanSlave", &D::CanSlave)
        .Get("CanSyncAzimuth", &D::CanSyncAzimuth)
        .Get("Slaved", &D::Slaved)
        .Let("Slaved", &D::SetSlaved)
        .Call("SetupDialog", &D::SetupDialog)
        .Call("OpenShutter", &D::OpenShutter)
        .Call("CloseShutter", &D::CloseShutter)
        .Call("AbortSlew", &D::AbortSlew)
        .Call("CommandBlind", &D::CommandBlind)
        .Call("CommandBool", &D::CommandBool)
        .Call("CommandString", &D::CommandString)
        .Call("FindHome", &D::FindHome)
        .Call("Park", &D::Park)
        .Call("SetPark", &D::SetPark)
        .Call("SlewToAltitude", &D::SlewToAltitude)
        .Call("SlewToAzimuth", &D::SlewToAzimuth)
        .Call("SyncToAzimuth", &D::SyncToAzimuth)
        .OnCreate([&texts, &language] { texts.SetLanguage(language.CurrentLanguage()); })
        .Build();
}

// Clients see only connection and identity here, with Connected writable as on the dome.
std::shared_ptr<const com::DeviceClass> MakeSwitchClass(const QString& progId, SwitchDevice& device,
                                                        MlStringModule& texts,
                                                        LanguageService& language) {
    using D = SwitchDevice;
    return com::ClassBuilder<D>(progId, device)
        .Get("Connected", &D::Connected)
        .Let("Connected", &D::SetConnected)
        .Get("Description", &D::Description)
        .Get("DriverInfo", &D::DriverInfo)
        .Get("DriverVersion", &D::DriverVersion)
        .Get("InterfaceVersion", &D::InterfaceVersion)
        .Get("name", &D::Name)
        .OnCreate([&texts, &language] { texts.SetLanguage(language.CurrentLanguage()); })
        .Build();
}

std::shared_ptr<const com::DeviceClass> MakeHelpClass(const QString& progId, HelpDevice& device,
                                                      MlStringModule& texts,
                                                      LanguageService& language) {
    using D = HelpDevice;
    // Connected is read-only here. The timer, timerActive, flag, UserVar and AscomShutterStatus
    // names each pair a Let with a Get. RelayRead is exposed as a property, while the relay
    // commands and log actions are calls.
    return com::ClassBuilder<D>(progId, device)
        .Get("Connected", &D::Connected)
        .Get("SensorAnRead", &D::SensorAnRead)
        .Get("SensorDigRead", &D::SensorDigRead)
        .Get("SensorName", &D::SensorName)
        .Get("RelayName", &D::RelayName)
        .Let("timer", &D::SetTimer)
        .Get("timer", &D::Timer)
        .Let("timerActive", &D::SetTimerActive)
        .Get("timerActive", &D::TimerActive)
        .Let("flag", &D::SetFlag)
        .Get("flag", &D::Flag)
        .Let("UserVar", &D::SetUserVar)
        .Get("UserVar", &D::UserVar)
        .Call("RelayClose", &D::RelayClose)
        .Call("RelayOpen", &D::RelayOpen)
        .Call("RelayChange", &D::RelayChange)
        .Get("RelayRead", &D::RelayRead)
        .Call("LogClear", &D::LogClear)
        .Call("LogShow", &D::LogShow)
        .Call("LogHide", &D::LogHide)
        .Call("LogAddLine", &D::LogAddLine)
        .Call("LogUpdateLine", &D::LogUpdateLine)
        .Call("LogAddToLine", &D::LogAddToLine)
        .Call("LogSetForeColor", &D::LogSetForeColor)
        .Call("LogSetBackColor", &D::LogSetBackColor)
        .Call("LogSetBold", &D::LogSetBold)
        .Let("AscomShutterStatus", &D::SetAscomShutterStatus)
        .Get("AscomShutterStatus", &D::AscomShutterStatus)
        .OnCreate([&texts, &language] { texts.SetLanguage(language.CurrentLanguage()); })
        .Build();
}

}  // namespace korvex::relaybox
