// The window's shared texts.
#include "operator/operator_texts.h"

#include "operator/operator_view.h"

namespace tarvel {

void confirmFileSaved(OperatorView &view) {
    view.message("Сообщение", "Файл  сохранен.", OperatorView::Icon::None);
}

} // namespace tarvel
