#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <optional>

#include "features/settings/PageContext.h"

class QRadioButton;

namespace quillmora {

class AppBar;

// The display language: the system's, English or German, stored and applied at once.
class LanguageSettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit LanguageSettingsPage(PageContext context, QWidget* parent = nullptr);

    QCoro::Task<void> saveLanguage(QString code);
    const std::optional<QString>& selectedLanguageCode() const { return selectedLanguageCode_; }

private:
    void retranslate();
    void showSelection();

    PageContext context_;
    std::optional<QString> selectedLanguageCode_;
    AppBar* appBar_;
    QRadioButton* system_;
    QRadioButton* english_;
    QRadioButton* german_;
};

}  // namespace quillmora
