// The logic of the Dome class, independent of the bus: a dome with a shutter and nothing else,
// whose shutter is worked by the user's scripts. Every client object shares one DomeDevice;
// the shutter state is the process-wide value the helper's AscomShutterStatus stores.
#pragma once

#include <QString>
#include <cstdint>

#include "framework/core/DeviceBase.h"
#include "relaybox/core/RelayBoxState.h"

namespace korvex::relaybox {

class ScriptRunner;

// The error of every member a dome without azimuth, altitude, park, home or slaving lacks.
inline constexpr auto kNotImplementedText = " is not implemented by this dome driver.";

class DomeDevice : public DeviceBase {
  public:
    // Every reference must outlive this object.
    DomeDevice(RelayBoxState& state, const LinkTable& link, CallSpyHolder& spy, QString versionText,
               ScriptRunner& scripts);

    bool Connected() const;         // TKLCommIsUp() non-zero
    void SetConnected(bool value);  // traced and ignored: the link is the driver's
    QString Description() const;
    QString DriverInfo() const;
    int16_t InterfaceVersion() const { return 1; }
    QString Name() const;

    // Starts the status script, then answers the value stored so far (a script's answer shows
    // at the next read).
    int32_t ShutterStatus();
    bool Slewing() const { return false; }

    double Altitude() const;
    bool AtHome() const;
    bool AtPark() const;
    double Azimuth() const;
    bool CanFindHome() const { return false; }
    bool CanPark() const { return false; }
    bool CanSetAltitude() const { return false; }
    bool CanSetAzimuth() const { return false; }
    bool CanSetPark() const { return false; }
    bool CanSetShutter() const { return true; }
    bool CanSlave() const { return false; }
    bool CanSyncAzimuth() const { return false; }
    bool Slaved() const { return false; }
    void SetSlaved(bool value);  // true is not implemented; false is accepted

    void SetupDialog() {}  // the relay box is set up from its control window
    // Start their script and return at once; a missing script does nothing.
    void OpenShutter();
    void CloseShutter();
    void AbortSlew();

    void CommandBlind(const QString& cmd);
    bool CommandBool(const QString& cmd);
    QString CommandString(const QString& cmd);
    void FindHome();
    void Park();
    void SetPark();
    void SlewToAltitude(double alt);
    void SlewToAzimuth(double azm);
    void SyncToAzimuth(double azm);

  private:
    RelayBoxState& state_;
    ScriptRunner& scripts_;
};

// Raises 0x80040400, source "Korvex", kNotImplementedText.
[[noreturn]] void RaiseNotImplemented();

}  // namespace korvex::relaybox
