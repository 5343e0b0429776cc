/*
 * Loads libcurl at run time and hands out a table of its functions, or the reason why there is
 * none. The first call to either public method does the loading: open the library, look up the
 * functions, run the global initialisation, and only then mark the table usable. Later calls read
 * the same stored result, so a failure is kept and not retried.
 */
#include "http/CurlLibrary.h"

#include <QLibrary>

namespace quillmora {

// The outcome of the one loading attempt: each failing path fills error and leaves usable false.
struct CurlLibrary::Loaded {
    CurlLibrary api;
    bool usable = false;
    QString error;
};

namespace {

// The symbol is cast to the type of the field it fills, so that field's signature must match
// libcurl's own declaration.
template <typename Function>
bool resolve(QLibrary& library, const char* name, Function& into) {
    into = reinterpret_cast<Function>(library.resolve(name));
    return into != nullptr;
}

}  // namespace

const CurlLibrary::Loaded& CurlLibrary::loaded() {
    // Concurrent first callers wait here until one of them has finished the loading.
    static const Loaded library = [] {
        Loaded result;
        // Never unloaded: handles and the shared cache live until the process ends.
        static QLibrary curl(QStringLiteral("curl"), 4);
        if (!curl.load()) {
            result.error = curl.errorString();
            return result;
        }
        CurlLibrary& api = result.api;
        // Stops at the first missing function and leaves the later fields null; get() then
        // withholds the whole table.
        const bool complete = resolve(curl, "curl_easy_init", api.easyInit) &&
                              resolve(curl, "curl_easy_cleanup", api.easyCleanup) &&
                              resolve(curl, "curl_easy_reset", api.easyReset) &&
                              resolve(curl, "curl_easy_setopt", api.easySetopt) &&
                              resolve(curl, "curl_easy_getinfo", api.easyGetinfo) &&
                              resolve(curl, "curl_easy_perform", api.easyPerform) &&
                              resolve(curl, "curl_easy_strerror", api.easyStrerror) &&
                              resolve(curl, "curl_slist_append", api.slistAppend) &&
                              resolve(curl, "curl_slist_free_all", api.slistFreeAll) &&
                              resolve(curl, "curl_share_init", api.shareInit) &&
                              resolve(curl, "curl_share_setopt", api.shareSetopt) &&
                              resolve(curl, "curl_share_cleanup", api.shareCleanup) &&
                              resolve(curl, "curl_version_info", api.versionInfo);
        CURLcode (*globalInit)(long) = nullptr;
        if (!complete || !resolve(curl, "curl_global_init", globalInit)) {
            result.error = QStringLiteral("%1 lacks a function this app needs").arg(curl.fileName());
            return result;
        }
        // Before any handle exists, once; not thread-safe in libcurl itself, hence here.
        if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            result.error = QString::fromUtf8(api.easyStrerror(code));
            return result;
        }
        result.usable = true;
        return result;
    }();
    return library;
}

// The pointer refers to the static result, so callers may keep it and must not delete it.
const CurlLibrary* CurlLibrary::get() {
    const Loaded& library = loaded();
    return library.usable ? &library.api : nullptr;
}

QString CurlLibrary::loadError() {
    return loaded().error;
}

}  // namespace quillmora
