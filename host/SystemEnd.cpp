/*
 * Carries each caught signal out of its handler as one byte over a socket pair: the handler writes
 * to end 0, a notifier on end 1 wakes the event loop, and onSignal() turns the waiting bytes into
 * one requested(). The session manager's request arrives through Qt and is emitted directly. The
 * pair is shared by the whole process, so only one SystemEnd may exist at a time.
 */
#include "host/SystemEnd.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcHost, "quillmora.host")

// Written by the signal handler, read by the event loop: write(2) is safe in a handler.
int pipeEnds[2] = {-1, -1};

void onTerminationSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    const ssize_t written = ::write(pipeEnds[0], &number, 1);
    static_cast<void>(written);  // a full pipe already holds a request: nothing more to say
}

}  // namespace

SystemEnd::SystemEnd(QObject* parent) : QObject(parent) {
    // Made before the handlers are installed, so they find a valid end to write to. Non-blocking,
    // so a full pair cannot hang the handler and an empty one ends the read loop in onSignal().
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        qCWarning(lcHost, "Termination signals cannot be caught: they end the app at once");
        return;
    }
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SystemEnd::onSignal);
    struct sigaction action {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        ::sigaction(signal, &action, nullptr);
    }
    // Null under a plain QCoreApplication, which has no session manager.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            manager.release();  // nothing to ask the user: the queue is kept and resumes
            Q_EMIT requested(QStringLiteral("the end of the session"));
        });
    }
}

SystemEnd::~SystemEnd() {
    // Default handling comes back before the ends close; otherwise a late signal would write to a
    // closed descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        ::sigaction(signal, &action, nullptr);
    }
    for (int& end : pipeEnds) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
}

void SystemEnd::onSignal() {
    unsigned char number = 0;
    QString what;
    // Drains the pair, the last byte winning: SIGTERM then SIGINT waiting together give one
    // requested("SIGINT").
    while (::read(pipeEnds[1], &number, 1) == 1) {
        what = number == SIGTERM  ? QStringLiteral("SIGTERM")
               : number == SIGHUP ? QStringLiteral("SIGHUP")
                                  : QStringLiteral("SIGINT");
    }
    if (!what.isEmpty()) {
        Q_EMIT requested(what);
    }
}

}  // namespace quillmora
