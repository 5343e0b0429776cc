#pragma once

#include <QObject>

class QApplication;
class QTimer;

namespace quillmora {

// Follows the desktop between light and dark while the app runs: when the platform reports a theme
// change, the scheme is read again from the platform's palette and the theme applied anew. Does
// nothing while QUILLMORA_COLOR_SCHEME chooses the scheme.
class SchemeFollower : public QObject {
    Q_OBJECT

public:
    explicit SchemeFollower(QApplication& application);
    ~SchemeFollower() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QApplication& application_;
    QTimer* settle_;  // one look for the change events of all windows
};

}  // namespace quillmora
