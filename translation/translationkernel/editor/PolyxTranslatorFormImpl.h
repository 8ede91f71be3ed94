// The editor form's private state shared by its source files.
#pragma once

#include "translationkernel/PolyxTranslatorForm.h"

#include "loom/QtMenus.h"

#include <QAction>
#include <QHash>
#include <QPointer>

struct TPolyxTranslatorForm::Impl {
    // The fixed items of the filter and column menus.
    int filterFixed = 6;
    int columnFixed = 4;
    QHash<QString, TAction*> actions;
    QHash<TAction*, QAction*> qactions;
    QPointer<kx::QtMenuBinder> popupBinder;
};

// Texts and helpers of the form's source files.
namespace polyxform {
inline const QString sFileNotFound = QStringLiteral("File not found: %1");
inline const QString sLoading = QStringLiteral("Loading: %1");
inline const QString sOriginalCaption = QStringLiteral("%1 (original)");
inline const QString sTranslatedCaption = QStringLiteral("%1 (translated)");
inline const QString sPreviousCaption = QStringLiteral("Previous %1");
inline const QString sRevertQuestion =
    QStringLiteral("Do you want the current translation to revert to its original value?");
inline const QString sTranslationChanged = QStringLiteral("Translation has changed. Save?");
inline const QString sStatusLookupError =
    QStringLiteral("TPolyxTranslatorForm.StatusHasLookupValues: StatusToEnum(%1)");

QStringList offeredFor(TResStatus status);
QString dateText(TDateTime dt);
TDateTime parseDate(const QString& text);
} // namespace polyxform
