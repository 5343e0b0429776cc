/*
 * Runs one HTTP exchange as blocking libcurl transfers on the calling thread, one per redirect
 * hop, and turns the end into either a response or a classified error. Each hop gets a fresh
 * TransferState, which the callbacks fill while curl_easy_perform runs: they stream the file,
 * collect the answer, report progress and abort on stop, cancellation or a late answer. Once the
 * perform returns, the flags left in that state tell why it failed. The request itself is changed
 * from hop to hop, so credentials dropped on the way stay dropped.
 */
#include "http/HttpTransfer.h"

#include <curl/curl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/sockios.h>
#endif

#include <algorithm>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/ContentDigest.h"
#include "http/HttpClient.h"
#include "http/HttpConnectionPool.h"
#include "http/SendRateBudget.h"

namespace quillmora {

namespace {

using Clock = std::chrono::steady_clock;
// libcurl's own clock may call its deadline a little before ours reaches it (seen: a 2 s deadline
// classified as a stall).
constexpr std::chrono::milliseconds kDeadlineSlack{100};

// The first 65536 bytes of a body the caller does not want.
constexpr qint64 kKeptOfDiscardedBody = 64 * 1024;

// What the callbacks of a single hop share. The pointers are borrowed from run()'s arguments, and
// libcurl calls back on the thread that performs, so the plain fields need no lock.
struct TransferState {
    const HttpClientOptions* options = nullptr;
    HttpConnectionPool* pool = nullptr;
    const HttpTransfer::ProgressSink* progress = nullptr;
    QByteArray body;
    bool bodyTooLarge = false;
    const OpenedFile* file = nullptr;
    ContentDigest* digest = nullptr;
    qint64 fileOffset = 0;
    qint64 fileRemaining = 0;
    bool discardBody = false;
    QString fileError;
    Clock::time_point lastProgress{};
    // No real count is -1, so a first report of 0 bytes still counts as a change.
    curl_off_t lastSent = -1;
    // Unset until libcurl has written the whole body; the answer deadline runs from here.
    std::optional<Clock::time_point> bodySentAt;
    bool answerTimedOut = false;
    const std::atomic<bool>* stop = nullptr;
    // The connection's socket, once the request is about to go on it: -1 when not known.
    int socket = -1;

    // Two ways to end early: the client was destroyed (pool cancelled) or the caller raised this
    // request's own flag. Both are atomics written by other threads.
    bool ended() const { return pool->cancelled() || (stop && stop->load()); }
};

// libcurl takes a return value smaller than the bytes it offered as a failure and ends the
// transfer, so each path returns either the full count or 0 to abort.
size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    if (state->discardBody) {
        // Keep the start for an error report; the rest of a long answer is dropped, never an error.
        const qint64 room = std::max<qint64>(0, kKeptOfDiscardedBody - state->body.size());
        // With 60 KiB kept and 16 KiB arriving, room is 4 KiB: that much is appended, yet all 16
        // KiB are reported as taken.
        state->body.append(data, static_cast<qsizetype>(std::min<qint64>(room, static_cast<qint64>(bytes))));
        return bytes;
    }
    // Tested before appending, so the body never grows past the limit; an answer of exactly
    // maxResponseBytes is still accepted.
    if (state->body.size() + static_cast<qint64>(bytes) > state->options->maxResponseBytes) {
        state->bodyTooLarge = true;
        return 0;
    }
    state->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// Feeds libcurl the next piece of the file. Offset and remaining length move together, and only
// after a piece has passed every check. An abort leaves its reason in fileError, or none when the
// exchange was ended.
size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    size_t wanted = std::min<size_t>(size * count, static_cast<size_t>(state->fileRemaining));
    // Zero tells libcurl that the body is complete.
    if (wanted == 0) {
        return 0;
    }
    if (SendRateBudget* budget = state->options->sendBudget.get()) {
        wanted = static_cast<size_t>(budget->chunk(static_cast<qint64>(wanted)));
        // The predicate lets a stop or cancellation end the wait for send budget; run() then finds
        // the reason in the flags, as fileError stays empty.
        if (!budget->wait(static_cast<qint64>(wanted), [state] { return state->ended(); })) {
            return CURL_READFUNC_ABORT;
        }
    }
    const qint64 got = state->file->readAt(buffer, static_cast<qint64>(wanted), state->fileOffset);
    if (got < 0) {
        state->fileError = QString::fromLocal8Bit(std::strerror(errno));
        return CURL_READFUNC_ABORT;
    }
    // Returning 0 here would pass for a normal end of body although bytes announced in INFILESIZE
    // are still owed.
    if (got == 0) {
        state->fileError = QStringLiteral("the file ended before its announced length");
        return CURL_READFUNC_ABORT;
    }
    // Only the read that would complete the body is checked, and after its bytes are in the
    // buffer, so the comparison comes later than every read of this hop. It covers device, inode,
    // size and modification time.
    if (got == state->fileRemaining && !(state->file->current() == state->file->identity())) {
        // Rewritten while it was sent: what went may mix two versions, so the body is never finished
        // and the server stores nothing of it.
        state->fileError = QStringLiteral("the file changed while it was being sent");
        return CURL_READFUNC_ABORT;
    }
    if (state->digest) {
        // Fed after the check above, so a rejected last piece never reaches the digest. A redirect
        // that re-sends the file feeds it from offset 0 again.
        state->digest->add(buffer, got, state->fileOffset);
    }
    state->fileOffset += got;
    state->fileRemaining -= got;
    return static_cast<size_t>(got);
}

int onSocketMade(void* cache, curl_socket_t socket, curlsocktype purpose) {
    if (purpose == CURLSOCKTYPE_IPCXN) {
        static_cast<HttpSharedCache*>(cache)->addSocket(socket);
    }
    return CURL_SOCKOPT_OK;
}

// Removed before closing: once closed, the number may be given to a new connection on another
// thread, and a late removal would erase that one's entry.
int onSocketClosing(void* cache, curl_socket_t socket) {
    static_cast<HttpSharedCache*>(cache)->removeSocket(socket);
    return ::close(socket);
}

// libcurl calls this when the connection is ready, new or reused, and before the request goes out.
// A reused connection makes no new socket, so the port pair is what identifies it.
int onRequestReady(void* user, char*, char*, int peerPort, int localPort) {
    auto* state = static_cast<TransferState*>(user);
    state->socket = state->pool->cache().socketBetween(localPort, peerPort);
    return CURL_PREREQFUNC_OK;
}

// Of the body's bytes written to the socket, those the peer acknowledged: what sits in the socket's
// send queue has not arrived. A stalled peer would otherwise look as if the whole body had gone.
curl_off_t acknowledged(const TransferState& state, curl_off_t written) {
#if defined(__linux__)
    int unacknowledged = 0;
    if (state.socket < 0 || ioctl(state.socket, SIOCOUTQ, &unacknowledged) != 0) {
        // Without a known socket the written count has to do.
        return written;
    }
    // With 1,000,000 bytes written and 300,000 still queued, 700,000 have arrived. The queue also
    // holds request headers and TLS framing, which `written` does not count: 500 written with 800
    // queued gives 0, not -300.
    return std::max<curl_off_t>(0, written - unacknowledged);
#else
    (void)state;
    return written;
#endif
}

// libcurl calls this throughout the transfer, also while no data moves, which makes it the place
// to notice a stop and a late answer. A non-zero return aborts the transfer.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow) {
    auto* state = static_cast<TransferState*>(user);
    if (state->ended()) {
        return 1;
    }
    // Counts what was written, not what was acknowledged: the first call that sees the full total
    // starts the clock, later ones compare with it. A file upload has no overall timeout, so this
    // bounds the wait for its answer.
    if (state->file && uploadTotal > 0 && uploadNow == uploadTotal) {
        const auto now = Clock::now();
        if (!state->bodySentAt) {
            state->bodySentAt = now;
        } else if (now - *state->bodySentAt > state->options->answerDeadline) {
            state->answerTimedOut = true;
            return 1;
        }
    }
    if (*state->progress && uploadTotal > 0) {
        const auto now = Clock::now();
        const curl_off_t arrived = state->file ? acknowledged(*state, uploadNow) : uploadNow;
        // At most one report per 100 ms, except that the full total goes out at once. After a
        // report at 0 ms, a change seen at 40 ms is held back and the count at 100 ms is sent.
        if (arrived != state->lastSent &&
            (arrived == uploadTotal || now - state->lastProgress >= std::chrono::milliseconds(100))) {
            state->lastProgress = now;
            state->lastSent = arrived;
            (*state->progress)(arrived, uploadTotal);
        }
    }
    return 0;
}

// The buffer is zeroed for each hop and libcurl may leave it empty; the generic text for the code
// then stands in.
QString describe(CURLcode code, const char* errorBuffer) {
    return errorBuffer[0] ? QString::fromUtf8(errorBuffer).trimmed()
                          : QString::fromUtf8(curl_easy_strerror(code));
}

// A line break in a header would start a header of its own (or end the head) on the wire.
bool fitForHeader(const QByteArray& text) {
    // NUL is refused too because libcurl takes header lines as C strings and would cut the line
    // there.
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// For an address to send to and for a redirect alike: credentials in an address end up in an
// Authorization header and in every log that quotes the address.
HttpTransportError credentialsRefused() {
    return HttpTransportError(HttpTransportError::Kind::RedirectRefused,
                              QStringLiteral("Refused an address with a user name or password"));
}

bool hasCredentials(const QUrl& url) {
    return !url.userName().isEmpty() || !url.password().isEmpty();
}

// 300 and 304 are not in the list and go back to the caller as answers.
bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// Decides by method whether a status is followed or handed back. A 302 is followed for GET but is
// the answer to a POST; a 303 is followed for POST but is the answer to a PUT.
bool HttpTransfer::followsRedirect(const QByteArray& method, int status) {
    if (method == "GET" || method == "HEAD") {
        return isRedirect(status);
    }
    if (method == "POST") {
        return status == 303 || status == 307 || status == 308;
    }
    // 301 and 302 would turn a PUT into a GET in most stacks; they are answers, not redirects, here.
    return status == 307 || status == 308;
}

bool HttpTransfer::sameOrigin(const QUrl& a, const QUrl& b) {
    const int defaultA = a.scheme() == QLatin1StringView("https") ? 443 : 80;
    const int defaultB = b.scheme() == QLatin1StringView("https") ? 443 : 80;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultA) == b.port(defaultB);
}

// Takes the request by value because redirects rewrite its URL, method, headers and body. Blocks
// until the exchange ends; the outcome then holds either an error or a response.
HttpOutcome HttpTransfer::run(const std::shared_ptr<HttpConnectionPool>& pool,
                              const HttpClientOptions& options, HttpRequest request,
                              const ProgressSink& progress) {
    HttpOutcome outcome;
    // All checks that need no handle come before acquire(), so their early returns have nothing to
    // give back.
    for (const auto& [name, value] : std::as_const(request.headers)) {
        if (!fitForHeader(name) || !fitForHeader(value)) {
            outcome.error = HttpTransportError(
                HttpTransportError::Kind::BadRequest,
                QStringLiteral("The request was not sent: its header \"%1\" holds a line break or NUL")
                    .arg(QString::fromLatin1(name).simplified()));
            return outcome;
        }
    }
    if (hasCredentials(request.url)) {
        outcome.error = credentialsRefused();
        return outcome;
    }
    // From here on the loop is left only by break, so that the end of the function can release or
    // clean up the handle exactly once.
    CURL* curl = pool->acquire();
    if (!curl) {
        outcome.error =
            HttpTransportError(HttpTransportError::Kind::Other, QStringLiteral("libcurl is not usable"),
                               QStringLiteral("curl_easy_init failed"));
        return outcome;
    }
    const QByteArray userAgent =
        options.userAgent.isEmpty() ? HttpClient::defaultUserAgent() : options.userAgent;
    for (int redirects = 0;; ++redirects) {
        TransferState state;
        state.options = &options;
        state.pool = pool.get();
        state.progress = &progress;
        char errorBuffer[CURL_ERROR_SIZE] = {0};

        state.discardBody = request.discardResponseBody;
        state.stop = request.stop.get();
        if (request.bodyFile) {
            state.file = request.bodyFile.get();
            state.digest = request.bodyDigest.get();
            state.fileRemaining = request.bodyLength;
        }

        // Clears the options of the previous hop or exchange, such as an upload mode, a body or
        // pointers to an old TransferState. Live connections and cached sessions survive a reset.
        curl_easy_reset(curl);
        if (pool->share()) {
            curl_easy_setopt(curl, CURLOPT_SHARE, pool->share());
        }
        const QByteArray url = request.url.toEncoded();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed by hand below; should libcurl ever follow one, only to these.
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for its timeouts, which is unsuitable when transfers
        // run on several threads.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedBytes);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.lowSpeedTime.count()));
        curl_easy_setopt(curl, CURLOPT_MAXAGE_CONN,
                         static_cast<long>(options.idleConnectionLifetime.count()));
        curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.constData());
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onWrite);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
        // Without this libcurl would not call onProgress, and stop, cancellation and the answer
        // deadline would go unnoticed along with the reports.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
        curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &onSocketMade);
        // The socket callbacks get the cache, not `state`: a kept-alive connection may be closed
        // long after this hop's state is gone.
        curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &pool->cache());
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &onSocketClosing);
        curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &pool->cache());
        curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &onRequestReady);
        curl_easy_setopt(curl, CURLOPT_PREREQDATA, &state);

        // No "Accept: */*": the service's requests say nothing they do not mean.
        curl_slist* headerList = curl_slist_append(nullptr, "Accept:");
        for (const auto& [name, value] : std::as_const(request.headers)) {
            const QByteArray line = name + ": " + value;
            headerList = curl_slist_append(headerList, line.constData());
        }
        // libcurl may add an Expect header to a large body by itself; a name without a value
        // suppresses it. With the default limit a 5 MiB photo goes without, while a body of
        // exactly 64 MiB keeps it.
        if (request.bodyFile && request.bodyLength < options.expectContinueFromBytes) {
            headerList = curl_slist_append(headerList, "Expect:");
        }
        // libcurl keeps only the pointer, so the list must live until the transfer has ended.
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);

        if (!request.bodyFile) {
            // Applies to one perform, so each redirect hop starts with the full deadline. File
            // uploads get none, as their duration depends on size and bandwidth; the low-speed
            // limit and answerDeadline guard them instead.
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.exchangeDeadline.count()));
        }
        if (request.bodyFile) {
            curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, &onRead);
            curl_easy_setopt(curl, CURLOPT_READDATA, &state);
            // onRead has to deliver exactly this many bytes or abort.
            curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.bodyLength));
            curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
            // A file goes one at a time, so HTTP/2 has nothing to multiplex, and a server's small flow
            // window (64 KiB by default in nghttp2) holds each PUT to a window per round trip: 2.5x
            // slower on a 50 ms link. HTTP/1.1 is never slower (bench/http_version.sh).
            curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
            // For large bodies (see expectContinueFromBytes): a server that ignores the Expect costs this
            // wait per PUT (libcurl's default is a whole second).
            curl_easy_setopt(curl, CURLOPT_EXPECT_100_TIMEOUT_MS,
                             static_cast<long>(options.expectContinueWait.count()));
            // Replaces only the method word; UPLOAD still decides how the body is sent.
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
        } else if (request.method == "GET") {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        } else {
            // The bytes are not copied: request.body must stay untouched until the perform
            // returns. The explicit size below lets it contain NUL bytes.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
        }

        const auto started = Clock::now();
        const CURLcode code = curl_easy_perform(curl);
        curl_slist_free_all(headerList);

        // An HTTP error status is not a failure here; these are transfers that broke. The order of
        // the tests matters: a timeout code is split by how far the transfer got, and aborts by a
        // callback are told apart by the flags it left.
        if (code != CURLE_OK) {
            using Kind = HttpTransportError::Kind;
            // A reused connection has no connect time: "connected" is when the transfer could begin.
            curl_off_t connectTime = 0;
            curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
            curl_off_t pretransferTime = 0;
            curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &pretransferTime);
            connectTime = std::max(connectTime, pretransferTime);
            if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
                code == CURLE_COULDNT_RESOLVE_PROXY) {
                outcome.error = HttpTransportError(Kind::ConnectFailed, describe(code, errorBuffer));
            } else if (code == CURLE_OPERATION_TIMEDOUT && connectTime == 0) {
                // Both times are still 0, so the timeout struck before any connection was ready.
                outcome.error = HttpTransportError(Kind::ConnectTimedOut, describe(code, errorBuffer));
            } else if (state.answerTimedOut) {
                // onProgress ended this one, so libcurl's code says only "aborted by callback";
                // the flag carries the real cause.
                outcome.error = HttpTransportError(
                    Kind::Stalled,
                    QStringLiteral("The server did not answer within %1 s after the upload")
                        .arg(std::chrono::duration_cast<std::chrono::seconds>(options.answerDeadline)
                                 .count()));
            } else if (code == CURLE_OPERATION_TIMEDOUT && !request.bodyFile &&
                       Clock::now() - started + kDeadlineSlack >= options.exchangeDeadline) {
                // With a 60 s deadline, a timeout at 59.95 s counts as the deadline, since 59.95 +
                // 0.1 reaches 60; one at 59.8 s falls through to the low-speed case below. Both
                // are Stalled and differ in their message.
                outcome.error = HttpTransportError(
                    Kind::Stalled,
                    QStringLiteral("The server did not finish its answer within %1 s")
                        .arg(std::chrono::duration_cast<std::chrono::seconds>(options.exchangeDeadline)
                                 .count()),
                    describe(code, errorBuffer));
            } else if (code == CURLE_OPERATION_TIMEDOUT) {
                outcome.error =
                    HttpTransportError(Kind::Stalled,
                                       QStringLiteral("The server stopped responding: no data moved for %1 s")
                                           .arg(options.lowSpeedTime.count()),
                                       describe(code, errorBuffer));
            } else if (!state.fileError.isEmpty()) {
                outcome.error =
                    HttpTransportError(Kind::BodyFileFailed,
                                       QStringLiteral("Reading the file to upload failed"), state.fileError);
            } else if (state.bodyTooLarge) {
                outcome.error = HttpTransportError(Kind::Other, QStringLiteral("The answer is too large"));
            } else if (state.stop && state.stop->load()) {
                // Tested before the pool, so a caller's own stop is reported as Stopped even when
                // the client is being destroyed as well.
                outcome.error = HttpTransportError(Kind::Stopped, QStringLiteral("The exchange was stopped"));
            } else if (pool->cancelled()) {
                outcome.error = HttpTransportError(Kind::Other, QStringLiteral("The exchange was cancelled"));
            } else if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE) {
                outcome.error = HttpTransportError(
                    Kind::Certificate,
                    QStringLiteral("The server's certificate could not be verified; nothing was sent"),
                    describe(code, errorBuffer));
            } else if (code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR ||
                       code == CURLE_PARTIAL_FILE || code == CURLE_UNSUPPORTED_PROTOCOL ||
                       code == CURLE_WEIRD_SERVER_REPLY) {
                // libcurl words a connection cut mid-exchange oddly ("Received HTTP/0.9 when not allowed").
                outcome.error = HttpTransportError(
                    Kind::ConnectionBroke, QStringLiteral("The connection was closed before the answer came"),
                    describe(code, errorBuffer));
            } else {
                // Whatever has no kind of its own, with libcurl's wording.
                outcome.error = HttpTransportError(Kind::Other, describe(code, errorBuffer));
            }
            break;
        }

        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* redirectTarget = nullptr;
        // libcurl resolves a relative Location against the current URL but does not follow it.
        // Without a Location the pointer stays null, and the 3xx is returned as an ordinary
        // answer.
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirectTarget);
        if (followsRedirect(request.method, static_cast<int>(status)) && redirectTarget) {
            const QUrl next = QUrl::fromEncoded(QByteArray(redirectTarget));
            // `redirects` counts the hops already followed. With a maximum of 5, up to six
            // requests go out, and a redirect in the sixth answer is refused.
            if (redirects >= options.maxRedirects) {
                outcome.error = HttpTransportError(
                    HttpTransportError::Kind::RedirectRefused,
                    QStringLiteral("Too many redirects (more than %1)").arg(options.maxRedirects));
                break;
            }
            if (next.scheme() != QLatin1StringView("http") && next.scheme() != QLatin1StringView("https")) {
                outcome.error =
                    HttpTransportError(HttpTransportError::Kind::RedirectRefused,
                                       QStringLiteral("Refused a redirect to a scheme other than http"));
                break;
            }
            if (request.url.scheme() == QLatin1StringView("https") &&
                next.scheme() == QLatin1StringView("http")) {
                outcome.error = HttpTransportError(HttpTransportError::Kind::RedirectRefused,
                                                   QStringLiteral("Refused a redirect from https to http"));
                break;
            }
            if (hasCredentials(next)) {
                outcome.error = credentialsRefused();
                break;
            }
            // Checked before the 303 handling below. A move from http to https on the same host
            // also changes the origin and is refused here.
            if (request.bodyCarriesCredential && !sameOrigin(request.url, next)) {
                outcome.error = HttpTransportError(
                    HttpTransportError::Kind::RedirectRefused,
                    QStringLiteral("Refused a redirect to another server: the request carries the API key"));
                break;
            }
            if (!sameOrigin(request.url, next)) {
                // The removal lasts: a later hop back to the first origin does not get these
                // headers again.
                request.headers.removeIf(
                    [](const auto& header) { return HttpClient::isCredentialHeader(header.first); });
            }
            // Given followsRedirect(), only a POST gets here among the methods that send a body.
            // Dropping the file as well sends the next hop down the plain GET branch; 307 and 308
            // skip this and repeat method and body, a file from its start.
            if (status == 303 && request.method != "GET" && request.method != "HEAD") {
                request.method = "GET";
                request.body.clear();
                request.bodyFile.reset();
                request.headers.removeIf([](const auto& header) {
                    return header.first == "content-type" || header.first == "content-length";
                });
            }
            request.url = next;
            continue;
        }

        HttpResponse response;
        response.statusCode = static_cast<int>(status);
        // The string belongs to the handle, so it is copied before the handle is released or
        // cleaned up.
        char* contentType = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
        response.contentType = contentType ? QByteArray(contentType) : QByteArray();
        // Only the final hop's body is kept; those of followed redirects went with their state.
        response.body = std::move(state.body);
        outcome.response = std::move(response);
        break;
    }
    // A failed file read is the one error after which the handle is kept. Refused redirects take
    // the cleanup path too, whereas an answer such as 500 sets no error and returns its handle to
    // the pool.
    if (outcome.error && outcome.error->kind() != HttpTransportError::Kind::BodyFileFailed) {
        // A handle that failed mid-exchange may hold a broken connection; do not reuse it.
        curl_easy_cleanup(curl);
    } else {
        pool->release(curl);
    }
    return outcome;
}

}  // namespace quillmora
