#pragma once

#include <QLabel>

namespace quillmora {

// "Queued: 3": a state name and its count.
class CounterChip : public QLabel {
    Q_OBJECT

public:
    explicit CounterChip(QWidget* parent = nullptr);
    void setCount(const QString& name, int count);
    static QString compose(const QString& name, int count);
};

}  // namespace quillmora
