#include "w_memo.h"

namespace ui {

HiddenMemo::HiddenMemo(QWidget* parent) : QWidget(parent)
{
    hide();
}

} // namespace ui
