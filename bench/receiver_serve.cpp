// The camera receiver alone, for the throughput benchmark: serves one folder on a port until killed.
//   receiver_serve <folder> <port> <user> <password> [required]
#include <QCoreApplication>
#include <QTextStream>

#include "receiver/FtpReceiver.h"
#include "receiver/TlsIdentity.h"

using namespace quillmora;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as args[0], so four required arguments make five.
    if (args.size() < 5) {
        QTextStream(stderr) << "usage: receiver_serve <folder> <port> <user> <password> [required]\n";
        return 2;
    }
    const std::optional<TlsIdentity> identity = TlsIdentity::create();
    FtpReceiverOptions options;
    options.address = QHostAddress::LocalHost;
    options.port = static_cast<quint16>(args[2].toUInt());
    // These ports are fixed here, so two runs at once would draw on the same range.
    options.passiveFirst = 42300;
    options.passiveLast = 42399;
    options.folder = args[1];
    options.passwords.insert(args[3], args[4]);
    options.certificate = identity->certificate;
    options.key = identity->key;
    // Only the presence of a sixth entry counts, not its wording: any word there turns Required
    // on.
    options.encryption =
        args.size() > 5 ? FtpReceiverOptions::Encryption::Required : FtpReceiverOptions::Encryption::Offered;
    FtpReceiver receiver;
    // A true result means failure here.
    if (receiver.start(options)) {
        QTextStream(stderr) << "cannot listen on port " << options.port << "\n";
        return 1;
    }
    // Qt::endl flushes, so a script reading the pipe sees the line before the event loop starts.
    QTextStream(stdout) << "listening " << receiver.port() << Qt::endl;
    return app.exec();
}
