/*
 * Implements the shared device logic by delegating to the link table and the spy holder, both held
 * by reference, so their owners must outlive the device.
 */
#include "framework/core/DeviceBase.h"

#include <QStringList>

#include "framework/core/KorvexError.h"
#include "framework/core/OWCSub.h"

namespace korvex {

DeviceBase::DeviceBase(const LinkTable& link, CallSpyHolder& spy, DeviceIdentity identity,
                       QString versionText)
    : link_(link),
      spy_(spy),
      identity_(std::move(identity)),
      versionText_(std::move(versionText)) {}

bool DeviceBase::LinkUp() const { return korvex::LinkUp(link_); }

void DeviceBase::CheckConnected() const {
    if (LinkUp()) return;
    // The source and text come from the identity given at construction, so each device class
    // reports its own wording.
    throw KorvexError(err::NotConnected, identity_.errorSource, identity_.notConnectedText);
}

QString DeviceBase::DriverVersion() const {
    // Missing parts fall back to "0" and parts after the second are dropped: "3.2.7" gives "3.2",
    // and "3" gives "3.0".
    const QStringList parts = versionText_.split(QLatin1Char('.'));
    return parts.value(0, QStringLiteral("0")) + QLatin1Char('.') +
           parts.value(1, QStringLiteral("0"));
}

void DeviceBase::TraceIgnoredConnected(bool value) const {
    // When the link table has no trace entry, the line is dropped without error.
    if (!link_.traza) return;
    const QString line = QStringLiteral("ASCOM: let Connected ") +
                         (value ? QStringLiteral("T") : QStringLiteral("F")) +
                         QStringLiteral(" ignored, automanaged");
    link_.traza(line.toUtf8().constData());
}

void DeviceBase::SpyLine(SpyCategory category, const QString& text) const {
    // Each spy helper sends text only when Spy returns a window, so an unticked category or an
    // absent window does nothing beyond the lookup.
    if (CallSpy* spy = Spy(category)) spy->TrafficLine(text);
}

void DeviceBase::SpyStart(SpyCategory category, const QString& text) const {
    if (CallSpy* spy = Spy(category)) spy->TrafficStart(text);
}

void DeviceBase::SpyChar(SpyCategory category, const QString& text) const {
    if (CallSpy* spy = Spy(category)) spy->TrafficChar(text);
}

void DeviceBase::SpyEnd(SpyCategory category, const QString& text) const {
    if (CallSpy* spy = Spy(category)) spy->TrafficEnd(text);
}

}  // namespace korvex
