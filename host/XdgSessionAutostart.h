#pragma once

#include <QString>

#include "ports/SessionAutostart.h"

namespace quillmora {

// An XDG autostart entry for the app in the user's config folder ($XDG_CONFIG_HOME/autostart).
class XdgSessionAutostart : public SessionAutostart {
public:
    // command: the program the session runs; desktopId: the entry's file name without ".desktop".
    XdgSessionAutostart(QString command, QString desktopId);

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;

    QString entryPath() const;
    // The Exec value that runs `program` with no arguments, quoted as desktop entries require.
    static QString execLine(const QString& program);

private:
    QString command_;
    QString desktopId_;
};

}  // namespace quillmora
