// What the form translator's units share: notes-file names from form-file
// names through the form-type registry, the sort of notes items into walk
// order, the class facts the updater learns, the creator's options, the
// switches and the form editor's column table.
#pragma once

#include "formfiletranslator/Export.h"

#include "translationkernel/PolyxIntf.h"
#include "translationkernel/PolyxTranslatorCommon.h"
#include "translationkernel/PolyxTypes.h"

#include "rtl/StringList.h"

#include <QString>

#include <array>

// What the updater learns about a form's class from its unit source.
class FORMFILETRANSLATOR_EXPORT TFormInfo {
public:
    bool IsLoom = false;
    QString ObjectName;
    QString FormClass;
    QString Ancestor;
    QString DesignClass;
};

enum TPolyxFormFormat { iffUnformattedText, iffFormattedText, iffBinary };

// The creator's Data argument.
struct TPolyxFormCreatorData {
    bool Original = false;
    TPolyxFormFormat Format = iffFormattedText;
};

FORMFILETRANSLATOR_EXPORT extern IPtr<IPolyxTranslatorCreator> Creator;
FORMFILETRANSLATOR_EXPORT extern IPtr<IPolyxTranslatorUpdater> Updater;
// Translated form files are written as form text.
FORMFILETRANSLATOR_EXPORT extern bool bFormAsText;
// A rewritten translated form keeps the file time it had.
FORMFILETRANSLATOR_EXPORT extern bool bKeepFormTimeStamp;
// The editor lists every property, not only the localizable ones.
FORMFILETRANSLATOR_EXPORT extern bool bShowAllProperties;
// The component classes the loaded design packages registered (made by the
// design-package option page): each entry's string is the file name of the
// package, its object the class (a TPersistentClass); a class counts as
// registered by a design package when IndexOfObject finds it.
FORMFILETRANSLATOR_EXPORT extern TStringList* RegisteredComponents;

// The file category, "Forms".
FORMFILETRANSLATOR_EXPORT extern const QString SForms;

FORMFILETRANSLATOR_EXPORT const std::array<TColInfo, PolyxColIdCount>& PolyxColInfo();
FORMFILETRANSLATOR_EXPORT const TPolyxColIds& DefColIds();

// The notes extension of the type registered for a form-file extension, and
// back; an unregistered extension comes back in lower case.
FORMFILETRANSLATOR_EXPORT QString FileExtToNoteExt(const QString& ext);
FORMFILETRANSLATOR_EXPORT QString NoteExtToFileExt(const QString& notesExt);
// The name with its extension replaced by FileExtToNoteExt of it.
FORMFILETRANSLATOR_EXPORT QString FileNameToNoteName(const QString& fileName);
// Sorts the items L..R (form items all) by their Order, in place.
FORMFILETRANSLATOR_EXPORT void QuickSortReOrder(const IPtr<IPolyxNotesItems>& items, int l, int r);

namespace PolyxOFMCommon {
void finalization();
} // namespace PolyxOFMCommon
