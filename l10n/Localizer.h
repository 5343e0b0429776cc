#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

#include "l10n/AppLocalizations.h"

class QTranslator;

namespace quillmora {

// Holds the active catalogue and switches every screen at once: screens redraw on changed().
class Localizer : public QObject {
    Q_OBJECT

public:
    // Starts with the system's preferred languages (or the given ones, for tests).
    explicit Localizer(std::optional<QStringList> preferredLanguages = std::nullopt,
                       QObject* parent = nullptr);
    ~Localizer() override;

    const AppLocalizations& l10n() const { return *catalogue_; }
    QString text(MessageKey key) const { return catalogue_->text(key); }
    QString languageCode() const { return catalogue_->languageCode(); }
    // The language the system's preferences give, which an empty choice follows.
    QString systemLanguageCode() const;
    // The explicit language; an unsupported code resolves to German, like any other language.
    void setLocale(const QString& languageCode);

Q_SIGNALS:
    void changed();

private:
    void activate(const QString& languageCode);

    QStringList preferred_;
    std::unique_ptr<AppLocalizations> catalogue_;
    std::unique_ptr<QTranslator> qtTexts_;
};

}  // namespace quillmora
