/*
 * A frame whose own padded vertical layout takes the content added through body().
 */
#include "ui/Card.h"

#include <QVBoxLayout>

namespace quillmora {

Card::Card(QWidget* parent) : QFrame(parent), body_(new QVBoxLayout(this)) {
    setProperty("card", true);
    body_->setContentsMargins(16, 14, 16, 14);
    body_->setSpacing(8);
}

}  // namespace quillmora
