#pragma once

#include <QWidget>

class QVBoxLayout;

namespace quillmora {

// A side panel over the content with a scrim behind it; a click on the scrim or Escape closes it.
class Drawer : public QWidget {
    Q_OBJECT

public:
    explicit Drawer(QWidget* parent);
    QVBoxLayout* panelLayout() const { return panelLayout_; }
    QWidget* panel() const { return panel_; }
    bool isOpen() const { return isVisible(); }

public Q_SLOTS:
    void open();
    void close();

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitParent();

    QWidget* panel_;
    QVBoxLayout* panelLayout_;
};

}  // namespace quillmora
