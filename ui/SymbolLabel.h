#pragma once

#include <QLabel>

namespace quillmora {

// A label that shows a symbol glyph. To assistive technology it is a graphic named only by its
// accessible name, never a private-use character to spell out.
class SymbolLabel : public QLabel {
    Q_OBJECT

public:
    explicit SymbolLabel(QWidget* parent = nullptr);
    SymbolLabel(char16_t symbol, QWidget* parent = nullptr);

    // Makes the app's symbol labels graphics to assistive technology; once, at start.
    static void installAccessibility();
};

}  // namespace quillmora
