#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace quillmora {

// The system ends the app (a log-out, a shutdown, a terminal closed, Ctrl+C): SIGTERM, SIGHUP and
// SIGINT are caught and handed to the event loop (a handler may do almost nothing itself), where
// the app ends as cleanly as a quit from the menu, without asking; the user did not choose to quit,
// so the next start resumes watching by itself. The session manager's end of the session
// (commitDataRequest) comes the same way.
class SystemEnd : public QObject {
    Q_OBJECT

public:
    explicit SystemEnd(QObject* parent = nullptr);
    ~SystemEnd() override;

Q_SIGNALS:
    // On the UI thread: what ended it ("SIGTERM", "SIGHUP", "SIGINT", "the end of the session").
    void requested(const QString& what);

private:
    void onSignal();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quillmora
