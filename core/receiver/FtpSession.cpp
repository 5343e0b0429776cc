/*
 * Speaks FTP with one camera on its control connection and stores the files it sends. readCommands
 * cuts the bytes into lines, and handle passes verb and argument to run, which answers or starts a
 * transfer. A transfer needs a channel_ prepared by PASV, EPSV, PORT or EPRT; while it runs, busy_
 * is set and further commands collect in waiting_ for continueCommands. An upload goes from
 * receive to dataClosed, the settle timer and finishUpload, or ends in abortTransfer. folder_ and
 * prefix_ are filled by login, so the file commands depend on it.
 */
#include "receiver/FtpSession.h"

#include <unistd.h>

#include <QDir>
#include <QSslSocket>
#include <QTimer>
#include <cerrno>

#include "receiver/DataConnection.h"
#include "receiver/FtpReceiver.h"

namespace quillmora {

namespace {

// Bounds the input kept while no line end has come, so a peer that sends none cannot make input_
// grow without limit.
constexpr qsizetype kLongestLine = 4096;
// Size of the buffer for one read from the data connection, 1 MiB.
constexpr qint64 kReadChunk = 1024 * 1024;

// MDTM and the modify fact are given in UTC, whatever the computer's time zone.
QString timestamp(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
}

// Whole seconds only; the fraction in st_mtim is dropped.
QString timestamp(const struct stat& status) {
    return timestamp(QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec, Qt::UTC));
}

// RFC 959's PORT argument "h1,h2,h3,h4,p1,p2" or RFC 2428's EPRT "|1|addr|port|".
std::optional<std::pair<QHostAddress, quint16>> activeTarget(const QString& argument, bool extended) {
    if (extended) {
        if (argument.size() < 2) {
            return std::nullopt;
        }
        // The first character is the delimiter, whichever it is. "|1|addr|port|" splits into five
        // parts, the first and last of them empty, so the address is parts[2] and the port
        // parts[3].
        const QStringList parts = argument.split(argument.at(0));
        if (parts.size() != 5 || (parts[1] != QLatin1StringView("1") && parts[1] != QLatin1StringView("2"))) {
            return std::nullopt;
        }
        bool ok = false;
        const uint port = parts[3].toUInt(&ok);
        const QHostAddress address(parts[2]);
        if (!ok || port == 0 || port > 65535 || address.isNull()) {
            return std::nullopt;
        }
        return std::pair{address, static_cast<quint16>(port)};
    }
    const QStringList parts = argument.split(QLatin1Char(','));
    if (parts.size() != 6) {
        return std::nullopt;
    }
    // Each of the six fields is one byte; the check against 255 keeps a larger number from
    // spilling into its neighbour when they are shifted together.
    quint32 numbers[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toUInt(&ok);
        if (!ok || numbers[i] > 255) {
            return std::nullopt;
        }
    }
    // The high byte comes first: a port sent as "4,210" is 4 * 256 + 210 = 1234. Port 0 can come
    // out here and is turned down by openActive's lower limit.
    const quint32 ip = (numbers[0] << 24) | (numbers[1] << 16) | (numbers[2] << 8) | numbers[3];
    return std::pair{QHostAddress(ip), static_cast<quint16>((numbers[4] << 8) | numbers[5])};
}

// One line in the style of "ls -l". The C locale keeps the month names English for clients that
// parse them, and the time is UTC.
QString listLine(const ReceiverFolder::Entry& entry) {
    const QString when = QLocale::c().toString(entry.modified.toUTC(), QStringLiteral("MMM dd HH:mm"));
    return QStringLiteral("%1 1 camera camera %2 %3 %4")
        .arg(entry.folder ? QStringLiteral("drwxr-xr-x") : QStringLiteral("-rw-r--r--"))
        .arg(entry.size, 12)
        .arg(when, entry.name);
}

// The facts form used by MLSD and MLST. The name goes in together with the last fact in a single
// arg() call, so a "%1" inside a file name is not taken for a placeholder.
QString factsLine(const ReceiverFolder::Entry& entry) {
    return QStringLiteral("type=%1;size=%2;modify=%3; %4")
        .arg(entry.folder ? QStringLiteral("dir") : QStringLiteral("file"))
        .arg(entry.size)
        .arg(timestamp(entry.modified), entry.name);
}

// A used-up quota counts as a full disk: both give the camera a 452 and the app a NoSpace event.
bool fullDisk(int error) {
    return error == ENOSPC || error == EDQUOT;
}

}  // namespace

// The session is a child of the receiver and takes over the control socket, so destroying the
// session destroys the socket too. The greeting goes out last, once the handlers are connected.
FtpSession::FtpSession(QSslSocket* control, FtpReceiver& receiver)
    : QObject(&receiver),
      receiver_(receiver),
      control_(control),
      peer_(control->peerAddress()),
      idle_(new QTimer(this)),
      settle_(new QTimer(this)) {
    control_->setParent(this);
    idle_->setSingleShot(true);
    connect(idle_, &QTimer::timeout, this, [this] {
        refuse(ReceiverRefusal::Idle);
        reply(421, QStringLiteral("Idle too long; closing."));
        close();
    });
    settle_->setSingleShot(true);
    // Read once here, so a session keeps the settle time it started with.
    settle_->setInterval(receiver_.options().settleTime);
    connect(settle_, &QTimer::timeout, this, &FtpSession::finishUpload);
    connect(control_, &QIODevice::readyRead, this, &FtpSession::readCommands);
    connect(control_, &QAbstractSocket::disconnected, this, [this] {
        if (upload_) {
            abortTransfer(0, {});  // the camera went away mid-file: the file stays unfinished
        }
        // Set before ended() is emitted, so that commands still queued are not run for a camera
        // that has gone.
        closing_ = true;
        Q_EMIT ended();
    });
    // loggedIn_ is still false, so the shorter login timeout applies first (30 seconds by
    // default).
    restartIdle();
    reply(220, QStringLiteral("QuillMora camera receiver ready."));
}

// The descriptor is a plain int that nothing else closes. It is -1 once finishUpload has closed
// it, which prevents a second close.
FtpSession::~FtpSession() {
    if (upload_ && upload_->fd >= 0) {
        ::close(upload_->fd);
    }
}

// Ends the session from this side. A running upload is broken off without a reply, then closing_
// stops the command loops; disconnectFromHost still sends replies already written, such as a 421
// or 221.
void FtpSession::close() {
    if (upload_) {
        abortTransfer(0, {});
    }
    closing_ = true;
    control_->disconnectFromHost();
}

// Called for each command and for arriving file data, so a long upload does not count as idle. The
// limit depends on loggedIn_, which is why login calls it again after setting that.
void FtpSession::restartIdle() {
    idle_->start(loggedIn_ ? receiver_.options().idleTimeout : receiver_.options().loginTimeout);
}

void FtpSession::reply(int code, const QString& text) {
    control_->write(QByteArray::number(code) + ' ' + text.toUtf8() + "\r\n");
}

// Builds "211-Features:", then the middle lines, then "211 End". Middle lines begin with a space
// so that a client cannot mistake one for the closing line. Needs at least two lines: the first
// and last are taken separately, and a single one would appear twice.
void FtpSession::replyLines(int code, const QStringList& lines) {
    QByteArray out = QByteArray::number(code) + '-' + lines.first().toUtf8() + "\r\n";
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        out += ' ' + lines[i].toUtf8() + "\r\n";
    }
    out += QByteArray::number(code) + ' ' + lines.last().toUtf8() + "\r\n";
    control_->write(out);
}

// Tells the app only; the caller still has to send the camera its reply. user_ is whatever name
// was given with USER, so before login it is unproven.
void FtpSession::refuse(ReceiverRefusal refusal, const QString& path) {
    ReceiverEvent refused{ReceiverEvent::Kind::Refused, user_, peer_, path, 0, refusal, probe_};
    Q_EMIT event(refused);
}

void FtpSession::readCommands() {
    // TCP keeps no line boundaries: a read may hold half a command or several. What follows the
    // last line end stays in input_ for the next call.
    input_ += control_->readAll();
    while (!closing_) {
        const qsizetype end = input_.indexOf('\n');
        if (end < 0) {
            if (input_.size() > kLongestLine) {
                reply(500, QStringLiteral("Command line too long."));
                close();
            }
            return;
        }
        QByteArray line = input_.left(end);
        input_.remove(0, end + 1);
        // Telnet's interrupt sequence before ABOR (IAC IP IAC DM) carries no command.
        QByteArray clean;
        clean.reserve(line.size());
        // Drops 0xff together with the byte after it, while a doubled 0xff stands for one real
        // 0xff. The bytes ff f4 ff f2 before "ABOR" vanish as two pairs and leave "ABOR".
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (static_cast<unsigned char>(line[i]) == 0xff && i + 1 < line.size()) {
                if (static_cast<unsigned char>(line[++i]) == 0xff) {
                    clean += line[i];
                }
                continue;
            }
            clean += line[i];
        }
        // The line was cut at the line feed, so its carriage return is still there. A client that
        // sends a bare line feed is understood too.
        if (clean.endsWith('\r')) {
            clean.chop(1);
        }
        // Without this a camera could send several passwords in one go and have them tried without
        // sitting out the delay for a wrong one.
        if (busy_ && !(upload_ || channel_)) {
            waiting_.append(clean);  // a login's answer is still being held back
            continue;
        }
        if (busy_) {
            const QByteArray verb = clean.left(clean.indexOf(' ')).toUpper();
            if (verb == "ABOR") {
                abortTransfer(426, QStringLiteral("Transfer aborted."));
                reply(226, QStringLiteral("Abort done."));
            } else {
                waiting_.append(clean);
            }
            continue;
        }
        handle(clean);
    }
}

// Takes up queued commands in the order they came. A command may start another transfer and set
// busy_ again; the loop then stops and leaves the rest queued behind it.
void FtpSession::continueCommands() {
    busy_ = false;
    while (!busy_ && !closing_ && !waiting_.isEmpty()) {
        handle(waiting_.takeFirst());
    }
}

// Splits at the first space only and keeps the remainder as it is, so names with spaces survive:
// "stor my file.jpg" becomes STOR with "my file.jpg".
void FtpSession::handle(const QByteArray& line) {
    restartIdle();
    const qsizetype space = line.indexOf(' ');
    const QString verb = QString::fromLatin1(line.left(space < 0 ? line.size() : space)).toUpper();
    const QString argument = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1));
    run(verb, argument);
}

// Turns an argument into a path relative to the login's folder. When that fails, the event and the
// 553 have already been sent, so callers just return; a second reply would put the client out of
// step.
std::optional<QStringList> FtpSession::resolved(const QString& argument) {
    std::optional<QStringList> path = ReceiverFolder::resolve(current_, argument);
    if (!path) {
        refuse(ReceiverRefusal::OutsideFolder, argument);
        reply(553, QStringLiteral("Not inside this camera's folder."));
    }
    return path;
}

// The name under which a file is known outside the session, in events and in the receiver's list
// of sent files. With prefix "A/" and the path DCIM, 1.jpg it is "A/DCIM/1.jpg".
QString FtpSession::belowWatchFolder(const QStringList& path) const {
    return prefix_ + path.join(QLatin1Char('/'));
}

// The order of the branches matters: commands allowed before login come first, then the login
// test, then whatever works on folders and files. A new command that touches folder_ belongs below
// that test.
void FtpSession::run(const QString& verb, const QString& argument) {
    const FtpReceiverOptions& options = receiver_.options();
    if (verb == QLatin1StringView("USER")) {
        if (loggedIn_) {
            reply(530, QStringLiteral("Already logged in."));
        } else if (options.encryption == FtpReceiverOptions::Encryption::Required && !tls_) {
            // Kept even though the command is refused, so that the event can name the camera.
            user_ = argument;
            refuse(ReceiverRefusal::TlsRequired);
            reply(530, QStringLiteral("Encryption required: AUTH TLS first."));
        } else {
            // The answer is the same whether or not the name is known, so it does not reveal which
            // users exist. login looks at the name together with the password.
            user_ = argument;
            reply(331, QStringLiteral("Password required."));
        }
    } else if (verb == QLatin1StringView("PASS")) {
        login(argument);
    } else if (verb == QLatin1StringView("AUTH")) {
        const QString mechanism = argument.toUpper();
        if (tls_) {
            reply(503, QStringLiteral("Already encrypted."));
        } else if (!receiver_.canEncrypt() ||
                   (mechanism != QLatin1StringView("TLS") && mechanism != QLatin1StringView("SSL") &&
                    mechanism != QLatin1StringView("TLS-C"))) {
            reply(504, QStringLiteral("AUTH TLS only."));
        } else {
            startTls();
        }
    } else if (verb == QLatin1StringView("PBSZ")) {
        reply(tls_ ? 200 : 503, tls_ ? QStringLiteral("PBSZ=0") : QStringLiteral("AUTH TLS first."));
    } else if (verb == QLatin1StringView("PROT")) {
        const QString level = argument.toUpper();
        if (!tls_) {
            reply(503, QStringLiteral("AUTH TLS first."));
        } else if (level == QLatin1StringView("P")) {
            // Read when a channel is opened, so it holds for the following transfers until another
            // PROT changes it.
            protect_ = true;
            reply(200, QStringLiteral("Data connections encrypted."));
        } else if (level == QLatin1StringView("C") &&
                   options.encryption == FtpReceiverOptions::Encryption::Offered) {
            // Reached only where encryption is merely offered; with Required, PROT C falls through
            // to the 534.
            protect_ = false;
            reply(200, QStringLiteral("Data connections in the clear."));
        } else {
            reply(534, QStringLiteral("Only PROT P."));
        }
    } else if (verb == QLatin1StringView("FEAT")) {
        QStringList lines{QStringLiteral("Features:")};
        // The TLS commands are announced only with a certificate to use, matching the condition
        // under which AUTH is taken.
        if (receiver_.canEncrypt()) {
            lines << QStringLiteral("AUTH TLS") << QStringLiteral("PBSZ") << QStringLiteral("PROT");
        }
        lines << QStringLiteral("EPRT") << QStringLiteral("EPSV") << QStringLiteral("MDTM")
              << QStringLiteral("SIZE") << QStringLiteral("MLST type*;size*;modify*;")
              << QStringLiteral("REST STREAM") << QStringLiteral("TVFS") << QStringLiteral("UTF8")
              << QStringLiteral("End");
        replyLines(211, lines);
    } else if (verb == QLatin1StringView("SYST")) {
        reply(215, QStringLiteral("UNIX Type: L8"));
    } else if (verb == QLatin1StringView("NOOP")) {
        reply(200, QStringLiteral("OK."));
    } else if (verb == QLatin1StringView("QUIT")) {
        reply(221, QStringLiteral("Goodbye."));
        close();
    } else if (verb == QLatin1StringView("OPTS")) {
        const QString upper = argument.toUpper();
        if (upper.startsWith(QLatin1StringView("UTF8")) || upper.startsWith(QLatin1StringView("MLST"))) {
            reply(200, QStringLiteral("OK."));
        } else {
            reply(501, QStringLiteral("Option not known."));
        }
    } else if (!loggedIn_) {
        // From here on the chain relies on a finished login: folder_ is empty until then, and the
        // branches below use it unchecked.
        reply(530, QStringLiteral("Log in with USER and PASS first."));
    } else if (verb == QLatin1StringView("PWD") || verb == QLatin1StringView("XPWD")) {
        QString shown = ReceiverFolder::shown(current_);
        // A quote inside a quoted path is doubled, so that the client can find its end: a"b is
        // sent as "a""b".
        shown.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        reply(257, QLatin1Char('"') + shown + QStringLiteral("\" is the current folder."));
    } else if (verb == QLatin1StringView("CWD") || verb == QLatin1StringView("CDUP") ||
               verb == QLatin1StringView("XCUP")) {
        // CDUP and XCUP are treated as CWD with "..", so they pass the same check and cannot climb
        // out by another way.
        const std::optional<QStringList> path =
            resolved(verb == QLatin1StringView("CWD") ? argument : QStringLiteral(".."));
        if (!path) {
            return;
        }
        if (!folder_->isFolder(*path)) {
            reply(550, QStringLiteral("No such folder."));
            return;
        }
        current_ = *path;
        reply(250, QStringLiteral("Folder changed."));
    } else if (verb == QLatin1StringView("MKD") || verb == QLatin1StringView("XMKD")) {
        const std::optional<QStringList> path = resolved(argument);
        if (!path) {
            return;
        }
        // The empty path is the login's own folder and has no last part, so it must be tested
        // before last(). A name that is not taken is turned into EINVAL to share the refusal below
        // with makeFolder's own EINVAL.
        const int error = path->isEmpty() || !ReceiverFolder::writableName(path->last())
                              ? EINVAL
                              : folder_->makeFolder(*path);
        if (error == 0) {
            QString shown = ReceiverFolder::shown(*path);
            shown.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            reply(257, QLatin1Char('"') + shown + QStringLiteral("\" made."));
        } else if (error == EINVAL) {
            refuse(ReceiverRefusal::OutsideFolder, argument);
            reply(553, QStringLiteral("Folder name not taken."));
        } else {
            reply(550,
                  error == EEXIST ? QStringLiteral("Already there.") : QStringLiteral("Cannot make it."));
        }
    } else if (verb == QLatin1StringView("TYPE")) {
        const QString type = argument.toUpper();
        // The type is acknowledged but not remembered: receive writes bytes exactly as they come,
        // with type A as well, so pictures are not altered by line end conversion.
        const bool known = type == QLatin1StringView("I") || type == QLatin1StringView("A") ||
                           type == QLatin1StringView("A N") || type == QLatin1StringView("L 8");
        reply(known ? 200 : 504, known ? QStringLiteral("Type set.") : QStringLiteral("Type not taken."));
    } else if (verb == QLatin1StringView("MODE")) {
        const bool stream = argument.toUpper() == QLatin1StringView("S");
        reply(stream ? 200 : 504,
              stream ? QStringLiteral("Stream mode.") : QStringLiteral("Stream mode only."));
    } else if (verb == QLatin1StringView("STRU")) {
        const bool file = argument.toUpper() == QLatin1StringView("F");
        reply(file ? 200 : 504,
              file ? QStringLiteral("File structure.") : QStringLiteral("File structure only."));
    } else if (verb == QLatin1StringView("PASV")) {
        openPassive(false);
    } else if (verb == QLatin1StringView("EPSV")) {
        if (argument.toUpper() == QLatin1StringView("ALL")) {
            reply(200, QStringLiteral("EPSV only from now on."));
        } else {
            openPassive(true);
        }
    } else if (verb == QLatin1StringView("PORT") || verb == QLatin1StringView("EPRT")) {
        openActive(argument, verb == QLatin1StringView("EPRT"));
    } else if (verb == QLatin1StringView("REST")) {
        bool ok = false;
        const qint64 offset = argument.toLongLong(&ok);
        if (!ok || offset < 0) {
            reply(501, QStringLiteral("Offset not understood."));
        } else {
            // Kept until the next STOR or APPE takes it; commands in between, such as PASV, leave
            // it alone.
            restOffset_ = offset;
            reply(350, QStringLiteral("Restarting at %1.").arg(offset));
        }
    } else if (verb == QLatin1StringView("STOR") || verb == QLatin1StringView("APPE")) {
        store(argument, verb == QLatin1StringView("APPE"));
    } else if (verb == QLatin1StringView("LIST") || verb == QLatin1StringView("NLST") ||
               verb == QLatin1StringView("MLSD")) {
        sendListing(argument, verb);
    } else if (verb == QLatin1StringView("SIZE") || verb == QLatin1StringView("MDTM") ||
               verb == QLatin1StringView("MLST")) {
        sendStatus(verb, argument);
    } else if (verb == QLatin1StringView("DELE") || verb == QLatin1StringView("RNFR")) {
        const std::optional<QStringList> path = resolved(argument);
        if (!path) {
            return;
        }
        // The key has to be built the way finishUpload built it, through belowWatchFolder, or the
        // camera's own files would not be recognized.
        if (!receiver_.sentBy(user_, belowWatchFolder(*path))) {
            reply(550, QStringLiteral("Only files this camera sent can be changed."));
            return;
        }
        if (verb == QLatin1StringView("RNFR")) {
            renameFrom_ = *path;
            reply(350, QStringLiteral("Ready for RNTO."));
            return;
        }
        const int error = folder_->removeFile(*path);
        if (error == 0) {
            // Otherwise the camera could later remove a different file that had come to stand
            // under the same name.
            receiver_.forgetSent(user_, belowWatchFolder(*path));
        }
        reply(error == 0 ? 250 : 550,
              error == 0 ? QStringLiteral("Removed.") : QStringLiteral("Cannot remove it."));
    } else if (verb == QLatin1StringView("RNTO")) {
        if (!renameFrom_) {
            reply(503, QStringLiteral("RNFR first."));
            return;
        }
        // Cleared before anything can fail, so one RNFR serves one RNTO. After a failed rename the
        // client has to begin again with RNFR.
        const QStringList from = *std::exchange(renameFrom_, std::nullopt);
        const std::optional<QStringList> path = resolved(argument);
        if (!path) {
            return;
        }
        const int error = folder_->rename(from, *path);
        if (error == 0) {
            // The right to change the file moves with it: the old name is given up and the new one
            // noted, so the camera can still remove or rename it afterwards.
            receiver_.forgetSent(user_, belowWatchFolder(from));
            receiver_.noteSent(user_, belowWatchFolder(*path));
            reply(250, QStringLiteral("Renamed."));
        } else {
            if (error == EINVAL) {
                refuse(ReceiverRefusal::OutsideFolder, argument);
            }
            reply(553, error == EEXIST ? QStringLiteral("That name is taken.")
                                       : QStringLiteral("Cannot rename it."));
        }
    } else if (verb == QLatin1StringView("ABOR")) {
        reply(226, QStringLiteral("Nothing to abort."));
    } else if (verb == QLatin1StringView("ALLO")) {
        reply(202, QStringLiteral("No need to allocate."));
    } else {
        reply(502, QStringLiteral("Command not implemented."));
    }
}

// Checks in a fixed order: already logged in, name given, address locked out, and only then the
// password. The session's login state is set at the very end, so a return before that leaves it
// logged out.
void FtpSession::login(const QString& password) {
    if (loggedIn_) {
        reply(503, QStringLiteral("Already logged in."));
        return;
    }
    if (user_.isEmpty()) {
        reply(503, QStringLiteral("USER first."));
        return;
    }
    // Failures are counted by address rather than by user name, so changing names does not start
    // the count afresh.
    const QString address = peer_.toString();
    const SteadyPoint now =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::steady_clock::now());
    // Tested before the password, so a locked out address is turned away even with the right one
    // and learns nothing from the answer.
    if (receiver_.throttle().lockedOut(address, now)) {
        refuse(ReceiverRefusal::LockedOut);
        reply(421, QStringLiteral("Too many failed logins; try again later."));
        close();
        return;
    }
    // An anonymous name is not looked up at all; it counts as a failed login and differs only in
    // the reason given to the app.
    const std::optional<FtpReceiver::Login> login =
        FtpReceiver::anonymous(user_) ? std::nullopt : receiver_.check(user_, password);
    if (!login) {
        const std::chrono::milliseconds delay = receiver_.throttle().failed(address, now);
        refuse(FtpReceiver::anonymous(user_) ? ReceiverRefusal::Anonymous : ReceiverRefusal::WrongPassword);
        // Holds back further commands while the refusal is delayed. Only this session waits; the
        // thread goes on serving others.
        busy_ = true;
        // With the session as context, the timer's function is dropped if the session is destroyed
        // before the delay is over.
        QTimer::singleShot(delay, this, [this] {
            reply(530, QStringLiteral("Login incorrect."));
            // The next attempt has to start with USER again; PASS alone gets a 503.
            user_.clear();
            continueCommands();
        });
        return;
    }
    receiver_.throttle().succeeded(address);
    // Comes before loggedIn_ is set, so a folder that cannot be made leaves the camera logged out
    // and free to send PASS again.
    if (!QDir().mkpath(login->folder)) {
        reply(550, QStringLiteral("The folder for this camera cannot be made."));
        return;
    }
    loggedIn_ = true;
    probe_ = login->probe;
    // The folder is handed over as a path in the file system's own encoding.
    folder_.emplace(QFile::encodeName(login->folder));
    prefix_ = login->prefix;
    // Must follow loggedIn_ = true, or the login timeout would go on running in place of the
    // longer idle timeout.
    restartIdle();
    Q_EMIT event(
        ReceiverEvent{ReceiverEvent::Kind::LoggedIn, user_, peer_, {}, 0, ReceiverRefusal::None, probe_});
    reply(230, QStringLiteral("Logged in."));
}

void FtpSession::startTls() {
    // The 234 has to travel in the clear, because the client starts its handshake on reading it.
    // So it is written and flushed before the socket changes to TLS.
    reply(234, QStringLiteral("Starting TLS."));
    control_->flush();
    control_->setSslConfiguration(receiver_.encryption());
    connect(control_, &QSslSocket::sslErrors, this, [this](const QList<QSslError>&) {
        refuse(ReceiverRefusal::TlsFailed);
        close();
    });
    // Set when the handshake is complete, not when AUTH is accepted; PBSZ and PROT are refused
    // until then.
    connect(control_, &QSslSocket::encrypted, this, [this] { tls_ = true; });
    control_->startServerEncryption();
    // Until the handshake is done nothing else is read as a command: the socket hands out only
    // decrypted bytes from now on.
}

// Null stands for a data connection in the clear. The choice follows PROT, not the state of the
// control connection: after AUTH TLS without PROT P, data is still sent unencrypted.
std::shared_ptr<TlsServerContext> FtpSession::dataEncryption() const {
    return protect_ ? receiver_.dataEncryption() : nullptr;
}

// Opens a listening port for the next transfer. The channel takes no data until a STOR or a
// listing calls open() on it.
void FtpSession::openPassive(bool extended) {
    const FtpReceiverOptions& options = receiver_.options();
    const QHostAddress local = control_->localAddress();
    bool ipv4 = false;
    const quint32 address = local.toIPv4Address(&ipv4);
    // PASV's answer has room for four address bytes only, so it cannot express an IPv6 address;
    // EPSV sends just the port and works for both.
    if (!extended && !ipv4) {
        reply(522, QStringLiteral("Use EPSV on IPv6."));
        return;
    }
    // Asking again replaces a channel that was not used. No transfer is lost, as commands wait
    // while one is running.
    if (channel_) {
        channel_->deleteLater();
    }
    // Listens on the address the camera reached the receiver at, which is known to be reachable
    // from there.
    channel_ = FtpDataChannel::listen(local, options.passiveFirst, options.passiveLast, peer_,
                                      options.dataTimeout, this);
    if (!channel_) {
        reply(425, QStringLiteral("No passive port free."));
        return;
    }
    const quint16 port = channel_->port();
    if (extended) {
        reply(229, QStringLiteral("Entering Extended Passive Mode (|||%1|)").arg(port));
    } else {
        // Address and port go out as single bytes, high byte first: port 50012 becomes 195,92,
        // since 195 * 256 + 92 = 50012.
        reply(227, QStringLiteral("Entering Passive Mode (%1,%2,%3,%4,%5,%6).")
                       .arg(address >> 24)
                       .arg((address >> 16) & 0xff)
                       .arg((address >> 8) & 0xff)
                       .arg(address & 0xff)
                       .arg(port >> 8)
                       .arg(port & 0xff));
    }
}

void FtpSession::openActive(const QString& argument, bool extended) {
    // Reading the argument and judging it are separate: this yields whatever well-formed target
    // was named, and the test below decides whether it may be used.
    const std::optional<std::pair<QHostAddress, quint16>> target = activeTarget(argument, extended);
    if (!target) {
        reply(501, QStringLiteral("Address not understood."));
        return;
    }
    // Only back to the camera itself, and never to a system port: no bouncing to a third party.
    if (!target->first.isEqual(peer_, QHostAddress::TolerantConversion) || target->second < 1024) {
        refuse(ReceiverRefusal::ActiveAddress, target->first.toString());
        reply(504, QStringLiteral("Active mode only to your own address."));
        return;
    }
    // As with PASV, a later PORT or EPRT replaces the channel prepared before it.
    if (channel_) {
        channel_->deleteLater();
    }
    channel_ =
        FtpDataChannel::connectTo(target->first, target->second, receiver_.options().dataTimeout, this);
    reply(200, QStringLiteral("Active mode set."));
}

// Claims the prepared channel for a transfer and marks the session busy. On null the reply has
// already been sent. The caller must connect its own ready handler and then call open().
FtpDataChannel* FtpSession::takeChannel() {
    if (!channel_) {
        reply(425, QStringLiteral("Use PASV or PORT first."));
        return nullptr;
    }
    if (receiver_.options().encryption == FtpReceiverOptions::Encryption::Required && !protect_) {
        refuse(ReceiverRefusal::TlsRequired);
        reply(521, QStringLiteral("Data connections must be encrypted (PROT P)."));
        return nullptr;
    }
    FtpDataChannel* channel = channel_;
    connect(channel, &FtpDataChannel::failed, this, [this](FtpDataChannel::Problem problem) {
        // Looks at channel_ before abortTransfer clears it. Only a passive timeout points to a
        // firewall on this side; an active one gets the 425 without an event of its own.
        if (problem == FtpDataChannel::Problem::Timeout && channel_ && channel_->passive()) {
            refuse(ReceiverRefusal::PassiveBlocked);
        } else if (problem == FtpDataChannel::Problem::TlsFailed) {
            refuse(ReceiverRefusal::TlsFailed);
        }
        // Serves uploads and listings alike: with no upload_ set it merely drops the channel and
        // replies.
        abortTransfer(425, QStringLiteral("The data connection did not open."));
        continueCommands();
    });
    busy_ = true;
    return channel;
}

void FtpSession::store(const QString& argument, bool append) {
    // Used up here, before anything can fail, so an offset does not leak into a later file. After
    // REST 1000 and a refused STOR, the next STOR starts at 0.
    const qint64 offset = std::exchange(restOffset_, 0);
    const std::optional<QStringList> path = resolved(argument);
    if (!path) {
        return;
    }
    if (path->isEmpty() || !ReceiverFolder::writableName(path->last())) {
        refuse(ReceiverRefusal::OutsideFolder, argument);
        reply(553, QStringLiteral("File name not taken."));
        return;
    }
    // Tested before openPart, so a STOR without PASV or PORT touches nothing on the disk.
    // takeChannel tests it again because listings rely on it too.
    if (!channel_) {
        reply(425, QStringLiteral("Use PASV or PORT first."));
        return;
    }
    const int fd = folder_->openPart(*path, offset, append);
    if (fd < 0) {
        // openPart returns a descriptor or a negated errno: -ENOSPC turns into ENOSPC here and
        // leads to 452, other errors to 550.
        if (fullDisk(-fd)) {
            refuse(ReceiverRefusal::NoSpace, belowWatchFolder(*path));
        } else if (-fd == ELOOP || -fd == ENOTDIR) {
            // ELOOP and ENOTDIR mean that a part of the path was a link or not a folder, so it is
            // reported like a path outside.
            refuse(ReceiverRefusal::OutsideFolder, argument);
        }
        reply(fullDisk(-fd) ? 452 : 550, -fd == ESPIPE ? QStringLiteral("Cannot resume there.")
                                                       : QStringLiteral("Cannot write that file."));
        return;
    }
    FtpDataChannel* channel = takeChannel();
    // takeChannel has already replied, so what is left is to give back the descriptor and the part
    // file opened above.
    if (!channel) {
        ::close(fd);
        folder_->removePart(*path);
        return;
    }
    // Must be set before the channel is opened, because receive and dataClosed do nothing without
    // it. From here on upload_ owns the descriptor.
    upload_ = Upload{*path, fd, 0, false};
    reply(150, QStringLiteral("Ready for the file."));
    connect(channel, &FtpDataChannel::ready, this, [this](DataConnection* connection) {
        connect(connection, &DataConnection::readyRead, this, &FtpSession::receive);
        connect(connection, &DataConnection::closed, this, &FtpSession::dataClosed);
        // A small file may have arrived in full, and the connection closed, before these signals
        // were connected. Reading once and checking the state by hand picks up what no signal will
        // announce any more.
        receive();
        if (!connection->connected()) {
            dataClosed();
        }
    });
    channel->open(dataEncryption());
}

// Moves what the data connection holds into the part file. Runs on each readyRead, once when the
// connection is ready and a last time from dataClosed, so it has to cope with finding nothing to
// read.
void FtpSession::receive() {
    if (!upload_ || upload_->ended || !channel_ || !channel_->connection()) {
        return;
    }
    restartIdle();
    DataConnection* connection = channel_->connection();
    buffer_.resize(kReadChunk);
    for (;;) {
        const qint64 got = connection->read(buffer_.data(), kReadChunk);
        if (got <= 0) {
            return;
        }
        // Checked before writing, so the piece that would go over the limit is not written. A file
        // of exactly maxFileBytes still passes.
        if (upload_->bytes + got > receiver_.options().maxFileBytes) {
            // The path is taken from upload_, so these two calls have to come before
            // abortTransfer, which clears it.
            refuse(ReceiverRefusal::FileTooLarge, belowWatchFolder(upload_->path));
            folder_->removePart(upload_->path);
            abortTransfer(552, QStringLiteral("File too large."));
            continueCommands();
            // Must leave the loop: abortTransfer has given up the connection, and continueCommands
            // may already have started another transfer.
            return;
        }
        qint64 written = 0;
        // write() may take fewer bytes than it is given, for instance when the disk is nearly
        // full, so the rest is offered again until it is written or an error shows.
        while (written < got) {
            const ssize_t n =
                ::write(upload_->fd, buffer_.constData() + written, static_cast<size_t>(got - written));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                // A write that takes nothing sets no errno, so it is counted as an input/output
                // error rather than repeated for ever.
                const int error = n < 0 ? errno : EIO;
                if (fullDisk(error)) {
                    refuse(ReceiverRefusal::NoSpace, belowWatchFolder(upload_->path));
                }
                folder_->removePart(upload_->path);
                abortTransfer(fullDisk(error) ? 452 : 451, QStringLiteral("Cannot write the file."));
                continueCommands();
                return;
            }
            written += n;
        }
        upload_->bytes += got;
    }
}

// Runs at the end of the data connection, by signal or called directly from store's ready handler.
// The ended flag makes a second call harmless.
void FtpSession::dataClosed() {
    if (!upload_ || upload_->ended) {
        return;
    }
    // Bytes may still be buffered when the close is reported; without this last read the end of
    // the file would be missing.
    receive();
    // That read can break the transfer off, on a full disk or a file that is too large, and then
    // upload_ is gone.
    if (!upload_) {
        return;
    }
    upload_->ended = true;
    // A camera that is switched off closes both connections: its control connection must still be
    // there a moment later for the file to count as whole.
    settle_->start();
}

// Called by the settle timer. The file becomes visible only if the control connection has lasted
// this long; otherwise it is treated as broken off.
void FtpSession::finishUpload() {
    if (!upload_ || control_->state() != QAbstractSocket::ConnectedState || closing_) {
        if (upload_) {
            abortTransfer(0, {});
        }
        return;
    }
    // A copy, because upload_ is reset below while path and byte count are still needed for the
    // event.
    const Upload upload = *upload_;
    ::close(upload.fd);
    upload_->fd = -1;
    const int error = folder_->finishPart(upload.path);
    upload_.reset();
    // Clears the finished transfer before replying, so the session is ready for the next one when
    // continueCommands runs.
    endTransfer();
    if (error != 0) {
        reply(451, QStringLiteral("The file could not be put in place."));
    } else {
        const QString path = belowWatchFolder(upload.path);
        // Noted before the 226 goes out, so a DELE or RNFR sent right after it finds the file.
        receiver_.noteSent(user_, path);
        Q_EMIT event(ReceiverEvent{ReceiverEvent::Kind::Received, user_, peer_, path, upload.bytes,
                                   ReceiverRefusal::None, probe_});
        reply(226, QStringLiteral("File received."));
    }
    continueCommands();
}

// Drops the data connection after a transfer, whole or broken. It sends no reply and leaves
// upload_ and busy_ alone; those are up to the caller.
void FtpSession::endTransfer() {
    settle_->stop();
    if (channel_) {
        // Signals are cut before abort(), whose closing would otherwise come back as the end of
        // the file or of the listing.
        channel_->disconnect(this);
        if (DataConnection* connection = channel_->connection()) {
            connection->disconnect(this);
            connection->abort();
        }
        // Deleted later rather than at once, because this can run inside a signal of the channel
        // or of its connection.
        channel_->deleteLater();
        channel_ = nullptr;
    }
}

// Breaks off the current transfer, an upload or a listing. Code 0 means no reply, for when the
// camera has gone or the session is closing; for a listing there is no event.
void FtpSession::abortTransfer(int code, const QString& text) {
    if (upload_) {
        if (upload_->fd >= 0) {
            ::close(upload_->fd);
        }
        // The unfinished copy stays hidden, for the camera to carry on with APPE or REST.
        Q_EMIT event(ReceiverEvent{ReceiverEvent::Kind::TransferBroken, user_, peer_,
                                   belowWatchFolder(upload_->path), upload_->bytes, ReceiverRefusal::None,
                                   probe_});
        upload_.reset();
    }
    endTransfer();
    // The state is checked as well, since a transfer often breaks because the camera dropped both
    // connections.
    if (code != 0 && control_->state() == QAbstractSocket::ConnectedState) {
        reply(code, text);
    }
}

void FtpSession::sendListing(const QString& argument, const QString& verb) {
    // Clients add ls options ("LIST -la"); they change nothing here.
    QStringList words = argument.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "-la DCIM" leaves "DCIM", and "-la" alone leaves an empty argument. The options end at the
    // first word without a dash.
    while (!words.isEmpty() && words.first().startsWith(QLatin1Char('-'))) {
        words.removeFirst();
    }
    const std::optional<QStringList> path = resolved(words.join(QLatin1Char(' ')));
    if (!path) {
        return;
    }
    std::optional<QList<ReceiverFolder::Entry>> entries = folder_->list(*path);
    if (!entries) {
        // LIST of a single file names that file.
        if (const std::optional<struct stat> status = folder_->fileStatus(*path)) {
            entries = QList<ReceiverFolder::Entry>{
                {path->last(), false, status->st_size,
                 QDateTime::fromSecsSinceEpoch(status->st_mtim.tv_sec, Qt::UTC)}};
        } else {
            reply(550, QStringLiteral("No such folder."));
            return;
        }
    }
    // The text is complete before the channel is claimed, so a 550 for a missing folder leaves the
    // channel ready for another try.
    QByteArray text;
    for (const ReceiverFolder::Entry& entry : *entries) {
        // NLST gives bare names, MLSD the facts form and LIST the "ls -l" form.
        const QString line = verb == QLatin1StringView("NLST")   ? entry.name
                             : verb == QLatin1StringView("MLSD") ? factsLine(entry)
                                                                 : listLine(entry);
        text += line.toUtf8() + "\r\n";
    }
    FtpDataChannel* channel = takeChannel();
    if (!channel) {
        return;
    }
    reply(150, QStringLiteral("Here comes the listing."));
    // The text is captured by value, because this function has returned by the time the camera
    // connects.
    connect(channel, &FtpDataChannel::ready, this, [this, text](DataConnection* connection) {
        // Connected before writing, so the close is not missed. The 226 waits for it, as the end
        // of the connection tells the client that the listing is complete.
        connect(connection, &DataConnection::closed, this, [this] {
            endTransfer();
            reply(226, QStringLiteral("Listing sent."));
            continueCommands();
        });
        connection->write(text);
        connection->finish();
    });
    channel->open(dataEncryption());
}

// Answers on the control connection alone, so it needs no channel and does not make the session
// busy.
void FtpSession::sendStatus(const QString& verb, const QString& argument) {
    const std::optional<QStringList> path = resolved(argument);
    if (!path) {
        return;
    }
    const std::optional<struct stat> status = folder_->fileStatus(*path);
    if (verb == QLatin1StringView("SIZE")) {
        // An unfinished file's size lets the camera carry on where it was cut off.
        const std::optional<qint64> size =
            status ? std::optional<qint64>(status->st_size) : folder_->partSize(*path);
        // A finished file comes before an unfinished one of the same name. With 5000 bytes of a
        // broken upload and no finished file, the answer is "213 5000", which the camera can use
        // with REST.
        reply(size ? 213 : 550, size ? QString::number(*size) : QStringLiteral("No such file."));
    } else if (verb == QLatin1StringView("MDTM")) {
        // Looks at finished files only; an unfinished one gets a 550 here, unlike with SIZE.
        reply(status ? 213 : 550, status ? timestamp(*status) : QStringLiteral("No such file."));
    } else {
        // fileStatus did not find a file, so a folder is recognized by a second question. It has
        // no status to draw on and is shown with size=0 and modify=19700101000000.
        const bool folder = !status && folder_->isFolder(*path);
        if (!status && !folder) {
            reply(550, QStringLiteral("No such file."));
            return;
        }
        // Names the path from the login's folder, not just its last part. The empty path has no
        // name and is shown as "/".
        const ReceiverFolder::Entry entry{
            path->isEmpty() ? QStringLiteral("/") : ReceiverFolder::shown(*path), folder,
            status ? status->st_size : 0,
            QDateTime::fromSecsSinceEpoch(status ? status->st_mtim.tv_sec : 0, Qt::UTC)};
        replyLines(250, {QStringLiteral("Listing ") + entry.name, factsLine(entry), QStringLiteral("End")});
    }
}

}  // namespace quillmora
