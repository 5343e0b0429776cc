/*
 * Passes on Qt's signals about metered and captive portal changes, and answers each question from
 * Qt's current state without keeping a copy.
 */
#include "host/QtNetworkConditions.h"

#include <QNetworkInformation>

namespace quillmora {

namespace {

// A backend loaded earlier, such as the main window's for reachability, is reused; the default one
// is loaded only when there is none. The result may still be null.
QNetworkInformation* information() {
    QNetworkInformation* now = QNetworkInformation::instance();
    if (!now) {
        QNetworkInformation::loadDefaultBackend();
        now = QNetworkInformation::instance();
    }
    return now;
}

}  // namespace

QtNetworkConditions::QtNetworkConditions(QObject* parent) : NetworkConditions(parent) {
    if (QNetworkInformation* network = information()) {
        connect(network, &QNetworkInformation::isMeteredChanged, this, &NetworkConditions::changed);
        connect(network, &QNetworkInformation::isBehindCaptivePortalChanged, this,
                &NetworkConditions::changed);
    }
}

bool QtNetworkConditions::isMetered() const {
    // Loads nothing itself: the constructor has already tried.
    const QNetworkInformation* network = QNetworkInformation::instance();
    return network && network->supports(QNetworkInformation::Feature::Metered) && network->isMetered();
}

bool QtNetworkConditions::isBehindCaptivePortal() const {
    const QNetworkInformation* network = QNetworkInformation::instance();
    return network && network->supports(QNetworkInformation::Feature::CaptivePortal) &&
           network->isBehindCaptivePortal();
}

}  // namespace quillmora
