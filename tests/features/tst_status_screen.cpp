/*
 * Checks the words, colours and cards that the status screen shows for a given state of queue,
 * controller and settings. The text functions are called straight with made-up failures, sizes and
 * speeds, in English and German. The screen tests start a whole application in a fixture, move
 * files through the upload queue by hand or let real files run against a local HTTP service, then
 * read labels and buttons found by object name. Settings have to be stored before the application
 * starts, and a change made straight in the queue is followed by a redraw or a polling check
 * before the screen is read. Many tests save screenshots on the way, which compare nothing
 * themselves.
 */
#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "StandInServer.h"
#include "app/ControllerErrors.h"
#include "features/settings/SetupSettingsPage.h"
#include "features/status/ItemCard.h"
#include "features/status/StatusScreen.h"
#include "features/status/StatusTexts.h"
#include "features/status/ThumbnailLoader.h"
#include "l10n/AppLocalizations.h"
#include "l10n/Localizer.h"
#include "queue/UploadQueueRepository.h"
#include "shell/HomeScreen.h"
#include "support/AppFixture.h"
#include "support/FakeNetworkConditions.h"
#include "support/Screenshots.h"
#include "support/TaskResult.h"
#include "support/TempTree.h"
#include "ui/Navigator.h"
#include "ui/SymbolLabel.h"
#include "ui/Symbols.h"
#include "ui/Theme.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace std::chrono;

namespace {

// Takes a wall-clock time in the zone of the machine and turns it into an instant. Since the label
// prints local time again, 9:05 put in here comes out as "09:05" in whatever zone the tests run;
// an instant fixed in UTC would not.
TimePoint localTime(int hour, int minute) {
    const QDateTime when(QDate(2026, 12, 16), QTime(hour, minute), Qt::LocalTime);
    return TimePoint(milliseconds(when.toMSecsSinceEpoch()));
}

// Builds a queue item in memory for the pure text functions, without a repository. The defaults
// stand for a fresh item: no attempts, no retry time, no failure. A test names just the parts its
// label depends on.
UploadQueueItem item(UploadStatus status, int attempts = 0, std::optional<TimePoint> retry = std::nullopt,
                     std::optional<Failure> failure = std::nullopt) {
    UploadQueueItem i;
    // The id has the form path, size and a third number, joined by bars. The screen tests below
    // build their ids the same way, with the matching values passed to enqueue.
    i.id = QStringLiteral("/w/a.jpg|1|1");
    i.fileName = QStringLiteral("a.jpg");
    i.status = status;
    i.attempts = attempts;
    i.nextRetryAt = retry;
    // An absent failure is left unset rather than set to an empty one. The two cases differ in the
    // item, and the row "empty error counts as none" tests the second of them.
    if (failure) {
        i.setFailure(*failure);
    }
    return i;
}

// Kind Other has no words in the catalogue, so the detail given here is exactly what the label
// shows. That lets a test choose the error text freely, such as "boom".
Failure other(const QString& detail) {
    return Failure{FailureKind::Other, std::nullopt, detail};
}

// The detail equals the English catalogue text for this kind. The English rows therefore cannot
// tell which of the two was used; germanStatusLabel can, because it expects German words from this
// same failure.
const Failure kNotReady{FailureKind::FileNotReady, std::nullopt, QStringLiteral("File not ready (timeout).")};

}  // namespace

// The data tables store these types in columns that QFETCH reads back by type. The macro has to
// stand in the global namespace, which is why it comes after the anonymous namespace has been
// closed.
Q_DECLARE_METATYPE(quillmora::UploadQueueItem)
Q_DECLARE_METATYPE(std::optional<quillmora::Failure>)
Q_DECLARE_METATYPE(std::optional<quillmora::ControllerProblem>)

class TestStatusScreen : public QObject {
    Q_OBJECT

    static QLabel* label(QWidget* root, const char* name) {
        // Searches the whole tree below root, not just direct children, and gives null when no
        // QLabel has that object name. The tests use the result unchecked, so the object names in
        // the screen and here have to change together.
        return root->findChild<QLabel*>(QLatin1StringView(name));
    }
    static QWidget* widget(QWidget* root, const char* name) {
        // Same search for any widget type. Where a test casts the result statically to
        // QPushButton, the name has to belong to a real button, since the cast checks nothing.
        return root->findChild<QWidget*>(QLatin1StringView(name));
    }

    // Folder, key and link id together are enough for startWatching to succeed once the folder
    // exists. A test that wants a refusal gives a folder that is missing or cannot be reached and
    // leaves the rest as it is.
    static AppSettings complete(const QString& folder) {
        AppSettings s;
        s.watchFolder = folder;
        s.apiKey = QStringLiteral("k");
        s.linkId = QStringLiteral("ev");
        return s;
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test function. The theme is thus in place before any
    // screen is built and before its colours are looked for in style sheets.
    void initTestCase() { Theme::apply(*qApp); }

    // The rows cover the parts of the label: the state, what is known about a retry, and the
    // error. A failed item puts the error after a colon, a queued one puts it in brackets.
    void statusLabel_data() {
        QTest::addColumn<UploadQueueItem>("item");
        QTest::addColumn<QString>("english");
        QTest::newRow("auto retry with the not-ready text")
            << item(UploadStatus::Failed, 0, localTime(9, 5), kNotReady)
            << QStringLiteral("Failed (auto retry at 09:05): File not ready (timeout).");
        // Ten attempts and no retry time make the item final, so "max retries reached" takes the
        // place of the retry time that the row above shows.
        QTest::newRow("max retries with error")
            << item(UploadStatus::Failed, 10, std::nullopt, other(QStringLiteral("boom")))
            << QStringLiteral("Failed (max retries reached): boom");
        QTest::newRow("max retries without error")
            << item(UploadStatus::Failed, 10) << QStringLiteral("Failed (max retries reached)");
        // The error text has brackets and a full stop of its own, and both are kept. That gives
        // the nested ending "(timeout).)", which is expected here and not a slip of the pen.
        QTest::newRow("queued with kept error") << item(UploadStatus::Queued, 0, std::nullopt, kNotReady)
                                                << QStringLiteral("Queued (File not ready (timeout).)");
        QTest::newRow("uploading alone") << item(UploadStatus::Uploading, 1) << QStringLiteral("Uploading");
        // A failure is set, but its text is empty. The label has to be the bare "Done", with no
        // empty brackets or trailing colon.
        QTest::newRow("empty error counts as none")
            << item(UploadStatus::Done, 1, std::nullopt, other(QString())) << QStringLiteral("Done");
    }
    // Needs no application: the English catalogue is built on the spot, so the language of the
    // system plays no part in the result.
    void statusLabel() {
        QFETCH(UploadQueueItem, item);
        QFETCH(QString, english);
        QCOMPARE(StatusTexts::statusLabel(item, AppLocalizationsEn()), english);
    }

    // Every kind of failure, from the value the pipeline leaves on the item to the words on the status
    // screen, in both languages; the technical detail stays on the item and is never read to find the
    // kind. Kinds without words of their own show their detail.
    void failureKindsInBothLanguages_data() {
        // Every row carries the same detail, "technical detail". If that text turns up in a
        // result, the function fell back to the detail; if catalogue words turn up, they came from
        // the kind.
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        // An empty status stands for a failure without an HTTP answer. The German texts hold
        // umlauts as UTF-8 bytes, so they are decoded with fromUtf8 before they go into the table.
        const auto row = [](const char* name, FailureKind kind, std::optional<int> status,
                            const char* english, const char* german) {
            QTest::newRow(name) << Failure{kind, status, QStringLiteral("technical detail")}
                                << QString::fromUtf8(english) << QString::fromUtf8(german);
        };
        row("not ready", FailureKind::FileNotReady, {}, "File not ready (timeout).",
            "Datei nicht bereit (Zeitüberschreitung).");
        row("gone", FailureKind::FileGone, {}, "The file is no longer in the folder.",
            "Die Datei ist nicht mehr im Ordner.");
        row("not a regular file", FailureKind::NotARegularFile, {},
            "The file was replaced by a link or another kind of entry.",
            "Die Datei wurde durch einen Link oder einen anderen Eintrag ersetzt.");
        row("unreadable file", FailureKind::FileUnreadable, {}, "The file cannot be read (no permission).",
            "Die Datei kann nicht gelesen werden (keine Berechtigung).");
        row("missing target", FailureKind::MissingUploadTarget, {}, "Missing API key or target event.",
            "API-Schlüssel oder Ziel-Event fehlt.");
        row("unreachable", FailureKind::Unreachable, {},
            "Could not reach the API. Please check your internet connection.",
            "Keine Verbindung zur API. Bitte Internetverbindung prüfen.");
        row("key rejected", FailureKind::KeyRejected, 401, "Invalid API key. Please check your key.",
            "Ungültiger API-Schlüssel. Bitte prüfen.");
        row("too many requests", FailureKind::TooManyRequests, 429,
            "Too many requests. Please wait and try again.",
            "Zu viele Anfragen. Bitte kurz warten und erneut versuchen.");
        row("server error", FailureKind::ServerError, 503, "QuillMora server error. Please try again later.",
            "Serverfehler bei QuillMora. Bitte später erneut versuchen.");
        // Here the status is part of the sentence. The row "key disabled" further down has the
        // same 403 but other words, which shows that the kind chooses the text and the number
        // merely fills it in.
        row("refused", FailureKind::Refused, 403, "The service refused the upload (HTTP 403).",
            "Der Dienst hat den Upload abgelehnt (HTTP 403).");
        row("certificate", FailureKind::Certificate, {}, "The server's certificate could not be verified.",
            "Das Zertifikat des Servers konnte nicht geprüft werden.");
        row("redirect refused", FailureKind::RedirectRefused, {},
            "The upload was redirected in a way that is not safe and was stopped.",
            "Der Upload wurde auf unsichere Weise umgeleitet und abgebrochen.");
        row("stalled", FailureKind::Stalled, {}, "The connection stalled: the server stopped answering.",
            "Die Verbindung stockte: Der Server antwortete nicht mehr.");
        row("connection broke", FailureKind::ConnectionBroke, {}, "The connection broke off.",
            "Die Verbindung ist abgebrochen.");
        row("upload failed", FailureKind::UploadFailed, {}, "The upload failed.",
            "Der Upload ist fehlgeschlagen.");
        row("key disabled", FailureKind::KeyDisabled, 403, "The API key is disabled.",
            "Der API-Schlüssel ist deaktiviert.");
        row("left behind", FailureKind::LeftBehind, {}, "Not sent: the event was changed while it waited.",
            "Nicht gesendet: Das Event wurde gewechselt, während die Datei wartete.");
        // For this kind and the next two both languages expect the untranslated detail, because
        // the catalogue has no words for them.
        row("folder unreadable", FailureKind::FolderUnreadable, {}, "technical detail", "technical detail");
        row("folder listing failed", FailureKind::FolderListingFailed, {}, "technical detail",
            "technical detail");
        row("other", FailureKind::Other, {}, "technical detail", "technical detail");
    }
    // Checks each failure twice: first as bare text from the kind, then on a running screen, where
    // the same words have to arrive through the queue and the watching card.
    void failureKindsInBothLanguages() {
        QFETCH(Failure, failure);
        QFETCH(QString, english);
        QFETCH(QString, german);
        QCOMPARE(StatusTexts::failureText(failure, AppLocalizationsEn()), english);
        QCOMPARE(StatusTexts::failureText(failure, AppLocalizationsDe()), german);
        // A failure stored and read back keeps its kind (the stored name is stable).
        QCOMPARE(Failure::kindFromCode(Failure::code(failure.kind)), failure.kind);

        // On the status screen: the latest outcome failed while watching, so its words are the detail
        // line, before the countdown to the next try; when the network or the service was in the way,
        // the line says it waits for them.
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("de")}) {
            // Folder and application are made anew for each language, so the failed item of the
            // English round is not in the queue of the German one.
            TempTree tree;
            tree.mkdir(QStringLiteral("watch"));
            AppFixture fixture({language});
            fixture.store(complete(tree.filePath(QStringLiteral("watch"))));
            QVERIFY(fixture.startAndWait());
            AppController& controller = fixture.app->controller();
            // The inner value is the controller's answer, true when watching began. It has to be
            // on before the failure is recorded, since the card words a failure this way while
            // watching.
            QVERIFY(*wait(controller.startWatching()).value);
            UploadQueueRepository& queue = controller.queue();
            // The file is not created on disk; the queue entry alone is enough for the screen.
            // Size and third number match the id, and each later call finds the entry by exactly
            // this id.
            queue.enqueue(QStringLiteral("/w/a.jpg|1|1"), QStringLiteral("/w/a.jpg"), QStringLiteral("a.jpg"),
                          1, 1, "/w/a.jpg");
            // The entry goes through queued and uploading before it fails, in the order an upload
            // really takes, instead of jumping straight to the failure.
            queue.markQueued(QStringLiteral("/w/a.jpg|1|1"));
            queue.markUploading(QStringLiteral("/w/a.jpg|1|1"));
            queue.markFailed(QStringLiteral("/w/a.jpg|1|1"), failure);
            StatusScreen* screen = fixture.app->home().statusScreen();
            // Brings the labels up to date at once, so the next line can read them without waiting
            // for the screen to refresh by itself.
            screen->redraw();
            const QString shown = label(screen, "watchingDetail")->text();
            const auto l10n = AppLocalizations::lookup(QLocale(language));
            // Kinds that pass by themselves show a retry line instead of their own words. It is
            // built for 10 seconds and loses its last four characters, "10 s", so "retrying in 10
            // s" becomes "retrying in " and a countdown already at 9 still matches. Other kinds
            // are expected with their words and the separator before the countdown.
            const QString expected = Failure::passesByItself(failure.kind)
                                         ? StatusTexts::retryingLine(failure.kind, 10, *l10n).chopped(4)
                                     : language == QLatin1StringView("en") ? english + QStringLiteral(" · ")
                                                                           : german + QStringLiteral(" · ");
            QVERIFY2(shown.startsWith(expected), qPrintable(shown));
        }
    }

    // A subfolder that cannot be read is named in plain words, with what it means; the watch folder's
    // own access problem keeps the catalogue's text (and its "Choose folder").
    void accessProblemInPlainWords() {
        // The watch folder is passed along because the text depends on how the failure's path lies
        // to it: below it, the subfolder is named; equal to it, the problem is the watch folder's
        // own.
        const std::optional<QString> watch = QStringLiteral("/photos/gala");
        const Failure subfolder{FailureKind::FolderUnreadable, std::nullopt,
                                QStringLiteral("Directory listing failed: /photos/gala/cam2 (errno = 13)"),
                                QStringLiteral("/photos/gala/cam2")};
        // The controller's wording with "Scanner error:" and errno is given on purpose. The
        // expected sentence has neither, so it shows that the raw wording does not reach the user
        // for a subfolder.
        const ControllerProblem scannerError =
            ControllerProblem::failed(subfolder, QStringLiteral("Scanner error: ") + subfolder.detail);
        QCOMPARE(
            StatusTexts::accessProblemText(scannerError, watch, AppLocalizationsEn()),
            QStringLiteral("The subfolder /photos/gala/cam2 cannot be read: no permission. Photos in it are "
                           "not uploaded until it can be read; everything else is watched."));
        QVERIFY(
            StatusTexts::accessProblemText(scannerError, watch, AppLocalizationsDe())
                .startsWith(QStringLiteral("Der Unterordner /photos/gala/cam2 kann nicht gelesen werden")));
        QVERIFY(StatusTexts::isSubfolderProblem(subfolder, watch));
        // Only the path is changed; the detail still names cam2. That the answer turns to false
        // shows that the path field decides and the detail is not searched.
        Failure root = subfolder;
        root.path = *watch;
        QVERIFY(!StatusTexts::isSubfolderProblem(root, watch));
        // "/photos/gal" is a prefix of "/photos/gala/cam2" as a string, but not a folder above it.
        // A plain startsWith without regard to the separator would get this case wrong.
        QVERIFY(!StatusTexts::isSubfolderProblem(subfolder, QStringLiteral("/photos/gal")));
        // A refusal carries a code and no failure with a path, so there is no subfolder to name
        // and the general text is used.
        QCOMPARE(StatusTexts::accessProblemText(ControllerProblem::refused(StartRefusal::WatchFolderNoAccess),
                                                watch, AppLocalizationsEn()),
                 QStringLiteral("No access to watch folder. Please reselect the folder."));
    }

    // The failure's detail is English, yet the whole label is German. The error inside the label
    // is thus translated from its kind, not copied from the item.
    void germanStatusLabel() {
        QCOMPARE(
            StatusTexts::statusLabel(item(UploadStatus::Failed, 0, localTime(9, 5), kNotReady),
                                     AppLocalizationsDe()),
            QStringLiteral("Fehlgeschlagen (Auto-Retry um 09:05): Datei nicht bereit (Zeitüberschreitung)."));
    }

    // The answer is true for a refused watch folder and for an unreadable folder or file. Another
    // refusal, another listing failure and no problem at all give false.
    void isPermissionError_data() {
        QTest::addColumn<std::optional<ControllerProblem>>("problem");
        QTest::addColumn<bool>("expected");
        // Wraps the failure in an optional, so that these rows have the same column type as the
        // row with no problem.
        const auto failed = [](FailureKind kind) {
            return std::optional<ControllerProblem>(
                ControllerProblem::failed(Failure{kind, std::nullopt, QStringLiteral("detail")}));
        };
        QTest::newRow("absent") << std::optional<ControllerProblem>() << false;
        QTest::newRow("refused: no access")
            << std::optional<ControllerProblem>(ControllerProblem::refused(StartRefusal::WatchFolderNoAccess))
            << true;
        QTest::newRow("folder unreadable") << failed(FailureKind::FolderUnreadable) << true;
        QTest::newRow("file unreadable") << failed(FailureKind::FileUnreadable) << true;
        QTest::newRow("other listing failure") << failed(FailureKind::FolderListingFailed) << false;
        QTest::newRow("another refusal")
            << std::optional<ControllerProblem>(ControllerProblem::refused(StartRefusal::MissingSetup))
            << false;
        // The words of a text never count: only the kind does.
        QTest::newRow("text that looks like one")
            << std::optional<ControllerProblem>(ControllerProblem::failed(
                   Failure{FailureKind::Other, std::nullopt,
                           QStringLiteral("PathAccessException: operation not permitted")}))
            << false;
    }
    void isPermissionError() {
        QFETCH(std::optional<ControllerProblem>, problem);
        QFETCH(bool, expected);
        QCOMPARE(StatusTexts::isPermissionError(problem), expected);
    }

    // Covers the three sources of the text in turn: no problem gives an empty string, a refusal
    // gives its catalogue text, and a failure gives the words of its kind or, without any, the
    // controller's wording.
    void localizedControllerError() {
        const AppLocalizationsEn en;
        QCOMPARE(StatusTexts::localizedControllerError(std::nullopt, en), QString());
        QCOMPARE(StatusTexts::localizedControllerError(
                     ControllerProblem::refused(StartRefusal::WatchFolderNoAccess), en),
                 QStringLiteral("No access to watch folder. Please reselect the folder."));
        QCOMPARE(StatusTexts::localizedControllerError(
                     ControllerProblem::refused(StartRefusal::NoFileTypesSelected), AppLocalizationsDe()),
                 QStringLiteral("Keine Dateitypen ausgewählt."));
        // A failure without words of its own is shown as the controller worded it; one with words in them.
        const Failure listing{FailureKind::FolderListingFailed, std::nullopt, QStringLiteral("x")};
        // The second argument is the controller's own wording. It is expected in place of the bare
        // detail "x", so a fallback here keeps the "Scanner error:" in front.
        QCOMPARE(StatusTexts::localizedControllerError(
                     ControllerProblem::failed(listing, QStringLiteral("Scanner error: x")), en),
                 QStringLiteral("Scanner error: x"));
        // No wording is passed this time and the detail is technical. The kind has catalogue
        // words, so the German sentence is expected and the detail stays out of sight.
        const Failure rejected{FailureKind::KeyRejected, 401, QStringLiteral("ServiceRequestError …")};
        QCOMPARE(
            StatusTexts::localizedControllerError(ControllerProblem::failed(rejected), AppLocalizationsDe()),
            QStringLiteral("Ungültiger API-Schlüssel. Bitte prüfen."));
        // The text form keeps the refusal's code.
        QCOMPARE(ControllerProblem::refused(StartRefusal::MissingSetup).text(),
                 QStringLiteral("err_missing_setup"));
    }

    void emptyQueueAndTheSetupCard_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("de") << "de";
    }
    // No settings are stored before the start, so folder and key are missing. That is what brings
    // up the setup card in place of the watching card.
    void emptyQueueAndTheSetupCard() {
        QFETCH(QString, language);
        AppFixture fixture({language});
        QVERIFY(fixture.startAndWait());
        StatusScreen* screen = fixture.app->home().statusScreen();
        screen->redraw();
        QVERIFY(widget(screen, "setupCard")->isVisible());
        QVERIFY(!widget(screen, "watchingCard")->isVisible());
        QVERIFY(widget(screen, "noUploadsCard")->isVisible());
        QVERIFY(!widget(screen, "retryFailedButton")->isVisible());
        const QString zero = language == QLatin1StringView("de") ? QStringLiteral("Eingereiht: 0")
                                                                 : QStringLiteral("Queued: 0");
        // The first chip counts queued files and is shown even at zero, with its number after the
        // translated word.
        QCOMPARE(label(screen, "counterChip0")->text(), zero);
        // Compares just the last three characters, ": 0", so that one line serves both languages.
        // A count of 10 would end in "10" and fail.
        QCOMPARE(label(screen, "counterChip3")->text().right(3), QStringLiteral(": 0"));
        Screenshots::save(fixture.app.get(), QStringLiteral("status_setup_card_%1").arg(language));
        // Sends a real mouse click through Qt's event handling, so a hidden or disabled button
        // would not react as it should and the check below would fail.
        QTest::mouseClick(static_cast<QPushButton*>(widget(screen, "setupAction")), Qt::LeftButton);
        // The page may open after the click has returned, so the top of the navigator is polled.
        // The cast gives null as long as another page is on top.
        QTRY_VERIFY(qobject_cast<SetupSettingsPage*>(fixture.app->navigator().top()));
    }

    // A real refusal: the watch folder's path cannot even be looked at (a symbolic link loop), which is
    // "no access", not "missing". The card says so in the catalogue's words and offers a new folder.
    void accessErrorCardChoosesAFolderAndGoesAway() {
        TempTree tree;
        // The link points to its own path. Looking up "loop/watch" then follows it round until the
        // system gives up with a loop error, which differs from the error for a path that does not
        // exist.
        tree.symlink(tree.filePath(QStringLiteral("loop")), QStringLiteral("loop"));
        AppFixture fixture({QStringLiteral("en")});
        fixture.store(complete(tree.filePath(QStringLiteral("loop/watch"))));
        QVERIFY(fixture.startAndWait());
        AppController& controller = fixture.app->controller();
        StatusScreen* screen = fixture.app->home().statusScreen();
        // Watching is started by the button, so the refusal takes the same way to the screen as it
        // does for a user.
        QTest::mouseClick(static_cast<QPushButton*>(widget(screen, "watchingAction")), Qt::LeftButton);
        QTRY_COMPARE(controller.lastError(), QString(controller_errors::kWatchFolderNoAccess));
        screen->redraw();
        QVERIFY(widget(screen, "accessErrorCard")->isVisible());
        const QLabel* text = nullptr;
        // The card holds other labels beside the message, and the message carries the property
        // "error". The loop keeps the last label that has it; if there is none, the pointer stays
        // null and the check below reports that.
        for (QLabel* l : widget(screen, "accessErrorCard")->findChildren<QLabel*>()) {
            text = l->property("error").toBool() ? l : text;
        }
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("No access to watch folder. Please reselect the folder."));
        Screenshots::save(fixture.app.get(), QStringLiteral("status_access_error_en"));
        tree.mkdir(QStringLiteral("chosen"));
        // The button asks the picker for a folder, so the answer has to be in place before the
        // click.
        fixture.picker->answer = tree.filePath(QStringLiteral("chosen"));
        QTest::mouseClick(static_cast<QPushButton*>(widget(screen, "chooseFolderButton")), Qt::LeftButton);
        // Choosing a folder is handled outside the click itself, so the test polls until the
        // controller has dropped its error before it looks at the card.
        QTRY_VERIFY(!controller.lastError());
        screen->redraw();
        QVERIFY(!widget(screen, "accessErrorCard")->isVisible());
        QCOMPARE(controller.settings().watchFolder, tree.filePath(QStringLiteral("chosen")));
        // The earlier Start was refused, and a new folder does not repeat it: the screen stays
        // paused until the user presses Start again.
        QCOMPARE(label(screen, "watchingState")->text(), QStringLiteral("Paused"));
        QVERIFY(!controller.isWatching());
    }

    // A keychain that cannot be read at start: the screen says why the key is missing and tries again.
    void unreadableKeychainIsSaidWithTryAgain() {
        AppFixture fixture({QStringLiteral("en")});
        AppSettings stored = complete(QDir::tempPath());
        // The settings, key included, are stored while the credential store still works; it is
        // made to fail just afterwards. The order matters, because the retry at the end has to
        // find a key to read.
        fixture.store(stored);
        fixture.credentials->failAll = true;
        // The start itself succeeds in spite of the failing store. An unreadable key leads to a
        // card on the screen, not to an application that does not come up.
        QVERIFY(fixture.startAndWait());
        StatusScreen* screen = fixture.app->home().statusScreen();
        screen->redraw();
        QVERIFY(widget(screen, "keychainCard")->isVisible());
        QCOMPARE(label(screen, "keychainText")->text(),
                 QStringLiteral("The API key could not be read from the system keychain (it may be locked or "
                                "unavailable)."));
        Screenshots::save(fixture.app.get(), QStringLiteral("status_keychain_en"));
        fixture.credentials->failAll = false;  // unlocked meanwhile
        QTest::mouseClick(static_cast<QPushButton*>(widget(screen, "keychainRetryButton")), Qt::LeftButton);
        // The key is read again after the click. Once it is there, the controller's settings have
        // a value and the card has no reason left to be shown.
        QTRY_VERIFY(fixture.app->controller().settings().apiKey.has_value());
        screen->redraw();
        QVERIFY(!widget(screen, "keychainCard")->isVisible());
    }

    // Start and Pause as a user presses them: the state line and its colour follow.
    void startAndPauseClicksShowTheStateInItsColour() {
        TempTree tree;
        tree.mkdir(QStringLiteral("watch"));
        AppFixture fixture({QStringLiteral("en")});
        fixture.store(complete(tree.filePath(QStringLiteral("watch"))));
        QVERIFY(fixture.startAndWait());
        StatusScreen* screen = fixture.app->home().statusScreen();
        // One and the same button serves for Start and Pause and changes its text. The pointer is
        // therefore kept through the whole test and used for both clicks.
        auto* action = static_cast<QPushButton*>(widget(screen, "watchingAction"));
        QCOMPARE(action->text(), QStringLiteral("Start"));
        QTest::mouseClick(action, Qt::LeftButton);
        QTRY_COMPARE(label(screen, "watchingState")->text(), QStringLiteral("Watching"));
        // The style sheet holds the colour as text, so its name, such as "#rrggbb", is looked for
        // inside it. This leaves the rest of the style free to change.
        QVERIFY(label(screen, "watchingState")->styleSheet().contains(Theme::watching().name()));
        QCOMPARE(action->text(), QStringLiteral("Pause"));
        QTest::mouseClick(action, Qt::LeftButton);
        QTRY_COMPARE(label(screen, "watchingState")->text(), QStringLiteral("Paused"));
        QVERIFY(label(screen, "watchingState")->styleSheet().contains(Theme::stopped().name()));
        QVERIFY(!fixture.app->controller().isWatching());
    }

    // The watching card says plainly what is going on: why Start was refused, that a pause waits for
    // the running upload, that uploads are failing and when the next try comes, and which folder.
    // The card's first line says at a glance whether the photos are at the service: files to go (with
    // the time left once uploads have gone), waiting for the service, all there, paused.
    void safeLineSaysWhetherThePhotosAreThere_data() {
        // Some texts are whole lines and some just parts. Those for time to go and for waiting
        // stop before the number that varies, "inTheWay" is the end of a row's detail, and the
        // others are compared in full.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("toGo");
        QTest::addColumn<QString>("toGoWithTime");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("allThere");
        QTest::addColumn<QString>("paused");
        QTest::addColumn<QString>("inTheWay");
        QTest::newRow("en") << "en"
                            << "2 files to go"
                            << "1 file to go · about "
                            << "Waiting for QuillMora — 1 file waits, next try in "
                            << "All 2 files are at QuillMora"
                            << "Paused — 1 file waits"
                            << "QuillMora cannot be reached";
        QTest::newRow("de") << "de"
                            << "2 Dateien ausstehend"
                            << "1 Datei ausstehend · etwa "
                            << "Warten auf QuillMora — 1 Datei wartet, nächster Versuch in "
                            << "Alle 2 Dateien sind bei QuillMora"
                            << "Pausiert — 1 Datei wartet"
                            << "QuillMora ist nicht erreichbar";
    }
    void safeLineSaysWhetherThePhotosAreThere() {
        QFETCH(QString, language);
        QFETCH(QString, toGo);
        QFETCH(QString, toGoWithTime);
        QFETCH(QString, waiting);
        QFETCH(QString, allThere);
        QFETCH(QString, paused);
        QFETCH(QString, inTheWay);
        TempTree tree;
        tree.mkdir(QStringLiteral("watch"));
        AppFixture fixture({language});
        fixture.store(complete(tree.filePath(QStringLiteral("watch"))));
        QVERIFY(fixture.startAndWait());
        AppController& controller = fixture.app->controller();
        StatusScreen* screen = fixture.app->home().statusScreen();
        QVERIFY(*wait(controller.startWatching()).value);
        QLabel* line = label(screen, "watchingTitle");
        UploadQueueRepository& queue = controller.queue();
        // The target that both uploads are marked done with; just the event part is given, without
        // a second part.
        const UploadTarget gala{QStringLiteral("gala"), std::nullopt};
        const auto shot = [&](const char* name) {
            Screenshots::saveInBothSchemes(
                fixture.app.get(), QStringLiteral("safe_line_%1").arg(QLatin1StringView(name)), language);
        };
        // Two files enter the queue. With "/w/a.jpg" as path, mid(3) drops "/w/" and leaves
        // "a.jpg" as the name, and the id becomes "/w/a.jpg|1|1", which the calls below spell out.
        for (const char* name : {"a", "b"}) {
            const QString path = QStringLiteral("/w/%1.jpg").arg(QLatin1StringView(name));
            queue.enqueue(path + QStringLiteral("|1|1"), path, path.mid(3), 1, 1, path.toUtf8());
            queue.markQueued(path + QStringLiteral("|1|1"));
        }
        screen->redraw();
        // Compared in full, which also proves that no time is given as long as nothing has been
        // uploaded.
        QCOMPARE(line->text(), toGo);
        queue.markUploading(QStringLiteral("/w/a.jpg|1|1"));
        // One of two files is done, so one is left, and there is now a finished upload to estimate
        // from. The line therefore gains its "about" part, whose value is left open.
        queue.markDone(QStringLiteral("/w/a.jpg|1|1"), gala);
        screen->redraw();
        QVERIFY2(line->text().startsWith(toGoWithTime), qPrintable(line->text()));
        shot("to_go");
        queue.markUploading(QStringLiteral("/w/b.jpg|1|1"));
        // An unreachable service is a kind that passes by itself. The line has to turn to waiting,
        // whereas a refused upload would count as failing.
        queue.markFailed(QStringLiteral("/w/b.jpg|1|1"), Failure{FailureKind::Unreachable, std::nullopt,
                                                                 QStringLiteral("Could not connect")});
        screen->redraw();
        QVERIFY2(line->text().startsWith(waiting), qPrintable(line->text()));
        QVERIFY(!line->styleSheet().contains(Theme::failed().name()));  // waiting is not failing
        // Its row too: the state's own words, drawn as waiting, with what is in the way.
        ItemCard* row = nullptr;
        // Cards that are not on show are passed over, and the id picks the row of the file that
        // has just failed. Without a match the pointer stays null and the next check stops the
        // test.
        for (ItemCard* card : screen->findChildren<ItemCard*>()) {
            if (card->isVisible() && card->itemId() == QStringLiteral("/w/b.jpg|1|1")) {
                row = card;
            }
        }
        QVERIFY(row);
        QLabel* rowState = row->findChild<QLabel*>(QStringLiteral("itemState"));
        QVERIFY(!rowState->styleSheet().contains(Theme::failed().name()));
        QVERIFY(rowState->styleSheet().contains(Theme::queued().name()));
        // The detail may begin with other facts, such as the size, so just its ending is compared
        // with the reason.
        QVERIFY2(row->findChild<QLabel*>(QStringLiteral("itemDetail"))->text().endsWith(inTheWay),
                 qPrintable(row->findChild<QLabel*>(QStringLiteral("itemDetail"))->text()));
        shot("waiting");
        // The file leaves its wait and then takes the same steps as a first try: queued,
        // uploading, done.
        queue.retryWaitingNow();
        queue.markQueued(QStringLiteral("/w/b.jpg|1|1"));
        queue.markUploading(QStringLiteral("/w/b.jpg|1|1"));
        queue.markDone(QStringLiteral("/w/b.jpg|1|1"), gala);
        screen->redraw();
        // The count is of finished files, a.jpg and b.jpg. That b.jpg failed once in between does
        // not show any more.
        QCOMPARE(line->text(), allThere);
        QVERIFY(line->styleSheet().contains(Theme::watching().name()));
        shot("all_there");
        // Pausing comes before the third file is added, so it stays untouched. The line then
        // counts one waiting file; the two finished ones are left out.
        QVERIFY(wait(controller.pauseWatching()).ok());
        queue.enqueue(QStringLiteral("/w/c.jpg|1|1"), QStringLiteral("/w/c.jpg"), QStringLiteral("c.jpg"), 1,
                      1, "/w/c.jpg");
        screen->redraw();
        QCOMPARE(line->text(), paused);
        shot("paused");
    }

    // Behind a captive portal or on a metered connection, the card says what waits and why.
    void theCardSaysWhatTheNetworkHoldsBack_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("captive");
        QTest::addColumn<QString>("videos");
        QTest::addColumn<QString>("all");
        QTest::newRow("en")
            << "en"
            << "Sign in to the venue's Wi-Fi — the network asks for a sign-in before uploads can "
               "go through"
            << "On a metered connection: photos go, videos wait until the connection is not "
               "metered"
            << "On a metered connection: uploads wait until the connection is not metered";
        QTest::newRow("de")
            << "de"
            << "Im WLAN des Veranstaltungsorts anmelden – das Netz verlangt eine Anmeldung, bevor "
               "Uploads durchgehen"
            << "Getaktete Verbindung: Fotos gehen, Videos warten, bis die Verbindung nicht mehr "
               "getaktet ist"
            << "Getaktete Verbindung: Uploads warten, bis die Verbindung nicht mehr getaktet ist";
    }
    void theCardSaysWhatTheNetworkHoldsBack() {
        QFETCH(QString, language);
        QFETCH(QString, captive);
        QFETCH(QString, videos);
        QFETCH(QString, all);
        TempTree tree;
        tree.mkdir(QStringLiteral("watch"));
        AppFixture fixture({language});
        fixture.store(complete(tree.filePath(QStringLiteral("watch"))));
        QVERIFY(fixture.startAndWait());
        AppController& controller = fixture.app->controller();
        // The controller shares ownership of this object, and the test keeps its own pointer to
        // it. That way the conditions can be changed while the controller is watching.
        auto network = std::make_shared<FakeNetworkConditions>();
        controller.setNetworkConditions(network);
        QVERIFY(*wait(controller.startWatching()).value);
        StatusScreen* screen = fixture.app->home().statusScreen();
        QLabel* detail = label(screen, "watchingDetail");

        // The first argument says that the connection is metered, the second that a sign-in page
        // stands in the way, as the cases below show.
        network->set(false, true);
        screen->redraw();
        QCOMPARE(detail->text(), captive);
        // Waiting for a sign-in is not marked as an error: nothing has failed, so the line must
        // not take on the look of a failure.
        QVERIFY(!detail->property("error").toBool());
        Screenshots::saveInBothSchemes(fixture.app.get(), QStringLiteral("status_captive_portal"), language);

        network->set(true, false);  // metered, and uploads go as usual: nothing to say
        screen->redraw();
        // With the policy as it was stored, a metered connection holds nothing back, so the card
        // falls back to naming the folder. The path itself is temporary, hence the check of the
        // beginning alone.
        QVERIFY(detail->text().startsWith(language == QLatin1StringView("en") ? QStringLiteral("Folder: ")
                                                                              : QStringLiteral("Ordner: ")));
        // Starts from the controller's present settings, so that saving changes the policy and
        // nothing else. The same copy is used again below with a stricter policy.
        AppSettings settings = controller.settings();
        settings.meteredPolicy = MeteredPolicy::Photos;
        QVERIFY(outcome(controller.saveSettings(settings)));
        screen->redraw();
        QCOMPARE(detail->text(), videos);
        Screenshots::saveInBothSchemes(fixture.app.get(), QStringLiteral("status_metered"), language);
        settings.meteredPolicy = MeteredPolicy::Pause;
        QVERIFY(outcome(controller.saveSettings(settings)));
        screen->redraw();
        QCOMPARE(detail->text(), all);
        network->set(false, false);
        screen->redraw();
        // The policy still says pause, yet nothing is held back once the connection is not
        // metered. Policy and network have to come together before uploads wait.
        QVERIFY(controller.networkWait() == AppController::NetworkWait::None);
    }

    void watchingCardSaysWhatIsGoingOn_data() {
        // The columns after the language are the expected texts of the steps in the test below.
        // "nextTry" holds both the reason and the countdown, "folder" is just the beginning of its
        // line.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("pausing");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("nextTry");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("retrying");
        QTest::newRow("en") << "en"
                            << "Watch folder does not exist."
                            << "Pausing — finishing the current upload"
                            << "Watching — uploads are failing"
                            << "The service refused the upload (HTTP 403). · Next try in 10 s"
                            << "Folder: "
                            << "Watching — uploads are waiting for QuillMora"
                            << "Can't reach QuillMora — retrying in 10 s";
        QTest::newRow("de") << "de"
                            << "Überwachter Ordner existiert nicht."
                            << "Wird pausiert – der laufende Upload wird noch beendet"
                            << "Überwacht – Uploads schlagen fehl"
                            << "Der Dienst hat den Upload abgelehnt (HTTP 403). · Nächster Versuch in 10 s"
                            << "Ordner: "
                            << "Überwacht – Uploads warten auf QuillMora"
                            << "QuillMora nicht erreichbar – neuer Versuch in 10 s";
    }
    // Leads one application through its states in a fixed order: refused, pausing, failing,
    // waiting, working again. Each step builds on the queue entries the earlier ones left behind,
    // so the steps cannot be swapped freely.
    void watchingCardSaysWhatIsGoingOn() {
        QFETCH(QString, language);
        QFETCH(QString, refused);
        QFETCH(QString, pausing);
        QFETCH(QString, failing);
        QFETCH(QString, nextTry);
        QFETCH(QString, folder);
        QFETCH(QString, waiting);
        QFETCH(QString, retrying);
        TempTree tree;
        AppFixture fixture({language});
        fixture.store(complete(tree.filePath(QStringLiteral("watch"))));  // not made yet
        QVERIFY(fixture.startAndWait());
        AppController& controller = fixture.app->controller();
        StatusScreen* screen = fixture.app->home().statusScreen();
        QLabel* detail = label(screen, "watchingDetail");

        // A refused start finishes normally with the value false. The reason is not in the result
        // but in the controller, from where the card takes it.
        QVERIFY(!*wait(controller.startWatching()).value);
        screen->redraw();
        QCOMPARE(detail->text(), refused);
        QVERIFY(detail->property("error").toBool());
        Screenshots::save(fixture.app.get(), QStringLiteral("status_refused_") + language);

        // Paused while an upload still runs.
        tree.mkdir(QStringLiteral("watch"));
        UploadQueueRepository& queue = controller.queue();
        queue.enqueue(QStringLiteral("/w/a.jpg|1|1"), QStringLiteral("/w/a.jpg"), QStringLiteral("a.jpg"), 1,
                      1, "/w/a.jpg");
        queue.markQueued(QStringLiteral("/w/a.jpg|1|1"));
        // Nothing is being watched at this point, but an upload is marked as running. This pair is
        // what the screen words as pausing, so no real upload has to be caught in the act.
        queue.markUploading(QStringLiteral("/w/a.jpg|1|1"));
        screen->redraw();
        QCOMPARE(label(screen, "watchingState")->text(), pausing);

        // Watching, but the latest upload failed: red, with the reason and a countdown to the retry.
        QVERIFY(*wait(controller.startWatching()).value);
        // A refusal with 403 does not pass by itself, so it turns the state to failing. Watching
        // was switched on first; otherwise the card would still speak of the pause.
        queue.markFailed(
            QStringLiteral("/w/a.jpg|1|1"),
            Failure{FailureKind::Refused, 403, QStringLiteral("ServiceRequestError [bad response]")});
        screen->redraw();
        QCOMPARE(label(screen, "watchingState")->text(), failing);
        // Glyphs are graphics to a screen reader, never a private-use character to spell.
        for (QLabel* glyph : screen->findChildren<QLabel*>()) {
            // Hidden symbols and empty ones have nothing a screen reader could come across, so the
            // check is limited to glyphs that are on show.
            if (glyph->isVisible() && qobject_cast<SymbolLabel*>(glyph) && !glyph->text().isEmpty()) {
                QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(glyph);
                QCOMPARE(seen->role(), QAccessible::Graphic);
                QVERIFY(!seen->text(QAccessible::Name).contains(glyph->text()));
            }
        }
        // The card's accessible name joins state and detail with a full stop and a space. Ten
        // characters of the detail are enough, "The servic" in English and "Der Dienst" in German,
        // and they leave out the countdown.
        QVERIFY2(widget(screen, "watchingCard")
                     ->accessibleName()
                     .contains(failing + QStringLiteral(". ") + nextTry.left(10)),
                 qPrintable(widget(screen, "watchingCard")->accessibleName()));
        QVERIFY(label(screen, "watchingState")->styleSheet().contains(Theme::failed().name()));
        // Compared in full, with the 10 seconds. This counts on the redraw having followed the
        // failure at once, before the countdown could move on.
        QCOMPARE(detail->text(), nextTry);
        Screenshots::save(fixture.app.get(), QStringLiteral("status_failing_") + language);

        // The service out of reach: waiting, in the waiting colour, not failing; the countdown is the
        // soonest try.
        queue.enqueue(QStringLiteral("/w/c.jpg|1|1"), QStringLiteral("/w/c.jpg"), QStringLiteral("c.jpg"), 1,
                      1, "/w/c.jpg");
        queue.markQueued(QStringLiteral("/w/c.jpg|1|1"));
        queue.markUploading(QStringLiteral("/w/c.jpg|1|1"));
        // The first file is still failed with its 403. The state turns to waiting all the same,
        // because it follows the latest outcome and not the worst one in the queue.
        queue.markFailed(QStringLiteral("/w/c.jpg|1|1"),
                         Failure{FailureKind::Unreachable, std::nullopt, QStringLiteral("refused")});
        screen->redraw();
        QCOMPARE(label(screen, "watchingState")->text(), waiting);
        QVERIFY(label(screen, "watchingState")->styleSheet().contains(Theme::queued().name()));
        // The countdown runs to the retry of the first file, which failed a little earlier, so a
        // second may have gone by. Cutting four characters removes "10 s", and "9 s" is put in its
        // place as the other allowed reading.
        QVERIFY2(detail->text() == retrying || detail->text() == retrying.chopped(4) + QStringLiteral("9 s"),
                 qPrintable(detail->text()));
        QVERIFY(!detail->property("error").toBool());
        Screenshots::saveInBothSchemes(fixture.app.get(), QStringLiteral("status_retrying"), language);

        // Once an upload goes through again: green, and where the photos come from.
        queue.enqueue(QStringLiteral("/w/b.jpg|1|1"), QStringLiteral("/w/b.jpg"), QStringLiteral("b.jpg"), 1,
                      1, "/w/b.jpg");
        queue.markQueued(QStringLiteral("/w/b.jpg|1|1"));
        queue.markUploading(QStringLiteral("/w/b.jpg|1|1"));
        // Two files are still failed when this one goes through. The card turns green
        // nevertheless, again because the latest outcome decides.
        queue.markDone(QStringLiteral("/w/b.jpg|1|1"));
        screen->redraw();
        QVERIFY(label(screen, "watchingState")->styleSheet().contains(Theme::watching().name()));
        QVERIFY2(detail->text().startsWith(folder), qPrintable(detail->text()));
        QVERIFY(!detail->property("error").toBool());
        QVERIFY(widget(screen, "openFolderButton")->isVisible());
    }

    // One row per file: versions replaced while the file was being written fold into its row, which says
    // so; each row tells the size and where the file goes.
    void recentListFoldsVersionsAndTellsSizeAndTarget() {
        TempTree tree;
        tree.mkdir(QStringLiteral("watch"));
        AppFixture fixture({QStringLiteral("en")});
        fixture.store(complete(tree.filePath(QStringLiteral("watch"))));
        QVERIFY(fixture.startAndWait());
        UploadQueueRepository& queue = fixture.app->controller().queue();
        // The target holds the ids and the two strings after it the names meant for people. The
        // rows are expected to show "Summer Gala › Party", not "gala" and "party".
        const UploadDestination gala{UploadTarget{QStringLiteral("gala"), QStringLiteral("party")},
                                     QStringLiteral("Summer Gala"), QStringLiteral("Party")};
        // This file is queued and finished before the other one is touched, so it is the older
        // entry and belongs in the second row.
        queue.enqueue(QStringLiteral("/w/b.jpg|2048|1"), QStringLiteral("/w/b.jpg"), QStringLiteral("b.jpg"),
                      2048, 1, "/w/b.jpg", gala);
        queue.markQueued(QStringLiteral("/w/b.jpg|2048|1"));
        queue.markUploading(QStringLiteral("/w/b.jpg|2048|1"));
        queue.markDone(QStringLiteral("/w/b.jpg|2048|1"), gala.target);
        // Three entries with one path but different sizes, and so with different ids, as a scan
        // finds them while a file grows. They have to share one row, which shows the last size:
        // 3,500,000 / 1,048,576 gives 3.34 MiB.
        for (int size : {1000, 2000, 3'500'000}) {
            queue.enqueue(QStringLiteral("/w/a.jpg|%1|1").arg(size), QStringLiteral("/w/a.jpg"),
                          QStringLiteral("a.jpg"), size, 1, "/w/a.jpg", gala);
        }
        StatusScreen* screen = fixture.app->home().statusScreen();
        screen->redraw();
        QList<ItemCard*> rows;
        for (ItemCard* card : screen->findChildren<ItemCard*>()) {
            // isVisibleTo asks whether the card is hidden within the screen, whether or not the
            // screen itself is on show at the moment. Hidden cards are thus left out of the count.
            if (card->isVisibleTo(screen)) {
                rows << card;
            }
        }
        QCOMPARE(rows.size(), 2);
        const auto text = [](ItemCard* card, const char* name) {
            return card->findChild<QLabel*>(QLatin1StringView(name))->text();
        };
        // The newest file comes first. Its last entry was enqueued but not marked queued, which
        // the row words as still being written.
        QCOMPARE(text(rows[0], "itemState"), QStringLiteral("Being written…"));
        QCOMPARE(text(rows[0], "itemDetail"), QStringLiteral("3.34 MiB · Summer Gala › Party"));
        QCOMPARE(text(rows[1], "itemState"), QStringLiteral("Done"));
        // 2048 bytes are exactly 2 KiB and appear as "2.00 KiB". Three digits are shown, however
        // round the value is.
        QCOMPARE(text(rows[1], "itemDetail"), QStringLiteral("2.00 KiB · Summer Gala › Party"));
        QVERIFY(rows[0]->accessibleName().startsWith(QStringLiteral("a.jpg: Being written…")));
        Screenshots::save(fixture.app.get(), QStringLiteral("status_recent_rows_en"));

        // "Problems only" leaves the failed rows.
        queue.enqueue(QStringLiteral("/w/c.jpg|4096|1"), QStringLiteral("/w/c.jpg"), QStringLiteral("c.jpg"),
                      4096, 1, "/w/c.jpg", gala);
        queue.markQueued(QStringLiteral("/w/c.jpg|4096|1"));
        queue.markUploading(QStringLiteral("/w/c.jpg|4096|1"));
        queue.markFailed(QStringLiteral("/w/c.jpg|4096|1"),
                         Failure{FailureKind::Refused, 403, QStringLiteral("no")});
        // The button is a switch: the first click hides the rows without a problem, the second
        // brings them back.
        auto* filter = screen->findChild<QPushButton*>(QStringLiteral("problemsOnlyButton"));
        QCOMPARE(filter->text(), QStringLiteral("Problems only"));
        const auto shown = [screen] {
            QStringList ids;
            for (ItemCard* card : screen->findChildren<ItemCard*>()) {
                if (card->isVisibleTo(screen)) {
                    ids << card->itemId();
                }
            }
            return ids;
        };
        screen->redraw();
        // Six calls to enqueue have been made by now, counting the repeats: five entries, but
        // three files and therefore three rows.
        QCOMPARE(shown().size(), 3);
        filter->click();
        screen->redraw();
        QCOMPARE(shown(), QStringList{QStringLiteral("/w/c.jpg|4096|1")});
        Screenshots::save(fixture.app.get(), QStringLiteral("status_problems_only_en"));
        filter->click();
        screen->redraw();
        QCOMPARE(shown().size(), 3);
    }

    // A photo sent as a smaller copy says so beside the size that went; a photo whose copy could not be
    // made offers its original, which then goes; a photo rated below the picks says it was not picked.
    void copyRowsSayWhatWentAndOfferTheOriginal_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("webDetail");
        QTest::addColumn<QString>("largeDetail");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("notPicked");
        QTest::addColumn<QString>("dontSend");
        QTest::newRow("en") << "en" << QStringLiteral("812 KiB web size")
                            << QStringLiteral("2.50 MiB large size") << QStringLiteral("Send original")
                            << QStringLiteral("Not picked") << QStringLiteral("Don't send");
        QTest::newRow("de") << "de" << QStringLiteral("812 KiB Webgröße")
                            << QStringLiteral("2,50 MiB Großformat") << QStringLiteral("Original senden")
                            << QStringLiteral("Nicht ausgewählt") << QStringLiteral("Nicht senden");
    }
    void copyRowsSayWhatWentAndOfferTheOriginal() {
        QFETCH(QString, language);
        QFETCH(QString, webDetail);
        QFETCH(QString, largeDetail);
        QFETCH(QString, button);
        QFETCH(QString, notPicked);
        QFETCH(QString, dontSend);
        TempTree tree;
        tree.mkdir(QStringLiteral("watch"));
        AppFixture fixture({language});
        fixture.store(complete(tree.filePath(QStringLiteral("watch"))));
        QVERIFY(fixture.startAndWait());
        UploadQueueRepository& queue = fixture.app->controller().queue();
        // Puts a file into the queue, already in state queued, and marks it as sent in a smaller
        // copy. The entry keeps its original size of 9,000,000 bytes, while the row has to show
        // the bytes of the copy.
        const auto sent = [&queue](const QString& name, int longSide, qint64 bytes) {
            const QString id = QStringLiteral("/w/%1|9000000|1").arg(name);
            queue.enqueue(id, QStringLiteral("/w/") + name, name, 9'000'000, 1, {}, std::nullopt,
                          UploadStatus::Queued);
            queue.markUploading(id);
            queue.markDone(id, UploadTarget{QStringLiteral("gala"), std::nullopt}, QByteArray(32, 'd'),
                           UploadQueueRepository::SentCopy{longSide, bytes});
        };
        // A long side of 2048 is worded as web size and one of 3840 as large size. The sizes are
        // exact: 812 times 1024 bytes give 812 KiB, and 2,621,440 / 1,048,576 gives 2.50 MiB.
        sent(QStringLiteral("web.jpg"), 2048, 812 * 1024);
        sent(QStringLiteral("large.jpg"), 3840, 2'621'440);
        const QString broken = QStringLiteral("/w/broken.jpg|9000000|1");
        queue.enqueue(broken, QStringLiteral("/w/broken.jpg"), QStringLiteral("broken.jpg"), 9'000'000, 1, {},
                      std::nullopt, UploadStatus::Queued);
        queue.markUploading(broken);
        // The kind of the failure is what makes this row offer the original: the copy could not be
        // made, but the file itself may still go.
        queue.markFailed(broken, Failure::plain(FailureKind::CopyNotMade), false);
        const QString blink = QStringLiteral("/w/blink.jpg|9000000|1");
        queue.enqueue(blink, QStringLiteral("/w/blink.jpg"), QStringLiteral("blink.jpg"), 9'000'000, 1, {},
                      std::nullopt, UploadStatus::Queued);
        queue.markNotPicked(blink);
        // The hold is switched on just around held.jpg and off again afterwards. The row still
        // offers "Don't send" when it is read later, so a file keeps the hold it was queued with.
        queue.setHold(std::chrono::seconds(60));
        const QString held = QStringLiteral("/w/held.jpg|9000000|1");
        queue.enqueue(held, QStringLiteral("/w/held.jpg"), QStringLiteral("held.jpg"), 9'000'000, 1);
        queue.markQueued(held);
        queue.setHold(std::chrono::seconds(0));
        StatusScreen* screen = fixture.app->home().statusScreen();
        screen->redraw();
        QHash<QString, ItemCard*> rows;
        for (ItemCard* card : screen->findChildren<ItemCard*>()) {
            if (card->isVisibleTo(screen)) {
                // The part of the id before the first bar is the path, so "/w/web.jpg|9000000|1"
                // is filed under "/w/web.jpg". The checks below can then name a row by its path
                // alone.
                rows.insert(card->itemId().section(QLatin1Char('|'), 0, 0), card);
            }
        }
        // A path without a row would give a null card here, so it has to be asked for files that
        // have been queued above.
        const auto detail = [&rows](const char* path) {
            return rows.value(QLatin1StringView(path))
                ->findChild<QLabel*>(QStringLiteral("itemDetail"))
                ->text();
        };
        QCOMPARE(detail("/w/web.jpg"), webDetail);
        QCOMPARE(rows.value(QStringLiteral("/w/blink.jpg"))->stateText(), notPicked);
        QCOMPARE(screen->findChild<QWidget*>(QStringLiteral("counterChip5"))->isVisibleTo(screen), true);
        QCOMPARE(detail("/w/large.jpg"), largeDetail);
        // The same button serves different offers from row to row: its text is "Send original" on
        // one and "Don't send" on another, and on a file that has gone it is hidden.
        const auto offer = [&rows](const char* path) {
            return rows.value(QLatin1StringView(path))
                ->findChild<QPushButton*>(QStringLiteral("itemActionButton"));
        };
        QVERIFY(!offer("/w/web.jpg")->isVisibleTo(screen));
        QCOMPARE(offer("/w/held.jpg")->text(), dontSend);
        QPushButton* original = offer("/w/broken.jpg");
        QVERIFY(original->isVisibleTo(screen));
        QCOMPARE(original->text(), button);
        QTest::qWait(50);  // the rows' layout settles
        Screenshots::saveInBothSchemes(fixture.app.get(), QStringLiteral("status_copy_rows"), language);
        original->click();
        // The state after the click is left open, since the file may be in any later one. What
        // counts is that it has left the failed state and, as checked next, that it is marked to
        // go as the original.
        QTRY_VERIFY(queue.item(broken)->status != UploadStatus::Failed);
        QVERIFY(queue.item(broken)->sendOriginal);
        offer("/w/held.jpg")->click();
        // Read without polling: taking a held file out of the queue has to be complete when the
        // click returns.
        QVERIFY(queue.item(held)->status == UploadStatus::NotSent);
    }

    // A photo's row shows its picture, turned as the camera said (Exif orientation) and cropped square,
    // once a worker has decoded it; a video's row its symbol.
    void photoRowsShowTheirPictureTurnedAsShot() {
        TempTree tree;
        tree.mkdir(QStringLiteral("watch"));
        // The picture is twice as wide as high, with a red left and a blue right half. A quarter
        // turn clockwise puts red above blue, so the colours show both whether it was turned and
        // in which direction.
        QImage shot(200, 100, QImage::Format_RGB32);
        shot.fill(Qt::blue);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                shot.setPixel(x, y, qRgb(255, 0, 0));  // the left half red
            }
        }
        const QString path = tree.filePath(QStringLiteral("watch/turned.jpg"));
        QImageWriter writer(path, "jpeg");
        // The writer records the turn in the file's metadata and leaves the pixels as they are. A
        // decoder that ignores the orientation would find red on the left instead of on top.
        writer.setTransformation(QImageIOHandler::TransformationRotate90);  // the camera was held upright
        QVERIFY(writer.write(shot));
        // Turned, the picture measures 100 by 200. The middle square, rows 50 to 150, is half red
        // and half blue, so at 48 pixels the border lies near row 24. A square cut from the top
        // would be red throughout.
        const QImage thumb = ThumbnailLoader::decode(path, 48);
        QCOMPARE(thumb.size(), QSize(48, 48));
        // JPEG does not keep colours exactly, so limits are used instead of equal values, and the
        // points are taken well away from the border in the middle.
        QVERIFY(qRed(thumb.pixel(24, 4)) > 200 && qBlue(thumb.pixel(24, 4)) < 60);    // red on top
        QVERIFY(qBlue(thumb.pixel(24, 43)) > 200 && qRed(thumb.pixel(24, 43)) < 60);  // blue below
        // A file that is not there gives a null image, which the caller can test for, and no
        // error.
        QVERIFY(ThumbnailLoader::decode(tree.filePath(QStringLiteral("watch/none.jpg")), 48).isNull());

        AppFixture fixture({QStringLiteral("en")});
        fixture.store(complete(tree.filePath(QStringLiteral("watch"))));
        QVERIFY(fixture.startAndWait());
        UploadQueueRepository& queue = fixture.app->controller().queue();
        // The ids are plain words here, which shows that the queue treats an id as a bare key. The
        // photo is a real file, because its picture has to be decoded.
        queue.enqueue(QStringLiteral("photo"), path, QStringLiteral("turned.jpg"), QFileInfo(path).size(), 1);
        // The clip is not on disk at all. Its row needs no more than the name to show the symbol
        // for a video.
        queue.enqueue(QStringLiteral("video"), tree.filePath(QStringLiteral("watch/clip.mp4")),
                      QStringLiteral("clip.mp4"), 5000, 1);
        StatusScreen* screen = fixture.app->home().statusScreen();
        screen->redraw();
        // Looks the row up anew on each call, because the screen may rebuild or reuse its cards
        // between two polls. It gives null as long as no visible row has the id.
        const auto thumbOf = [screen](const QString& id) -> QLabel* {
            for (ItemCard* card : screen->findChildren<ItemCard*>()) {
                if (card->isVisibleTo(screen) && card->itemId() == id) {
                    return card->findChild<QLabel*>(QStringLiteral("itemThumbnail"));
                }
            }
            return nullptr;
        };
        // The first redraw just sets the decoding going; the picture arrives later through the
        // event loop, which this check keeps running. The null test comes first, as a row may not
        // be there yet.
        QTRY_VERIFY(thumbOf(QStringLiteral("photo")) && !thumbOf(QStringLiteral("photo"))->pixmap().isNull());
        // The size is compared in device-independent pixels, so the check also holds on a display
        // with scaling, where the pixmap has more real pixels.
        QCOMPARE(thumbOf(QStringLiteral("photo"))->pixmap().deviceIndependentSize().toSize(), QSize(48, 48));
        QCOMPARE(thumbOf(QStringLiteral("video"))->text(), QString(QChar(Symbols::kMovie)));
        Screenshots::saveInBothSchemes(fixture.app.get(), QStringLiteral("status_thumbnails"),
                                       QStringLiteral("en"));
        // The language is switched in the running application, so the German pictures need no
        // second start and no second decoding.
        fixture.app->localizer().setLocale(QStringLiteral("de"));
        screen->redraw();
        Screenshots::saveInBothSchemes(fixture.app.get(), QStringLiteral("status_thumbnails"),
                                       QStringLiteral("de"));
    }

    // Photos of kinds the app does not take are said on the watching card, with their extensions.
    void otherKindsAreSaid_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("en") << "en"
                            << "3 files of other kinds are not uploaded: .HEIC, .NEF";
        QTest::newRow("de") << "de"
                            << "3 Dateien anderer Art werden nicht hochgeladen: .HEIC, .NEF";
    }
    void otherKindsAreSaid() {
        QFETCH(QString, language);
        QFETCH(QString, line);
        TempTree tree;
        // Two files of one kind and one of another: the line counts three files but names each
        // extension once. ".HEIC" comes before ".NEF", although the latter was written first.
        tree.write(QStringLiteral("watch/DSC_0001.NEF"), 2048);
        tree.write(QStringLiteral("watch/DSC_0002.NEF"), 2048);
        tree.write(QStringLiteral("watch/IMG_0003.HEIC"), 2048);
        AppFixture fixture({language});
        fixture.store(complete(tree.filePath(QStringLiteral("watch"))));
        QVERIFY(fixture.startAndWait());
        StatusScreen* screen = fixture.app->home().statusScreen();
        // Before watching begins nobody has looked into the folder, so there is nothing to tell
        // and the line is hidden.
        QVERIFY(!label(screen, "otherKindsLine")->isVisibleTo(screen));
        QVERIFY(*wait(fixture.app->controller().startWatching()).value);
        // There is no redraw here: the scan runs on after the start has returned, and the screen
        // has to take up its result by itself.
        QTRY_COMPARE(label(screen, "otherKindsLine")->text(), line);
        QVERIFY(label(screen, "otherKindsLine")->isVisibleTo(screen));
        Screenshots::save(fixture.app.get(), QStringLiteral("status_other_kinds_") + language);
    }

    // Files found at Start are counted on a card with one action; names are shown as plain text.
    void skippedFilesCardAndPlainTextNames_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");
        QTest::newRow("en")
            << "en"
            << "2 files in the folder were not uploaded: they were there before watching began."
            << "Upload 2 files";
        QTest::newRow("de")
            << "de"
            << "2 Dateien im Ordner wurden nicht hochgeladen: Sie waren schon da, bevor die Überwachung "
               "begann."
            << "2 Dateien hochladen";
    }
    void skippedFilesCardAndPlainTextNames() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, button);
        TempTree tree;
        // The name contains markup on purpose. A label that guesses its format would take it for
        // rich text and show bold letters instead of the real file name.
        tree.write(QStringLiteral("watch/<b>bold<b>.jpg"), 5000);
        tree.write(QStringLiteral("watch/second.jpg"), 5000);
        AppFixture fixture({language});
        fixture.store(complete(tree.filePath(QStringLiteral("watch"))));
        QVERIFY(fixture.startAndWait());
        AppController& controller = fixture.app->controller();
        QVERIFY(*wait(controller.startWatching()).value);
        // Both files were in the folder before the start, so they are counted as skipped and not
        // queued. The count comes from the first scan, hence the polling.
        QTRY_COMPARE(controller.skippedFileCount(), 2);
        StatusScreen* screen = fixture.app->home().statusScreen();
        screen->redraw();
        QVERIFY(widget(screen, "skippedFilesCard")->isVisible());
        QCOMPARE(label(screen, "skippedFilesText")->text(), text);
        QCOMPARE(static_cast<QPushButton*>(widget(screen, "uploadSkippedButton"))->text(), button);
        Screenshots::save(fixture.app.get(), QStringLiteral("status_skipped_files_") + language);
        QTest::mouseClick(static_cast<QPushButton*>(widget(screen, "uploadSkippedButton")), Qt::LeftButton);
        QTRY_COMPARE(controller.skippedFileCount(), 0);
        // After the click each file may be waiting, on its way or already failed, depending on
        // timing. The sum of these states has to be two, whatever the moment of the check.
        QTRY_VERIFY(controller.counters().queued + controller.counters().uploading +
                        controller.counters().failed ==
                    2);
        screen->redraw();
        QVERIFY(!widget(screen, "skippedFilesCard")->isVisible());
        bool shownPlain = false;
        // Finds the label that shows the name unchanged and asks for its format. If no label has
        // that text, the flag stays false and the check fails too.
        for (QLabel* name : screen->findChildren<QLabel*>()) {
            if (name->text() == QStringLiteral("<b>bold<b>.jpg")) {
                shownPlain = name->textFormat() == Qt::PlainText;
            }
        }
        QVERIFY(shownPlain);
        QVERIFY(wait(controller.pauseWatching()).ok());
    }

    void twentyFiveItemsShowTheNewestTwenty() {
        AppFixture fixture({QStringLiteral("en")});
        QVERIFY(fixture.startAndWait());
        UploadQueueRepository& queue = fixture.app->controller().queue();
        // The ids run from id0, the oldest, to id24, the newest. The order of the rows can thus be
        // read from the numbers.
        for (int i = 0; i < 25; ++i) {
            queue.enqueue(QStringLiteral("id%1").arg(i), QStringLiteral("/w/f%1.jpg").arg(i),
                          QStringLiteral("f%1.jpg").arg(i), 2048, 1);
            QTest::qWait(2);  // distinct update times
        }
        StatusScreen* screen = fixture.app->home().statusScreen();
        // The counter covers the whole queue, so it has to say 25 even though fewer rows are
        // shown. Polling for it also gives the screen time to refresh by itself.
        QTRY_COMPARE(label(screen, "counterChip0")->text(), QStringLiteral("Queued: 25"));
        QList<ItemCard*> shown;
        for (ItemCard* card : screen->findChildren<ItemCard*>()) {
            if (card->isVisible()) {
                shown << card;
            }
        }
        QCOMPARE(shown.size(), 20);
        // Newest first and twenty rows: from id24 down to id5, since 24 - 19 = 5. The entries id0
        // to id4 are in the queue but not on the screen.
        QCOMPARE(shown.first()->itemId(), QStringLiteral("id24"));
        QCOMPARE(shown.last()->itemId(), QStringLiteral("id5"));
        QVERIFY(!widget(screen, "noUploadsCard")->isVisible());
    }

    void allFourStatesWithLiveProgress_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("de") << "de";
    }
    void allFourStatesWithLiveProgress() {
        QFETCH(QString, language);
        TempTree tree;
        tree.mkdir(QStringLiteral("watch"));
        standin::StandInServer::Options options;
        options.discard = true;
        standin::StandInServer service(options);
        // The service has to be running before the fixture is made, because its address is passed
        // to the application there.
        QVERIFY(service.start() > 0);
        AppFixture fixture({language}, QUrl(QString::fromStdString(service.baseUrl())));
        AppSettings settings = complete(tree.filePath(QStringLiteral("watch")));
        settings.apiKey = QStringLiteral("demo-key");
        fixture.store(settings);
        QVERIFY(fixture.startAndWait());
        AppController& controller = fixture.app->controller();
        QVERIFY(*wait(controller.startWatching()).value);
        // Files that the first scan finds count as skipped and are not uploaded, so the test files
        // must not appear before that scan is over.
        QTest::qWait(2500);  // the baseline scan
        // One request for an upload address is to be answered with a server error. Of the two
        // small files written next, one then ends as failed and the other as done.
        standin::StandInRule reject;
        reject.pathPrefix = "/getuploadurl";
        reject.status = 500;
        reject.body = R"({"error":"Internal error"})";
        service.addRule(reject);
        // Together, the first to fail: its retry, 10 s later, must not come before the screen is checked.
        tree.write(QStringLiteral("watch/IMG_0001.jpg"), 4000);
        // One second is taken off the modification time, so that the two files, written right
        // after one another, have a clear order with this one as the earlier.
        tree.setModified(QStringLiteral("watch/IMG_0001.jpg"), QDateTime::currentSecsSinceEpoch() - 1);
        tree.write(QStringLiteral("watch/IMG_0002.jpg"), 4000);
        QTRY_COMPARE_WITH_TIMEOUT(controller.counters().failed, 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(controller.counters().done, 1, 10000);
        // The rule is added after the small file has gone, so that it slows down the clip alone.
        // At 1,000,000 bytes a second its 12,000,000 bytes take about 12 seconds, long enough to
        // look at the screen meanwhile.
        standin::StandInRule slow;
        slow.method = "PUT";
        slow.pathPrefix = "/upload/";
        slow.throttleBytesPerSecond = 1'000'000;
        service.addRule(slow);
        tree.write(QStringLiteral("watch/CLIP_0003.mp4"), 12'000'000);
        QTRY_COMPARE_WITH_TIMEOUT(controller.counters().uploading, 1, 15000);
        // Written while the clip is on its way, this file has to wait. With it the queue holds one
        // file in each of the four states: done, failed, uploading and queued.
        tree.write(QStringLiteral("watch/IMG_0004.jpg"), 4000);
        QTRY_COMPARE_WITH_TIMEOUT(controller.counters().queued, 1, 10000);
        // At the limited pace this point comes after more than a second, late enough for a speed
        // to have been measured. The first test guards against the moment when no upload is
        // running.
        QTRY_VERIFY(controller.currentUpload() && controller.currentUpload()->sentBytes > 1'100'000);
        StatusScreen* screen = fixture.app->home().statusScreen();
        screen->redraw();
        QVERIFY(widget(screen, "retryFailedButton")->isVisible());
        QVERIFY(widget(screen, "watchingCard")->isVisible());
        // The running upload's sizes, speed and time left, and what the queue still holds, in the
        // language's notation.
        const bool de = language == QLatin1StringView("de");
        // Several rows may have a progress line, but one upload runs. The visible line is taken;
        // if there were none, the text would stay empty and not match the pattern.
        QString line;
        for (const QLabel* label : screen->findChildren<QLabel*>(QStringLiteral("progressLine"))) {
            line = label->isVisible() ? label->text() : line;
        }
        // Percentage, sent bytes, speed and time vary from run to run, so just their form is
        // checked. The total is fixed: 12,000,000 / 1,048,576 gives 11.4 MiB, with a comma in
        // German.
        const QRegularExpression shape(
            de ? QStringLiteral(
                     "^\\d+ % · [\\d,]+ MiB von 11,4 MiB · [\\d,]+ (KiB|MiB)/s · noch etwa \\d+ s$")
               : QStringLiteral(
                     "^\\d+ % · [\\d.]+ MiB of 11.4 MiB · [\\d.]+ (KiB|MiB)/s · about \\d+ s left$"));
        QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
        // Counts two files, the running clip and the queued photo. The title checked below says
        // three, because it also includes the failed photo that is still to be tried again.
        const QString totals = screen->findChild<QLabel*>(QStringLiteral("queueTotals"))->text();
        QVERIFY2(totals.startsWith(de ? QStringLiteral("Noch 2 Dateien hochzuladen, ")
                                      : QStringLiteral("2 files still to upload, ")),
                 qPrintable(totals));
        // The whole queue's time at the running file's pace, not at that of the small file done before.
        const QString safe = screen->findChild<QLabel*>(QStringLiteral("watchingTitle"))->text();
        // The pattern accepts seconds and no minutes. Less than 11,000,000 bytes of the clip are
        // left at 1,000,000 a second, so an estimate at its pace stays near 11 seconds.
        QVERIFY2(QRegularExpression(de ? QStringLiteral("^3 Dateien ausstehend · etwa \\d+ s$")
                                       : QStringLiteral("^3 files to go · about \\d+ s$"))
                     .match(safe)
                     .hasMatch(),
                 qPrintable(safe));
        Screenshots::save(fixture.app.get(), QStringLiteral("status_all_states_%1").arg(language));
        // "Pause now" beside "Pause" while a file goes: the upload stops, the file waits in the queue.
        auto* pauseNow = screen->findChild<QPushButton*>(QStringLiteral("pauseNowButton"));
        QVERIFY(pauseNow->isVisible());
        QTest::mouseClick(pauseNow, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(controller.counters().uploading, 0, 5000);
        QVERIFY(!controller.isWatching());
        // The clip goes back to the queue and joins the photo that was waiting there, which makes
        // two. Stopping an upload this way does not count as a failure.
        QCOMPARE(controller.counters().queued, 2);
        screen->redraw();
        QVERIFY(!pauseNow->isVisible());
        // Takes the application down while the service and the folder are still there. The screen
        // and its widgets go with it, so no pointer to them may be used after this line.
        fixture.app.reset();
    }

    // The rows show three digits wherever there is a fraction to show: two decimals below ten, one
    // below a hundred, none from there on. The units are powers of 1024 and the decimal sign
    // follows the language.
    void dataSizes_data() {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << 999.0 << "en"
                               << "999 B";
        // 1,032,511 / 1024 would be 1008 KiB, with four digits. The text moves on to the next unit
        // before 1024 is reached and gives 0,98 MiB.
        QTest::newRow("just under a MiB") << 1'032'511.0 << "de"
                                          << "0,98 MiB";
        QTest::newRow("KiB") << 20'480.0 << "en"
                             << "20.0 KiB";
        QTest::newRow("MiB") << 6'291'456.0 << "en"
                             << "6.00 MiB";
        // 250 is a whole number of three digits, so there is no decimal sign, whereas 3.2 GiB in
        // the next row is filled up to "3,20".
        QTest::newRow("hundreds") << 250.0 * 1024 * 1024 << "de"
                                  << "250 MiB";
        QTest::newRow("GiB") << 3.2 * 1024 * 1024 * 1024 << "de"
                             << "3,20 GiB";
    }
    void dataSizes() {
        QFETCH(double, bytes);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QCOMPARE(StatusTexts::dataSize(bytes, language), text);
    }

    // The total is 10 MiB in every row, set in the test function. The rows vary what has been
    // sent, the speed and whether the upload has stalled.
    void progressLines_data() {
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("stalled");
        QTest::addColumn<QString>("line");
        // Without a speed no time left can be worked out, so both parts are left out and the line
        // ends after the sizes.
        QTest::newRow("no speed yet") << qint64(0) << 0.0 << false << "0 B of 10.0 MiB";
        // 5 MiB are left at 1 MiB a second, which makes 5 seconds.
        QTest::newRow("seconds left") << qint64(5 * 1024 * 1024) << 1024.0 * 1024 << false
                                      << "5.00 MiB of 10.0 MiB · 1.00 MiB/s · about 5 s left";
        // 10 MiB are 10,240 KiB; at 20 KiB a second that is 512 seconds, or 8.5 minutes, shown as
        // 9.
        QTest::newRow("minutes left")
            << qint64(0) << 20.0 * 1024 << false << "0 B of 10.0 MiB · 20.0 KiB/s · about 9 min left";
        // The speed is zero here as in the first row; the flag alone makes the difference between
        // an upload that has just begun and one that stands still.
        QTest::newRow("stalled") << qint64(1024) << 0.0 << true
                                 << "1.00 KiB of 10.0 MiB · stalled, no data moving";
    }
    void progressLines() {
        QFETCH(qint64, sent);
        QFETCH(double, speed);
        QFETCH(bool, stalled);
        QFETCH(QString, line);
        QCOMPARE(StatusTexts::progressLine(sent, 10 * 1024 * 1024, speed, stalled, AppLocalizationsEn()),
                 line);
    }

    void noFileTypesCodeShowsNothing() {
        AppFixture fixture({QStringLiteral("en")});
        QVERIFY(fixture.startAndWait());
        // Writes the problem straight into the controller through the reference that problem()
        // returns, without going through a start. Nothing tells the screen about it, so the redraw
        // below is what makes it look.
        const_cast<std::optional<ControllerProblem>&>(fixture.app->controller().problem()) =
            ControllerProblem::refused(StartRefusal::NoFileTypesSelected);
        StatusScreen* screen = fixture.app->home().statusScreen();
        screen->redraw();
        QVERIFY(!widget(screen, "accessErrorCard")->isVisible());
        for (QLabel* l : screen->findChildren<QLabel*>()) {
            // A label passes if it is hidden or does not contain the words. The search goes
            // through the whole screen, so the message cannot turn up in another place than the
            // card either.
            QVERIFY(!l->isVisible() || !l->text().contains(QStringLiteral("No file types")));
        }
    }
};

// Provides main with the application object that widgets need and runs the private slots as tests.
// The class is declared in a .cpp file, so the generated moc code has to be included after it.
QTEST_MAIN(TestStatusScreen)
#include "tst_status_screen.moc"
