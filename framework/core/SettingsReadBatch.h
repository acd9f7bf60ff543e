// A driver's settings (its settings key and subkeys) read from one store snapshot while this
// object lives, in one store transaction instead of one per value: start-up wraps the loading of
// the settings in one. Every read returns what it would return without the batch, except values
// other processes write meanwhile (see TKL_OPTIONAL_OPERATIONS in tkl.h). A link table without
// the batch operations (test tables, an older library) reads one value at a time as before.
#pragma once

#include <QString>

#include "tkl_table.h"

namespace korvex {

class SettingsReadBatch {
  public:
    // `key`: the driver's settings key (DriverSettings::Key()). `link` must outlive this object.
    SettingsReadBatch(const LinkTable& link, const QString& key);
    ~SettingsReadBatch() { End(); }
    SettingsReadBatch(const SettingsReadBatch&) = delete;
    SettingsReadBatch& operator=(const SettingsReadBatch&) = delete;

    // Ends the batch now; later calls and the destructor do nothing.
    void End();
    bool Active() const { return active_; }

  private:
    const LinkTable& link_;
    bool active_ = false;
};

}  // namespace korvex
