#pragma once

#include "ports/SessionAutostart.h"

namespace quillmora::test {

// Remembers the choice; refuses every change while `fail` is set.
class FakeSessionAutostart final : public SessionAutostart {
public:
    bool enabled = false;
    bool fail = false;
    int changes = 0;

    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool on) override {
        ++changes;
        if (fail) {
            return false;
        }
        enabled = on;
        return true;
    }
};

}  // namespace quillmora::test
