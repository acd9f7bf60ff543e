/*
 * Implements the Switch device's identity texts and its connection answer over the shared link
 * table. A connection is reported only when the link's TKLCommIsUp entry is set and returns
 * non-zero.
 */
#include "relaybox/core/SwitchDevice.h"

#include "relaybox/core/RelayBoxConstants.h"

namespace korvex::relaybox {

SwitchDevice::SwitchDevice(const LinkTable& link, CallSpyHolder& spy, QString versionText)
    : DeviceBase(link, spy, {QString::fromLatin1(kErrorSource), QString()},
                 std::move(versionText)) {}

// Checking the entry first makes a link table without TKLCommIsUp report disconnected instead of
// calling an unset function.
bool SwitchDevice::Connected() const { return link_.TKLCommIsUp && link_.TKLCommIsUp() != 0; }

void SwitchDevice::SetConnected(bool value) { TraceIgnoredConnected(value); }

QString SwitchDevice::Description() const {
    return QStringLiteral("Vantaro's Korvex Switch driver for the Quill");
}

QString SwitchDevice::DriverInfo() const {
    return QStringLiteral("Korvex Quill Switch driver ver. ") + VersionText();
}

QString SwitchDevice::Name() const { return QStringLiteral("Korvex Quill"); }

}  // namespace korvex::relaybox
