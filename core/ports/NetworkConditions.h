#pragma once

#include <QObject>

namespace quillmora {

// Port: what the network the laptop is on says of itself: whether data is metered (a phone's hotspot)
// and whether it asks for a sign-in (a captive portal) before anything goes through.
class NetworkConditions : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~NetworkConditions() override = default;

    virtual bool isMetered() const = 0;
    virtual bool isBehindCaptivePortal() const = 0;

Q_SIGNALS:
    void changed();
};

}  // namespace quillmora
