#pragma once

#include <QString>

class QWidget;

namespace quillmora::test {

// Saves a grab() of the widget as <build>/screenshots/<name>.png for a person to look at.
class Screenshots {
public:
    static QString save(QWidget* widget, const QString& name);
};

}  // namespace quillmora::test
