#pragma once

#include <QProxyStyle>

namespace quillmora {

// Fusion, with the standard icon the main window asks for at start drawn from the symbol font (Qt's
// own comes as a PNG whose format Qt guesses by loading every image plug-in: 7 ms and 250 KB of each
// start, for a menu bar's extension button that is hardly ever shown), and check boxes and radio buttons
// whose border stands out from the surface (Fusion's is 1.2:1 on a dark card).
class AppStyle : public QProxyStyle {
public:
    AppStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace quillmora
