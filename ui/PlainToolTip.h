#pragma once

#include <QString>

namespace quillmora {

// A tooltip that shows its text as it is. Qt renders a tooltip as rich text whenever it looks like
// markup, so a title such as "<img src=…>" from the service would load a picture.
class PlainToolTip {
public:
    // The text as markup that renders to exactly that text (line breaks kept); empty stays empty.
    static QString of(const QString& text);
};

}  // namespace quillmora
