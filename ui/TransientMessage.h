#pragma once

#include <QLabel>

class QTimer;

namespace quillmora {

// A short message at the bottom of the window that goes away by itself.
class TransientMessage : public QLabel {
    Q_OBJECT

public:
    explicit TransientMessage(QWidget* window);
    void showMessage(const QString& text, int milliseconds = 4000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QTimer* timer_;
};

}  // namespace quillmora
