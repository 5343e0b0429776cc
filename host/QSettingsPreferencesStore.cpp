#include "host/QSettingsPreferencesStore.h"

#include <QSettings>
#include <QVariant>

#include "ports/PreferencesStoreError.h"

namespace quillmora {

namespace {

const QString kPrefix = QStringLiteral("preferences/");

QString prefixed(const QString& key) {
    return kPrefix + key;
}

}  // namespace

QSettingsPreferencesStore::QSettingsPreferencesStore() = default;

QSettingsPreferencesStore::QSettingsPreferencesStore(const QString& iniFilePath)
    : iniFilePath_(iniFilePath) {}

QSettingsPreferencesStore::~QSettingsPreferencesStore() = default;

QSettings& QSettingsPreferencesStore::settings() {
    if (!settings_) {
        settings_ = iniFilePath_.isEmpty() ? std::make_unique<QSettings>()
                                           : std::make_unique<QSettings>(iniFilePath_, QSettings::IniFormat);
    }
    return *settings_;
}

QCoro::Task<void> QSettingsPreferencesStore::open() {
    if (settings_ && settings_->status() != QSettings::NoError) {
        settings_.reset();  // an earlier failure sticks to the object: look at the file afresh
    }
    QSettings& store = settings();
    if (store.status() != QSettings::NoError) {
        const std::string file = store.fileName().toStdString();
        settings_.reset();
        throw PreferencesStoreError("the preferences file " + file + " cannot be read");
    }
    co_return;
}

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

bool QSettingsPreferencesStore::containsKey(const QString& key) {
    return settings().contains(prefixed(key));
}

QCoro::Task<void> QSettingsPreferencesStore::writeText(const QString& key, const QString& value) {
    settings().setValue(prefixed(key), value);
    persist();
    co_return;
}

QCoro::Task<void> QSettingsPreferencesStore::writeBool(const QString& key, bool value) {
    settings().setValue(prefixed(key), value);
    persist();
    co_return;
}

QCoro::Task<void> QSettingsPreferencesStore::remove(const QString& key) {
    settings().remove(prefixed(key));
    persist();
    co_return;
}

QCoro::Task<void> QSettingsPreferencesStore::writeAll(QList<PreferenceWrite> values) {
    QSettings& store = settings();
    for (const PreferenceWrite& write : std::as_const(values)) {
        if (const auto* text = std::get_if<QString>(&write.value)) {
            store.setValue(prefixed(write.key), *text);
        } else {
            store.setValue(prefixed(write.key), std::get<bool>(write.value));
        }
    }
    persist();  // one sync: the file is replaced whole, so a save is one record
    co_return;
}

void QSettingsPreferencesStore::persist() {
    QSettings& store = settings();
    store.sync();
    ++commits_;
    if (store.status() != QSettings::NoError || !store.isWritable()) {
        const std::string file = store.fileName().toStdString();
        // QSettings keeps its error for good: the next call starts from a fresh object (and the file).
        settings_.reset();
        throw PreferencesStoreError("the preferences file " + file + " cannot be written");
    }
}

}  // namespace quillmora
