#pragma once

#include "ports/NetworkConditions.h"

namespace quillmora {

// What NetworkManager (through Qt's network information) says of the connection: metered, behind a
// captive portal. Where the backend cannot tell, neither holds.
class QtNetworkConditions final : public NetworkConditions {
    Q_OBJECT

public:
    explicit QtNetworkConditions(QObject* parent = nullptr);

    bool isMetered() const override;
    bool isBehindCaptivePortal() const override;
};

}  // namespace quillmora
