#pragma once

#include <curl/curl.h>

#include <QString>

namespace quillmora {

// libcurl, loaded by name on the first exchange rather than linked: it and what it pulls in (two TLS
// stacks, Kerberos, LDAP, SSH) hold some 6 MiB that an app waiting for its first photo never uses.
// Loaded and initialised once per process and kept; any thread may ask.
class CurlLibrary {
public:
    // The loaded library, or nullptr when it cannot be loaded (why: loadError()).
    static const CurlLibrary* get();
    static QString loadError();

    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    void (*easyReset)(CURL*) = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    CURLSH* (*shareInit)() = nullptr;
    CURLSHcode (*shareSetopt)(CURLSH*, CURLSHoption, ...) = nullptr;
    CURLSHcode (*shareCleanup)(CURLSH*) = nullptr;
    curl_version_info_data* (*versionInfo)(CURLversion) = nullptr;

private:
    CurlLibrary() = default;
    struct Loaded;
    static const Loaded& loaded();
};

}  // namespace quillmora
