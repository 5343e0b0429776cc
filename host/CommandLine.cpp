#include "host/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstring>

namespace quillmora {

namespace {

bool asksForInfo(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void CommandLine::answerInfoOptions(int argc, char* argv[]) {
    if (!asksForInfo(argc, argv)) {
        return;
    }
    // A core application only, for the parser's texts: process() prints and exits, so the GUI
    // application, which keeps its own name for the settings file, is never made.
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QuillMora Folder Uploader"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMORA_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Uploads every new photo and video written into a folder to an event of the QuillMora "
                       "photo service.\nThe folder, event and album are chosen in the app's setup."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(core);
}

}  // namespace quillmora
