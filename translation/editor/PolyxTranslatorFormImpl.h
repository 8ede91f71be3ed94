// The editor form's private state shared by its source files.
#pragma once

#include "translationkernel/PolyxTranslatorForm.h"

#include <QAction>
#include <QHash>

struct TPolyxTranslatorForm::Impl {
    // The fixed items of the filter and column menus.
    int filterFixed = 6;
    int columnFixed = 4;
    QHash<QString, TAction*> actions;
    QHash<TAction*, QAction*> qactions;
    TMenuItem* shortcutItems = nullptr;
};
