#pragma once

#include <QList>
#include <QString>

class QLabel;

namespace quillmora {

// Alt+letter shortcuts for a form's labels, chosen at run time from the texts of the current language
// (the catalogue holds the plain texts): each label takes the first letter of its text that no label
// before it took, so Alt+letter moves the focus to the label's buddy.
class Mnemonics {
public:
    // `text` with an "&" before its first letter not in `taken` (which then holds it); "&" in the text
    // itself is kept as it stands. Without a free letter, the text comes back as it is.
    static QString mark(const QString& text, QString& taken);
    // Sets each label's text, in order, marked as above.
    static void assign(const QList<QLabel*>& labels, const QList<QString>& texts);
};

}  // namespace quillmora
