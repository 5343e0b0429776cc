#pragma once

#include <QWidget>

#include "features/settings/PageContext.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class QVBoxLayout;

namespace quillmora {

class AppBar;
struct CameraReceiverSettings;

// Settings › Cameras: the built-in receiver on or off, where it listens, its cameras with their
// passwords, what to enter in each camera, a test from this laptop, what each camera did and what was
// turned away. Every change is stored at once.
class CamerasPage : public QWidget {
    Q_OBJECT

public:
    explicit CamerasPage(PageContext context, QWidget* parent = nullptr);
    ~CamerasPage() override;

private:
    void retranslate();
    void refresh();
    void save();
    void addCamera();
    void removeCamera(const QString& user);
    void renewPassword(const QString& user);
    void runTest();
    void copySetup();
    void fillAddresses();
    QString stateText() const;
    CameraReceiverSettings edited() const;

    PageContext context_;
    AppBar* appBar_;
    QCheckBox* enabled_;
    QLabel* hint_;
    QLabel* addressLabel_;
    QComboBox* address_;
    QLabel* portLabel_;
    QSpinBox* port_;
    QLabel* passiveLabel_;
    QSpinBox* passiveFirst_;
    QSpinBox* passiveLast_;
    QLabel* encryptionLabel_;
    QComboBox* encryption_;
    QCheckBox* folderPerCamera_;
    QLabel* subfolderHint_;
    QLabel* state_;
    QLabel* camerasHeading_;
    QVBoxLayout* cameraRows_;
    QLabel* nameLabel_;
    QLineEdit* name_;
    QPushButton* add_;
    QLabel* nameHint_;
    QLabel* setupHeading_;
    QComboBox* setupCamera_;
    QFormLayout* setupForm_;
    QList<QLabel*> setupNames_;
    QList<QLabel*> setupValues_;
    QPushButton* copy_;
    QPushButton* test_;
    QLabel* testResult_;
    QLabel* refusalsHeading_;
    QLabel* refusals_;
    QLabel* notStored_;
    QTimer* settled_;
    bool testing_ = false;
    QStringList shownPasswords_;
};

}  // namespace quillmora
