#include "host/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include "l10n/AppLocalizations.h"

namespace quillmora {

namespace {

bool hasOptions(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            return true;
        }
    }
    return false;
}

// What QGuiApplication and QApplication take for themselves from every application's command line.
void addToolkitOptions(QCommandLineParser& parser) {
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style",
                             "stylesheet", "title", "name", "qmljsdebugger"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

}  // namespace

std::optional<int> CommandLine::answerBeforeGui(int argc, char* argv[]) {
    if (!hasOptions(argc, argv)) {
        return std::nullopt;
    }
    // A core application only: the GUI one, which keeps its own name for the settings file, is made
    // after this one has gone, and only when the command line is sound.
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuillMora Folder Uploader"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMORA_VERSION));
    // In the desktop's language, as the window will be: the app's texts and Qt's own ("Usage:", …).
    const QLocale locale(AppLocalizations::resolveLanguage(std::nullopt, QLocale::system().uiLanguages()));
    const std::unique_ptr<AppLocalizations> l10n = AppLocalizations::lookup(locale);
    QTranslator qtTexts;
    if (qtTexts.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(l10n->text(MessageKey::commandLineDescription));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    addToolkitOptions(parser);
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return kUsageError;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

}  // namespace quillmora
