/*
 * Checks the app's texts in English and German, and how one of the two languages is chosen. A
 * table pairs message keys with their exact wording in both languages, and a loop over the range
 * of keys makes sure that none is left without a text. Other tests resolve a stored choice and the
 * system languages to one language code, look up the texts for a locale, and switch a Localizer
 * while it runs, which has to announce the change and take Qt's own texts along.
 */
#include <QtTest>

#include "l10n/AppLocalizations.h"
#include "l10n/Localizer.h"

using namespace quillmora;

// Makes the enum known to Qt's metatype system, which the typed columns of a test table rely on.
// The macro belongs outside any namespace, hence the full name.
Q_DECLARE_METATYPE(quillmora::MessageKey)

class TestLocalization : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every entry in both languages, exactly as worded for the product; none falls back to its id.
    void catalogue_data() {
        // Names and types of the columns have to match the QFETCH lines in catalogue(). The names
        // are plain strings, so a mismatch shows up when the test runs, not when it is built.
        QTest::addColumn<MessageKey>("key");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        // A row carries the name of its key, so a failure report tells which message is wrong.
        QTest::newRow("settingsTitle")
            << MessageKey::settingsTitle << QStringLiteral("Settings") << QStringLiteral("Einstellungen");
        QTest::newRow("languageTitle")
            << MessageKey::languageTitle << QStringLiteral("Language") << QStringLiteral("Sprache");
        // Language names are translated as well: each language is named in the language of the
        // interface, not in its own, so English is listed as Englisch in the German texts.
        QTest::newRow("languageEnglish")
            << MessageKey::languageEnglish << QStringLiteral("English") << QStringLiteral("Englisch");
        QTest::newRow("languageGerman")
            << MessageKey::languageGerman << QStringLiteral("German") << QStringLiteral("Deutsch");
        QTest::newRow("setupTitle") << MessageKey::setupTitle << QStringLiteral("Setup")
                                    << QStringLiteral("Einrichtung");
        QTest::newRow("watchFolderLabel") << MessageKey::watchFolderLabel << QStringLiteral("Watch folder")
                                          << QStringLiteral("Überwachter Ordner");
        QTest::newRow("chooseFolderButton")
            << MessageKey::chooseFolderButton << QStringLiteral("Choose folder")
            << QStringLiteral("Ordner wählen");
        QTest::newRow("includeSubfoldersLabel")
            << MessageKey::includeSubfoldersLabel << QStringLiteral("Include subfolders")
            << QStringLiteral("Unterordner einbeziehen");
        QTest::newRow("photosLabel") << MessageKey::photosLabel << QStringLiteral("Photos")
                                     << QStringLiteral("Fotos");
        QTest::newRow("apiKeyLabel") << MessageKey::apiKeyLabel << QStringLiteral("API key")
                                     << QStringLiteral("API-Schlüssel");
        QTest::newRow("loadEventsButton") << MessageKey::loadEventsButton << QStringLiteral("Load events")
                                          << QStringLiteral("Events laden");
        QTest::newRow("targetEventLabel")
            << MessageKey::targetEventLabel << QStringLiteral("Target event") << QStringLiteral("Ziel-Event");
        QTest::newRow("targetAlbumLabel")
            << MessageKey::targetAlbumLabel << QStringLiteral("Target album (optional)")
            << QStringLiteral("Ziel-Album (optional)");
        QTest::newRow("errorPrefix") << MessageKey::errorPrefix << QStringLiteral("Error")
                                     << QStringLiteral("Fehler");
        QTest::newRow("saveSettingsButton")
            << MessageKey::saveSettingsButton << QStringLiteral("Save settings")
            << QStringLiteral("Einstellungen speichern");
        QTest::newRow("settingsSavedMessage")
            << MessageKey::settingsSavedMessage << QStringLiteral("Settings saved")
            << QStringLiteral("Einstellungen gespeichert");
        // A missing, a disabled and an invalid API key are three separate messages, each telling
        // the user something different.
        QTest::newRow("missingApiKeyMessage")
            << MessageKey::missingApiKeyMessage
            << QStringLiteral("Missing API key. Please enter your API key.")
            << QStringLiteral("API-Schlüssel fehlt. Bitte API-Schlüssel eintragen.");
        QTest::newRow("apiKeyDisabledMessage")
            << MessageKey::apiKeyDisabledMessage << QStringLiteral("The API key is disabled.")
            << QStringLiteral("Der API-Schlüssel ist deaktiviert.");
        QTest::newRow("invalidApiKeyMessage")
            << MessageKey::invalidApiKeyMessage << QStringLiteral("Invalid API key. Please check your key.")
            << QStringLiteral("Ungültiger API-Schlüssel. Bitte prüfen.");
        QTest::newRow("tooManyRequestsMessage")
            << MessageKey::tooManyRequestsMessage
            << QStringLiteral("Too many requests. Please wait and try again.")
            << QStringLiteral("Zu viele Anfragen. Bitte kurz warten und erneut versuchen.");
        // The product name stays as it is in both languages, while the sentence around it is built
        // differently.
        QTest::newRow("serverErrorMessage")
            << MessageKey::serverErrorMessage
            << QStringLiteral("QuillMora server error. Please try again later.")
            << QStringLiteral("Serverfehler bei QuillMora. Bitte später erneut versuchen.");
        QTest::newRow("apiUnreachableMessage")
            << MessageKey::apiUnreachableMessage
            << QStringLiteral("Could not reach the API. Please check your internet connection.")
            << QStringLiteral("Keine Verbindung zur API. Bitte Internetverbindung prüfen.");
        QTest::newRow("loadEventsFailedMessage")
            << MessageKey::loadEventsFailedMessage
            << QStringLiteral("Could not load events. Please check your input.")
            << QStringLiteral("Events konnten nicht geladen werden. Bitte Eingaben prüfen.");
        QTest::newRow("watchingStatusTitle")
            << MessageKey::watchingStatusTitle << QStringLiteral("Watching status")
            << QStringLiteral("Überwachungsstatus");
        QTest::newRow("watchingState")
            << MessageKey::watchingState << QStringLiteral("Watching") << QStringLiteral("Überwacht");
        // localizerSwitchesAndNotifies() expects this German wording too, so a change here has to
        // be made there as well.
        QTest::newRow("pausedState") << MessageKey::pausedState << QStringLiteral("Paused")
                                     << QStringLiteral("Pausiert");
        // The state and the button need separate keys: Paused and Pause become Pausiert and
        // Pausieren.
        QTest::newRow("pauseButton") << MessageKey::pauseButton << QStringLiteral("Pause")
                                     << QStringLiteral("Pausieren");
        QTest::newRow("startButton") << MessageKey::startButton << QStringLiteral("Start")
                                     << QStringLiteral("Starten");
        QTest::newRow("setupNotCompletedTitle")
            << MessageKey::setupNotCompletedTitle << QStringLiteral("Setup not completed")
            << QStringLiteral("Einrichtung nicht abgeschlossen");
        QTest::newRow("queueCountersTitle")
            << MessageKey::queueCountersTitle << QStringLiteral("Queue counters")
            << QStringLiteral("Warteschlangen-Zähler");
        QTest::newRow("statusQueued")
            << MessageKey::statusQueued << QStringLiteral("Queued") << QStringLiteral("Eingereiht");
        QTest::newRow("statusUploading")
            << MessageKey::statusUploading << QStringLiteral("Uploading") << QStringLiteral("Lädt hoch");
        QTest::newRow("statusDone") << MessageKey::statusDone << QStringLiteral("Done")
                                    << QStringLiteral("Erledigt");
        QTest::newRow("statusFailed")
            << MessageKey::statusFailed << QStringLiteral("Failed") << QStringLiteral("Fehlgeschlagen");
        // Names the failed uploads in both languages, unlike the general retryButton at the end of
        // the table, which reads Try again.
        QTest::newRow("retryFailedButton") << MessageKey::retryFailedButton << QStringLiteral("Retry failed")
                                           << QStringLiteral("Fehlgeschlagene erneut versuchen");
        QTest::newRow("lastUploadsTitle") << MessageKey::lastUploadsTitle << QStringLiteral("Last uploads")
                                          << QStringLiteral("Letzte Uploads");
        QTest::newRow("noUploadsYetMessage")
            << MessageKey::noUploadsYetMessage << QStringLiteral("No uploads yet")
            << QStringLiteral("Noch keine Uploads");
        QTest::newRow("missingSetupMessage")
            << MessageKey::missingSetupMessage
            << QStringLiteral("Missing watch folder, API key, or target event.")
            << QStringLiteral("Überwachter Ordner, API-Schlüssel oder Ziel-Event fehlt.");
        QTest::newRow("watchFolderMissingMessage")
            << MessageKey::watchFolderMissingMessage << QStringLiteral("Watch folder does not exist.")
            << QStringLiteral("Überwachter Ordner existiert nicht.");
        QTest::newRow("watchFolderNoAccessMessage")
            << MessageKey::watchFolderNoAccessMessage
            << QStringLiteral("No access to watch folder. Please reselect the folder.")
            << QStringLiteral("Kein Zugriff auf den überwachten Ordner. Bitte Ordner erneut auswählen.");
        QTest::newRow("noFileTypesSelectedMessage")
            << MessageKey::noFileTypesSelectedMessage << QStringLiteral("No file types selected.")
            << QStringLiteral("Keine Dateitypen ausgewählt.");
        // text() returns the pattern with its marker still in place, and that is what the table
        // compares. Filling in the time is the job of autoRetryAt(), which has a test of its own
        // below.
        QTest::newRow("autoRetryAt") << MessageKey::autoRetryAt << QStringLiteral("auto retry at %1")
                                     << QStringLiteral("Auto-Retry um %1");
        QTest::newRow("maxRetriesReached")
            << MessageKey::maxRetriesReached << QStringLiteral("max retries reached")
            << QStringLiteral("Maximale Retry-Versuche erreicht");
        // In a Qt menu the ampersand marks the letter used as keyboard shortcut, here S in English
        // and E in German. The ellipsis is one single character; three dots would not compare
        // equal.
        QTest::newRow("settingsMenuAction") << MessageKey::settingsMenuAction << QStringLiteral("&Settings…")
                                            << QStringLiteral("&Einstellungen…");
        // The marked letter follows the translated word: Q for Quit, B for Beenden. Letters within
        // one menu should differ, as they do here from those of the settings action.
        QTest::newRow("quitMenuAction")
            << MessageKey::quitMenuAction << QStringLiteral("&Quit") << QStringLiteral("&Beenden");
        QTest::newRow("fileMenuTitle")
            << MessageKey::fileMenuTitle << QStringLiteral("&File") << QStringLiteral("&Datei");
        QTest::newRow("openMenuLabel")
            << MessageKey::openMenuLabel << QStringLiteral("Open menu") << QStringLiteral("Menü öffnen");
        QTest::newRow("backLabel") << MessageKey::backLabel << QStringLiteral("Back")
                                   << QStringLiteral("Zurück");
        // A pattern with three markers, compared unfilled. Both languages have to keep all three,
        // as a value whose marker is gone has no place in the line. The text itself supplies the
        // /s behind the third.
        QTest::newRow("uploadProgressLine")
            << MessageKey::uploadProgressLine << QStringLiteral("%1 of %2 · %3/s")
            << QStringLiteral("%1 von %2 · %3/s");
        QTest::newRow("loadSettingsFailedMessage")
            << MessageKey::loadSettingsFailedMessage << QStringLiteral("The settings could not be loaded.")
            << QStringLiteral("Die Einstellungen konnten nicht geladen werden.");
        QTest::newRow("retryButton") << MessageKey::retryButton << QStringLiteral("Try again")
                                     << QStringLiteral("Erneut versuchen");
    }
    // Creates both text classes directly, without the language choice, so a failure here is about
    // wording alone. A failed QCOMPARE leaves the function: if the English text is wrong, the
    // German one of that row is not compared.
    void catalogue() {
        QFETCH(MessageKey, key);
        QFETCH(QString, english);
        QFETCH(QString, german);
        QCOMPARE(AppLocalizationsEn().text(key), english);
        QCOMPARE(AppLocalizationsDe().text(key), german);
    }

    // Walks the keys by number, from 0 up to but not including Count. Count therefore has to stay
    // behind the last message, and each number below it needs a text in both languages. A key
    // added without a row in the table is still visited here, but just for being non-empty; its
    // exact wording needs a row.
    void everyKeyHasATextOfItsOwn() {
        const AppLocalizationsEn en;
        const AppLocalizationsDe de;
        for (int i = 0; i < static_cast<int>(MessageKey::Count); ++i) {
            QVERIFY(!en.text(static_cast<MessageKey>(i)).isEmpty());
            QVERIFY(!de.text(static_cast<MessageKey>(i)).isEmpty());
        }
    }

    void autoRetryAtTakesTheTime() {
        // Compares the whole sentence, so a marker left over or a time put in the wrong place
        // would fail.
        QCOMPARE(AppLocalizationsEn().autoRetryAt(QStringLiteral("09:05")),
                 QStringLiteral("auto retry at 09:05"));
        QCOMPARE(AppLocalizationsDe().autoRetryAt(QStringLiteral("09:05")),
                 QStringLiteral("Auto-Retry um 09:05"));
    }

    void resolution_data() {
        // An empty optional means that no choice was ever stored. The second column lists the
        // system languages in order of preference, and the third is the language code that must
        // come out.
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("expected");
        // French is not supported, so it is passed over and the next system language decides. The
        // fallback alone would have given de.
        QTest::newRow("French then English")
            << std::optional<QString>() << QStringList{"fr-FR", "en-US"} << "en";
        // With no supported language in the list, the result is German and not English. The empty
        // list in the next row ends the same way.
        QTest::newRow("French only") << std::optional<QString>() << QStringList{"fr-FR"} << "de";
        QTest::newRow("no system languages") << std::optional<QString>() << QStringList{} << "de";
        QTest::newRow("de-AT") << std::optional<QString>() << QStringList{"de-AT"} << "de";
        // The value passed has an underscore although the row's name has a hyphen, so both
        // spellings of a locale are covered by the table. The region is dropped: en_GB gives en.
        QTest::newRow("en-GB") << std::optional<QString>() << QStringList{"en_GB"} << "en";
        // A stored choice wins over the system, which by itself would have led to de.
        QTest::newRow("stored en over German system")
            << std::optional<QString>("en") << QStringList{"de-DE"} << "en";
        // An empty stored text counts as no choice. The expected en can come from nowhere but the
        // system list, as the fallback is German.
        QTest::newRow("stored empty follows system")
            << std::optional<QString>("") << QStringList{"en-US"} << "en";
        // A stored language that is not supported goes straight to German. The system list is not
        // asked, or en-US would have made this en.
        QTest::newRow("stored unsupported is German")
            << std::optional<QString>("fr") << QStringList{"en-US"} << "de";
    }
    void resolution() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QStringList, system);
        QFETCH(QString, expected);
        QCOMPARE(AppLocalizations::resolveLanguage(stored, system), expected);
    }

    void loaderRules() {
        // The language decides, not the region: Swiss German is supported because German is.
        QVERIFY(AppLocalizations::isSupported(QLocale(QStringLiteral("de_CH"))));
        QVERIFY(!AppLocalizations::isSupported(QLocale(QStringLiteral("fr_FR"))));
        // The order is part of the check, with German first. The extra parentheses keep the comma
        // inside the braces from splitting the macro's arguments.
        QCOMPARE(AppLocalizations::supportedLanguages(), (QStringList{"de", "en"}));
        // lookup() hands back the texts for the language without its region, so en_GB ends at the
        // English ones.
        QCOMPARE(AppLocalizations::lookup(QLocale(QStringLiteral("en_GB")))->languageCode(),
                 QStringLiteral("en"));
        try {
            AppLocalizations::lookup(QLocale(QStringLiteral("fr_FR")));
            // Reached when lookup() returns normally instead of throwing. QFAIL records the
            // failure and leaves the test.
            QFAIL("an unsupported language must fail");
        } catch (const std::invalid_argument& error) {
            // Compares just the start of the message, so the wording after the locale name is free
            // to change.
            QVERIFY(QByteArray(error.what())
                        .startsWith("AppLocalizations.delegate failed to load unsupported locale \"fr_FR\""));
        }
    }

    void localizerSwitchesAndNotifies() {
        // The system languages are passed in, so the test starts in English whatever the machine
        // it runs on is set to.
        Localizer localizer(QStringList{QStringLiteral("en-US")});
        QCOMPARE(localizer.languageCode(), QStringLiteral("en"));
        // The spy has to exist before the switch, since it records no earlier signals. The count
        // of 1 then belongs to this setLocale() call and also rules out a second notification.
        QSignalSpy changed(&localizer, &Localizer::changed);
        localizer.setLocale(QStringLiteral("de"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(localizer.text(MessageKey::pausedState), QStringLiteral("Pausiert"));
        // Qt's own texts for standard controls follow.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    }
};

// The application object that this macro creates is what translators are installed on. No window
// is shown, so the variant without a GUI is enough.
QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
