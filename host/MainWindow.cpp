#include "host/MainWindow.h"

#include <QApplication>
#include <cstdio>
#include <exception>
#include <functional>

#include "app/AppEntry.h"
#include "host/QFileDialogFolderPicker.h"
#include "host/QSettingsPreferencesStore.h"
#include "host/QtKeychainCredentialStore.h"
#include "ui_MainWindow.h"

namespace quillmora {

namespace {

const QString kKeychainService = QStringLiteral("QuillMora Folder Uploader");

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
    connect(ui_->actionQuit, &QAction::triggered, this, &QWidget::close);
    addAction(ui_->actionQuit);

    // Installing the content may resize the window; the interface file's frame wins.
    const QRect frame = geometry();
    registerGeneratedPlugins();
    setCentralWidget(createAppRoot(registry_, this));
    setGeometry(frame);
}

MainWindow::~MainWindow() = default;

void MainWindow::registerGeneratedPlugins() {
    registerOne("folder picker",
                [this] { registry_.registerFolderPicker(std::make_shared<QFileDialogFolderPicker>(this)); });
    registerOne("credential store", [this] {
        registry_.registerCredentialStore(std::make_shared<QtKeychainCredentialStore>(kKeychainService));
    });
    registerOne("preferences store",
                [this] { registry_.registerPreferencesStore(std::make_shared<QSettingsPreferencesStore>()); });
}

}  // namespace quillmora
