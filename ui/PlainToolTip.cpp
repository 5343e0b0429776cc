/*
 * Escapes text into markup for tooltips.
 */
#include "ui/PlainToolTip.h"

#include <QTextDocument>

namespace quillmora {

QString PlainToolTip::of(const QString& text) {
    // Converted, even empty text would become a paragraph tag and no longer be empty.
    if (text.isEmpty()) {
        return {};
    }
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

}  // namespace quillmora
