#include "support/Screenshots.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace quillmora::test {

QString Screenshots::save(QWidget* widget, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

}  // namespace quillmora::test
