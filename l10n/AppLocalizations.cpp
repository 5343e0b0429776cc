/*
 * Loads one compiled catalogue per language and answers text lookups from it, and decides which
 * language applies. Locale names are first cut down to their language part, so regions play no
 * role. Choosing and loading are separate steps: resolveLanguage always ends at a supported code,
 * while lookup throws for any other, so callers resolve first.
 */
#include "l10n/AppLocalizations.h"

#include <QTranslator>

#include "l10n/MessageIds.h"

namespace quillmora {

namespace {

QString languageOf(const QString& localeName) {
    // "de-AT", "de_AT", "en-GB": the language part alone.
    return localeName.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

}  // namespace

AppLocalizations::AppLocalizations(const QString& catalogueFile)
    : translator_(std::make_unique<QTranslator>()) {
    // Failing here means that no catalogue object exists without its texts.
    if (!translator_->load(catalogueFile)) {
        throw std::runtime_error("the message catalogue " + catalogueFile.toStdString() + " is missing");
    }
}

AppLocalizations::~AppLocalizations() = default;

QString AppLocalizations::text(MessageKey key) const {
    // The catalogue is keyed by message id, without a context. The translator is asked directly
    // and is not installed in the application, so catalogues do not affect each other.
    return translator_->translate(nullptr, messageId(key));
}

QString AppLocalizations::autoRetryAt(const QString& time) const {
    return text(MessageKey::autoRetryAt).arg(time);
}

AppLocalizationsEn::AppLocalizationsEn() : AppLocalizations(QStringLiteral(":/i18n/quillmora_en.qm")) {}

AppLocalizationsDe::AppLocalizationsDe() : AppLocalizations(QStringLiteral(":/i18n/quillmora_de.qm")) {}

bool AppLocalizations::isSupported(const QLocale& locale) {
    return supportedLanguages().contains(languageOf(locale.name()));
}

std::unique_ptr<AppLocalizations> AppLocalizations::lookup(const QLocale& locale) {
    // QLocale fills in a region, so a locale made from "de" is named "de_DE" and has to be cut
    // back to "de". Each code in supportedLanguages() needs a branch below, or a resolved language
    // would throw.
    const QString language = languageOf(locale.name());
    if (language == QLatin1StringView("de")) {
        return std::make_unique<AppLocalizationsDe>();
    }
    if (language == QLatin1StringView("en")) {
        return std::make_unique<AppLocalizationsEn>();
    }
    throw std::invalid_argument(
        "AppLocalizations.delegate failed to load unsupported locale \"" + locale.name().toStdString() +
        "\". This is likely an issue with the localizations generation tool. Please file an "
        "issue on GitHub with a reproducible sample app and the gen-l10n configuration that "
        "was used.");
}

QString AppLocalizations::resolveLanguage(const std::optional<QString>& explicitCode,
                                          const QStringList& preferred) {
    const QStringList supported = supportedLanguages();
    // An explicit code replaces the preferences instead of leading them: "fr" with a preferred
    // "en" gives "de", whereas no code with "fr-FR", "en-GB" gives "en".
    const QStringList candidates =
        explicitCode && !explicitCode->isEmpty() ? QStringList{*explicitCode} : preferred;
    for (const QString& candidate : candidates) {
        const QString language = languageOf(candidate);
        if (supported.contains(language)) {
            return language;
        }
    }
    return supported.first();
}

}  // namespace quillmora
