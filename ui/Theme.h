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
    static QColor watching() { return QColor(0x2E, 0x7D, 0x32); }
    static QColor stopped() { return QColor(0xEF, 0x6C, 0x00); }
    static QColor queued() { return QColor(0x60, 0x7D, 0x8B); }
    static QColor uploading() { return QColor(0x19, 0x76, 0xD2); }
    static QColor done() { return QColor(0x2E, 0x7D, 0x32); }
    static QColor failed() { return QColor(0xD3, 0x2F, 0x2F); }
};

}  // namespace quillmora
