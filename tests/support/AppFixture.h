#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <optional>

#include "shell/QuillmoraApp.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeFolderPicker.h"
#include "support/FakePreferencesStore.h"
#include "support/FakeSessionAutostart.h"

namespace quillmora::test {

// The whole app over fakes for the platform services, in a window of a fixed size.
class AppFixture {
public:
    explicit AppFixture(QStringList systemLanguages = {QStringLiteral("en-US")},
                        std::optional<QUrl> serviceUrl = std::nullopt);
    ~AppFixture();

    void store(const AppSettings& settings);  // before the app starts: what load() will find
    void start();                             // builds the app; initialisation runs on the event loop
    bool startAndWait();                      // ... and waits for the home shell's frame

    std::shared_ptr<FakePreferencesStore> preferences = std::make_shared<FakePreferencesStore>();
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<FakeFolderPicker> picker = std::make_shared<FakeFolderPicker>();
    std::shared_ptr<FakeSessionAutostart> autostart = std::make_shared<FakeSessionAutostart>();
    std::unique_ptr<QuillmoraApp> app;
    QTemporaryDir data;  // the app's own files (the activity log)

private:
    QStringList languages_;
    std::optional<QUrl> serviceUrl_;
};

}  // namespace quillmora::test
