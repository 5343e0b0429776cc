#pragma once

#include <QFrame>

class QVBoxLayout;

namespace quillmora {

// A rounded surface that groups related content.
class Card : public QFrame {
    Q_OBJECT

public:
    explicit Card(QWidget* parent = nullptr);
    QVBoxLayout* body() const { return body_; }

private:
    QVBoxLayout* body_;
};

}  // namespace quillmora
