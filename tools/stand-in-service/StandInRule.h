#pragma once

#include <cstdint>
#include <string>

namespace quillmora::standin {

// A scripted misbehaviour: the next `times` requests matching method and path prefix get it.
struct StandInRule {
    std::string method;      // "GET", "POST", "PUT"; empty matches any
    std::string pathPrefix;  // e.g. "/geteventsandalbums", "/upload/"
    int times = 1;           // -1: for ever
    int status = 0;          // answer with this status (and body) instead of the normal answer
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::string location;          // sent as Location with `status` (a redirect)
    int stallBeforeMs = 0;         // wait before reading the body or answering
    int64_t stallAfterBytes = -1;  // PUT: after this many body bytes, wait stallMs
    int stallMs = 0;
    int64_t dropAfterBytes = -1;     // PUT: after this many body bytes, drop the connection
    bool dropAnswer = false;         // PUT: take the whole body (the object is stored), then no answer
    int throttleBytesPerSecond = 0;  // PUT: read the body this slowly
    int trickleMs = 0;  // with `status`: send the answer one byte per this many ms, for up to 2 min
};

}  // namespace quillmora::standin
