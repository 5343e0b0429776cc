
/*
 * Runs the whole application window against fake stores and checks what a user would see: the
 * start, tray, notifications, quit question, settings pages, activity log and exported list. A
 * test usually stores settings in an AppFixture, starts it, then clicks widgets found by object
 * name or pushes items through the upload queue by hand. It then compares texts, signals and
 * stored values, waiting with QTRY where the answer comes through the event loop. The theme
 * belongs to the whole process, so tests that switch it put the light one back. Many tests also
 * save screenshots on the way.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/ActivityLog.h"
#include "app/AppController.h"
#include "app/ControllerErrors.h"
#include "features/activity/ActivityPage.h"
#include "features/settings/LanguageSettingsPage.h"
#include "features/settings/SettingsPage.h"
#include "features/settings/UploadOptionsPage.h"
#include "features/status/StatusScreen.h"
#include "l10n/Localizer.h"
#include "ports/DesktopNotifier.h"
#include "queue/UploadQueueDatabase.h"
#include "queue/UploadQueueRepository.h"
#include "shell/HomeScreen.h"
#include "shell/TrayPresence.h"
#include "support/AppFixture.h"
#include "support/Contrast.h"
#include "support/FilesCannotGrow.h"
#include "support/Screenshots.h"
#include "support/TaskResult.h"
#include "support/TempTree.h"
#include "ui/Drawer.h"
#include "ui/Navigator.h"
#include "ui/SchemeFollower.h"
#include "ui/Theme.h"

using namespace quillmora;
using namespace quillmora::test;

class TestHomeShell : public QObject {
    Q_OBJECT

    static QString text(QWidget* root, const char* name) {
        // A missing label gives a readable text instead of a null pointer, so the comparison fails
        // with the label's name in its message rather than crashing the run.
        auto* label = root->findChild<QLabel*>(QLatin1StringView(name));
        return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1StringView(name));
    }

    // A complete setup on a folder of the tree.
    static AppSettings readyToWatch(const TempTree& tree) {
        // The folder is really created, since watching reports a missing one as a problem. The
        // tree has to outlive the fixture that uses these settings, so the tests declare it first.
        tree.mkdir(QStringLiteral("watch"));
        AppSettings s;
        s.watchFolder = tree.filePath(QStringLiteral("watch"));
        s.apiKey = QStringLiteral("k");
        s.linkId = QStringLiteral("ev");
        return s;
    }

private Q_SLOTS:
    // Runs once before all tests. Later tests that apply a dark scheme restore the light one
    // through a scope guard, so the order of tests does not matter.
    void initTestCase() { Theme::apply(*qApp); }

    void progressUntilLoadedThenTheFrameInTheStoredLanguage() {
        AppFixture fixture({QStringLiteral("en-US")});
        AppSettings stored;
        stored.languageCode = QStringLiteral("de");
        // The settings must be in the store before start(), because the language is taken from
        // there. The system language is English, so German texts prove that the stored choice
        // wins.
        fixture.store(stored);
        fixture.start();
        auto* progress = fixture.app->findChild<QWidget*>(QStringLiteral("startupProgress"));
        // Checked straight after start(), before the event loop has had a chance to finish the
        // load: the progress is visible and the frame exists but is hidden.
        QVERIFY(progress && progress->isVisible());
        QVERIFY(!fixture.app->findChild<QWidget*>(QStringLiteral("homeFrame"))->isVisible());
        Screenshots::save(fixture.app.get(), QStringLiteral("home_loading"));
        QTRY_VERIFY(fixture.app->findChild<QWidget*>(QStringLiteral("homeFrame"))->isVisible());
        QCOMPARE(fixture.app->localizer().languageCode(), QStringLiteral("de"));
        QCOMPARE(text(fixture.app.get(), "watchingState"), QStringLiteral("Pausiert"));
        QCOMPARE(text(fixture.app.get(), "appBarTitle"), QStringLiteral("QuillMora Folder Uploader"));
    }

    // The tray menu drives the app as the window does, in the user's language; its mark follows the state.
    // Each state has a shape of its own, not a colour only: drawn in grey, no two marks look alike.
    void trayMarksDifferByShape() {
        using Mark = TrayPresence::Mark;
        const QList<Mark> marks{Mark::AllSafe, Mark::Uploading, Mark::Paused, Mark::Waiting, Mark::Failed};
        QPixmap plain(64, 64);
        // A plain dark base icon adds no white of its own, so the white left after the threshold
        // below comes from the mark.
        plain.fill(QColor(0x30, 0x30, 0x30));
        const QIcon base(plain);
        // The marks side by side, 64 pixels each, saved as a picture for a person to look at. The
        // comparison does not use it.
        QImage strip(64 * marks.size(), 64, QImage::Format_ARGB32);
        strip.fill(Qt::transparent);
        QPainter painter(&strip);
        QList<QImage> greys;
        for (qsizetype i = 0; i < marks.size(); ++i) {
            const QPixmap icon = TrayPresence::markedIcon(base, marks[i]);
            painter.drawPixmap(static_cast<int>(64 * i), 0, icon);
            // Only what is white in the badge: the glyph.
            QImage glyph = icon.toImage().copy(28, 28, 34, 34).convertToFormat(QImage::Format_Grayscale8);
            for (int y = 0; y < glyph.height(); ++y) {
                uchar* line = glyph.scanLine(y);
                for (int x = 0; x < glyph.width(); ++x) {
                    // Anything not brighter than 200 becomes black. This drops the badge's colour
                    // and soft edges, so two marks that differ in colour alone would end up as the
                    // same picture.
                    line[x] = line[x] > 200 ? 255 : 0;
                }
            }
            greys << glyph;
        }
        // The painter has to let go of the image before it is saved.
        painter.end();
        const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        strip.save(folder + QStringLiteral("/tray_marks.png"));
        // Each pair is compared once, since j starts after i: five marks give ten pairs.
        for (qsizetype i = 0; i < greys.size(); ++i) {
            for (qsizetype j = i + 1; j < greys.size(); ++j) {
                int differing = 0;
                for (int y = 0; y < greys[i].height(); ++y) {
                    for (int x = 0; x < greys[i].width(); ++x) {
                        differing += greys[i].pixel(x, y) != greys[j].pixel(x, y) ? 1 : 0;
                    }
                }
                // A glyph picture has 34 x 34 = 1156 pixels. More than 40 of them must differ, so
                // a few stray edge pixels are not enough to pass as another shape.
                QVERIFY2(differing > 40, qPrintable(QStringLiteral("marks %1 and %2").arg(i).arg(j)));
            }
        }
    }

    void trayMenuStartsPausesRetriesAndQuits() {
        TempTree tree;
        AppFixture fixture({QStringLiteral("de")});
        fixture.store(readyToWatch(tree));
        QVERIFY(fixture.startAndWait());
        TrayPresence& tray = fixture.app->tray();
        // Sets the tray's presence by hand, so the result does not depend on whether the machine
        // running the test has one.
        tray.setAvailable(true);
        auto action = [&](const char* name) {
            return tray.menu()->findChild<QAction*>(QLatin1StringView(name));
        };
        QCOMPARE(action("trayOpen")->text(), QStringLiteral("QuillMora Folder Uploader öffnen"));
        // One action serves both ways: it reads as start while paused and as pause while watching.
        // Retry stays disabled as long as nothing has failed.
        QCOMPARE(action("trayToggle")->text(), QStringLiteral("Starten"));
        QVERIFY(!action("trayRetry")->isEnabled());
        QCOMPARE(tray.stateColour(), Theme::stopped());
        QCOMPARE(tray.mark(), TrayPresence::Mark::Paused);

        action("trayToggle")->trigger();
        // Triggering the action only begins the start, so the state and then the menu text are
        // waited for. The colour and mark checked next go with the same change.
        QTRY_VERIFY(fixture.app->controller().isWatching());
        QTRY_COMPARE(action("trayToggle")->text(), QStringLiteral("Pausieren"));
        QCOMPARE(tray.stateColour(), Theme::watching());
        QCOMPARE(tray.mark(), TrayPresence::Mark::AllSafe);
        QVERIFY(action("trayPauseHalfHour")->isVisible());
        QCOMPARE(action("trayPauseHour")->text(), QStringLiteral("1 Std. pausieren"));
        QVERIFY2(tray.toolTip().endsWith(QStringLiteral("Überwacht")), qPrintable(tray.toolTip()));

        UploadQueueRepository& queue = fixture.app->controller().queue();
        // A file outside the watch folder: a retried item waits for it to settle (0.8 s at least), so the
        // retry's effect is seen before any outcome of its upload. A missing file could fail again within
        // the click when the worker's look answers at once.
        const QString path = tree.write(QStringLiteral("elsewhere/a.jpg"), 1);
        const QString id = path + QStringLiteral("|1|1");
        queue.enqueue(id, path, QStringLiteral("a.jpg"), 1, 1);
        // The item is walked through the states a real upload passes, queued, uploading, failed,
        // so the tray sees the same changes without a service being involved.
        queue.markQueued(id);
        queue.markUploading(id);
        queue.markFailed(id, Failure{FailureKind::Other, std::nullopt, QStringLiteral("boom")});
        QTRY_VERIFY(action("trayRetry")->isEnabled());
        QCOMPARE(tray.stateColour(), Theme::failed());
        QCOMPARE(tray.mark(), TrayPresence::Mark::Failed);
        action("trayRetry")->trigger();
        // Read directly after the click with no waiting: the retry has to take the item out of the
        // failed state before trigger() returns.
        QVERIFY(!fixture.app->controller().hasFailedUploads());

        QSignalSpy open(&tray, &TrayPresence::openRequested);
        QSignalSpy quit(&tray, &TrayPresence::quitRequested);
        // The two entries only have to emit one signal each; the spies count them.
        action("trayOpen")->trigger();
        action("trayQuit")->trigger();
        QCOMPARE(open.size(), 1);
        QCOMPARE(quit.size(), 1);

        action("trayToggle")->trigger();
        QTRY_VERIFY(!fixture.app->controller().isWatching());
    }

    // The desktop hears of an upload that failed for good, and once of a burst that went through; not
    // of a lone photo, a deleted file, or what was there before the start.
    void notificationsSayWhatNeedsTheUser() {
        TempTree tree;
        AppFixture fixture({QStringLiteral("en")});
        fixture.store(readyToWatch(tree));
        QVERIFY(fixture.startAndWait());
        TrayPresence& tray = fixture.app->tray();
        QSignalSpy said(&tray, &TrayPresence::notified);
        tray.setAvailable(true);
        UploadQueueRepository& queue = fixture.app->controller().queue();
        // Takes one file from arrival to its end. Failures pass false as the third argument of
        // markFailed, unlike the other tests in this class, which leave it out; the 403 case below
        // is then announced as failed for good.
        auto finish = [&](const QString& name, bool ok, const Failure& error = {}) {
            const QString id = QStringLiteral("/w/%1|1|1").arg(name);
            queue.enqueue(id, QStringLiteral("/w/") + name, name, 1, 1, "/w/" + name.toUtf8());
            queue.markQueued(id);
            queue.markUploading(id);
            if (ok) {
                queue.markDone(id);
            } else {
                queue.markFailed(id, error, false);
            }
        };
        finish(QStringLiteral("lone.jpg"), true);
        finish(QStringLiteral("deleted.jpg"), false, Failure::plain(FailureKind::FileGone));
        // Lets pending reactions run first. Without this the count could be 0 merely because the
        // tray had not looked yet.
        QCoreApplication::processEvents();
        QCOMPARE(said.size(), 0);

        finish(QStringLiteral("broken.jpg"), false,
               Failure{FailureKind::Refused, 403,
                       QStringLiteral("ServiceRequestError [bad response]: The "
                                      "service answered with status code 403")});
        // The notification is worded from the failure's kind and its code 403. The technical text
        // handed over with the failure does not appear in it.
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.at(0).at(0).toString(), QStringLiteral("Upload failed for good"));
        QCOMPARE(
            said.at(0).at(1).toString(),
            QStringLiteral("broken.jpg: The service refused the upload (HTTP 403). Retry it from the status "
                           "screen or the tray menu."));

        // All three are enqueued before the first one is finished, so the queue does not run empty
        // in between and they count as one burst. Finished one by one they would look like lone
        // photos, as lone.jpg did above.
        for (int i = 0; i < 3; ++i) {
            const QString id = QStringLiteral("/w/b%1.jpg|1|1").arg(i);
            queue.enqueue(id, QStringLiteral("/w/b%1.jpg").arg(i), QStringLiteral("b%1.jpg").arg(i), 1, 1,
                          QByteArray("/w/b") + QByteArray::number(i) + ".jpg");
        }
        for (int i = 0; i < 3; ++i) {
            const QString id = QStringLiteral("/w/b%1.jpg|1|1").arg(i);
            queue.markQueued(id);
            queue.markUploading(id);
            queue.markDone(id);
        }
        // One more notification for three files, so the total goes from 1 to 2.
        QTRY_COMPARE(said.size(), 2);
        QCOMPARE(said.at(1).at(1).toString(),
                 QStringLiteral("3 files uploaded to ev."));  // the event by name
    }

    // Desktops without a tray (GNOME's default) still show notifications: they go to the desktop's
    // notification service, and through the tray only where that service is missing.
    void notificationsReachTheDesktopWithoutATray() {
        // Stands in for the desktop's notification service. With serviceMissing set it calls the
        // fallback instead of recording, which is how a notifier says that it could not show the
        // message.
        struct RecordingNotifier : DesktopNotifier {
            QStringList titles;
            bool serviceMissing = false;
            void show(const QString& title, const QString&, std::function<void()> fallback) override {
                if (serviceMissing) {
                    fallback();
                } else {
                    titles << title;
                }
            }
        };
        TempTree tree;
        AppFixture fixture({QStringLiteral("en")});
        fixture.store(readyToWatch(tree));
        QVERIFY(fixture.startAndWait());
        TrayPresence& tray = fixture.app->tray();
        auto notifier = std::make_shared<RecordingNotifier>();
        tray.setNotifier(notifier);
        tray.setAvailable(false);
        QSignalSpy said(&tray, &TrayPresence::notified);
        tray.notify(QStringLiteral("Upload failed for good"), QStringLiteral("a.jpg"));
        // Without a tray the message goes to the notifier, and the notified signal is emitted as
        // well.
        QCOMPARE(notifier->titles, QStringList{QStringLiteral("Upload failed for good")});
        QCOMPARE(said.size(), 1);
        notifier->serviceMissing = true;  // and no tray either: nothing to show it, nothing breaks
        tray.notify(QStringLiteral("Upload failed for good"), QStringLiteral("b.jpg"));
        // The list still holds only the first title: the second call went to the fallback and was
        // not recorded.
        QCOMPARE(notifier->titles.size(), 1);
    }

    // New files held back a moment are said once as they come, with "Don't send", which takes them back.
    void heldFilesAreSaidWithAButtonThatTakesThemBack() {
        // Keeps the button's label and callback, so the test can press the button later without a
        // desktop. Both show functions record the text, so a message sent without a button would
        // be seen too.
        struct RecordingNotifier : DesktopNotifier {
            QStringList texts;
            QString label;
            std::function<void()> press;
            void show(const QString&, const QString& text, std::function<void()>) override { texts << text; }
            void showWithAction(const QString&, const QString& text, const QString& actionLabel,
                                std::function<void()> onAction, std::function<void()>) override {
                texts << text;
                label = actionLabel;
                press = std::move(onAction);
            }
        };
        TempTree tree;
        AppFixture fixture({QStringLiteral("en")});
        AppSettings settings = readyToWatch(tree);
        // New files wait 30 s before they go. That is far longer than the test runs, so both are
        // still held when the button is pressed.
        settings.holdSeconds = 30;
        fixture.store(settings);
        QVERIFY(fixture.startAndWait());
        auto notifier = std::make_shared<RecordingNotifier>();
        fixture.app->tray().setNotifier(notifier);
        AppController& controller = fixture.app->controller();
        QVERIFY(wait(controller.startWatching()).ok());
        QTest::qWait(100);  // the tray has looked once
        UploadQueueRepository& queue = controller.queue();
        for (const char* name : {"a.jpg", "b.jpg"}) {
            const QString id = QStringLiteral("/w/%1|1|1").arg(QLatin1StringView(name));
            queue.enqueue(id, QStringLiteral("/w/") + QLatin1StringView(name), QLatin1StringView(name), 1, 1);
            queue.markQueued(id);
        }
        // Both files count as held at once, before the notification has come.
        QCOMPARE(controller.counters().held, 2);
        // The last text is compared, not the first: the wait ends with the first message, and the
        // one that counts is the one naming both files.
        QTRY_VERIFY(!notifier->texts.isEmpty());
        QCOMPARE(notifier->texts.last(), QStringLiteral("2 new files go in 30 s."));
        QCOMPARE(notifier->label, QStringLiteral("Don't send"));
        notifier->press();
        // Pressing takes effect at once: both files move from held to not sent, and none is left
        // queued.
        QCOMPARE(controller.counters().notSent, 2);
        QCOMPARE(controller.counters().queued, 0);
    }

    // What holds every upload up is said on the card, in the tray's colour and once as a notification:
    // the folder gone while watching (again after it was back and went again), the key refused.
    void problemsThatHoldEveryUploadAreSaidOnce() {
        TempTree tree;
        AppFixture fixture({QStringLiteral("en")});
        fixture.store(readyToWatch(tree));
        QVERIFY(fixture.startAndWait());
        TrayPresence& tray = fixture.app->tray();
        tray.setAvailable(true);
        QSignalSpy said(&tray, &TrayPresence::notified);
        AppController& controller = fixture.app->controller();
        QVERIFY(wait(controller.startWatching()).ok());
        QVERIFY(controller.isWatching());

        // The same sentence is expected in the notification and at the start of the card's detail
        // line, so it is kept in one place.
        const QString folderGone = QStringLiteral("Watch folder does not exist.");
        tree.remove(QStringLiteral("watch"));
        // Waits that depend on the folder being noticed as gone or back get 8 s instead of the 5 s
        // that QTRY allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(controller.watchFolderGone(), 8000);
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.at(0).at(0).toString(), QStringLiteral("Uploads are held up"));
        QCOMPARE(said.at(0).at(1).toString(), folderGone);
        QCOMPARE(text(fixture.app.get(), "watchingState"),
                 QStringLiteral("Watching — the folder is missing"));
        QVERIFY(text(fixture.app.get(), "watchingDetail").startsWith(folderGone));
        QCOMPARE(tray.stateColour(), Theme::failed());
        Screenshots::save(fixture.app.get(), QStringLiteral("status_folder_gone_en"));

        tree.mkdir(QStringLiteral("watch"));
        QTRY_VERIFY_WITH_TIMEOUT(!controller.watchFolderGone(), 8000);
        QTRY_COMPARE(text(fixture.app.get(), "watchingState"), QStringLiteral("Watching"));
        // The folder coming back clears the card without a notification of its own.
        QCOMPARE(said.size(), 1);
        tree.remove(QStringLiteral("watch"));
        // A second disappearance is a new event and is said again: once for each time it goes, not
        // once per run.
        QTRY_COMPARE_WITH_TIMEOUT(said.size(), 2, 8000);
        tree.mkdir(QStringLiteral("watch"));
        // The folder is back before the key is tested, so the third notification can only stem
        // from the refused key.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.watchFolderGone(), 8000);

        UploadQueueRepository& queue = controller.queue();
        queue.enqueue(QStringLiteral("/w/k.jpg|1|1"), QStringLiteral("/w/k.jpg"), QStringLiteral("k.jpg"), 1,
                      1);
        queue.markQueued(QStringLiteral("/w/k.jpg|1|1"));
        queue.markUploading(QStringLiteral("/w/k.jpg|1|1"));
        // One upload refused with 401 is enough for a notification, since a rejected key would
        // stop the others as well. The user reads a sentence about the key, not the technical
        // text.
        queue.markFailed(QStringLiteral("/w/k.jpg|1|1"),
                         Failure{FailureKind::KeyRejected, 401,
                                 QStringLiteral("ServiceRequestError [bad response]: The service answered "
                                                "with status code 401")});
        QTRY_COMPARE(said.size(), 3);
        QCOMPARE(said.at(2).at(1).toString(), QStringLiteral("Invalid API key. Please check your key."));
    }

    // Closing the window keeps the app in the tray only while it watches and where there is a tray.
    void closingGoesToTheTrayOnlyWhileWatchingWithATray_data() {
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<bool>("watching");
        QTest::addColumn<bool>("toTray");
        // Only the combination of both goes to the tray. The two other rows each take one
        // condition away, which shows that neither is enough alone.
        QTest::newRow("tray, watching") << true << true << true;
        QTest::newRow("tray, paused") << true << false << false;
        QTest::newRow("no tray, watching") << false << true << false;
    }
    void closingGoesToTheTrayOnlyWhileWatchingWithATray() {
        QFETCH(bool, trayAvailable);
        QFETCH(bool, watching);
        QFETCH(bool, toTray);
        TempTree tree;
        AppFixture fixture;
        fixture.store(readyToWatch(tree));
        QVERIFY(fixture.startAndWait());
        fixture.app->tray().setAvailable(trayAvailable);
        if (watching) {
            // Checks the value the task returned, not only that it ended: if watching had not
            // begun, the row would test the wrong state.
            QVERIFY(*wait(fixture.app->controller().startWatching()).value);
        }
        QCOMPARE(fixture.app->hideToTray(), toTray);
        // The first call may also tell the user where the window went. The second call shows that
        // the answer does not depend on that having happened already.
        QCOMPARE(fixture.app->hideToTray(), toTray);  // said once, decided every time
    }

    // The quit question counts the files still to go as they go ("1 file", not "1 files"), a failed one
    // that waits for its retry among them (it is not at the service either), says when they resume and
    // where they go, and Keep running keeps the app.
    void quitQuestionCountsLive_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("two");
        QTest::addColumn<QString>("one");
        // Each row holds the whole sentence for two files and for one, as number, verb and pronoun
        // all change with the count.
        QTest::newRow("en")
            << "en"
            << "2 files are still waiting or uploading. They will resume when you start watching "
               "again. They go to ev."
            << "1 file is still waiting or uploading. It will resume when you start watching again. It goes "
               "to ev.";
        QTest::newRow("de")
            << "de"
            << "2 Dateien warten noch oder werden hochgeladen. Sie werden fortgesetzt, sobald Sie "
               "die Überwachung wieder starten. Sie gehen an ev."
            << "1 Datei wartet noch oder wird hochgeladen. Sie wird fortgesetzt, sobald Sie die "
               "Überwachung wieder starten. Sie geht an ev.";
    }
    void quitQuestionCountsLive() {
        QFETCH(QString, language);
        QFETCH(QString, two);
        QFETCH(QString, one);
        TempTree tree;
        AppFixture fixture({language});
        fixture.store(readyToWatch(tree));
        QVERIFY(fixture.startAndWait());
        UploadQueueRepository& queue = fixture.app->controller().queue();
        for (const char* name : {"a", "b"}) {
            const QString path = QStringLiteral("/w/%1.jpg").arg(QLatin1StringView(name));
            // The last argument puts the items straight into the queued state, so no separate
            // markQueued is needed.
            queue.enqueue(path + QStringLiteral("|1|1"), path,
                          QString::fromLatin1(name) + QStringLiteral(".jpg"), 1, 1, {}, std::nullopt,
                          UploadStatus::Queued);
        }
        queue.markUploading(QStringLiteral("/w/b.jpg|1|1"));
        // The file has failed but is still to go, as an unreachable service is tried again. It
        // therefore stays in the count, which makes two together with a.jpg.
        queue.markFailed(QStringLiteral("/w/b.jpg|1|1"), Failure{FailureKind::Unreachable, std::nullopt,
                                                                 QStringLiteral("Could not connect")});
        QString before;
        QString after;
        // confirmQuit() blocks in the dialog's own event loop, so what happens while the question
        // is open has to be scheduled beforehand. The timer fires inside that loop, and the lambda
        // may use the local variables because this function is still waiting.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            before = box->text();
            // Finishing a.jpg while the box is open leaves only the failed b.jpg. The text is read
            // again from the same box, so it must have been rewritten in place.
            queue.markQueued(QStringLiteral("/w/a.jpg|1|1"));
            queue.markUploading(QStringLiteral("/w/a.jpg|1|1"));
            queue.markDone(QStringLiteral("/w/a.jpg|1|1"));
            after = box->text();
            Screenshots::saveInBothSchemes(box, QStringLiteral("quit_question"), language);
            box->findChild<QPushButton*>(QStringLiteral("keepRunningButton"))->click();
        });
        // Returns once the lambda has clicked the button to keep running; false means the app does
        // not quit. The texts are compared afterwards, outside the lambda, where a failure ends
        // the test itself.
        QVERIFY(!fixture.app->confirmQuit());
        QCOMPARE(before, two);
        QCOMPARE(after, one);
    }

    // Changes that neither the queue file nor its journal took (a disk that takes no writes at all):
    // a quit asks first and says what ending now would cost, in the user's language.
    void quitQuestionWarnsOfAQueueThatCannotBeSaved_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("starts");
        QTest::newRow("en") << "en"
                            << "The upload queue cannot be saved";
        QTest::newRow("de") << "de"
                            << "Die Upload-Warteschlange kann nicht gespeichert werden";
    }
    void quitQuestionWarnsOfAQueueThatCannotBeSaved() {
        QFETCH(QString, language);
        QFETCH(QString, starts);
        TempTree tree;
        AppFixture fixture({language});
        fixture.store(readyToWatch(tree));
        QVERIFY(fixture.startAndWait());
        UploadQueueRepository& queue = fixture.app->controller().queue();
        // A real database file in the temporary tree, because the test needs writes that the file
        // system can refuse.
        queue.attachStore(std::make_unique<UploadQueueDatabase>(tree.filePath(QStringLiteral("q.sqlite"))));
        // An hour between attempts keeps the queue from trying again during the test, so its
        // changes stay unsaved until the question is shown.
        queue.setStoreRetryInterval(std::chrono::hours(1));
        queue.enqueue(QStringLiteral("/w/a.jpg|1|1"), QStringLiteral("/w/a.jpg"), QStringLiteral("a.jpg"), 1,
                      1);
        // The enqueued item has been taken while files could still grow. This shows that the
        // warning below comes from the later changes and not from the setup.
        QVERIFY(!fixture.app->controller().queueChangesWouldBeLost());
        FilesCannotGrow full;  // neither the queue file nor its journal takes the change
        // The limit on file growth may not be available everywhere; without it the rest would
        // prove nothing.
        QVERIFY(full.engaged());
        queue.markQueued(QStringLiteral("/w/a.jpg|1|1"));
        queue.markDone(QStringLiteral("/w/a.jpg|1|1"), UploadTarget{QStringLiteral("gala"), std::nullopt});
        QVERIFY(fixture.app->controller().queueChangesWouldBeLost());
        QString text;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            text = box->text();
            full.lift();  // the screenshots are files too
            Screenshots::saveInBothSchemes(box, QStringLiteral("quit_queue_unsaved"), language);
            box->findChild<QPushButton*>(QStringLiteral("keepRunningButton"))->click();
        });
        // Keep running was clicked, so the app stays. Only the start of the text is compared,
        // which is enough to tell this warning from the question that counts files.
        QVERIFY(!fixture.app->confirmQuit());
        QVERIFY2(text.startsWith(starts), qPrintable(text));
    }

    void failedLoadOffersARetry() {
        AppFixture fixture;
        // The preferences cannot be opened, so the start ends on the failure view instead of the
        // frame.
        fixture.preferences->failOpen = true;
        fixture.start();
        QTRY_VERIFY(fixture.app->findChild<QWidget*>(QStringLiteral("startupFailed"))->isVisible());
        Screenshots::save(fixture.app.get(), QStringLiteral("home_load_failed_en"));
        // The cause is removed before the click, so the second attempt can succeed. The frame then
        // appears without a new application object.
        fixture.preferences->failOpen = false;
        QTest::mouseClick(fixture.app->findChild<QPushButton*>(QStringLiteral("retryStartupButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(fixture.app->findChild<QWidget*>(QStringLiteral("homeFrame"))->isVisible());
    }

    void drawerLeadsToTheSettingsAndShellScreenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("de") << "de";
    }
    void drawerLeadsToTheSettingsAndShellScreenshots() {
        QFETCH(QString, language);
        AppFixture fixture({language});
        QVERIFY(fixture.startAndWait());
        QTRY_VERIFY(fixture.app->findChild<QWidget*>(QStringLiteral("homeFrame"))->isVisible());
        Screenshots::save(fixture.app.get(), QStringLiteral("home_%1").arg(language));
        Drawer* drawer = fixture.app->home().drawer();
        QTest::mouseClick(fixture.app->findChild<QToolButton*>(QStringLiteral("menuButton")), Qt::LeftButton);
        QVERIFY(drawer->isOpen());
        Screenshots::save(fixture.app.get(), QStringLiteral("drawer_%1").arg(language));
        // Escape is sent to the drawer itself and has to close it without leaving the home page.
        QTest::keyClick(drawer, Qt::Key_Escape);
        QVERIFY(!drawer->isOpen());

        // Opened directly this time; the way through the menu button was covered above.
        drawer->open();
        QTest::mouseClick(fixture.app->findChild<QPushButton*>(QStringLiteral("drawerSettingsEntry")),
                          Qt::LeftButton);
        // The drawer has closed by the time the click returns, while the page is waited for.
        QVERIFY(!drawer->isOpen());
        QTRY_VERIFY(qobject_cast<SettingsPage*>(fixture.app->navigator().top()));
        QWidget* page = fixture.app->navigator().top();
        // This text is the same in both languages, unlike the next one.
        QCOMPARE(text(page, "setupSubtitle"), QStringLiteral("Setup"));
        QCOMPARE(text(page, "languageSubtitle"), language == QLatin1StringView("de")
                                                     ? QStringLiteral("Englisch / Deutsch")
                                                     : QStringLiteral("English / German"));
        QTest::qWait(200);
        Screenshots::save(fixture.app.get(), QStringLiteral("settings_%1").arg(language));
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("languageEntry")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LanguageSettingsPage*>(fixture.app->navigator().top()));
        Screenshots::save(fixture.app.get(), QStringLiteral("language_%1").arg(language));
        QTest::mouseClick(
            fixture.app->navigator().top()->findChild<QToolButton*>(QStringLiteral("backButton")),
            Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<SettingsPage*>(fixture.app->navigator().top()));
    }

    // Escape and Alt+Left go back on pushed pages, as the back button does; never off the home page.
    void escapeAndAltLeftGoBack_data() {
        // Key and modifier travel as plain integers, which QTest can store in a column without
        // further declarations, and are turned back into Qt's types when the key is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
    void escapeAndAltLeftGoBack() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        AppFixture fixture({QStringLiteral("en-US")});
        QVERIFY(fixture.startAndWait());
        fixture.app->show();
        // Keys are sent only after the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(fixture.app.get()));
        Navigator& navigator = fixture.app->navigator();
        fixture.app->home().openSettings();
        // Depth counts the home page too: home and settings make 2, and going back gives 1.
        QCOMPARE(navigator.depth(), 2);
        QTest::keyClick(navigator.top(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(navigator.depth(), 1);
        // The same key once more, now on the home page: the depth must stay at 1, as there is
        // nothing below it to return to.
        QTest::keyClick(navigator.top(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(navigator.depth(), 1);
    }

    void choosingGermanStoresSwitchesEveryScreenAndMarksIt() {
        AppFixture fixture({QStringLiteral("en-US")});
        QVERIFY(fixture.startAndWait());
        fixture.app->home().openSettings();
        auto* settings = fixture.app->navigator().top();
        QTest::mouseClick(settings->findChild<QPushButton*>(QStringLiteral("languageEntry")), Qt::LeftButton);
        auto* page = qobject_cast<LanguageSettingsPage*>(fixture.app->navigator().top());
        QVERIFY(page);
        auto* german = page->findChild<QRadioButton*>(QStringLiteral("germanOption"));
        auto* english = page->findChild<QRadioButton*>(QStringLiteral("englishOption"));
        auto* system = page->findChild<QRadioButton*>(QStringLiteral("systemLanguageOption"));
        // With no stored choice neither language is marked, although English is in use: following
        // the system is an option of its own.
        QVERIFY(!german->isChecked() && !english->isChecked());
        QVERIFY(system->isChecked());  // nothing stored: the system's language
        QCOMPARE(system->text(), QStringLiteral("System language (English)"));
        // Clicks near the left edge, where the button has its circle. The default is the middle of
        // the widget, which on a wide row can lie beyond the label and hit nothing.
        QTest::mouseClick(german, Qt::LeftButton, {}, QPoint(8, german->height() / 2));
        QTRY_COMPARE(fixture.preferences->values.value(QStringLiteral("language_code")).toString(),
                     QStringLiteral("de"));
        QTRY_VERIFY(german->isChecked());
        QVERIFY(!english->isChecked() && !system->isChecked());
        QCOMPARE(german->text(), QStringLiteral("Deutsch"));
        // The label is now in German but still names English, as the system's language has not
        // changed. The settings page below and the home page behind it are translated as well,
        // without being reopened.
        QCOMPARE(system->text(), QStringLiteral("Systemsprache (Englisch)"));
        QCOMPARE(text(settings, "languageSubtitle"), QStringLiteral("Englisch / Deutsch"));
        QCOMPARE(text(fixture.app.get(), "watchingState"), QStringLiteral("Pausiert"));

        // Back to the system's: nothing stored, and the system's English at once.
        QTest::mouseClick(system, Qt::LeftButton, {}, QPoint(8, system->height() / 2));
        // A missing key reads as an empty string here, so the comparison holds once the choice is
        // no longer stored.
        QTRY_COMPARE(fixture.preferences->values.value(QStringLiteral("language_code")).toString(),
                     QString());
        QTRY_VERIFY(system->isChecked());
        QVERIFY(!german->isChecked());
        QCOMPARE(fixture.app->localizer().languageCode(), QStringLiteral("en"));
        QCOMPARE(text(fixture.app.get(), "watchingState"), QStringLiteral("Paused"));
    }

    // Each upload option is stored the moment it changes and reaches the controller; the autostart
    // entry follows the system's answer.
    void uploadOptionsAreStoredAtOnce_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("de") << "de";
    }
    void uploadOptionsAreStoredAtOnce() {
        QFETCH(QString, language);
        AppFixture fixture({language});
        QVERIFY(fixture.startAndWait());
        fixture.app->home().openSettings();
        QTest::mouseClick(
            fixture.app->navigator().top()->findChild<QPushButton*>(QStringLiteral("uploadOptionsEntry")),
            Qt::LeftButton);
        auto* page = qobject_cast<UploadOptionsPage*>(fixture.app->navigator().top());
        QVERIFY(page);
        const auto box = [page](const char* name) {
            return page->findChild<QCheckBox*>(QLatin1StringView(name));
        };
        // Reads the fake store at the moment of the call, which lets QTRY repeat it until the
        // write has arrived.
        const auto stored = [&fixture](const char* key) {
            return fixture.preferences->values.value(QLatin1StringView(key));
        };
        auto* limitField = page->findChild<QSpinBox*>(QStringLiteral("uploadLimitField"));
        // The number can be edited only while the limit is switched on.
        QVERIFY(!limitField->isEnabled());

        box("photosFirstBox")->click();
        QTRY_COMPARE(stored("photos_first").toBool(), true);
        // The option must also reach the queue, which decides the order of the uploads, not only
        // the stored settings.
        QVERIFY(fixture.app->controller().queue().photosFirst());
        box("startAtLaunchBox")->click();
        QTRY_COMPARE(stored("start_watching_at_launch").toBool(), true);
        box("uploadLimitBox")->click();
        QVERIFY(limitField->isEnabled());
        // Ticking the box stores a limit at once, the 10 already in the field, without waiting for
        // an edit.
        QTRY_COMPARE(stored("upload_limit_mbit").toString(), QStringLiteral("10"));
        limitField->setValue(25);
        QTRY_COMPARE(stored("upload_limit_mbit").toString(), QStringLiteral("25"));
        QCOMPARE(fixture.app->controller().settings().uploadLimitMbitPerSecond, 25);
        auto* parallel = page->findChild<QComboBox*>(QStringLiteral("parallelUploadsField"));
        QCOMPARE(parallel->currentText(), QStringLiteral("1"));
        // Positions start at 0 and numbers at 1: position 0 shows 1, so position 2 stores 3.
        parallel->setCurrentIndex(2);
        QTRY_COMPARE(stored("parallel_uploads").toString(), QStringLiteral("3"));
        QCOMPARE(fixture.app->controller().settings().parallelUploads, 3);
        auto* size = page->findChild<QComboBox*>(QStringLiteral("uploadSizeField"));
        QCOMPARE(size->currentIndex(), 0);  // the original, until chosen
        // The position is only the place in the list; what is stored is a name, web for the third
        // entry.
        size->setCurrentIndex(2);
        QTRY_COMPARE(stored("upload_size").toString(), QStringLiteral("web"));
        QVERIFY(fixture.app->controller().settings().uploadSize == UploadSize::Web);
        auto* stars = page->findChild<QComboBox*>(QStringLiteral("minRatingField"));
        QCOMPARE(stars->currentIndex(), 0);  // every photo, until chosen
        // Here position and value agree: entry 0 asks for no stars and entry 3 for at least 3.
        stars->setCurrentIndex(3);
        QTRY_COMPARE(stored("min_rating").toString(), QStringLiteral("3"));
        QCOMPARE(fixture.app->controller().settings().minRating, 3);
        auto* hold = page->findChild<QComboBox*>(QStringLiteral("holdField"));
        QCOMPARE(hold->currentIndex(), 0);  // at once, until chosen
        // The third entry stands for 30 seconds, so positions in this list are not the values
        // themselves.
        hold->setCurrentIndex(2);
        QTRY_COMPARE(stored("hold_seconds").toString(), QStringLiteral("30"));
        QCOMPARE(fixture.app->controller().settings().holdSeconds, 30);

        fixture.autostart->fail = true;
        box("startWithSessionBox")->click();
        // The click ticks the box, the system refuses, and the box has to be unticked again before
        // click() returns. It shows the real state, not the wish.
        QVERIFY(!box("startWithSessionBox")->isChecked());  // the system said no: shown as it is
        QVERIFY(!fixture.autostart->enabled);
        fixture.autostart->fail = false;
        box("startWithSessionBox")->click();
        QVERIFY(fixture.autostart->enabled && box("startWithSessionBox")->isChecked());
        Screenshots::save(fixture.app.get(), QStringLiteral("upload_options_%1").arg(language));
    }

    // Every text on every screen reads at 4.5:1 or better against what it sits on (3:1 for symbols):
    // the status card in each of its colours, the settings pages, the setup form with its error line.
    void everyScreenReadsWell_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light en") << false << "en";
        QTest::newRow("light de") << false << "de";
        QTest::newRow("dark en") << true << "en";
        QTest::newRow("dark de") << true << "de";
    }
    void everyScreenReadsWell() {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        Theme::apply(*qApp, dark ? Theme::Scheme::Dark : Theme::Scheme::Light);
        // The guard also runs when a check fails and returns early, so a dark row cannot leave its
        // scheme to the next test.
        const auto light = qScopeGuard([] { Theme::apply(*qApp, Theme::Scheme::Light); });
        const QString scheme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        TempTree tree;
        AppFixture fixture({language});
        fixture.store(readyToWatch(tree));
        QVERIFY(fixture.startAndWait());
        // Findings are gathered over all screens and reported together at the end, so one run
        // lists every label that is too faint and the screen it is on.
        QStringList low;
        const auto check = [&](const QString& where) {
            // Pending layout and colour changes are applied first; otherwise the colours of the
            // previous state might be measured.
            QCoreApplication::processEvents();
            for (const QString& line : Contrast::lowContrastLabels(fixture.app.get()) +
                                           Contrast::lowContrastIndicators(fixture.app.get())) {
                low << where + QStringLiteral(": ") + line;
            }
        };
        AppController& controller = fixture.app->controller();
        check(QStringLiteral("paused"));
        QVERIFY(wait(controller.startWatching()).ok());
        UploadQueueRepository& queue = controller.queue();
        queue.enqueue(QStringLiteral("/w/a.jpg|1|1"), QStringLiteral("/w/a.jpg"), QStringLiteral("a.jpg"), 1,
                      1);
        // The second file stays behind, so the card shows a failure while there is still work in
        // the queue.
        queue.enqueue(QStringLiteral("/w/b.jpg|1|1"), QStringLiteral("/w/b.jpg"), QStringLiteral("b.jpg"), 1,
                      1);
        queue.markQueued(QStringLiteral("/w/a.jpg|1|1"));
        queue.markUploading(QStringLiteral("/w/a.jpg|1|1"));
        queue.markFailed(QStringLiteral("/w/a.jpg|1|1"),
                         Failure{FailureKind::Other, std::nullopt, QStringLiteral("boom")});
        // Draws the new state now instead of waiting for the screen's own next update.
        fixture.app->home().statusScreen()->redraw();
        check(QStringLiteral("failing"));
        Screenshots::save(fixture.app.get(), QStringLiteral("status_failing_%1_%2").arg(scheme, language));
        QVERIFY(wait(controller.pauseWatching()).ok());

        Navigator& navigator = fixture.app->navigator();
        fixture.app->home().openSettings();
        check(QStringLiteral("settings"));
        for (const char* entry : {"languageEntry", "uploadOptionsEntry", "setupEntry", "camerasEntry"}) {
            navigator.top()->findChild<QPushButton*>(QLatin1StringView(entry))->click();
            // Home, settings and the opened page make 3. The pop at the end of the loop returns to
            // the settings, where the next entry is looked up.
            QTRY_COMPARE(navigator.depth(), 3);
            check(QLatin1StringView(entry));
            QTest::qWait(50);
            Screenshots::save(fixture.app.get(),
                              QStringLiteral("%1_%2_%3").arg(QLatin1StringView(entry), scheme, language));
            navigator.forcePop();
        }
        QVERIFY2(low.isEmpty(), qPrintable(low.join(QLatin1Char('\n'))));
    }

    // The log read in the app: empty at first, then what is recorded while it is open on top, what the
    // file holds newest first when opened again, each line stamped in local time in the language's
    // form; copied and saved as shown.
    void activityPageShowsTheLogNewestFirst_data() { everyScreenReadsWell_data(); }
    void activityPageShowsTheLogNewestFirst() {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        Theme::apply(*qApp, dark ? Theme::Scheme::Dark : Theme::Scheme::Light);
        const auto light = qScopeGuard([] { Theme::apply(*qApp, Theme::Scheme::Light); });
        AppFixture fixture({language});
        QVERIFY(fixture.startAndWait());
        ActivityLog* log = fixture.app->controller().activityLog();
        QVERIFY(log);
        Navigator& navigator = fixture.app->navigator();
        // The page is opened twice in this test, both times the way a user gets there, through the
        // drawer.
        const auto open = [&] {
            fixture.app->home().drawer()->open();
            fixture.app->findChild<QPushButton*>(QStringLiteral("drawerLogEntry"))->click();
        };
        open();
        QTRY_VERIFY(qobject_cast<ActivityPage*>(navigator.top()));
        QWidget* page = navigator.top();
        auto* view = page->findChild<QPlainTextEdit*>(QStringLiteral("activityLines"));
        QTRY_VERIFY(page->findChild<QLabel*>(QStringLiteral("activityEmpty"))->isVisible());
        QVERIFY(!view->isVisible());
        // With an empty log there is nothing to copy, so the button is off and a hint takes the
        // place of the text.
        QVERIFY(!page->findChild<QPushButton*>(QStringLiteral("copyLogButton"))->isEnabled());

        log->record(QStringLiteral("watching /home/ana/Pictures (subfolders on) for event Summer Gala"));
        log->record(
            QStringLiteral("uploaded /home/ana/Pictures/IMG_0001.JPG (6.2 MiB) to event Summer Gala"));
        // No waiting: lines recorded while the page is open show up at once, and the first one
        // swaps the hint for the text.
        QVERIFY(view->isVisible());
        QCOMPARE(view->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
        // The line begins with today's date in the short form of the chosen language, then a
        // space.
        QVERIFY(view->toPlainText().startsWith(
            QLocale(language).toString(QDate::currentDate(), QLocale::ShortFormat) + QLatin1Char(' ')));
        log->record(QStringLiteral("quit"));
        // The page opened next reads the log from its file, so all lines have to be written out
        // first.
        log->flush();
        navigator.forcePop();

        open();
        QTRY_VERIFY(qobject_cast<ActivityPage*>(navigator.top()));
        // Both pointers belonged to the page just popped and must be fetched again from the new
        // one.
        page = navigator.top();
        view = page->findChild<QPlainTextEdit*>(QStringLiteral("activityLines"));
        QTRY_VERIFY(view->isVisible());
        const QStringList shown = view->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(shown.size(), 3);
        // The newest line, quit, comes first and the oldest, watching, is third. Two blanks part
        // the time stamp from the text.
        QVERIFY(shown[0].endsWith(QStringLiteral("  quit")));
        QVERIFY(shown[2].contains(QStringLiteral("  watching /home/ana/Pictures")));
        QCoreApplication::processEvents();
        const QStringList low = Contrast::lowContrastLabels(fixture.app.get());
        QVERIFY2(low.isEmpty(), qPrintable(low.join(QLatin1Char('\n'))));
        Screenshots::save(fixture.app.get(),
                          QStringLiteral("activity_%1_%2")
                              .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), language));

        page->findChild<QPushButton*>(QStringLiteral("copyLogButton"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), view->toPlainText());
        QCOMPARE(fixture.app->findChild<QLabel*>(QStringLiteral("transientMessage"))->text(),
                 fixture.app->localizer().text(MessageKey::logCopiedMessage));
        TempTree tree;
        const QString saved = tree.filePath(QStringLiteral("saved log.txt"));
        // Calls the saving directly, without the file dialog. The file has to match the shown text
        // exactly, order and time stamps included.
        QVERIFY(wait(qobject_cast<ActivityPage*>(page)->saveTo(saved)).ok());
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), view->toPlainText());
    }

    // "Export list of uploads…" writes every file of the queue, in the user's language, with the digest
    // of what arrived; a name that starts like a formula stays a text in a spreadsheet.
    void exportedListHoldsEveryFile_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("done");
        QTest::newRow("en") << "en"
                            << "Name,Folder,Size (bytes),Content digest,Event,Album,State,Time"
                            << "Done";
        QTest::newRow("de") << "de"
                            << "Name,Ordner,Größe (Bytes),Inhalts-Prüfsumme,Event,Album,Status,Zeit"
                            << "Erledigt";
    }
    void exportedListHoldsEveryFile() {
        QFETCH(QString, language);
        QFETCH(QString, header);
        QFETCH(QString, done);
        AppFixture fixture({language});
        QVERIFY(fixture.startAndWait());
        UploadQueueRepository& queue = fixture.app->controller().queue();
        // The ids gala and party identify the target, while the two names are what the list
        // prints. The comma in the album's name is there to force quoting in the file.
        const UploadDestination gala{UploadTarget{QStringLiteral("gala"), QStringLiteral("party")},
                                     QStringLiteral("Summer Gala"), QStringLiteral("Party, late")};
        queue.enqueue(QStringLiteral("/p/a.jpg|10|1"), QStringLiteral("/p/a.jpg"), QStringLiteral("a.jpg"),
                      10, 1, {}, gala, UploadStatus::Queued);
        queue.markUploading(QStringLiteral("/p/a.jpg|10|1"));
        queue.markDone(QStringLiteral("/p/a.jpg|10|1"), gala.target, QByteArray::fromHex("c0ffee"));
        // Never uploaded, so it has a destination but no digest. Its name begins with an equals
        // sign, which a spreadsheet would otherwise read as a formula.
        queue.enqueue(QStringLiteral("/p/=1+2.jpg|20|1"), QStringLiteral("/p/=1+2.jpg"),
                      QStringLiteral("=1+2.jpg"), 20, 1, {}, gala, UploadStatus::Queued);
        queue.enqueue(QStringLiteral("/p/b.jpg|5|1"), QStringLiteral("/p/b.jpg"), QStringLiteral("b.jpg"), 5,
                      1);
        // The same path with another size and another last number: a newer version, which takes
        // the place of the one enqueued before.
        queue.enqueue(QStringLiteral("/p/b.jpg|6|2"), QStringLiteral("/p/b.jpg"), QStringLiteral("b.jpg"), 6,
                      2);
        QCoreApplication::processEvents();  // the writes of this turn are committed

        TempTree tree;
        const QString path = tree.filePath(QStringLiteral("list.csv"));
        fixture.app->home().exportList();
        QFileDialog* dialog = nullptr;
        // The assignment inside the condition is deliberate: each attempt looks for the dialog
        // again and keeps the pointer once it is there. The extra parentheses mark this as
        // intended.
        QTRY_VERIFY((dialog = fixture.app->findChild<QFileDialog*>(QStringLiteral("exportListDialog"))));
        dialog->selectFile(path);
        // QFileDialog::accept() is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(QFileInfo::exists(path));
        auto* message = fixture.app->findChild<QLabel*>(QStringLiteral("transientMessage"));
        // The message starts with the number of files written: three, although four items were
        // enqueued.
        QTRY_VERIFY(message && message->text().startsWith(QStringLiteral("3 ")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // These three bytes are the UTF-8 byte order mark, which tells spreadsheets how to read
        // the umlauts. They are skipped below before the text is split at its CRLF line ends.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines =
            QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);  // the replaced version of b.jpg is no file of its own
        QCOMPARE(lines[0], header);
        // The folder is the path without the file name, the digest is in hex as given, and only
        // the album is quoted because of its comma. The time at the end is left out of the
        // comparison, as it changes with each run.
        QVERIFY2(lines[1].startsWith(
                     QStringLiteral("a.jpg,/p,10,c0ffee,Summer Gala,\"Party, late\",%1,").arg(done)),
                 qPrintable(lines[1]));
        // An apostrophe before the equals sign keeps the cell a text. The digest's field is empty,
        // hence the two commas after 20.
        QVERIFY2(lines[2].startsWith(QStringLiteral("\"'=1+2.jpg\",/p,20,,Summer Gala")),
                 qPrintable(lines[2]));
        // The size is 6, so the newer version is the one listed. Digest, event and album are empty
        // because the file was neither sent nor given a destination.
        QVERIFY2(lines[3].startsWith(QStringLiteral("b.jpg,/p,6,,,,")), qPrintable(lines[3]));
    }

    // The desktop switching between light and dark while the app is open recolours what is open, the
    // symbols and state colours set in code included.
    void aSchemeChangeWhileOpenRecoloursTheScreens() {
        qunsetenv("QUILLMORA_COLOR_SCHEME");
        Theme::apply(*qApp, Theme::Scheme::Light);
        const auto light = qScopeGuard([] { Theme::apply(*qApp, Theme::Scheme::Light); });
        TempTree tree;
        AppFixture fixture({QStringLiteral("en")});
        fixture.store(readyToWatch(tree));
        QVERIFY(fixture.startAndWait());
        fixture.app->home().openSettings();
        // Gives the faint labels as one text, so an empty string means none, and a failed
        // comparison prints which labels are meant.
        const auto lowContrast = [&] {
            QCoreApplication::processEvents();
            return Contrast::lowContrastLabels(fixture.app.get()).join(QLatin1Char('\n'));
        };
        QCOMPARE(lowContrast(), QString());

        Theme::apply(*qApp, Theme::Scheme::Dark);
        QCOMPARE(lowContrast(), QString());  // the settings list's symbols
        // The status screen was covered by the settings during the switch. Its colours have to be
        // right when it shows again, not only those of the page that was in front.
        fixture.app->navigator().forcePop();
        QTest::qWait(50);
        QCOMPARE(lowContrast(), QString());  // the status card's state colours
        Screenshots::save(fixture.app.get(), QStringLiteral("status_switched_to_dark_en"));

        // The platform reports a theme change: the scheme is read from it again (light here).
        SchemeFollower follower(*qApp);
        QWindow* window = fixture.app->window()->windowHandle();
        QVERIFY(window);
        QEvent change(QEvent::ThemeChange);
        // Sent by hand to the native window, as the platform would do it. The follower has to
        // exist by then, since it is what reacts to the event.
        QCoreApplication::sendEvent(window, &change);
        // The app was dark until here, so turning light shows that the scheme was read anew.
        QTRY_VERIFY(!Theme::isDark());
        QCOMPARE(lowContrast(), QString());
    }

    void failedLanguageSaveChangesNothing() {
        AppFixture fixture({QStringLiteral("en-US")});
        QVERIFY(fixture.startAndWait());
        fixture.app->home().openSettings();
        QTest::mouseClick(
            fixture.app->navigator().top()->findChild<QPushButton*>(QStringLiteral("languageEntry")),
            Qt::LeftButton);
        auto* page = qobject_cast<LanguageSettingsPage*>(fixture.app->navigator().top());
        // Set after the start, so loading is not affected and only storing the language fails.
        fixture.preferences->failWriteOfKey = QStringLiteral("language_code");
        auto* german = page->findChild<QRadioButton*>(QStringLiteral("germanOption"));
        QTest::mouseClick(german, Qt::LeftButton, {}, QPoint(8, german->height() / 2));
        // The expected outcome is that nothing changes, which offers no condition to wait for. The
        // fixed pause gives the failing save time to end.
        QTest::qWait(100);
        QCOMPARE(fixture.app->localizer().languageCode(), QStringLiteral("en"));
        // The click had marked German; after the failed save the mark must be gone again, in step
        // with the language still in use.
        QVERIFY(!page->findChild<QRadioButton*>(QStringLiteral("germanOption"))->isChecked());
    }
};

QTEST_MAIN(TestHomeShell)
#include "tst_home_shell.moc"
