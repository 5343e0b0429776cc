#pragma once

#include <QIcon>
#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace quillmora {

class AppController;
class Localizer;

// The app in the system tray: its state at a glance (a coloured mark on the icon, the tooltip) and a
// menu (Open, Start/Pause, Retry failed, Quit), so it can go on with its window closed.
class TrayPresence : public QObject {
    Q_OBJECT

public:
    TrayPresence(AppController& controller, Localizer& localizer, QObject* parent = nullptr);
    ~TrayPresence() override;

    // Whether there is a tray to go to; the host asks the system, tests say so.
    bool available() const { return available_; }
    void setAvailable(bool available);
    void setBaseIcon(const QIcon& icon);
    // A desktop notification through the tray icon.
    void notify(const QString& title, const QString& text);

    QMenu* menu() const { return menu_; }
    QString toolTip() const;
    // The mark's colour: what the status screen's card shows.
    QColor stateColour() const;

Q_SIGNALS:
    void openRequested();
    void quitRequested();

private:
    void refresh();

    AppController& controller_;
    Localizer& localizer_;
    bool available_ = false;
    QIcon base_;
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_;
    QAction* open_;
    QAction* toggle_;
    QAction* retry_;
    QAction* quit_;
};

}  // namespace quillmora
