/*
 * Keeps each preference as one prefixed key in a QSettings object that is created on first use, so
 * reads work even before open(). Each write changes the object and then goes through persist(),
 * which syncs it to the file and turns a bad status into a failure. After a failure the object is
 * dropped, and the next call builds a new one.
 */
#include "host/QSettingsPreferencesStore.h"

#include <QSettings>
#include <QVariant>

namespace quillmora {

namespace {

// The key "theme" is stored as "preferences/theme", apart from entries such as the window's
// geometry in the same settings.
const QString kPrefix = QStringLiteral("preferences/");

QString prefixed(const QString& key) {
    return kPrefix + key;
}

}  // namespace

QSettingsPreferencesStore::QSettingsPreferencesStore() = default;

QSettingsPreferencesStore::QSettingsPreferencesStore(const QString& iniFilePath)
    : iniFilePath_(iniFilePath) {}

QSettingsPreferencesStore::~QSettingsPreferencesStore() = default;

// An empty path selects the application's own settings, which Qt finds by the organization and
// application names. The reference dies when open() or persist() resets the object, so don't hold
// it across them.
QSettings& QSettingsPreferencesStore::settings() {
    if (!settings_) {
        settings_ = iniFilePath_.isEmpty() ? std::make_unique<QSettings>()
                                           : std::make_unique<QSettings>(iniFilePath_, QSettings::IniFormat);
    }
    return *settings_;
}

QCoro::Task<Result<void>> QSettingsPreferencesStore::open() {
    if (settings_ && settings_->status() != QSettings::NoError) {
        settings_.reset();  // an earlier failure sticks to the object: look at the file afresh
    }
    QSettings& store = settings();
    if (store.status() != QSettings::NoError) {
        // The name is copied first: the reset destroys the object that store refers to.
        const QString file = store.fileName();
        settings_.reset();
        co_return refused(QStringLiteral("the preferences file %1 cannot be read").arg(file));
    }
    co_return Result<void>();
}

// Only a missing key gives nullopt; a stored empty text comes back as an empty string.
std::optional<QString> QSettingsPreferencesStore::readText(const QString& key) {
    const QVariant value = settings().value(prefixed(key));
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<bool> QSettingsPreferencesStore::readBool(const QString& key) {
    const QVariant value = settings().value(prefixed(key));
    if (!value.isValid()) {
        return std::nullopt;
    }
    // A value set in this run may still be a real bool, while one loaded from an INI file is text.
    // So " TRUE " gives true and "yes" gives nullopt.
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    // INI files hold texts; a hand-edited value that is not a clear boolean reads as missing.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1StringView("true") || text == QLatin1StringView("1")) {
        return true;
    }
    if (text == QLatin1StringView("false") || text == QLatin1StringView("0")) {
        return false;
    }
    return std::nullopt;
}

// Tells only that something is stored: for "yes" this is true although readBool() finds no value.
bool QSettingsPreferencesStore::containsKey(const QString& key) {
    return settings().contains(prefixed(key));
}

QCoro::Task<Result<void>> QSettingsPreferencesStore::writeText(QString key, QString value) {
    settings().setValue(prefixed(key), value);
    co_return persist();
}

QCoro::Task<Result<void>> QSettingsPreferencesStore::writeBool(QString key, bool value) {
    settings().setValue(prefixed(key), value);
    co_return persist();
}

// QSettings also removes keys below the given one: removing "a" drops "a/b" too. An absent key is
// no error.
QCoro::Task<Result<void>> QSettingsPreferencesStore::remove(QString key) {
    settings().remove(prefixed(key));
    co_return persist();
}

QCoro::Task<Result<void>> QSettingsPreferencesStore::writeAll(QList<PreferenceWrite> values) {
    QSettings& store = settings();
    // Values are set in list order, so a repeated key keeps its last value.
    for (const PreferenceWrite& write : std::as_const(values)) {
        if (const auto* text = std::get_if<QString>(&write.value)) {
            store.setValue(prefixed(write.key), *text);
        } else {
            store.setValue(prefixed(write.key), std::get<bool>(write.value));
        }
    }
    co_return persist();  // one sync: the file is replaced whole, so a save is one record
}

Result<void> QSettingsPreferencesStore::persist() {
    QSettings& store = settings();
    store.sync();
    // Counted before the status is checked, so a failed sync counts as well.
    ++commits_;
    if (store.status() != QSettings::NoError || !store.isWritable()) {
        const QString file = store.fileName();
        // QSettings keeps its error for good: the next call starts from a fresh object (and the file).
        settings_.reset();
        return refused(QStringLiteral("the preferences file %1 cannot be written").arg(file));
    }
    return {};
}

}  // namespace quillmora
