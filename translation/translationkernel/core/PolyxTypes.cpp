// Status helpers and the interface base class.
#include "translationkernel/PolyxTypes.h"
#include "translationkernel/PolyxConst.h"
#include "translationkernel/PolyxIntf.h"

// Converts between statuses, ordinals and texts, with a fallback for values outside the range, and
// holds the status the updaters give to strings read from a translated file.
TResStatus TranslatedStatus = rsTranslated;

TResStatus StatusFromOrdinal(long long ordinal)
{
    // The range is tested on the wide value, before the cast. Otherwise 4294967297 could narrow to
    // 1 and pass as a valid status.
    return IsValidStatus(ordinal >= 0 && ordinal < ResStatusCount ? static_cast<int>(ordinal) : -1)
               ? static_cast<TResStatus>(ordinal)
               : rsUnTranslated;
}

QString StatusDisplayName(TResStatus status)
{
    // Indexed by the status value, so the order must follow the enumeration, as in StatusKeyName.
    const QString* names[ResStatusCount] = {
        &SStatusUntranslated,    &SStatusTranslated, &SStatusAutoTranslated, &SStatusUnused,
        &SStatusNewlyTranslated, &SStatusHold,       &SStatusDoNotTranslate, &SStatusEgged};
    return IsValidStatus(status) ? *names[status] : SStatusNull;
}

QString StatusKeyName(TResStatus status)
{
    static const char* const keys[ResStatusCount] = {"UnTranslated",    "Translated", "AutoTranslated", "Unused",
                                                     "NewlyTranslated", "Hold",       "DoNotTranslate", "Egged"};
    return IsValidStatus(status) ? QString::fromLatin1(keys[status]) : QString();
}

TPolyxBaseNotesFile::~TPolyxBaseNotesFile() = default;
