#include <QApplication>

#include "host/HostIdentity.h"
#include "host/MainWindow.h"
#include "ui/Theme.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(quillmora::host::kOrganization);
    QApplication::setOrganizationDomain(quillmora::host::kOrganizationDomain);
    QApplication::setApplicationName(quillmora::host::kApplication);
    QApplication::setQuitOnLastWindowClosed(true);
    quillmora::Theme::apply(application);

    quillmora::MainWindow window;
    window.show();
    return QApplication::exec();
}
