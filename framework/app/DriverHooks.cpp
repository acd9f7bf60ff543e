/*
 * Default registration-version hook: keeps the program version under the driver's settings key.
 */
#include "framework/app/DriverHooks.h"

#include "framework/core/DriverSettings.h"

namespace korvex {

void DriverHooks::UpdateRegistrationVersion(const DriverSettings& settings,
                                            const QString& version) {
    const QString regVer = QStringLiteral("RegVer");
    // Saves only when the stored value differs, so an unchanged version costs just a read.
    if (settings.Read({}, regVer) != version) settings.Save({}, regVer, version);
}

}  // namespace korvex
