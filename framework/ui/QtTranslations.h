// Qt's own texts (the standard buttons of message boxes, the menus of text boxes) in the
// program's language: Qt's translation catalogue, switched with the language service.
#pragma once

#include <QObject>
#include <QString>
#include <QTranslator>
#include <cstdint>

namespace korvex {
class LanguageService;
}

namespace korvex::ui {

// Qt's catalogue for a language id of the string tables ("qtbase_es" for 3082); empty for
// English, Qt's own language, and for ids outside the language list.
QString QtCatalogueFor(int32_t languageId);

// Keeps the catalogue of the process language installed in the application. Qt sends every
// widget a LanguageChange, so a message box that is open re-texts its standard buttons too.
class QtTranslations final : public QObject {
    Q_OBJECT

  public:
    // Installs the catalogue of `language`'s current language and follows every switch while
    // both live. `folder` holds the .qm files (Qt's translations folder unless given).
    explicit QtTranslations(LanguageService& language, QString folder = DefaultFolder());

    // Installs the catalogue of `languageId`; English removes Qt's translation. A catalogue that
    // cannot be loaded also leaves Qt in English, and the result is false.
    bool Switch(int32_t languageId);

    // The catalogue installed now, empty when Qt speaks English.
    QString Installed() const { return installed_; }

    static QString DefaultFolder();

  private:
    QString folder_;
    QTranslator translator_;
    QString installed_;
};

// Qt's texts follow `language` for as long as it lives (the translations are its child).
void FollowWithQtTranslations(LanguageService& language);

}  // namespace korvex::ui
