/*
 * Gives a form's labels distinct Alt letters. assign passes one taken string through mark for each
 * label in order, so earlier labels choose first; it stops at the end of the shorter list.
 */
#include "ui/Mnemonics.h"

#include <QLabel>

namespace quillmora {

QString Mnemonics::mark(const QString& text, QString& taken) {
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar letter = escaped.at(i).toLower();
        if (escaped.at(i) == QLatin1Char('&')) {
            ++i;  // an escaped "&&"
            continue;
        }
        if (letter.isLetter() && !taken.contains(letter)) {
            // Letters are kept in lower case, so F and f count as one: after "File" takes f,
            // "Find" becomes "F&ind".
            taken.append(letter);
            return escaped.insert(i, QLatin1Char('&'));
        }
    }
    return escaped;
}

void Mnemonics::assign(const QList<QLabel*>& labels, const QList<QString>& texts) {
    QString taken;
    for (qsizetype i = 0; i < labels.size() && i < texts.size(); ++i) {
        labels.at(i)->setText(mark(texts.at(i), taken));
    }
}

}  // namespace quillmora
