#include "framework/core/SettingsReadBatch.h"

#include "framework/core/DriverSettings.h"
#include "framework/core/VantaroUtils.h"

namespace korvex {

SettingsReadBatch::SettingsReadBatch(const LinkTable& link, const QString& key) : link_(link) {
    if (!link.BeginRegReadBatch || !link.EndRegReadBatch) return;
    const QByteArray path = SettingsPath(QString::fromLatin1(kSettingsRoot), key, {}).toUtf8();
    active_ = link.BeginRegReadBatch(path.constData()) == 0;
}

void SettingsReadBatch::End() {
    if (!active_) return;
    active_ = false;
    // A table freed meanwhile took the library, and its batch, with it.
    if (link_.EndRegReadBatch) link_.EndRegReadBatch();
}

}  // namespace korvex
