#pragma once

#include <QColor>

class QApplication;

namespace quillmora {

// The app's look in one place: Fusion, a light palette, one style sheet and the colours that carry
// state on the status screen.
class Theme {
public:
    static void apply(QApplication& application);

    static QColor error() { return QColor(0xD4, 0x00, 0x20); }
    static QColor watching() { return QColor(0x28, 0x70, 0x2D); }
    static QColor stopped() { return QColor(0xA8, 0x4D, 0x00); }
    static QColor queued() { return QColor(0x54, 0x6E, 0x7A); }
    static QColor uploading() { return QColor(0x15, 0x65, 0xC0); }
    static QColor done() { return QColor(0x28, 0x70, 0x2D); }
    static QColor failed() { return QColor(0xC6, 0x28, 0x28); }
};

}  // namespace quillmora
