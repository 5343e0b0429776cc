#pragma once

#include <QColor>
#include <QImage>
#include <optional>

class QApplication;
class QWidget;

namespace quillmora {

// The app's look in one place: Fusion, a palette, the style sheet and the colours that carry state on
// the status screen, in a light and a dark scheme of the same design.
class Theme {
public:
    enum class Scheme { Light, Dark };

    // Without a scheme: QUILLMORA_COLOR_SCHEME (light or dark) when set, else the system's, read from
    // the palette the platform gave before ours replaces it.
    static void apply(QApplication& application, std::optional<Scheme> scheme = std::nullopt);
    static Scheme scheme() { return scheme_; }
    static bool isDark() { return scheme_ == Scheme::Dark; }

    // Every state colour reads at 4.5:1 or better on the cards of its scheme.
    static QColor error() { return isDark() ? QColor(0xFF, 0x8A, 0x80) : QColor(0xD4, 0x00, 0x20); }
    static QColor watching() { return isDark() ? QColor(0x81, 0xC7, 0x84) : QColor(0x28, 0x70, 0x2D); }
    static QColor stopped() { return isDark() ? QColor(0xFF, 0xB7, 0x4D) : QColor(0xA8, 0x4D, 0x00); }
    static QColor queued() { return isDark() ? QColor(0xA7, 0xB9, 0xC2) : QColor(0x54, 0x6E, 0x7A); }
    static QColor uploading() { return isDark() ? QColor(0x64, 0xB5, 0xF6) : QColor(0x15, 0x65, 0xC0); }
    static QColor done() { return watching(); }
    static QColor failed() { return isDark() ? QColor(0xEF, 0x9A, 0x9A) : QColor(0xC6, 0x28, 0x28); }
    // Symbols drawn on the page's surfaces (not on the buttons, which are dark in both schemes).
    static QColor onSurface() { return isDark() ? QColor(0xE6, 0xE1, 0xE5) : QColor(Qt::black); }
    // Marks a symbol label or progress indicator drawn in onSurface(), so a scheme change recolours
    // it; answers the widget.
    static QWidget* onSurface(QWidget* widget);
    // One of the app's own PNG pictures. Read as PNG outright: left to guess, Qt loads every image
    // plug-in first (some 7 ms and 250 KB of a start).
    static QImage png(const QString& path);
    // Sets the widget's style sheet when it differs: setting one polishes the widget anew, even an equal
    // one, and screens that redraw while a burst goes would do that every frame.
    static void restyle(QWidget* widget, const QString& styleSheet);

private:
    static inline Scheme scheme_ = Scheme::Light;
};

}  // namespace quillmora
