// A driver's settings: the values under "Software\Vantaro\Korvex\<settings key>[\<subkey>]",
// the one path every part of a driver takes to the store. Reads never fail (ReadSetting).
#pragma once

#include <QString>

#include "tkl_table.h"

namespace korvex {

// The root every driver keeps its settings key under.
inline constexpr auto kSettingsRoot = "Korvex";

class DriverSettings {
  public:
    // `link` must outlive this object.
    DriverSettings(const LinkTable& link, QString key) : link_(link), key_(std::move(key)) {}

    const QString& Key() const { return key_; }

    // The value, trimmed and cut to 80 characters; `defaultValue` when missing or blank. An
    // empty subkey is the settings key itself.
    QString Read(const QString& subkey, const QString& name,
                 const QString& defaultValue = {}) const;
    // True when the store took the value.
    bool Save(const QString& subkey, const QString& name, const QString& value) const;

  private:
    const LinkTable& link_;
    QString key_;
};

}  // namespace korvex
