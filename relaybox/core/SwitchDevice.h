// The logic of the Switch class (THIRD-port build only): the identity and connection members
// every device has, nothing that reads or sets a relay.
#pragma once

#include <QString>
#include <cstdint>

#include "framework/core/DeviceBase.h"

namespace korvex::relaybox {

class SwitchDevice : public DeviceBase {
  public:
    // `link` and `spy` must outlive this object.
    SwitchDevice(const LinkTable& link, CallSpyHolder& spy, QString versionText);

    bool Connected() const;         // TKLCommIsUp() non-zero
    void SetConnected(bool value);  // traced and ignored
    QString Description() const;
    QString DriverInfo() const;
    int16_t InterfaceVersion() const { return 2; }
    QString Name() const;
};

}  // namespace korvex::relaybox
