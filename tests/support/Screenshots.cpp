/*
 * Renders widgets to PNG files in a screenshots folder beside the running executable, creating the
 * folder when needed. The two-scheme variant switches the theme of the whole application between
 * shots, so other open widgets change too.
 */
#include "support/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

#include "ui/Theme.h"

namespace quillmora::test {

QString Screenshots::save(QWidget* widget, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}

void Screenshots::saveInBothSchemes(QWidget* widget, const QString& what, const QString& language) {
    // Taken in whatever scheme is active, so the caller must start in light for the file name to
    // be true.
    save(widget, what + QStringLiteral("_light_") + language);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    Theme::apply(*app, Theme::Scheme::Dark);
    QTest::qWait(50);  // the colours set in code follow the scheme's signal
    save(widget, what + QStringLiteral("_dark_") + language);
    Theme::apply(*app, Theme::Scheme::Light);
    // Lets the restored colours settle before the caller goes on.
    QTest::qWait(50);
}

}  // namespace quillmora::test
