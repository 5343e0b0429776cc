/*
 * Translates failure kinds: from an HTTP status, to and from the stored names, into a failure with
 * a ready sentence, and into whether waiting alone may cure them. One table pairs kinds with names
 * and is searched in both directions, so a name written by code() reads back as the same kind.
 * Nothing here keeps state between calls.
 */
#include "common/Failure.h"

#include <array>
#include <utility>

namespace quillmora {

namespace {

// The stored names; a new kind goes at the end of the enum and gets a name here.
constexpr std::array<std::pair<FailureKind, const char*>, 21> kCodes{{
    {FailureKind::FileNotReady, "file_not_ready"},
    {FailureKind::FileGone, "file_gone"},
    {FailureKind::NotARegularFile, "not_a_regular_file"},
    {FailureKind::FileUnreadable, "file_unreadable"},
    {FailureKind::FolderUnreadable, "folder_unreadable"},
    {FailureKind::FolderListingFailed, "folder_listing_failed"},
    {FailureKind::MissingUploadTarget, "missing_upload_target"},
    {FailureKind::Unreachable, "unreachable"},
    {FailureKind::KeyRejected, "key_rejected"},
    {FailureKind::TooManyRequests, "too_many_requests"},
    {FailureKind::ServerError, "server_error"},
    {FailureKind::Refused, "refused"},
    {FailureKind::Certificate, "certificate"},
    {FailureKind::RedirectRefused, "redirect_refused"},
    {FailureKind::Stalled, "stalled"},
    {FailureKind::ConnectionBroke, "connection_broke"},
    {FailureKind::UploadFailed, "upload_failed"},
    {FailureKind::Other, "other"},
    {FailureKind::LeftBehind, "left_behind"},
    {FailureKind::CopyNotMade, "copy_not_made"},
    {FailureKind::KeyDisabled, "key_disabled"},
}};

}  // namespace

// Every status below 500 other than 401 and 429 ends as Refused, so 403 and 404 do too.
// KeyDisabled never comes from here, as the number alone cannot tell it from the others.
FailureKind Failure::kindForStatus(int status) {
    if (status == 401) {
        return FailureKind::KeyRejected;
    }
    if (status == 429) {
        return FailureKind::TooManyRequests;
    }
    if (status >= 500) {
        return FailureKind::ServerError;
    }
    return FailureKind::Refused;
}

// A kind added to the enum falls under default and counts as not passing until it is listed here.
bool Failure::passesByItself(FailureKind kind) {
    switch (kind) {
        case FailureKind::Unreachable:
        case FailureKind::ServerError:
        case FailureKind::Stalled:
        case FailureKind::ConnectionBroke:
        case FailureKind::UploadFailed:
            return true;
        default:
            return false;
    }
}

Failure Failure::plain(FailureKind kind) {
    // The same sentences as the queue files of earlier versions hold (their kind is read back from them).
    switch (kind) {
        case FailureKind::FileNotReady:
            return {kind, std::nullopt, QStringLiteral("File not ready (timeout).")};
        case FailureKind::FileGone:
            return {kind, std::nullopt, QStringLiteral("The file is no longer in the folder.")};
        case FailureKind::NotARegularFile:
            return {kind, std::nullopt,
                    QStringLiteral("The file was replaced by a link or another kind of entry.")};
        case FailureKind::MissingUploadTarget:
            return {kind, std::nullopt, QStringLiteral("Missing API key or target event.")};
        // Kinds without a sentence carry their stored name as detail: Stalled gives "stalled".
        default:
            return {kind, std::nullopt, code(kind)};
    }
}

QString Failure::code(FailureKind kind) {
    for (const auto& [each, name] : kCodes) {
        if (each == kind) {
            return QString::fromLatin1(name);
        }
    }
    // Reached only by a kind with no row in the table; stored this way, it would read back as
    // Other.
    return QStringLiteral("other");
}

// The match is exact, case included. An unknown name gives nullopt, which callers can tell from a
// stored "other".
std::optional<FailureKind> Failure::kindFromCode(const QString& code) {
    for (const auto& [each, name] : kCodes) {
        if (code == QLatin1StringView(name)) {
            return each;
        }
    }
    return std::nullopt;
}

}  // namespace quillmora
