#pragma once

#include <QObject>

namespace quillmora {

// Says when the theme was applied anew (the desktop switched between light and dark), so that what
// is coloured in code and not by the style sheet is coloured again.
class ThemeNotifier : public QObject {
    Q_OBJECT

public:
    static ThemeNotifier& instance();

Q_SIGNALS:
    void schemeChanged();
};

}  // namespace quillmora
