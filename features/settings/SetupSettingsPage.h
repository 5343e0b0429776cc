#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include "features/settings/PageContext.h"

namespace quillmora {

class AppBar;
class SetupScreen;

// Frames the setup form with a title bar and the way back.
class SetupSettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit SetupSettingsPage(PageContext context, QWidget* parent = nullptr);
    SetupScreen* form() const { return form_; }

private:
    void retranslate();
    // Leaving with unsaved changes asks: Save (then leave), Discard (leave) or Cancel (stay).
    bool mayLeave();
    // A free-standing coroutine: the page may be gone when the save ends.
    static QCoro::Task<void> saveThenLeave(QPointer<SetupSettingsPage> page);

    PageContext context_;
    AppBar* appBar_;
    SetupScreen* form_;
};

}  // namespace quillmora
