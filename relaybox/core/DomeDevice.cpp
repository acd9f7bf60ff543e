/*
 * Implements a shutter-only dome. The identity answers are fixed strings. Connection comes from
 * the link table's TKLCommIsUp entry. The shutter commands hand a script name to the ScriptRunner,
 * and the shutter status is the value held in the shared RelayBoxState. Position, park, home and
 * the Command* members all throw through RaiseNotImplemented, and so does SetSlaved(true).
 */
#include "relaybox/core/DomeDevice.h"

#include "framework/core/KorvexError.h"
#include "relaybox/core/RelayBoxConstants.h"
#include "relaybox/core/ScriptRunner.h"

namespace korvex::relaybox {

// Builds the error from the shared kErrorSource and kNotImplementedText. Because it is declared
// [[noreturn]], the value-returning members below can end in this call without a return statement.
void RaiseNotImplemented() {
    throw KorvexError(err::NotImplemented, QString::fromLatin1(kErrorSource),
                      QString::fromLatin1(kNotImplementedText));
}

DomeDevice::DomeDevice(RelayBoxState& state, const LinkTable& link, CallSpyHolder& spy,
                       QString versionText, ScriptRunner& scripts)
    : DeviceBase(link, spy, {QString::fromLatin1(kErrorSource), QString()}, std::move(versionText)),
      state_(state),
      scripts_(scripts) {}

// The entry is tested before it is called, so a table without TKLCommIsUp reads as not connected
// instead of calling through a null pointer.
bool DomeDevice::Connected() const { return link_.TKLCommIsUp && link_.TKLCommIsUp() != 0; }

// The value is only traced. Connection follows the link, so a client cannot switch it.
void DomeDevice::SetConnected(bool value) { TraceIgnoredConnected(value); }

QString DomeDevice::Description() const {
    return QStringLiteral("Vantaro's Korvex Dome driver for the Quill");
}

QString DomeDevice::DriverInfo() const {
    return QStringLiteral("Korvex Quill Dome driver ver. ") + VersionText();
}

QString DomeDevice::Name() const { return QStringLiteral("Korvex Quill"); }

int32_t DomeDevice::ShutterStatus() {
    // The script runs before the read, so any value a script stores through the helper's
    // SetAscomShutterStatus lands in state_.shutterStatusValue, which is what gets returned.
    scripts_.Run(QStringLiteral("ShutterStatus"));
    return state_.shutterStatusValue;
}

double DomeDevice::Altitude() const { RaiseNotImplemented(); }
bool DomeDevice::AtHome() const { RaiseNotImplemented(); }
bool DomeDevice::AtPark() const { RaiseNotImplemented(); }
double DomeDevice::Azimuth() const { RaiseNotImplemented(); }

void DomeDevice::SetSlaved(bool value) {
    // False is accepted silently, which matches Slaved() always answering false.
    if (value) RaiseNotImplemented();
}

// These three only name a script for the runner; the dome keeps no shutter state of its own.
void DomeDevice::OpenShutter() { scripts_.Run(QStringLiteral("OpenShutter")); }
void DomeDevice::CloseShutter() { scripts_.Run(QStringLiteral("CloseShutter")); }
void DomeDevice::AbortSlew() { scripts_.Run(QStringLiteral("AbortSlew")); }

void DomeDevice::CommandBlind(const QString&) { RaiseNotImplemented(); }
bool DomeDevice::CommandBool(const QString&) { RaiseNotImplemented(); }
QString DomeDevice::CommandString(const QString&) { RaiseNotImplemented(); }
void DomeDevice::FindHome() { RaiseNotImplemented(); }
void DomeDevice::Park() { RaiseNotImplemented(); }
void DomeDevice::SetPark() { RaiseNotImplemented(); }
void DomeDevice::SlewToAltitude(double) { RaiseNotImplemented(); }
void DomeDevice::SlewToAzimuth(double) { RaiseNotImplemented(); }
void DomeDevice::SyncToAzimuth(double) { RaiseNotImplemented(); }

}  // namespace korvex::relaybox
