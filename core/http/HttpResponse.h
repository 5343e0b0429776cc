#pragma once

#include <QByteArray>

namespace quillmora {

struct HttpResponse {
    int statusCode = 0;
    QByteArray contentType;  // empty when the answer named none
    QByteArray body;
};

}  // namespace quillmora
