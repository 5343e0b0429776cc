#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <cmath>
#include "app/ControllerErrors.h"

#include "StandInServer.h"
#include "features/settings/SettingsPage.h"
#include "features/settings/SetupSettingsPage.h"
#include "features/setup/SetupScreen.h"
#include "shell/HomeScreen.h"
#include "support/AppFixture.h"
#include "support/Screenshots.h"
#include "support/TaskResult.h"
#include "support/TempTree.h"
#include "ui/ElidingComboBox.h"
#include "ui/Navigator.h"
#include "ui/ProgressIndicator.h"
#include "ui/Theme.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace quillmora::standin;

namespace {

// What a tooltip shows: Qt renders it as rich text when it looks like markup, else as it is.
QString renderedText(const QString& toolTip) {
    // Makes a tooltip comparable with the title it stands for. Escaped markup such as "&lt;b&gt;"
    // comes back as "<b>", while a text that Qt would not take for markup is returned untouched.
    if (!Qt::mightBeRichText(toolTip)) {
        return toolTip;
    }
    QTextDocument document;
    document.setHtml(toolTip);
    return document.toPlainText();
}

}  // namespace

// Holds the service and the application of the running test. Both are replaced for each test and
// each data row, so rules, stored settings and queued files do not leak into the next one.
class TestSetupScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInServer> service;
    // Declared after the service, so that if both are destroyed with the object the application
    // still goes first, as in cleanup().
    std::unique_ptr<AppFixture> fixture;

    // Read when an application is built, so a test with its own service has to replace and start
    // it before calling open().
    QUrl serviceUrl() const { return QUrl(QString::fromStdString(service->baseUrl())); }

    // Builds a new application with the given settings and opens the setup page on it. A second
    // call in one test destroys the first application, and with it the form and the window taken
    // from it. Null means that the start failed or that another page is on top.
    SetupScreen* open(const AppSettings& stored, const QString& language = QStringLiteral("en")) {
        fixture = std::make_unique<AppFixture>(QStringList{language}, serviceUrl());
        fixture->store(stored);
        // QVERIFY leaves a function with a plain return and so cannot be used in one that returns
        // a pointer; null carries the failure to the caller.
        if (!fixture->startAndWait()) {
            return nullptr;
        }
        // The message callback looks up the fixture when it is called and not when it is made, so
        // it reaches the application that is current at that moment.
        SettingsPage::openSetup(
            PageContext{fixture->app->controller(), fixture->app->localizer(), fixture->app->navigator(),
                        fixture->picker, [this](const QString& text) { fixture->app->showMessage(text); }});
        auto* page = qobject_cast<SetupSettingsPage*>(fixture->app->navigator().top());
        return page ? page->form() : nullptr;
    }

    // Sets the key and leaves the event, the album and the folder at their defaults. A stored key
    // is enough for the form to start loading as soon as it opens.
    static AppSettings withKey(const QString& key = QStringLiteral("demo-key")) {
        AppSettings s;
        s.apiKey = key;
        return s;
    }

    template <typename T>
    static T* child(QWidget* root, const char* name) {
        // Searches all levels below root. A wrong name or a wrong type both give null.
        return root->findChild<T*>(QLatin1StringView(name));
    }

    // A hidden line counts as no error, whatever text it still holds. isVisible() is also false
    // while a parent is hidden, so the page itself has to be on screen.
    static QString errorLine(SetupScreen* form) {
        auto* line = child<QLabel>(form, "errorLine");
        return line->isVisible() ? line->text() : QString();
    }

private Q_SLOTS:
    // Runs once, before the first test. The theme is set on the application object, so windows
    // built later get it too.
    void initTestCase() { Theme::apply(*qApp); }
    void init() {
        // Qt runs this before each data row as well as each plain test, so a rule with uses left
        // over ends with its row.
        service = std::make_unique<StandInServer>(StandInServer::Options{});
        QVERIFY(service->start() > 0);
    }
    void cleanup() {
        // The application goes first, so that it never runs with its service already gone.
        fixture.reset();
        service.reset();
    }

    void storedKeyLoadsAtOnceWithSpinner() {
        // The delay of 400 ms keeps the load running long enough for the checks and the picture of
        // the loading state.
        StandInRule slow;
        slow.pathPrefix = "/geteventsandalbums";
        slow.stallBeforeMs = 400;
        service->addRule(slow);
        SetupScreen* form = open(withKey());
        QVERIFY(form);
        // Not waited for: the load has to be under way by the time open() returns.
        QVERIFY(form->loadingEvents());
        QVERIFY(!child<QPushButton>(form, "loadEventsButton")->isEnabled());
        QVERIFY(child<ProgressIndicator>(form, "loadEventsSpinner")->isVisible());
        Screenshots::save(fixture->app.get(), QStringLiteral("setup_loading_en"));
        QTRY_VERIFY(!form->loadingEvents());
        QVERIFY(child<QPushButton>(form, "loadEventsButton")->isEnabled());
        QCOMPARE(form->loadedEvents().size(), 3);
        QCOMPARE(form->linkIdText(), QStringLiteral("summer-gala-2026"));  // none stored: the first event
        // Only the event falls back to the first of the list. No album is chosen on the user's
        // behalf.
        QVERIFY(!form->albumId());
    }

    // The events cannot be loaded (the service in trouble): the saved event and album stay in sight by
    // their names, and the form keeps them.
    void theSavedEventStaysWhileTheServiceCannotBeReached() {
        // The 503 ends the load without any events, so the names in the two choices can come only
        // from the titles in the stored settings.
        StandInRule down;
        down.pathPrefix = "/geteventsandalbums";
        down.status = 503;
        down.times = -1;
        service->addRule(down);
        AppSettings stored = withKey();
        // The ids are what the form reports and saves, and the titles are what the choices show.
        // Both are stored, because without a loaded list nothing else links an id to its name.
        stored.linkId = QStringLiteral("summer-gala-2026");
        stored.linkTitle = QStringLiteral("Summer Gala 2026");
        stored.albumId = QStringLiteral("party");
        stored.albumTitle = QStringLiteral("Party");
        SetupScreen* form = open(stored);
        QTRY_VERIFY(!form->loadingEvents());
        QVERIFY(form->loadedEvents().isEmpty());
        QCOMPARE(child<QComboBox>(form, "eventChoice")->currentText(), QStringLiteral("Summer Gala 2026"));
        QCOMPARE(child<QComboBox>(form, "albumChoice")->currentText(), QStringLiteral("Party"));
        QCOMPARE(form->linkIdText(), QStringLiteral("summer-gala-2026"));
        QCOMPARE(form->albumId(), std::optional<QString>(QStringLiteral("party")));
        Screenshots::save(fixture->app.get(), QStringLiteral("setup_unreachable_en"));
    }

    // A key the service refuses is still the user's change: it stays, and leaving asks.
    void aRefusedKeyKeepsTheChangesUnsaved() {
        StandInRule refused;
        refused.pathPrefix = "/geteventsandalbums";
        refused.status = 401;
        refused.times = -1;
        service->addRule(refused);
        // Starting without a stored key means that no load runs on opening. The one watched below
        // is the one that Return starts.
        SetupScreen* form = open(AppSettings{});
        auto* key = child<QLineEdit>(form, "apiKeyField");
        key->setText(QStringLiteral("wrong-key"));
        QTest::keyClick(key, Qt::Key_Return);
        // First the start is awaited, then the end. With the second wait alone the test could go
        // on before the load had begun, as loadingEvents() is false then too.
        QTRY_VERIFY(form->loadingEvents());
        QTRY_VERIFY(!form->loadingEvents());
        QVERIFY(form->loadedEvents().isEmpty());
        QCOMPARE(key->text(), QStringLiteral("wrong-key"));
        QVERIFY(form->hasUnsavedChanges());
    }

    void returnInTheKeyFieldLoadsTheEvents() {
        // No key is stored, so the three events can come only from the load that Return starts.
        SetupScreen* form = open(AppSettings{});
        auto* key = child<QLineEdit>(form, "apiKeyField");
        key->setText(QStringLiteral("demo-key"));
        QTest::keyClick(key, Qt::Key_Return);
        QTRY_COMPARE(form->loadedEvents().size(), 3);
    }

    // A screen reader names each field of the form by its label, also a drop-down with a choice made
    // (Qt names those by their choice on Linux), and reads the choice as its value.
    void fieldsAreNamedByTheirLabels() {
        SetupScreen* form = open(AppSettings{});
        auto* key = child<QLineEdit>(form, "apiKeyField");
        key->setText(QStringLiteral("demo-key"));
        QTest::keyClick(key, Qt::Key_Return);
        QTRY_COMPARE(form->loadedEvents().size(), 3);
        auto* events = child<QComboBox>(form, "eventChoice");
        // The second event is chosen so that the drop-down has a current entry, the case in which
        // Qt on Linux would name it by its choice.
        events->setCurrentIndex(1);
        QVERIFY(!events->currentText().isEmpty());
        int named = 0;
        // The buddy links a heading to its field. Labels without one, such as plain texts, are
        // passed over.
        for (QLabel* label : form->findChildren<QLabel*>()) {
            QWidget* field = label->buddy();
            if (!field || qobject_cast<QAbstractButton*>(field)) {
                continue;  // a button is named by its own text
            }
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
            QVERIFY(accessible);
            // The heading carries the "&" that marks its shortcut letter, and the spoken name has
            // to come without it: "&API key" is read as "API key".
            QCOMPARE(accessible->text(QAccessible::Name), label->text().remove(QLatin1Char('&')));
            if (auto* choice = qobject_cast<QComboBox*>(field); choice && choice->currentIndex() >= 0) {
                QCOMPARE(accessible->role(), QAccessible::ComboBox);
                QCOMPARE(accessible->text(QAccessible::Value), choice->currentText());
            }
            ++named;
        }
        // Without this count the loop would pass even if a heading lost its field, since that
        // label would just be skipped.
        QCOMPARE(named, 3);  // key, event, album
    }

    void emptyKeyWithNoneStoredDoesNothing() {
        SetupScreen* form = open(AppSettings{});
        QTest::mouseClick(child<QPushButton>(form, "loadEventsButton"), Qt::LeftButton);
        // Nothing is expected to happen, so there is no condition to wait for. The pause gives a
        // load started by mistake time to show up in the checks below.
        QTest::qWait(100);
        QVERIFY(!form->loadingEvents());
        // The service saw no request at all, which also rules out a load that was started and had
        // already ended.
        QVERIFY(service->requests().empty());
        QCOMPARE(errorLine(form), QString());
        QVERIFY(!child<QComboBox>(form, "eventChoice")->isEnabled());
        QCOMPARE(child<QComboBox>(form, "eventChoice")->placeholderText(), QStringLiteral("Load events"));
        QCOMPARE(child<QLabel>(form, "folderPath")->text(), QStringLiteral("-"));
        Screenshots::save(fixture->app.get(), QStringLiteral("setup_empty_en"));
    }

    // The stored event is kept if the loaded list has it, else the first event is taken. The album
    // is then looked up in the event that was settled on. In the third row "old-event" is not
    // listed, so summer-gala-2026 is chosen, and "party" stays because that event has such an
    // album; in the fourth row "keynote" is not among its albums and is dropped.
    void selectionAfterALoad_data() {
        QTest::addColumn<QString>("storedLink");
        QTest::addColumn<QString>("storedAlbum");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("album");  // "" = none
        QTest::addColumn<QString>("shown");  // the album choice's text
        QTest::newRow("both kept") << "conference-day-1"
                                   << "booths"
                                   << "conference-day-1"
                                   << "booths"
                                   << "Booths";
        QTest::newRow("album gone") << "conference-day-1"
                                    << "nope"
                                    << "conference-day-1"
                                    << ""
                                    << "(whole event)";
        QTest::newRow("event gone: first, album of the first kept") << "old-event"
                                                                    << "party"
                                                                    << "summer-gala-2026"
                                                                    << "party"
                                                                    << "Party";
        QTest::newRow("event gone: first, album dropped") << "old-event"
                                                          << "keynote"
                                                          << "summer-gala-2026"
                                                          << ""
                                                          << "(whole event)";
    }
    void selectionAfterALoad() {
        QFETCH(QString, storedLink);
        QFETCH(QString, storedAlbum);
        QFETCH(QString, link);
        QFETCH(QString, album);
        QFETCH(QString, shown);
        AppSettings stored = withKey();
        stored.linkId = storedLink;
        stored.albumId = storedAlbum;
        SetupScreen* form = open(stored);
        // Both conditions are needed: a failed load also ends, but leaves the list empty, and then
        // the wait times out here instead of comparing wrong values.
        QTRY_VERIFY(!form->loadingEvents() && !form->loadedEvents().isEmpty());
        QCOMPARE(form->linkIdText(), link);
        // No album is an empty optional in the form and an empty string in the table; value_or()
        // brings the two together.
        QCOMPARE(form->albumId().value_or(QString()), album);
        auto* albums = child<QComboBox>(form, "albumChoice");
        QCOMPARE(albums->currentText(), shown);
    }

    void loadedFormScreenshotsAndChoosingAnotherEventResetsTheAlbum_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("de") << "de";
    }
    // The stored album belongs to the first event. It has to be shown after the load and be gone
    // once another event is picked.
    void loadedFormScreenshotsAndChoosingAnotherEventResetsTheAlbum() {
        QFETCH(QString, language);
        AppSettings stored = withKey();
        stored.linkId = QStringLiteral("summer-gala-2026");
        stored.albumId = QStringLiteral("party");
        stored.watchFolder = QStringLiteral("/media/EOS_DIGITAL/DCIM/100CANON");
        SetupScreen* form = open(stored, language);
        QTRY_VERIFY(!form->loadingEvents() && !form->loadedEvents().isEmpty());
        QCOMPARE(child<QComboBox>(form, "albumChoice")->currentText(), QStringLiteral("Party"));
        QCOMPARE(child<QCheckBox>(form, "videosCheckBox")->text(), QStringLiteral("Videos"));
        Screenshots::save(fixture->app.get(), QStringLiteral("setup_loaded_%1").arg(language));
        auto* events = child<QComboBox>(form, "eventChoice");
        events->setCurrentIndex(1);
        // Changing the index in code does not count as a choice by the user. The form learns of
        // the new event through activated(), so that is emitted as a click in the list would.
        Q_EMIT events->activated(1);
        QCOMPARE(form->linkIdText(), QStringLiteral("conference-day-1"));
        QVERIFY(!form->albumId());
        QCOMPARE(child<QComboBox>(form, "albumChoice")->currentText(),
                 language == QLatin1StringView("en") ? QStringLiteral("(whole event)")
                                                     : QStringLiteral("(ganzes Event)"));
        // The count includes the entry for the whole event, which leaves two albums of
        // conference-day-1. Albums of the event chosen before would raise it.
        QCOMPARE(child<QComboBox>(form, "albumChoice")->count(), 3);
    }

    // A title longer than the form is wide ends in "…" inside its choice; the form keeps its width.
    void longTitlesEndInAnEllipsis() {
        const QString title = QStringLiteral(
            "Hochzeit Müller & Schmidt — Empfang, Trauung, Feier und Nachfeier im Schlossgarten 2026");
        StandInServer::Options options;
        // The title is put into the JSON as it is, which works because it contains no quote and no
        // backslash. toStdString() gives UTF-8, so the umlauts and the dash arrive intact.
        options.eventsJson = "{\"events\":[{\"linkId\":\"long\",\"title\":\"" + title.toStdString() +
                             "\",\"albums\":[{\"id\":\"a\",\"title\":\"Alle Fotos vom Abend, von allen "
                             "Kameras und Handys\"}]}]}";
        // Replaces the service that init() made. This has to come before open(), which takes the
        // address from the current one.
        service = std::make_unique<StandInServer>(options);
        QVERIFY(service->start() > 0);
        AppSettings stored = withKey();
        stored.linkId = QStringLiteral("long");
        SetupScreen* form = open(stored, QStringLiteral("de"));
        QTRY_VERIFY(!form->loadingEvents() && !form->loadedEvents().isEmpty());
        auto* events = child<ElidingComboBox>(form, "eventChoice");
        // currentText() keeps the full title; shownText() is the shortened form that fits the
        // width of the field.
        QCOMPARE(events->currentText(), title);
        // The shortened text depends on the width of the field, so the layout gets a moment to
        // settle.
        QTest::qWait(100);
        QVERIFY2(events->shownText().endsWith(QChar(0x2026)), qPrintable(events->shownText()));
        // Without its last character, the ellipsis, the shown text has to be the beginning of the
        // title. That proves the cut is made at the end and not in the middle.
        QVERIFY(title.startsWith(events->shownText().chopped(1)));
        QCOMPARE(renderedText(events->toolTip()), title);
        auto* albums = child<ElidingComboBox>(form, "albumChoice");
        QCOMPARE(albums->shownText(), QStringLiteral("(ganzes Event)"));  // a short one stays whole
        QWidget* window = fixture->app.get();
        // The minimum width is checked and not the current one, because a title that counted
        // towards it would force the whole window wider. The number is printed if the check fails.
        QVERIFY2(window->minimumSizeHint().width() <= 960,
                 qPrintable(QString::number(window->minimumSizeHint().width())));
        Screenshots::save(window, QStringLiteral("setup_long_title_de"));
    }

    // A title that looks like markup is shown as the text it is, in the field and in its tooltip: an
    // <img> in a title never loads a local file.
    void titlesThatLookLikeMarkupStayText() {
        // Three traps in one title: a tag that names a file, a tag that changes the look, and an
        // "&amp;" that is part of the text. The last has to come back as these five characters, so
        // the tooltip must escape its ampersand once more, to "&amp;amp;".
        const QString title = QStringLiteral("<img src='file:///etc/hosts'> &amp; <b>Gala</b>");
        StandInServer::Options options;
        // The event has no "albums" entry at all, so this load also covers a list without that
        // field.
        options.eventsJson = "{\"events\":[{\"linkId\":\"m\",\"title\":\"" + title.toStdString() + "\"}]}";
        service = std::make_unique<StandInServer>(options);
        QVERIFY(service->start() > 0);
        AppSettings stored = withKey();
        stored.linkId = QStringLiteral("m");
        SetupScreen* form = open(stored, QStringLiteral("en"));
        QTRY_VERIFY(!form->loadingEvents() && !form->loadedEvents().isEmpty());
        auto* events = child<ElidingComboBox>(form, "eventChoice");
        QCOMPARE(events->currentText(), title);
        QVERIFY(Qt::mightBeRichText(events->toolTip()));  // so Qt takes it as the escaped markup it is
        QCOMPARE(renderedText(events->toolTip()), title);
        // In the escaped tooltip the tag begins with "&lt;img", so a bare "<img" would mean that
        // Qt takes it for a real image.
        QVERIFY(!events->toolTip().contains(QStringLiteral("<img")));
    }

    // Leaving with unsaved changes asks; each answer does what it says. Unchanged, it just leaves.
    void leavingWithUnsavedChangesAsks_data() {
        // The last column is the stored value for photos afterwards. The test unticks the box, so
        // false appears only where the change was saved. The last row has no button name, which
        // means that nothing is changed and no question may come.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("photosStored");
        QTest::newRow("save") << "saveChangesButton" << true << false;
        QTest::newRow("discard") << "discardChangesButton" << true << true;
        QTest::newRow("cancel") << "cancelLeaveButton" << false << true;
        QTest::newRow("nothing changed") << QString() << true << true;
    }
    void leavingWithUnsavedChangesAsks() {
        QFETCH(QString, answer);
        QFETCH(bool, left);
        QFETCH(bool, photosStored);
        SetupScreen* form = open(withKey());
        QTRY_VERIFY(!form->loadingEvents());
        // No event is stored here, and the load puts the first one into the form by itself. That
        // must not count as a change by the user, or each visit to the page would end in the
        // question.
        QVERIFY(!form->hasUnsavedChanges());
        Navigator& navigator = fixture->app->navigator();
        const int depth = navigator.depth();
        bool asked = false;
        if (!answer.isEmpty()) {
            child<QCheckBox>(form, "photosCheckBox")->setChecked(false);
            QVERIFY(form->hasUnsavedChanges());
            // The question is modal, so pop() does not return until it is answered. The answer
            // therefore has to be arranged beforehand: the timer fires in the event loop that runs
            // while the box is open, waits for the box and presses its button.
            QTimer::singleShot(0, this, [&] {
                QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                // Another message box with a button of the same name would leave this false, so
                // the name of the box is checked and not just that one came up.
                asked = box->objectName() == QLatin1StringView("unsavedChangesQuestion");
                box->findChild<QPushButton*>(answer)->click();
            });
        }
        navigator.pop();  // the back button, Escape and Alt+Left all come here
        QCOMPARE(asked, !answer.isEmpty());
        // The depth may change a little after pop() returns, so it is waited for. With Cancel it
        // has to be the same as before.
        QTRY_COMPARE(navigator.depth(), left ? depth - 1 : depth);
        // The fallback of true covers the rows in which nothing was saved and the value may not
        // have been written.
        QCOMPARE(fixture->preferences->values.value(QStringLiteral("include_photos"), true).toBool(),
                 photosStored);
    }

    // A quit (Ctrl+Q, the tray's Quit) with unsaved setup changes asks the same question first: Cancel
    // keeps the app and the changes, Discard lets it quit.
    void quittingWithUnsavedChangesAsks_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("quits");
        QTest::newRow("cancel") << "cancelLeaveButton" << false;
        QTest::newRow("discard") << "discardChangesButton" << true;
    }
    // confirmQuit() only gives the answer and does not end the application, so the form can still
    // be looked at afterwards.
    void quittingWithUnsavedChangesAsks() {
        QFETCH(QString, answer);
        QFETCH(bool, quits);
        SetupScreen* form = open(withKey());
        QTRY_VERIFY(!form->loadingEvents());
        child<QCheckBox>(form, "photosCheckBox")->setChecked(false);
        QVERIFY(form->hasUnsavedChanges());
        bool asked = false;
        // Set before confirmQuit() is called, because that call stays inside the modal question
        // until a button is pressed.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            asked = box->objectName() == QLatin1StringView("unsavedChangesQuestion");
            box->findChild<QPushButton*>(answer)->click();
        });
        QCOMPARE(fixture->app->confirmQuit(), quits);
        QVERIFY(asked);
        QCOMPARE(form->hasUnsavedChanges(), true);  // nothing was saved either way
    }

    // Saving another event while files wait for the stored one asks where they go; the answer is
    // applied once the settings are saved. Nothing waiting, nothing is asked.
    void switchingTheEventWithFilesWaitingAsks() {
        AppSettings stored = withKey();
        stored.linkId = QStringLiteral("summer-gala-2026");
        SetupScreen* form = open(stored);
        QTRY_VERIFY(!form->loadingEvents() && !form->loadedEvents().isEmpty());
        AppController& controller = fixture->app->controller();
        // The destination the file was found for: the event that is still stored, with no album.
        // Its title is given here as "Summer Gala", and the question repeats exactly this text, so
        // the name comes from the waiting file.
        const UploadDestination old{UploadTarget{QStringLiteral("summer-gala-2026"), std::nullopt},
                                    QStringLiteral("Summer Gala"), std::nullopt};
        // Put straight into the queue while nothing is being watched. The id "a" is what the entry
        // is looked up by at the end.
        controller.queue().enqueue(QStringLiteral("a"), QStringLiteral("/w/a.jpg"), QStringLiteral("a.jpg"),
                                   2000, 1, QByteArray("/w/a.jpg"), old, UploadStatus::Queued);
        auto* events = child<QComboBox>(form, "eventChoice");
        // The event is found by its id, which each entry of the choice carries as data, so the
        // test does not depend on the order of the list.
        const int other = events->findData(QStringLiteral("team-offsite"));
        QVERIFY(other >= 0);
        events->setCurrentIndex(other);
        Q_EMIT events->activated(other);
        QString question;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The text is copied before the click, as the box is closed by it and may no longer
            // exist when the comparison runs.
            question = box->text();
            box->findChild<QPushButton*>(QStringLiteral("moveTargetButton"))->click();
        });
        QVERIFY(outcome(form->saveSettings()));
        QCOMPARE(question,
                 QStringLiteral("1 file is waiting to be uploaded to the event it was found for. "
                                "Where should it go?\n\nFound for: Summer Gala. Now chosen: Team Offsite."));
        // Saving alone would change the settings but not the entry; its destination changes
        // because the answer was to move it.
        QCOMPARE(controller.queue().item(QStringLiteral("a"))->destination->target.linkId,
                 QStringLiteral("team-offsite"));
        // No timer is set for this save. The moved file now matches the stored event, and if the
        // question came all the same, nobody would answer it.
        QVERIFY(outcome(form->saveSettings()));  // nothing waits for another event now: no question
    }

    // With a complete form and nothing watching, one click saves, starts and leads to the status.
    void saveAndStartIsOneStep() {
        AppSettings stored = withKey();
        SetupScreen* form = open(stored);
        QTRY_VERIFY(!form->loadingEvents() && !form->loadedEvents().isEmpty());
        auto* saveAndStart = child<QPushButton>(form, "saveAndStartButton");
        QVERIFY(!saveAndStart->isVisible());  // no folder, no event yet
        TempTree tree;
        tree.mkdir(QStringLiteral("watch"));
        // The fixture's picker hands back this path in place of a real dialog, so chooseFolder()
        // finishes without anyone clicking.
        fixture->picker->answer = tree.filePath(QStringLiteral("watch"));
        QVERIFY(wait(form->chooseFolder()).ok());
        auto* events = child<QComboBox>(form, "eventChoice");
        events->setCurrentIndex(0);
        // The first event may already be the current one, and then setCurrentIndex() emits nothing
        // at all. The signal is what tells the form that the user picked it.
        Q_EMIT events->activated(0);
        QTRY_VERIFY(saveAndStart->isVisible());
        QCOMPARE(saveAndStart->text(), QStringLiteral("Save and start"));
        const QString title = events->itemText(0);  // the form is gone once it is done
        Navigator& navigator = fixture->app->navigator();
        // Taken before the click, because the page closes itself once the watching has started and
        // the depth is then one less.
        const int depth = navigator.depth();
        saveAndStart->click();
        AppController& controller = fixture->app->controller();
        QTRY_VERIFY(controller.isWatching());
        QTRY_COMPARE(navigator.depth(), depth - 1);
        QCOMPARE(fixture->preferences->values.value(QStringLiteral("watch_folder")).toString(),
                 tree.filePath(QStringLiteral("watch")));
        // The status says where the photos go, by the event's title.
        QCOMPARE(fixture->preferences->values.value(QStringLiteral("link_title")).toString(), title);
        // Only the end of the line is compared: the part before the arrow is left open, and the
        // title has to be the last thing in it.
        QTRY_VERIFY(fixture->app->findChild<QLabel*>(QStringLiteral("watchingDetail"))
                        ->text()
                        .endsWith(QStringLiteral(" → ") + title));
        // The watching is stopped and waited for here, so that it does not run on into cleanup().
        QVERIFY(wait(controller.pauseWatching()).ok());
    }

    // Tab walks the form from top to bottom and stops only on controls (not on the scroll area); each
    // heading is its control's buddy.
    void tabWalksTheFormTopToBottom() {
        // With an event and a folder stored both choices are enabled and the "Save and start"
        // button is shown. Tab skips hidden and disabled widgets, so with less in the form the
        // list below would be shorter.
        AppSettings stored = withKey();
        stored.linkId = QStringLiteral("summer-gala-2026");
        stored.watchFolder = QDir::tempPath();
        SetupScreen* form = open(stored);
        QTRY_VERIFY(!form->loadingEvents() && !form->loadedEvents().isEmpty());
        QWidget* window = fixture->app.get();
        window->activateWindow();
        // Without an active window no widget has the keyboard focus, and focusWidget() used below
        // would be null.
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The walk begins on the first control, so the nine steps collect the nine controls after
        // it.
        child<QPushButton>(form, "chooseFolderButton")->setFocus();
        QStringList order;
        for (int i = 0; i < 9; ++i) {
            // The key goes to whichever widget has the focus now; it is looked up again at each
            // step because the previous Tab moved it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"includeSubfoldersSwitch", "photosCheckBox", "videosCheckBox",
                                     "apiKeyField", "loadEventsButton", "eventChoice", "albumChoice",
                                     "saveSettingsButton", "saveAndStartButton"}));
        // If the label were missing, null would be compared with the field and the test would fail
        // with a message instead of crashing.
        QCOMPARE(child<QLabel>(form, "apiKeyLabel") ? child<QLabel>(form, "apiKeyLabel")->buddy() : nullptr,
                 child<QLineEdit>(form, "apiKeyField"));
    }

    // Keyboard only: the new page puts the focus on its first field; Return presses a focused button;
    // Escape on an open list closes the list and nothing more.
    void keyboardFocusReturnAndEscape() {
        SetupScreen* form = open(AppSettings{});
        QWidget* window = fixture->app.get();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The application gives the focus to the first field by itself, possibly a little after
        // the window becomes active.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("chooseFolderButton"));
        // The picker's answer has to be in place before the key is pressed, as Return opens the
        // choice of the folder.
        fixture->picker->answer = QStringLiteral("/photos/event");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(child<QLabel>(form, "folderPath")->text(), QStringLiteral("/photos/event"));

        AppSettings stored = withKey();
        stored.linkId = QStringLiteral("summer-gala-2026");
        // This open() destroys the first application. The form and the window are therefore taken
        // anew, and the pointers from above must not be used any more.
        form = open(stored);
        QTRY_VERIFY(!form->loadingEvents() && !form->loadedEvents().isEmpty());
        window = fixture->app.get();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto* events = child<QComboBox>(form, "eventChoice");
        events->setFocus();
        events->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        // Sent to the list itself, as it holds the keyboard while it is open.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // An Escape passed on to the page would close it shortly afterwards; the pause leaves time
        // for that to be seen.
        QTest::qWait(100);
        QVERIFY(form->isVisible());
        // Two levels are the home screen and the setup page on top of it.
        QCOMPARE(fixture->app->navigator().depth(), 2);
    }

    // Alt+letter of each heading, as underlined in the language shown, moves the focus to its field.
    void headingsTakeTheFocusToTheirFields_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("headings");
        QTest::newRow("en") << "en"
                            << QStringList{"&Watch folder", "&API key", "&Target event",
                                           "Ta&rget album (optional)"};
        QTest::newRow("de") << "de"
                            << QStringList{"&Überwachter Ordner", "&API-Schlüssel", "&Ziel-Event",
                                           "Z&iel-Album (optional)"};
    }
    void headingsTakeTheFocusToTheirFields() {
        QFETCH(QString, language);
        QFETCH(QStringList, headings);
        AppSettings stored = withKey();
        stored.linkId = QStringLiteral("summer-gala-2026");
        SetupScreen* form = open(stored, language);
        QTRY_VERIFY(!form->loadingEvents() && !form->loadedEvents().isEmpty());
        QWidget* window = fixture->app.get();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The two lists and the headings of the row belong together by position, so a new field
        // needs an entry at the same place in all three.
        const QStringList labels{"folderLabel", "apiKeyLabel", "eventLabel", "albumLabel"};
        const QStringList fields{"chooseFolderButton", "apiKeyField", "eventChoice", "albumChoice"};
        for (int i = 0; i < labels.size(); ++i) {
            auto* label = child<QLabel>(form, labels[i].toLatin1().constData());
            QVERIFY2(label, qPrintable(labels[i]));
            QCOMPARE(label->text(), headings[i]);
            // The letter after the "&" is the key. In "Ta&rget album" the mark is at index 2, so
            // index 3 gives "r", made "R" because Qt's key codes for letters equal the capitals.
            // This also holds for "Ü", which has a key code of its own in Qt.
            const QChar key = headings[i].at(headings[i].indexOf(QLatin1Char('&')) + 1).toUpper();
            // The focus is moved away before each key press. Otherwise a field that already had
            // it, as the folder button does on a new page, would pass without its shortcut
            // working.
            child<QPushButton>(form, "saveSettingsButton")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), key.unicode(), Qt::AltModifier);
            QTRY_COMPARE(QApplication::focusWidget()->objectName(), fields[i]);
        }
    }

    // Every row of an open choice, the highlighted one included, draws its text apart from its
    // background (once it was white on white).
    void openChoiceRowsAreReadable() {
        AppSettings stored = withKey();
        stored.linkId = QStringLiteral("summer-gala-2026");
        SetupScreen* form = open(stored);
        QTRY_VERIFY(!form->loadingEvents() && !form->loadedEvents().isEmpty());
        auto* events = child<QComboBox>(form, "eventChoice");
        events->showPopup();
        QAbstractItemView* view = events->view();
        QTRY_VERIFY(view->isVisible());
        // Row 0 is highlighted and the others are not, so the loop below measures both ways of
        // drawing a row.
        view->setCurrentIndex(events->model()->index(0, 0));
        QVERIFY(view->selectionModel()->isSelected(events->model()->index(0, 0)));
        const QImage image = view->viewport()->grab().toImage();
        // Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each colour
        // channel is made linear first and then weighted, with green counting most.
        const auto luminance = [](QRgb pixel) {
            const auto channel = [](int value) {
                const double c = value / 255.0;
                return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) +
                   0.0722 * channel(qBlue(pixel));
        };
        for (int row = 0; row < events->count(); ++row) {
            // Cut to the picture, so that the pixels read below lie within it.
            const QRect rect = view->visualRect(events->model()->index(row, 0)) & image.rect();
            // The background is sampled near the right edge at half height. This relies on the
            // titles ending before that point.
            const double background = luminance(image.pixel(rect.right() - 2, rect.center().y()));
            // Starts at 1, the contrast of two equal colours. White text on white stays there and
            // fails, while pure black on white gives 1.05 / 0.05 = 21.
            double best = 1;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const double l = luminance(image.pixel(x, y));
                    // The lighter of the two colours goes on top of the fraction, so the ratio is
                    // at least 1 for dark text on light as well as for light on dark. The largest
                    // value in the row is the one that matters, since the soft edges of letters
                    // give lower ones.
                    best =
                        std::max(best, (std::max(l, background) + 0.05) / (std::min(l, background) + 0.05));
                }
            }
            // 4.5 is the contrast that WCAG asks for in normal text at level AA.
            QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("row %1: text contrast %2").arg(row).arg(best)));
        }
        // The list is a window of its own, so it is closed before the form goes away.
        events->hidePopup();
    }

    // Scrolling the form over a choice does not change it; a focused choice takes the wheel.
    void wheelChangesOnlyAFocusedChoice() {
        AppSettings stored = withKey();
        stored.linkId = QStringLiteral("summer-gala-2026");
        SetupScreen* form = open(stored, QStringLiteral("en"));
        QTRY_VERIFY(!form->loadingEvents() && !form->loadedEvents().isEmpty());
        auto* events = child<QComboBox>(form, "eventChoice");
        const int before = events->currentIndex();
        auto turn = [&] {
            // A vertical angle of -120 is one notch of a common mouse wheel, turned towards the
            // user. sendEvent() delivers it before it returns, so the index can be compared at
            // once.
            QWheelEvent wheel(QPointF(5, 5), events->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(events, &wheel);
        };
        turn();
        QCOMPARE(events->currentIndex(), before);
        QCOMPARE(form->linkIdText(), QStringLiteral("summer-gala-2026"));
        events->setFocus();
        QTRY_VERIFY(events->hasFocus());
        turn();
        // The stored event is the first of the list, so a turn downwards has an entry to move to.
        QVERIFY(events->currentIndex() != before);
    }

    void emptyEventListDisablesTheChoice() {
        // A good answer that holds no events, unlike a failed load. Here the service has said that
        // the stored event is gone, so event and album are dropped, whereas after an error they
        // are kept.
        StandInRule none;
        none.pathPrefix = "/geteventsandalbums";
        none.status = 200;
        none.body = R"({"events":[]})";
        service->addRule(none);
        AppSettings stored = withKey();
        stored.linkId = QStringLiteral("x");
        stored.albumId = QStringLiteral("y");
        SetupScreen* form = open(stored);
        QTRY_VERIFY(!form->loadingEvents());
        QCOMPARE(form->linkIdText(), QString());
        QVERIFY(!form->albumId());
        // Fetched as the eliding type, because shownText() below is not part of a plain combo box.
        auto* events = child<ElidingComboBox>(form, "eventChoice");
        QVERIFY(!events->isEnabled());
        // Its placeholder is what the field draws.
        QCOMPARE(events->shownText(), QStringLiteral("Load events"));
        Screenshots::save(fixture->app.get(), QStringLiteral("setup_no_events_en"));
    }

    // For 401 and 403 the body decides: "disabled" in upper or lower case, in a JSON field or in
    // plain text, gives the message about a disabled key, and without it the key is called
    // invalid. The other rows have an empty body, so their message follows from the status.
    void errorLines_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("expected");
        QTest::newRow("401 disabled in any case") << 401 << R"({"error":"Key DISABLED by admin"})"
                                                  << "application/json"
                                                  << "Error: The API key is disabled.";
        QTest::newRow("403 without disabled") << 403 << R"({"message":"Forbidden"})"
                                              << "application/json"
                                              << "Error: Invalid API key. Please check your key.";
        QTest::newRow("401 without body") << 401 << ""
                                          << "text/plain"
                                          << "Error: Invalid API key. Please check your key.";
        QTest::newRow("400") << 400 << ""
                             << "text/plain"
                             << "Error: Missing API key. Please enter your API key.";
        QTest::newRow("404") << 404 << ""
                             << "text/plain"
                             << "Error: Could not load events. Please check your input.";
        QTest::newRow("429") << 429 << ""
                             << "text/plain"
                             << "Error: Too many requests. Please wait and try again.";
        QTest::newRow("502") << 502 << ""
                             << "text/plain"
                             << "Error: QuillMora server error. Please try again later.";
        QTest::newRow("plain text with disabled") << 403 << "account disabled"
                                                  << "text/plain"
                                                  << "Error: The API key is disabled.";
    }
    void errorLines() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, contentType);
        QFETCH(QString, expected);
        StandInRule answer;
        answer.pathPrefix = "/geteventsandalbums";
        answer.status = status;
        answer.body = body.toStdString();
        answer.contentType = contentType.toStdString();
        answer.times = 2;  // a 401 is asked twice
        service->addRule(answer);
        SetupScreen* form = open(withKey());
        QTRY_VERIFY(!form->loadingEvents());
        QCOMPARE(errorLine(form), expected);
        // The message alone is not enough: none of the answers may leave an event in the form.
        QVERIFY(form->loadedEvents().isEmpty());
    }

    void refusedConnectionAndScreenshotOfTheErrorLine() {
        AppSettings stored = withKey();
        fixture = std::make_unique<AppFixture>(QStringList{QStringLiteral("de")},
                                               QUrl(QStringLiteral("http://127.0.0.1:1")));
        fixture->store(stored);
        QVERIFY(fixture->startAndWait());
        // The message callback is left empty, as this test looks only at the error line inside the
        // form.
        SettingsPage::openSetup(PageContext{fixture->app->controller(),
                                            fixture->app->localizer(),
                                            fixture->app->navigator(),
                                            fixture->picker,
                                            {}});
        SetupScreen* form = qobject_cast<SetupSettingsPage*>(fixture->app->navigator().top())->form();
        QTRY_VERIFY(!form->loadingEvents());
        QCOMPARE(errorLine(form), QStringLiteral("Fehler: Keine Verbindung zur API. Bitte Internetverbindung "
                                                 "prüfen. Im Weg ist Ihr Netzwerk oder der Dienst."));
        Screenshots::save(fixture->app.get(), QStringLiteral("setup_error_de"));
    }

    void failedLoadKeepsEventsAndSelection() {
        AppSettings stored = withKey();
        // Not the first event of the list, so a fall back to the first one after the failed load
        // would be noticed.
        stored.linkId = QStringLiteral("team-offsite");
        SetupScreen* form = open(stored);
        QTRY_VERIFY(!form->loadingEvents() && !form->loadedEvents().isEmpty());
        StandInRule down;
        down.pathPrefix = "/geteventsandalbums";
        down.status = 500;
        // Added after the first load has filled the form, so that one succeeds and only the load
        // started by the button gets the 500.
        service->addRule(down);
        QTest::mouseClick(child<QPushButton>(form, "loadEventsButton"), Qt::LeftButton);
        // The error line is waited for and not the end of loading, because loadingEvents() may
        // still be false right after the click.
        QTRY_VERIFY(!errorLine(form).isEmpty());
        QCOMPARE(form->loadedEvents().size(), 3);
        QCOMPARE(form->linkIdText(), QStringLiteral("team-offsite"));
    }

    void folderChoice() {
        SetupScreen* form = open(AppSettings{});
        // The picker is made to fail here; the three cases that follow are a cancelled choice, a
        // good one and a folder that does not exist.
        fixture->picker->fail = true;
        QTest::mouseClick(child<QPushButton>(form, "chooseFolderButton"), Qt::LeftButton);
        QTRY_COMPARE(errorLine(form), QStringLiteral("Error: Folder selection failed: dialog crashed"));
        fixture->picker->fail = false;
        fixture->picker->answer.reset();  // cancel: folder and error line stay
        QTest::mouseClick(child<QPushButton>(form, "chooseFolderButton"), Qt::LeftButton);
        // A cancelled choice changes nothing that could be waited for, so a fixed pause stands in
        // before the old state is compared.
        QTest::qWait(50);
        QCOMPARE(errorLine(form), QStringLiteral("Error: Folder selection failed: dialog crashed"));
        QVERIFY(!form->watchFolder());
        fixture->picker->answer = QStringLiteral("/photos/event");
        QTest::mouseClick(child<QPushButton>(form, "chooseFolderButton"), Qt::LeftButton);
        QTRY_COMPARE(child<QLabel>(form, "folderPath")->text(), QStringLiteral("/photos/event"));
        QCOMPARE(child<QLabel>(form, "folderPath")->textFormat(), Qt::PlainText);  // a name is no markup
        // The dialog says what it is for and opens at the chosen folder (the nearest one still there).
        QCOMPARE(fixture->picker->lastTitle, QStringLiteral("Choose the folder to watch"));
        // The temporary folder exists, but "gone/deeper" below it is never made. The first click
        // makes this path the chosen one, and the second has to open the picker somewhere that
        // exists: from "gone/deeper" up past "gone" to the temporary folder itself.
        const QTemporaryDir chosen;
        fixture->picker->answer = chosen.filePath(QStringLiteral("gone/deeper"));
        QTest::mouseClick(child<QPushButton>(form, "chooseFolderButton"), Qt::LeftButton);
        QTRY_COMPARE(child<QLabel>(form, "folderPath")->text(), *fixture->picker->answer);
        QTest::mouseClick(child<QPushButton>(form, "chooseFolderButton"), Qt::LeftButton);
        QTRY_COMPARE(fixture->picker->lastStartIn, QDir(chosen.path()).absolutePath());
        // The choices that worked have also removed the error left by the failed one.
        QCOMPARE(errorLine(form), QString());
    }

    void savingWithAnEmptyKeyFieldKeepsTheStoredKey() {
        AppSettings stored = withKey(QStringLiteral("stored-key"));
        // Two options that this form does not show. They have values of their own here, so a save
        // that wrote defaults over them would be noticed below.
        stored.photosFirst = true;
        stored.uploadLimitMbitPerSecond = 7;
        SetupScreen* form = open(stored);
        QTRY_VERIFY(!form->loadingEvents());
        auto* field = child<QLineEdit>(form, "apiKeyField");
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // An empty field means that the stored key is kept, not that it is deleted. After saving,
        // the field is filled with that key again.
        field->clear();
        child<QCheckBox>(form, "photosCheckBox")->setChecked(false);
        child<QCheckBox>(form, "videosCheckBox")->setChecked(false);
        QVERIFY(outcome(form->saveSettings()));
        QCOMPARE(fixture->credentials->entries.value(QStringLiteral("quillmora_api_key_v1")),
                 QStringLiteral("stored-key"));
        QCOMPARE(field->text(), QStringLiteral("stored-key"));
        QCOMPARE(fixture->preferences->values.value(QStringLiteral("include_photos")).toBool(), false);
        // The options of the other page are not the form's to change.
        QCOMPARE(fixture->preferences->values.value(QStringLiteral("photos_first")).toBool(), true);
        QCOMPARE(fixture->preferences->values.value(QStringLiteral("upload_limit_mbit")).toString(),
                 QStringLiteral("7"));
        QCOMPARE(fixture->app->findChild<QLabel*>(QStringLiteral("transientMessage"))->text(),
                 QStringLiteral("Settings saved"));
        // Both kinds off is accepted here; starting is what refuses it, for that reason.
        AppController& controller = fixture->app->controller();
        // The copy has both kinds switched off by the save above. With a folder, an event and the
        // key in place, the missing file types are the one reason left for refusing to start.
        AppSettings ready = controller.settings();
        ready.watchFolder = QDir::tempPath();
        ready.linkId = QStringLiteral("summer-gala-2026");
        QVERIFY(outcome(controller.saveSettings(ready)));
        auto started = wait(controller.startWatching());
        // Two different results: the task itself ran through, and the value it returned says that
        // the watching did not start.
        QVERIFY(started.ok() && !*started.value);
        QCOMPARE(controller.lastError(), QString(controller_errors::kNoFileTypesSelected));
    }

    // No keychain: the settings are saved, and the message says the key was not.
    void keyThatCannotBeStoredIsSaidPlainly() {
        SetupScreen* form = open(withKey(QStringLiteral("stored-key")));
        QTRY_VERIFY(!form->loadingEvents());
        // Switched on only after the load, because the stored key has to be read from the
        // credentials first.
        fixture->credentials->failAll = true;
        child<QLineEdit>(form, "apiKeyField")->setText(QStringLiteral("new-key"));
        // The save counts as a success even though the key could not be stored; the warning is
        // left to the message.
        QVERIFY(outcome(form->saveSettings()));
        QVERIFY(fixture->app->findChild<QLabel*>(QStringLiteral("transientMessage"))
                    ->text()
                    .startsWith(QStringLiteral("Settings saved, but the API key could not be stored")));
        // The message leaves the Save button visible.
        const QWidget* message = fixture->app->findChild<QLabel*>(QStringLiteral("transientMessage"));
        const QWidget* save = child<QPushButton>(form, "saveSettingsButton");
        // The button's place is worked out in the coordinates of the window. geometry() of the
        // message is relative to its parent, so the two compare correctly as long as the message
        // sits directly in the window.
        const QRect saveRect(save->mapTo(fixture->app.get(), QPoint(0, 0)), save->size());
        QVERIFY(!message->geometry().intersects(saveRect));
        // A key that the keychain refuses must not end up in the preferences instead. The running
        // application still uses the new one, as the next check shows.
        QVERIFY(!fixture->preferences->values.contains(QStringLiteral("quillmora_api_key_v1")));
        QCOMPARE(fixture->app->controller().settings().apiKey, QStringLiteral("new-key"));
    }

    void closingThePageWhileLoadingIsSafe() {
        StandInRule slow;
        slow.pathPrefix = "/geteventsandalbums";
        slow.stallBeforeMs = 300;
        service->addRule(slow);
        SetupScreen* form = open(withKey());
        // Makes sure that the load is under way when the page is closed; otherwise the test would
        // say nothing about a late answer.
        QVERIFY(form->loadingEvents());
        // Nothing was changed in the form, so the page closes without the question about unsaved
        // changes.
        fixture->app->navigator().pop();
        // Twice the delay of the answer, so it arrives within this wait while the event loop is
        // running.
        QTest::qWait(600);  // the answer arrives for a page that is gone
        // One request in all: closing the page does not lead to another. The "u" matches the
        // unsigned size, as QCOMPARE wants both sides to have the same type.
        QCOMPARE(service->requests().size(), 1u);
    }
};

// Expands to a main() that creates the QApplication and runs the private slots as tests. The class
// is defined in this source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestSetupScreen)
#include "tst_setup_screen.moc"
