/*
 * Both calls pass the link table, the fixed root, the driver's key and the caller's subkey and
 * name to the shared setting helpers.
 */
#include "framework/core/DriverSettings.h"

#include "framework/core/VantaroUtils.h"

namespace korvex {

QString DriverSettings::Read(const QString& subkey, const QString& name,
                             const QString& defaultValue) const {
    return ReadSetting(link_, QString::fromLatin1(kSettingsRoot), key_, subkey, name, defaultValue);
}

bool DriverSettings::Save(const QString& subkey, const QString& name, const QString& value) const {
    return SaveSetting(link_, QString::fromLatin1(kSettingsRoot), key_, subkey, name, value);
}

}  // namespace korvex
