#include "host/MainWindow.h"
#include "host/QtNetworkConditions.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QNetworkInformation>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <functional>

#include "app/AppController.h"
#include "host/FreedesktopNotifier.h"
#include "host/HostIdentity.h"
#include "host/LogindSleepInhibitor.h"
#include "host/QFileDialogFolderPicker.h"
#include "host/QSettingsPreferencesStore.h"
#include "host/QtKeychainCredentialStore.h"
#include "host/QtNetworkConditions.h"
#include "host/XdgSessionAutostart.h"
#include "l10n/Localizer.h"
#include "shell/AppEntry.h"
#include "shell/HomeScreen.h"
#include "shell/QuillmoraApp.h"
#include "shell/TrayPresence.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"
#include "ui_MainWindow.h"

namespace quillmora {

namespace {

void registerOne(const char* name, const std::function<void()>& registration) {
    try {
        registration();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Could not register the %s: %s\n", name, error.what());
    } catch (...) {
        std::fprintf(stderr, "Could not register the %s\n", name);
    }
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<Ui::MainWindow>()) {
    ui_->setupUi(this);
    connect(ui_->actionQuit, &QAction::triggered, this, &MainWindow::quit);
    addAction(ui_->actionQuit);

    // Installing the content may resize the window; the interface file's size wins, then the size and
    // place the user left it at, else the middle of the screen.
    const QSize size = geometry().size();
    registerGeneratedPlugins();
    app_ = static_cast<QuillmoraApp*>(createAppRoot(registry_, this));
    setCentralWidget(app_);
    resize(size);
    const QByteArray saved = QSettings().value(QLatin1StringView(kGeometryKey)).toByteArray();
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    // At a large scale factor even the first size can exceed the screen.
    fitToScreen();
    // A screen unplugged or rearranged may leave the window off every screen that is left.
    const auto refit = [this] { QTimer::singleShot(0, this, &MainWindow::fitToScreen); };
    connect(qApp, &QGuiApplication::screenRemoved, this, refit);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, refit);
    const auto follow = [this, refit](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, refit);
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        follow(screen);
    }
    connect(qApp, &QGuiApplication::screenAdded, this, follow);
#ifdef QUILLMORA_ICON_RESOURCE
    // The same artwork as the installed theme icon, without the theme lookup (10 ms of each start).
    QIcon icon;
    for (const char* file : {":/appicon/32.png", ":/appicon/64.png", ":/appicon/128.png"}) {
        icon.addPixmap(QPixmap::fromImage(Theme::png(QLatin1StringView(file))));
    }
#else
    const QIcon icon = QIcon::fromTheme(QStringLiteral("quillmora-folder-uploader"));
#endif
    setWindowIcon(icon);
    TrayPresence& tray = app_->tray();
    tray.setBaseIcon(icon);
    tray.setAvailable(QSystemTrayIcon::isSystemTrayAvailable());
    connect(&tray, &TrayPresence::openRequested, this, &MainWindow::bringToFront);
    connect(&tray, &TrayPresence::quitRequested, this, &MainWindow::quit);
#ifdef Q_OS_LINUX
    auto notifier = std::make_shared<FreedesktopNotifier>(QStringLiteral("QuillMora Folder Uploader"),
                                                          QGuiApplication::desktopFileName());
    connect(notifier.get(), &FreedesktopNotifier::activated, this, &MainWindow::bringToFront);
    tray.setNotifier(notifier);
    app_->controller().setSleepInhibitor(
        std::make_shared<LogindSleepInhibitor>(app_->localizer().text(MessageKey::sleepInhibitReason)));
#endif

    // The network back (NetworkManager says so): uploads that waited for it go at once, not at their
    // next scheduled try, which may be minutes away.
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    if (reachability == QNetworkInformation::Reachability::Online) {
                        app_->controller().networkCameBack();
                    }
                });
    }

    // A metered connection or a captive portal: uploads follow what the network says of itself.
    app_->controller().setNetworkConditions(std::make_shared<QtNetworkConditions>());

    connect(ui_->actionSettings, &QAction::triggered, this, [this] {
        if (app_->controller().initialized() && app_->navigator().depth() == 1) {
            app_->home().openSettings();
        }
    });
    exportList_ = new QAction(this);
    exportList_->setObjectName(QStringLiteral("actionExportList"));
    ui_->menuFile->insertAction(ui_->actionSettings, exportList_);
    connect(exportList_, &QAction::triggered, this, [this] {
        if (app_->controller().initialized()) {
            app_->home().exportList();
        }
    });
    connect(&app_->localizer(), &Localizer::changed, this, &MainWindow::retranslate);
    retranslate();
    // Until the settings are loaded the language is not known: no menu in the wrong one.
    menuBar()->setVisible(false);
    connect(&app_->controller(), &AppController::changed, this, [this] {
        if (app_->controller().initialized() && !menuBar()->isVisible()) {
            retranslate();
            menuBar()->setVisible(true);
        }
    });
}

void MainWindow::retranslate() {
    const Localizer& l = app_->localizer();
    ui_->menuFile->setTitle(l.text(MessageKey::fileMenuTitle));
    ui_->actionSettings->setText(l.text(MessageKey::settingsMenuAction));
    exportList_->setText(l.text(MessageKey::exportListButton));
    ui_->actionQuit->setText(l.text(MessageKey::quitMenuAction));
}

MainWindow::~MainWindow() = default;

void MainWindow::fitToScreen() {
    // A size saved at another scale or on a larger screen: never larger than the screen's free area,
    // never with the title bar above it.
    const QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    // The window manager's frame (title bar, borders) sits around the client area: the one it drew,
    // once it did, else room for a usual one.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins margins =
        frame != client
            ? QMargins(client.left() - frame.left(), client.top() - frame.top(),
                       frame.right() - client.right(), frame.bottom() - client.bottom())
            : QMargins(kFrameBorder, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this),
                       kFrameBorder, kFrameBorder);
    const QRect area = screen->availableGeometry() - margins;
    QRect fitted = geometry();
    fitted.setSize(fitted.size().boundedTo(area.size()).expandedTo(minimumSizeHint()).boundedTo(area.size()));
    // Larger than the area only by its minimum size: its top left corner in sight, the rest as it may.
    fitted.moveLeft(std::max(area.left(), std::min(fitted.left(), area.right() - fitted.width() + 1)));
    fitted.moveTop(std::max(area.top(), std::min(fitted.top(), area.bottom() - fitted.height() + 1)));
    if (fitted != geometry()) {
        setGeometry(fitted);
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (framed_) {
        return;
    }
    // The window manager frames the window a moment after it shows, and only then is the frame's size
    // known (Qt tells of it by no event): the window is fitted again once it is, or after a second.
    framed_ = true;
    auto* look = new QTimer(this);
    look->setInterval(50);
    connect(look, &QTimer::timeout, this, [this, look, tries = 0]() mutable {
        if (frameGeometry() != geometry() || ++tries >= 20) {
            look->deleteLater();
            look->stop();
            fitToScreen();
        }
    });
    look->start();
}

void MainWindow::bringToFront() {
    showNormal();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (quitting_) {
        QMainWindow::closeEvent(event);
        return;
    }
    QSettings().setValue(QLatin1StringView(kGeometryKey), saveGeometry());
    // While watching, closing the window leaves the app in the tray, where there is one.
    if (app_ && app_->hideToTray()) {
        hide();
        event->ignore();
        return;
    }
    if (app_ && !app_->confirmQuit()) {
        event->ignore();
        return;
    }
    if (app_) {
        app_->controller().userQuit();
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::quit() {
    if (app_ && !app_->confirmQuit()) {
        return;
    }
    if (app_) {
        app_->controller().userQuit();
    }
    if (isVisible()) {
        QSettings().setValue(QLatin1StringView(kGeometryKey), saveGeometry());
    }
    quitting_ = true;
    QCoreApplication::quit();
}

void MainWindow::endBySystem(const QString& what) {
    if (quitting_) {
        return;
    }
    if (app_) {
        app_->controller().endedBySystem(what);
    }
    if (isVisible()) {
        QSettings().setValue(QLatin1StringView(kGeometryKey), saveGeometry());
    }
    quitting_ = true;
    QCoreApplication::quit();
}

void MainWindow::registerGeneratedPlugins() {
    registerOne("folder picker",
                [this] { registry_.registerFolderPicker(std::make_shared<QFileDialogFolderPicker>(this)); });
    registerOne("credential store", [this] {
        registry_.registerCredentialStore(
            std::make_shared<QtKeychainCredentialStore>(host::kKeychainService));
    });
    registerOne("preferences store", [this] {
        registry_.registerPreferencesStore(std::make_shared<QSettingsPreferencesStore>());
    });
#if defined(Q_OS_LINUX)
    registerOne("session autostart", [this] {
        registry_.registerSessionAutostart(std::make_shared<XdgSessionAutostart>(
            QCoreApplication::applicationFilePath(), QGuiApplication::desktopFileName()));
    });
#endif
}

}  // namespace quillmora
