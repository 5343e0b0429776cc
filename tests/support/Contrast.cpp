/*
 * Measures how well text and control boxes stand out from what lies behind them, and describes
 * each one that falls short. Both checks walk the visible children of a root widget, find a
 * foreground and a background colour, and pass them to the same ratio. Labels are judged from
 * their resolved palettes without drawing, while indicators are rendered and judged by their
 * pixels. An empty list means nothing fell below the minimum.
 */
#include "support/Contrast.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <cmath>

namespace quillmora::test {

namespace {

// Undoes the sRGB curve per channel, then weights the results; the weights add up to 1, so black
// gives 0 and white gives 1.
double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The colour under the label: its own background, else the nearest ancestor's that draws one.
QColor backgroundOf(const QWidget* widget) {
    // A transparent or undrawn background is skipped, because the colour seen there comes from
    // further up. White is the answer only when no widget up to the top, the window included, has
    // an opaque colour.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QColor colour = w->palette().color(w->backgroundRole());
        if (colour.alpha() == 255 &&
            (w->autoFillBackground() || w->testAttribute(Qt::WA_StyledBackground) ||
             w->property("card").toBool() || w->property("chip").toBool() || w->isWindow())) {
            return colour;
        }
    }
    return Qt::white;
}

}  // namespace

// The order of the arguments doesn't matter, since the lighter colour goes on top. Equal colours
// give 1 and black on white gives (1 + 0.05) / (0 + 0.05) = 21.
double Contrast::ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QStringList Contrast::lowContrastLabels(QWidget* root, double minimum) {
    QStringList low;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty()) {
            continue;
        }
        // A single character from the private use area counts as an icon rather than text. Its
        // limit is capped at 3, so a minimum of 4.5 becomes 3 for it, while a minimum of 2 stays
        // 2.
        const bool glyph = label->text().size() == 1 && label->text().at(0).unicode() >= 0xE000 &&
                           label->text().at(0).unicode() <= 0xF8FF;
        const QColor text = label->palette().color(label->foregroundRole());
        const QColor background = backgroundOf(label);
        const double value = ratio(text, background);
        if (value < (glyph ? std::min(3.0, minimum) : minimum)) {
            low << QStringLiteral("%1 '%2': %3 (%4 on %5)")
                       .arg(label->objectName(), label->text().left(40))
                       .arg(value, 0, 'f', 2)
                       .arg(text.name(), background.name());
        }
    }
    return low;
}

QStringList Contrast::lowContrastIndicators(QWidget* root, double minimum) {
    QStringList low;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        const bool box = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        if (!box || !button->isVisibleTo(root) || button->isChecked()) {
            continue;
        }
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect indicator = button->style()->subElementRect(
            qobject_cast<QCheckBox*>(button) ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator,
            &option, button);
        const QImage image = button->grab().toImage();
        // Clipping to the image keeps every pixel() call below in range.
        const QRect inside = indicator & image.rect();
        if (inside.isEmpty()) {
            continue;
        }
        // The surface: what the button draws left of its box, else the colour under it.
        const QColor surface =
            indicator.left() > 0 ? QColor(image.pixel(0, indicator.center().y())) : backgroundOf(button);
        // The pixel that differs most from the surface stands for the border, so one strong pixel
        // is enough to pass. Starting at 1, the lowest possible ratio, means a box that blends in
        // completely is reported as 1.00.
        double best = 1;
        QColor border;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor pixel(image.pixel(x, y));
                const double value = ratio(pixel, surface);
                if (value > best) {
                    best = value;
                    border = pixel;
                }
            }
        }
        if (best < minimum) {
            low << QStringLiteral("%1 box: %2 (%3 on %4)")
                       .arg(button->objectName())
                       .arg(best, 0, 'f', 2)
                       .arg(border.name(), surface.name());
        }
    }
    return low;
}

}  // namespace quillmora::test
