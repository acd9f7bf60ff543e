// What every device class's logic shares: the link-up test, the not-connected guard with the
// driver's source and text, call spy lines by category, the version strings, and the trace of a
// client's ignored `Connected` let. A driver's device logic derives from it and adds its members.
#pragma once

#include <QString>

#include "framework/core/CallSpy.h"
#include "tkl_table.h"

namespace korvex {

struct DeviceIdentity {
    QString errorSource;       // source of the device's errors ("Korvex Rotator Control")
    QString notConnectedText;  // description of 0x80040402 ("The Rotator is not connected")
};

class DeviceBase {
  public:
    // `link` and `spy` must outlive this object. `versionText` is "major.minor.revision".
    DeviceBase(const LinkTable& link, CallSpyHolder& spy, DeviceIdentity identity,
               QString versionText);

    // True while TKLCommIsUp() returns -1.
    bool LinkUp() const;
    // Throws KorvexError 0x80040402 with the identity's source and text unless LinkUp().
    void CheckConnected() const;

    // "major.minor" and "major.minor.revision" of the program.
    QString DriverVersion() const;
    const QString& VersionText() const { return versionText_; }

    // "ASCOM: let Connected T ignored, automanaged" (F for false) to the link library's log:
    // the link is managed by the driver, not by clients.
    void TraceIgnoredConnected(bool value) const;

  protected:
    // The spy window when it exists and `category` is ticked, else null.
    CallSpy* Spy(SpyCategory category) const { return spy_.For(category); }
    void SpyLine(SpyCategory category, const QString& text) const;
    void SpyStart(SpyCategory category, const QString& text) const;
    void SpyChar(SpyCategory category, const QString& text) const;
    void SpyEnd(SpyCategory category, const QString& text) const;

    const LinkTable& link_;

  private:
    CallSpyHolder& spy_;
    DeviceIdentity identity_;
    QString versionText_;
};

}  // namespace korvex
