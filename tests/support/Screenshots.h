#pragma once

#include <QString>

class QWidget;

namespace quillmora::test {

// Saves a grab() of the widget as <build>/screenshots/<name>.png for a person to look at.
class Screenshots {
public:
    static QString save(QWidget* widget, const QString& name);
    // <what>_light_<language> and <what>_dark_<language>: the widget drawn in both schemes (light
    // again afterwards).
    static void saveInBothSchemes(QWidget* widget, const QString& what, const QString& language);
};

}  // namespace quillmora::test
