#pragma once

#include <QColor>
#include <QStringList>

class QWidget;

namespace quillmora::test {

// WCAG contrast of what the user reads: every visible label's text colour against the background it
// sits on, both as the palette and the style sheet resolve them for that label.
class Contrast {
public:
    static double ratio(const QColor& a, const QColor& b);
    // "name 'text': 2.61 (#ef6c00 on #eeeeee)" for each visible label below `minimum` (3:1 for a
    // symbol glyph, which is a graphic); empty when all read well.
    static QStringList lowContrastLabels(QWidget* root, double minimum = 4.5);
    // The same for the box of each visible unchecked check box and radio button, as drawn: its border
    // against the surface beside it, which must be 3:1 for a control's boundary.
    static QStringList lowContrastIndicators(QWidget* root, double minimum = 3.0);
};

}  // namespace quillmora::test
