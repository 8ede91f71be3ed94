// What the design dialogs run from their controls' Qt signals.
#pragma once

#include "loom/Dialogs.h"

#include <QString>

#include <exception>
#include <utility>

namespace mdcontroleditors {

// Runs a control's handler: an error is shown, never thrown into Qt.
template <class F>
void guarded(F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (const std::exception& e) {
        ShowMessagePos(QString::fromUtf8(e.what()), -1, -1);
    }
}

} // namespace mdcontroleditors
