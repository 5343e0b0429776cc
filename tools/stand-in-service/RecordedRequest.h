#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quillmora::standin {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;                            // service requests only; PUT bodies are not kept
    uint64_t bodyLength = 0;
    std::string sha256;        // of the body, hex
    std::string storedPath;    // where a PUT body was written
    int64_t receivedAtMs = 0;  // wall clock, when the request's head arrived
    // Steady clock: when the head arrived and when the body's last byte did (how long the link sat idle
    // between two PUTs).
    int64_t headSteadyMs = 0;
    int64_t bodyEndedSteadyMs = 0;
    int remotePort = 0;  // tells the client's connections apart

    bool hasHeader(const std::string& lowerCaseName) const { return headers.count(lowerCaseName) > 0; }
    std::string header(const std::string& lowerCaseName) const {
        const auto found = headers.find(lowerCaseName);
        return found == headers.end() ? std::string() : found->second;
    }
};

}  // namespace quillmora::standin
