#pragma once

#include <QWidget>

class QTimer;

namespace quillmora {

// A spinning arc: something is under way whose end is not known.
class ProgressIndicator : public QWidget {
    Q_OBJECT

public:
    explicit ProgressIndicator(int diameter = 40, QColor color = Qt::black, QWidget* parent = nullptr);
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    QColor color_;
    int angle_ = 0;
    QTimer* timer_;
};

}  // namespace quillmora
