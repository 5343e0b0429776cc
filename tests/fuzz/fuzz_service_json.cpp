// Feeds arbitrary bytes to the readers of service answers: decoding, the events answer, the
// upload-URL answer. Reading may reject input with a failure, never crash or leak.
#include <QByteArray>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

#include "uploader/QuillmoraEvent.h"
#include "uploader/ResponseBody.h"
#include "uploader/UploadUrlResponse.h"

using namespace quillmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const QByteArray contentType = (data[0] & 1) ? QByteArray("application/json") : QByteArray("text/plain");
    const auto body = ResponseBody::decode(contentType, bytes);
    if (body && body.value() && body.value()->isJson && body.value()->json.isObject()) {
        const QJsonObject object = body.value()->json.toObject();
        (void)QuillmoraEvent::mapEvents(object);
        (void)UploadUrlResponse::fromJson(object);
    }
    return 0;
}
