// The yardstick for start-up time and memory: the smallest Qt Widgets window with a title.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("minimal"));
    window.setWindowTitle(QStringLiteral("Minimal Qt Window"));
    window.resize(960, 720);
    window.show();
    return QApplication::exec();
}
