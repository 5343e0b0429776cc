#pragma once

#include "ports/NetworkConditions.h"

namespace quillmora::test {

// A network that is what the test says it is.
class FakeNetworkConditions final : public NetworkConditions {
    Q_OBJECT

public:
    bool metered = false;
    bool captivePortal = false;

    bool isMetered() const override { return metered; }
    bool isBehindCaptivePortal() const override { return captivePortal; }
    void set(bool isMetered, bool behindPortal);
};

}  // namespace quillmora::test
