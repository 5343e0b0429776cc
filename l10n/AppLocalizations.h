#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

#include "l10n/MessageKey.h"

class QTranslator;

namespace quillmora {

// The message catalogue of one language: every text of the app's own screens by its key.
class AppLocalizations {
public:
    virtual ~AppLocalizations();

    virtual QString languageCode() const = 0;
    QString text(MessageKey key) const;
    // "auto retry at 09:05" and its German twin.
    QString autoRetryAt(const QString& time) const;

    // German first: the order decides the fallback language.
    static QStringList supportedLanguages() { return {QStringLiteral("de"), QStringLiteral("en")}; }
    static bool isSupported(const QLocale& locale);
    // A new catalogue for "de" or "en"; any other language is a programming error and throws.
    static std::unique_ptr<AppLocalizations> lookup(const QLocale& locale);
    // The active language: the explicit one if set, else the first preferred system language that is
    // supported, else German. Only the language part counts.
    static QString resolveLanguage(const std::optional<QString>& explicitCode, const QStringList& preferred);

protected:
    explicit AppLocalizations(const QString& catalogueFile);

private:
    std::unique_ptr<QTranslator> translator_;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn();
    QString languageCode() const override { return QStringLiteral("en"); }
};

class AppLocalizationsDe final : public AppLocalizations {
public:
    AppLocalizationsDe();
    QString languageCode() const override { return QStringLiteral("de"); }
};

}  // namespace quillmora
