#pragma once

#include <QString>

namespace quillmora::host {

// Where the host keeps things: the QSettings file follows the organisation and application names,
// the API key lives in the keychain under the service name.
inline const QString kOrganization = QStringLiteral("QuillMora");
inline const QString kOrganizationDomain = QStringLiteral("quillmora.com");
inline const QString kApplication = QStringLiteral("Folder Uploader");
inline const QString kKeychainService = QStringLiteral("QuillMora Folder Uploader");

}  // namespace quillmora::host
