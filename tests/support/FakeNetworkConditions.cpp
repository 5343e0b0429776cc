/*
 * Stores both values before it signals, so connected slots read new ones.
 */
#include "support/FakeNetworkConditions.h"

namespace quillmora::test {

void FakeNetworkConditions::set(bool isMetered, bool behindPortal) {
    metered = isMetered;
    captivePortal = behindPortal;
    Q_EMIT changed();
}

}  // namespace quillmora::test
