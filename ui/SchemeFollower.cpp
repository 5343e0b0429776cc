#include "ui/SchemeFollower.h"

#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QPalette>
#include <QTimer>

#include "ui/Theme.h"

namespace quillmora {

namespace {
Q_LOGGING_CATEGORY(lcUi, "quillmora.ui")
}  // namespace

SchemeFollower::SchemeFollower(QApplication& application)
    : QObject(nullptr), application_(application), settle_(new QTimer(this)) {
    settle_->setSingleShot(true);
    settle_->setInterval(0);
    connect(settle_, &QTimer::timeout, this, &SchemeFollower::follow);
    application_.installEventFilter(this);
}

SchemeFollower::~SchemeFollower() {
    application_.removeEventFilter(this);
}

bool SchemeFollower::eventFilter(QObject* watched, QEvent* event) {
    // Only the platform sends this (our own palette and style sheet changes are other events).
    if (event->type() == QEvent::ThemeChange && watched->isWindowType()) {
        settle_->start();
    }
    return false;
}

void SchemeFollower::follow() {
    if (!qEnvironmentVariableIsEmpty("QUILLMORA_COLOR_SCHEME")) {
        return;
    }
    const Theme::Scheme before = Theme::scheme();
    // An empty palette gives the platform's back; the scheme is read from it, then ours replaces it.
    application_.setPalette(QPalette());
    Theme::apply(application_);
    if (Theme::scheme() != before) {
        qCInfo(lcUi, "The desktop switched to the %s scheme", Theme::isDark() ? "dark" : "light");
    }
}

}  // namespace quillmora
