/*
 * Keeps at most one Qt catalogue installed, chosen from the language id and swapped each time the
 * language service signals a change. The object is a child of the service, so it lives as long as
 * the service does. FollowWithQtTranslations makes a repeated call do nothing.
 */
#include "framework/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include "framework/core/LanguageService.h"
#include "framework/core/MlStringModule.h"

namespace korvex::ui {

QString QtCatalogueFor(int32_t languageId) {
    // Only the Spanish id maps to a catalogue; every other id, known or not, gives empty, which
    // Switch treats as English.
    return languageId == kLanguageSpanish ? QStringLiteral("qtbase_es") : QString();
}

QtTranslations::QtTranslations(LanguageService& language, QString folder)
    : QObject(&language), folder_(std::move(folder)) {
    Switch(language.CurrentLanguage());
    connect(&language, &LanguageService::LanguageChanged, this,
            [this](int languageId, const QString&) { Switch(languageId); });
}

bool QtTranslations::Switch(int32_t languageId) {
    const QString wanted = QtCatalogueFor(languageId);
    // The same language again (SwitchAll may repeat it) spares every widget a LanguageChange.
    if (wanted == installed_) return true;
    // The old catalogue goes before the new one loads, so a failed load leaves none installed and
    // installed_ empty.
    if (!installed_.isEmpty()) {
        QCoreApplication::removeTranslator(&translator_);
        installed_.clear();
    }
    if (wanted.isEmpty()) return true;
    if (!translator_.load(wanted, folder_) || !QCoreApplication::installTranslator(&translator_)) {
        return false;
    }
    installed_ = wanted;
    return true;
}

QString QtTranslations::DefaultFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

void FollowWithQtTranslations(LanguageService& language) {
    // Only direct children are checked, matching the parent the constructor sets.
    if (language.findChild<QtTranslations*>(QString(), Qt::FindDirectChildrenOnly)) return;
    new QtTranslations(language);
}

}  // namespace korvex::ui
