#include <QApplication>

#include "host/MainWindow.h"
#include "ui/Theme.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QuillMora"));
    QApplication::setOrganizationDomain(QStringLiteral("quillmora.com"));
    QApplication::setApplicationName(QStringLiteral("Folder Uploader"));
    QApplication::setQuitOnLastWindowClosed(true);
    quillmora::Theme::apply(application);

    quillmora::MainWindow window;
    window.show();
    return QApplication::exec();
}
