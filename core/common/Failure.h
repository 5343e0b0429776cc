#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

namespace quillmora {

// What went wrong, as a kind the screens, the tray and the log switch on; the catalogue gives the words.
enum class FailureKind {
    FileNotReady,         // the file did not stop changing in time
    FileGone,             // the file is no longer in the folder
    NotARegularFile,      // replaced by a link or another kind of entry
    FileUnreadable,       // the file could not be opened or read
    FolderUnreadable,     // the watch folder or a subfolder cannot be listed (no access)
    FolderListingFailed,  // listing failed for another reason
    MissingUploadTarget,  // no API key or no event when the upload was due
    Unreachable,          // the service could not be connected to
    KeyRejected,          // 401
    TooManyRequests,      // 429
    ServerError,          // 5xx
    Refused,              // any other answer outside 2xx (the status says which)
    Certificate,          // the server's certificate could not be verified
    RedirectRefused,      // a redirect or upload URL this client does not follow safely
    Stalled,              // connected, then nothing moved or no answer came in time
    ConnectionBroke,      // the connection closed before the answer
    UploadFailed,         // the exchange with the service failed for another reason
    Other,                // anything else; the detail says what
    LeftBehind,           // waiting when the user changed the event and chose not to send it
    CopyNotMade,          // the smaller copy to send could not be made (a damaged photo)
    KeyDisabled,          // 401 or 403, the service saying the key is disabled
};

// A failure as a value: its kind, the HTTP status when there was an answer, and the technical detail
// for the tooltip and the log (never read back to find the kind).
struct Failure {
    Failure() = default;
    Failure(FailureKind kind_, std::optional<int> httpStatus_, QString detail_, QString path_ = {})
        : kind(kind_), httpStatus(httpStatus_), detail(std::move(detail_)), path(std::move(path_)) {}

    FailureKind kind = FailureKind::Other;
    std::optional<int> httpStatus;
    QString detail;
    // The file or folder it is about, when one is (not stored: a restored failure has none).
    QString path;

    // The kind of an answer outside 2xx.
    static FailureKind kindForStatus(int status);
    // A failure its kind says all of (the file not ready, gone, replaced; no target), with the log's
    // sentence for it as its detail.
    static Failure plain(FailureKind kind);
    // The network or the service was in the way, not the file or the key: the same upload may well go
    // through once they are back. (Too many requests is not one: the service asked for the wait.)
    static bool passesByItself(FailureKind kind);
    // A stable name for storage ("file_not_ready", …) and back; an unknown name reads as nothing.
    static QString code(FailureKind kind);
    static std::optional<FailureKind> kindFromCode(const QString& code);

    bool operator==(const Failure&) const = default;
};

}  // namespace quillmora

Q_DECLARE_METATYPE(quillmora::FailureKind)
Q_DECLARE_METATYPE(quillmora::Failure)
