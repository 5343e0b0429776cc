#pragma once

class QScrollArea;
class QWidget;

namespace quillmora {

// The scroll area every page's content sits in: no frame, its content following the width.
class PageScroll {
public:
    static QScrollArea* create(QWidget* parent);
};

}  // namespace quillmora
