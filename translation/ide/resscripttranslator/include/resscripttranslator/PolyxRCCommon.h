// What the resource-script translator's units share: the notes-file naming
// (".rc" -> ".rcn", ".orc" -> ".orn"), the grid's column table and order,
// and the package's creator and updater once they exist.
#pragma once

#include "resscripttranslator/Export.h"

#include "translationkernel/PolyxIntf.h"
#include "translationkernel/PolyxTranslatorCommon.h"
#include "translationkernel/PolyxTypes.h"

#include <QString>
#include <array>

RESSCRIPTTRANSLATOR_EXPORT extern const QString SColIndex;
RESSCRIPTTRANSLATOR_EXPORT extern const QString SColId;
RESSCRIPTTRANSLATOR_EXPORT extern const QString SColOrig;
RESSCRIPTTRANSLATOR_EXPORT extern const QString SColStatus;
RESSCRIPTTRANSLATOR_EXPORT extern const QString SColCurr;
RESSCRIPTTRANSLATOR_EXPORT extern const QString SColCreated;
RESSCRIPTTRANSLATOR_EXPORT extern const QString SColModified;
RESSCRIPTTRANSLATOR_EXPORT extern const QString SColPrevOrig;
RESSCRIPTTRANSLATOR_EXPORT extern const QString SColPrevCurr;
RESSCRIPTTRANSLATOR_EXPORT extern const QString SColComment;
// The file-type description, "Resource Scripts".
RESSCRIPTTRANSLATOR_EXPORT extern const QString SFiles;

// One entry per column identifier idColIndex .. idColComment.
RESSCRIPTTRANSLATOR_EXPORT const std::array<TColInfo, PolyxColIdCount>& PolyxColInfo();
// The editor's column order: the ten columns in identifier order.
RESSCRIPTTRANSLATOR_EXPORT const TPolyxColIds& DefColIds();

// The name with ".rc" replaced by ".rcn" and ".orc" by ".orn" (extensions
// compared ignoring case); any other name unchanged.
RESSCRIPTTRANSLATOR_EXPORT QString FileNameToNoteName(const QString& fileName);

// The line of a resource module's project source that links the translated
// script fileName, with its line break: "{$R '<name>.res' '<name>'}" in the
// Pascal personality (InOrnith), USERC("<name>"); otherwise.
RESSCRIPTTRANSLATOR_EXPORT QString RCFormatItem(const QString& fileName);

// The package's creator and updater (set when their units start).
RESSCRIPTTRANSLATOR_EXPORT extern IPtr<IPolyxTranslatorCreator> Creator;
RESSCRIPTTRANSLATOR_EXPORT extern IPtr<IPolyxTranslatorUpdater> Updater;

namespace PolyxRCCommon {
void finalization();
} // namespace PolyxRCCommon
