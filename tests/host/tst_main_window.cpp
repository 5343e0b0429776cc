// The real main window in an X session with a window manager (the test command starts both): keys go
// through the X server as a user's do (xdotool), so a drop-down's keyboard grab and the window
// manager's focus handling are the real ones.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "host/HostIdentity.h"
#include "host/MainWindow.h"
#include "support/Screenshots.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

namespace quillmora::test {

class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> window;

    // What a user's keyboard does: through the X server to whatever has the keyboard.
    static void press(const QString& keys) {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}), 0);
    }
    // A click of the mouse in the middle of the widget, as a user's.
    static void click(QWidget* widget) {
        const QPoint centre = widget->mapToGlobal(widget->rect().center()) * widget->devicePixelRatio();
        QCOMPARE(
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QString::number(centre.x()),
                               QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")}),
            0);
    }
    template <typename T>
    T* find(const char* name) const {
        T* found = window->findChild<T*>(QLatin1StringView(name));
        if (!found) {
            qWarning("No %s", name);
        }
        return found;
    }
    Navigator* navigator() const { return window->findChild<Navigator*>(); }

    // A question asks in a loop of its own, inside the key's handling: it is answered from a timer,
    // with `keys`, once it shows. Answers whether it did.
    std::shared_ptr<bool> answerTheNextQuestion(const QString& keys, const QString& screenshot = {}) {
        auto asked = std::make_shared<bool>(false);
        auto* poll = new QTimer(window.get());
        connect(poll, &QTimer::timeout, poll, [poll, asked, keys, screenshot] {
            // Once the window manager gave it the keyboard: a key sent before would go elsewhere.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && QApplication::activeWindow() == box) {
                poll->stop();
                poll->deleteLater();
                *asked = true;
                if (!screenshot.isEmpty()) {
                    Screenshots::save(box, screenshot);
                }
                press(keys);
            }
        });
        poll->start(100);
        return asked;
    }

    // The setup page, opened from the status screen with the mouse, a key typed into it.
    bool openSetupWithAKeyTyped() {
        auto* open = find<QPushButton>("setupAction");
        if (!open || !QTest::qWaitFor([open] { return open->isVisible(); }, 10000)) {
            return false;
        }
        click(open);
        if (!QTest::qWaitFor([this] { return find<QLineEdit>("apiKeyField") && navigator()->count() > 1; },
                             5000)) {
            return false;
        }
        QLineEdit* key = find<QLineEdit>("apiKeyField");
        key->setFocus();
        QTest::keyClicks(key, QStringLiteral("typed-key"));
        return key->text() == QLatin1StringView("typed-key");
    }

private Q_SLOTS:
    void initTestCase() {
        QApplication::setOrganizationName(host::kOrganization);
        QApplication::setApplicationName(host::kApplication);
        Theme::apply(*qApp);
        QVERIFY2(qgetenv("QT_QPA_PLATFORM") == "xcb", "runs in a real X session");
    }
    void init() {
        window = std::make_unique<MainWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get(), 10000));
    }
    void cleanup() {
        // The questions a close would ask are not this test's.
        window.reset();
    }

    // Escape on an open list closes the list alone: the page and what was typed stay.
    void escapeOnAnOpenListKeepsThePage() {
        QVERIFY(openSetupWithAKeyTyped());
        QWidget* page = navigator()->currentWidget();
        auto* album = find<QComboBox>("albumChoice");
        album->setFocus();
        press(QStringLiteral("alt+Down"));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), 5000);
        Screenshots::save(window.get(), QStringLiteral("wm_open_list"));
        press(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 5000);
        QTest::qWait(300);  // time for a second handling of the key, were there one
        QCOMPARE(navigator()->currentWidget(), page);
        QCOMPARE(find<QLineEdit>("apiKeyField")->text(), QStringLiteral("typed-key"));
        // The next Escape is the page's: it asks before the typed key is dropped; Escape stays.
        const auto asked = answerTheNextQuestion(QStringLiteral("Escape"));
        press(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(*asked, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
        QCOMPARE(navigator()->currentWidget(), page);
    }

    // Ctrl+Q with unsaved changes in the setup asks first; staying keeps them.
    void ctrlQWithUnsavedSetupChangesAsks() {
        QVERIFY(openSetupWithAKeyTyped());
        const auto asked =
            answerTheNextQuestion(QStringLiteral("Escape"), QStringLiteral("wm_quit_question"));
        press(QStringLiteral("ctrl+q"));
        QTRY_VERIFY_WITH_TIMEOUT(*asked, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
        QVERIFY(window->isVisible());
        QCOMPARE(find<QLineEdit>("apiKeyField")->text(), QStringLiteral("typed-key"));
    }

    // After the folder dialog, the keyboard is back on the button that opened it.
    void focusReturnsToTheButtonAfterTheFolderDialog() {
        QVERIFY(openSetupWithAKeyTyped());
        auto* choose =
            navigator()->currentWidget()->findChild<QPushButton*>(QStringLiteral("chooseFolderButton"));
        QVERIFY(choose);
        click(choose);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())),
                                 5000);
        // Once the window manager gave it the keyboard: a key sent before would go elsewhere.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == dialog, 5000);
        QTest::qWait(200);
        press(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == window.get(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), choose, 5000);
        // And the keyboard works from there: Tab moves on.
        press(QStringLiteral("Tab"));
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != choose);
    }

    // Pages opened with the mouse put the keyboard on their first control; Alt+Left and Tab work.
    void pagesOpenedWithTheMouseHaveTheFocus() {
        auto* home = find<QWidget>("setupAction");
        QTRY_VERIFY_WITH_TIMEOUT(home && home->isVisible(), 10000);  // the stored state is in
        auto* menu = find<QWidget>("menuButton");
        QVERIFY(menu);
        click(menu);
        auto* settings = find<QWidget>("drawerSettingsEntry");
        QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible(), 5000);
        QTest::qWait(400);  // the drawer slides in
        click(settings);
        QTRY_VERIFY_WITH_TIMEOUT(navigator()->count() == 2, 5000);
        QWidget* page = navigator()->currentWidget();
        QTRY_VERIFY_WITH_TIMEOUT(
            QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget()), 5000);
        auto* uploads = find<QWidget>("uploadOptionsEntry");
        click(uploads);
        QTRY_VERIFY_WITH_TIMEOUT(navigator()->count() == 3, 5000);
        QWidget* options = navigator()->currentWidget();
        QTRY_VERIFY_WITH_TIMEOUT(
            QApplication::focusWidget() && options->isAncestorOf(QApplication::focusWidget()), 5000);
        press(QStringLiteral("alt+Left"));
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->count(), 2, 5000);
        // Back where it was opened from.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), uploads, 5000);
        Screenshots::save(window.get(), QStringLiteral("wm_settings_focus"));
    }

    // At any scale factor the whole window, title bar included, is on the screen.
    void theWholeWindowIsOnScreen() {
        QTest::qWait(500);  // the window manager places and decorates it
        const QRect screen = window->screen()->geometry();
        const QRect frame = window->frameGeometry();
        qInfo("Scale %s: window frame %d,%d %dx%d on a screen of %dx%d",
              qPrintable(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"))), frame.x(), frame.y(),
              frame.width(), frame.height(), screen.width(), screen.height());
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(frame.x())
                                                        .arg(frame.y())
                                                        .arg(frame.width())
                                                        .arg(frame.height())));
        Screenshots::save(window.get(),
                          QStringLiteral("wm_window_scale_%1")
                              .arg(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"))));
    }
};

}  // namespace quillmora::test

QTEST_MAIN(quillmora::test::TestMainWindow)
#include "tst_main_window.moc"
