/*
 * Shows interface symbols as text in an icon font, either painted into an icon or held by a label.
 * font() calls load(), and icon() and label() go through font(), so the first use registers the
 * font. An icon keeps the colour it was painted with, while a label can be recoloured through
 * setColor().
 */
#pragma once

#include <QChar>
#include <QColor>
#include <QFont>
#include <QIcon>

class QLabel;
class QWidget;

namespace quillmora {

// Symbols from the Material Icons font embedded in the resources, by code point.
class Symbols {
public:
    static constexpr char16_t kSync = 0xe627;
    static constexpr char16_t kSchedule = 0xe8b5;
    static constexpr char16_t kUpload = 0xe2c3;
    static constexpr char16_t kCheckCircle = 0xe86c;
    static constexpr char16_t kError = 0xe000;
    static constexpr char16_t kRefresh = 0xe5d5;
    static constexpr char16_t kSettings = 0xe8b8;
    static constexpr char16_t kLanguage = 0xe894;
    static constexpr char16_t kTune = 0xe429;
    static constexpr char16_t kChevronRight = 0xe5cc;
    static constexpr char16_t kCamera = 0xe412;
    static constexpr char16_t kMenu = 0xe5d2;
    static constexpr char16_t kArrowBack = 0xe5c4;
    static constexpr char16_t kFolder = 0xe2c7;
    static constexpr char16_t kDescription = 0xe873;
    static constexpr char16_t kMovie = 0xe02c;
    static constexpr char16_t kStarBorder = 0xe83a;
    static constexpr char16_t kBlock = 0xe14b;

    // Does nothing once a family name is held; a font that fails to register leaves the name
    // "Material Icons".
    static void load();
    static QFont font(int pixelSize);
    // Painted at double density: 24 gives a 48 by 48 pixmap with a device pixel ratio of 2.
    static QIcon icon(char16_t symbol, const QColor& color, int pixelSize = 24);
    static QLabel* label(char16_t symbol, const QColor& color, int pixelSize, QWidget* parent = nullptr);
    // Draws a symbol label's glyph in `color` from now on.
    static void setColor(QWidget* label, const QColor& color);
};

}  // namespace quillmora
