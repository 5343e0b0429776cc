#pragma once

#include <QWidget>

#include "features/settings/PageContext.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

namespace quillmora {

class AppBar;

// How uploads run: resuming at start, starting with the session, photos before videos, a speed cap,
// the size photos go in.
// Every change is stored at once, like the language.
class UploadOptionsPage : public QWidget {
    Q_OBJECT

public:
    explicit UploadOptionsPage(PageContext context, QWidget* parent = nullptr);

private:
    void retranslate();
    void save();
    void toggleAutostart(bool enabled);
    void showLimitEnabled();

    PageContext context_;
    AppBar* appBar_;
    QCheckBox* startAtLaunch_;
    QCheckBox* resumeAfterInterruption_ = nullptr;
    QCheckBox* uploadCopiesAgain_ = nullptr;
    QCheckBox* startWithSession_;
    QCheckBox* photosFirst_;
    QLabel* photosFirstHint_;
    QCheckBox* uploadLimit_;
    QSpinBox* uploadLimitField_;
    QPushButton* slower_;
    QPushButton* faster_;
    QLabel* uploadLimitHint_;
    QLabel* parallelLabel_;
    QComboBox* parallel_;
    QLabel* parallelHint_;
    QLabel* uploadSizeLabel_;
    QComboBox* uploadSize_;
    QLabel* uploadSizeHint_;
    QLabel* minRatingLabel_;
    QComboBox* minRating_;
    QLabel* minRatingHint_;
    QLabel* holdLabel_;
    QComboBox* hold_;
    QLabel* holdHint_;
    QLabel* meteredLabel_;
    QComboBox* metered_;
    QLabel* meteredHint_;
    // Arrow keys and typing step through values; only where they stop is stored.
    QTimer* limitSettled_;
};

}  // namespace quillmora
