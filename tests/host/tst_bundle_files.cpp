/*
 * Flattens the top-level dictionary of a property list into a map from key to value and compares
 * that map with what the macOS bundle has to declare. Both tests share one reader, which aborts
 * the whole run if a file cannot be opened or parsed, so the comparisons always work on a complete
 * map.
 */
#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>

// The macOS bundle files cannot be built here; at least they must be well-formed property lists that
// grant exactly the three sandbox rights.
class TestBundleFiles : public QObject {
    Q_OBJECT

    static QMap<QString, QString> plistEntries(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // QVERIFY returns without a value, which this helper cannot do, so a failure ends the
            // run here.
            qFatal("cannot open %s", qPrintable(path));
        }
        QXmlStreamReader xml(&file);
        QMap<QString, QString> entries;
        QString key;
        int depth = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                ++depth;
                if (xml.name() == QLatin1StringView("key")) {
                    key = xml.readElementText();
                    // readElementText has already consumed the end tag, so the branch for end
                    // elements will not lower the depth for it.
                    --depth;
                } else if (depth == 3 && !key.isEmpty()) {
                    // With plist at depth 1 and dict at 2, a top-level value sits at 3. A string
                    // yields its text, anything else its tag name, so an empty true element is
                    // stored as "true".
                    entries.insert(key, xml.name().toString() == QLatin1StringView("string")
                                            ? xml.readElementText()
                                            : xml.name().toString());
                    // After a string the reader stands on the end tag; after other values it is
                    // still on the start tag and the loop lowers the depth later.
                    if (xml.isEndElement()) {
                        --depth;
                    }
                    key.clear();
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        if (xml.hasError()) {
            qFatal("%s is not well-formed: %s", qPrintable(path), qPrintable(xml.errorString()));
        }
        return entries;
    }

    QString source = qEnvironmentVariable("QUILLMORA_SOURCE_DIR");

private Q_SLOTS:
    void entitlementsGrantExactlyTheThreeRights() {
        const auto entries = plistEntries(source + QStringLiteral("/host/macos/QuillMora.entitlements"));
        // QMap returns its keys sorted, hence the alphabetical order here; an extra right fails as
        // well as a missing one.
        QCOMPARE(entries.keys(), (QStringList{"com.apple.security.app-sandbox",
                                              "com.apple.security.files.user-selected.read-write",
                                              "com.apple.security.network.client"}));
        for (const QString& value : entries) {
            QCOMPARE(value, QStringLiteral("true"));
        }
    }

    void infoPlistIsWellFormed() {
        const auto entries = plistEntries(source + QStringLiteral("/host/macos/Info.plist.in"));
        QCOMPARE(entries.value(QStringLiteral("CFBundleDisplayName")),
                 QStringLiteral("QuillMora Folder Uploader"));
        QCOMPARE(entries.value(QStringLiteral("CFBundlePackageType")), QStringLiteral("APPL"));
    }
};

QTEST_GUILESS_MAIN(TestBundleFiles)
#include "tst_bundle_files.moc"
