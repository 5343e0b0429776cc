#include "http/HttpClient.h"

#include <curl/curl.h>
#include <qcoro/qcorofuture.h>
#include <QThreadPool>
#include <QtConcurrent>

#include "common/BuildConfig.h"
#include "http/HttpConnectionPool.h"
#include "http/HttpSharedCache.h"
#include "http/HttpTransfer.h"

namespace quillmora {

namespace {

// Exchanges block their thread for as long as they last (an upload can take minutes), so they get
// a pool of their own instead of starving the file-system work on the global one.
QThreadPool& httpThreads() {
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool();
        threads->setMaxThreadCount(8);
        threads->setExpiryTimeout(30'000);
        return threads;
    }();
    return *pool;
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)),
      pool_(std::make_shared<HttpConnectionPool>(options_.sharedCache ? options_.sharedCache
                                                                      : std::make_shared<HttpSharedCache>())),
      alive_(std::make_shared<std::atomic<bool>>(true)) {}

HttpClient::~HttpClient() {
    *alive_ = false;
    pool_->cancel();
}

bool HttpClient::isCredentialHeader(const QByteArray& lowerCaseName) {
    return lowerCaseName == "authorization" || lowerCaseName == "x-api-key";
}

QByteArray HttpClient::defaultUserAgent() {
    return QByteArray("QuillMoraFolderUploader/") + build::kVersion + " libcurl/" +
           curl_version_info(CURLVERSION_NOW)->version;
}

QCoro::Task<HttpOutcome> HttpClient::send(HttpRequest request, Progress progress) {
    HttpTransfer::ProgressSink sink;
    if (progress) {
        // Reported on the worker, delivered on the event loop, dropped once the client is gone.
        sink = [alive = alive_, progress](qint64 sent, qint64 total) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive, progress, sent, total] {
                    if (*alive) {
                        progress(sent, total);
                    }
                },
                Qt::QueuedConnection);
        };
    }
    // The future is a named local: g++ 12 mishandles lambda temporaries inside co_await.
    auto exchange = QtConcurrent::run(&httpThreads(), &HttpTransfer::run, pool_, options_, std::move(request),
                                      std::move(sink));
    co_return co_await exchange;
}

}  // namespace quillmora
