/*
 * Keeps the app's catalogue, Qt's own control texts and the default locale in one language. Both
 * the constructor and setLocale resolve a code and pass it to activate, but only setLocale
 * signals, after everything has been switched.
 */
#include "l10n/Localizer.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quillmora {

Localizer::Localizer(std::optional<QStringList> preferredLanguages, QObject* parent)
    : QObject(parent), preferred_(preferredLanguages.value_or(QLocale::system().uiLanguages())) {
    activate(AppLocalizations::resolveLanguage(std::nullopt, preferred_));
}

Localizer::~Localizer() {
    // The application holds only a plain pointer to the translator, which stays owned here.
    if (qtTexts_) {
        QCoreApplication::removeTranslator(qtTexts_.get());
    }
}

QString Localizer::systemLanguageCode() const {
    return AppLocalizations::resolveLanguage(std::nullopt, preferred_);
}

void Localizer::setLocale(const QString& languageCode) {
    // An empty code falls back to the preferences taken at construction. The old catalogue is
    // destroyed, so references from l10n() must not be kept across this call.
    activate(AppLocalizations::resolveLanguage(languageCode, preferred_));
    Q_EMIT changed();
}

void Localizer::activate(const QString& languageCode) {
    catalogue_ = AppLocalizations::lookup(QLocale(languageCode));
    // Qt's own texts for standard controls (context menus, dialogs) follow the app's language.
    if (qtTexts_) {
        QCoreApplication::removeTranslator(qtTexts_.get());
        qtTexts_.reset();
    }
    // Qt's built-in texts are English already, so only German needs a translator; if its file
    // cannot be loaded, those controls stay English.
    if (languageCode == QLatin1StringView("de")) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral("qtbase_de"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator.get());
            qtTexts_ = std::move(translator);
        }
    }
    QLocale::setDefault(QLocale(languageCode));
}

}  // namespace quillmora
