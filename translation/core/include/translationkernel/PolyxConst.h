// The shared message texts of the translation tools (resource strings).
#pragma once

#include "translationkernel/Export.h"

#include <QString>

#include <span>

// Declares the message texts shared by the translation tools and a table that lists them by name.
// Each text is one QString object defined elsewhere, and the table entries point at these same
// objects. A new text therefore needs a declaration here, a definition, and an entry at the
// matching place in the table. A namespace-scope const is local to its source file by default, so
// the definition must see this header or say extern itself. The order of construction across
// source files is not fixed: static initialisers elsewhere should not read these texts.
TRANSLATIONKERNEL_EXPORT extern const QString SStatusNull;
TRANSLATIONKERNEL_EXPORT extern const QString SStatusUntranslated;
TRANSLATIONKERNEL_EXPORT extern const QString SStatusTranslated;
TRANSLATIONKERNEL_EXPORT extern const QString SStatusAutoTranslated;
TRANSLATIONKERNEL_EXPORT extern const QString SStatusUnused;
TRANSLATIONKERNEL_EXPORT extern const QString SStatusNewlyTranslated;
TRANSLATIONKERNEL_EXPORT extern const QString SStatusHold;
TRANSLATIONKERNEL_EXPORT extern const QString SStatusDoNotTranslate;
TRANSLATIONKERNEL_EXPORT extern const QString SStatusEgged;
// Three general entries, then one for each status in the order of the SStatus group. SStatusNull
// has no counterpart, so nine statuses give eight entries here.
TRANSLATIONKERNEL_EXPORT extern const QString SShowAll;
TRANSLATIONKERNEL_EXPORT extern const QString SShowNone;
TRANSLATIONKERNEL_EXPORT extern const QString SShowToggle;
TRANSLATIONKERNEL_EXPORT extern const QString SShowUntranslated;
TRANSLATIONKERNEL_EXPORT extern const QString SShowTranslated;
TRANSLATIONKERNEL_EXPORT extern const QString SShowAutoTranslated;
TRANSLATIONKERNEL_EXPORT extern const QString SShowUnused;
TRANSLATIONKERNEL_EXPORT extern const QString SShowNewlyTranslated;
TRANSLATIONKERNEL_EXPORT extern const QString SShowHold;
TRANSLATIONKERNEL_EXPORT extern const QString SShowDoNotTranslate;
TRANSLATIONKERNEL_EXPORT extern const QString SShowEgged;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateFormatSpecifierError;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateEscapeSequencesError;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateQuotesError;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateAsciiValueError;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateLeadingSpacesError;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateTrailingSpacesError;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateCharPos;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateStatus;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateNumericType;
TRANSLATIONKERNEL_EXPORT extern const QString SNumericInteger;
TRANSLATIONKERNEL_EXPORT extern const QString SNumericFloat;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateCommentOpening;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateCommentClosing;
// Two pairs: each outcome is followed by its variant for a run the user canceled.
TRANSLATIONKERNEL_EXPORT extern const QString SAddedToRepStatus;
TRANSLATIONKERNEL_EXPORT extern const QString SUserCanceledAndAddedToRepStatus;
TRANSLATIONKERNEL_EXPORT extern const QString SPulledFromRepStatus;
TRANSLATIONKERNEL_EXPORT extern const QString SUserCanceledAndPulledFromRepStatus;
TRANSLATIONKERNEL_EXPORT extern const QString SRevertToOrigQuestion;
TRANSLATIONKERNEL_EXPORT extern const QString SDontShowMsgAgain;
TRANSLATIONKERNEL_EXPORT extern const QString SSaveDirtyGrid;
TRANSLATIONKERNEL_EXPORT extern const QString SSaveProject;
TRANSLATIONKERNEL_EXPORT extern const QString SOverwriteConfW32;
TRANSLATIONKERNEL_EXPORT extern const QString SNoUntranslatedItemFound;
TRANSLATIONKERNEL_EXPORT extern const QString SNoMoreUntranslatedItems;
TRANSLATIONKERNEL_EXPORT extern const QString SStringCannotBeBlank;
TRANSLATIONKERNEL_EXPORT extern const QString SStringNotFound;
TRANSLATIONKERNEL_EXPORT extern const QString SSearchButNoRowSelected;
TRANSLATIONKERNEL_EXPORT extern const QString SAtLeastOneItemSelected;
TRANSLATIONKERNEL_EXPORT extern const QString SAtLeastOneFileChecked;
TRANSLATIONKERNEL_EXPORT extern const QString SAtLeastOneFieldChecked;
TRANSLATIONKERNEL_EXPORT extern const QString SIndexOutOfRange;
TRANSLATIONKERNEL_EXPORT extern const QString SCountOutOfRange;
TRANSLATIONKERNEL_EXPORT extern const QString SPreviousLang;
TRANSLATIONKERNEL_EXPORT extern const QString SExploreForm;
TRANSLATIONKERNEL_EXPORT extern const QString SExplorePath;
TRANSLATIONKERNEL_EXPORT extern const QString SSelectAll;
TRANSLATIONKERNEL_EXPORT extern const QString SUnselectAll;
TRANSLATIONKERNEL_EXPORT extern const QString SCheckAll;
TRANSLATIONKERNEL_EXPORT extern const QString SUncheckAll;
// SStat also begins every SStatus name, so a search by this prefix finds both groups.
TRANSLATIONKERNEL_EXPORT extern const QString SStatLanguage;
TRANSLATIONKERNEL_EXPORT extern const QString SStatFileType;
TRANSLATIONKERNEL_EXPORT extern const QString SStatFileName;
TRANSLATIONKERNEL_EXPORT extern const QString SStatTranslated;
TRANSLATIONKERNEL_EXPORT extern const QString SStatUnTranslated;
TRANSLATIONKERNEL_EXPORT extern const QString SStatPercentDone;
TRANSLATIONKERNEL_EXPORT extern const QString SStatTotal;
TRANSLATIONKERNEL_EXPORT extern const QString SExtractedFormatSpeciifers;
TRANSLATIONKERNEL_EXPORT extern const QString SOrigString;
TRANSLATIONKERNEL_EXPORT extern const QString SCurrString;
TRANSLATIONKERNEL_EXPORT extern const QString SActionStatus;
TRANSLATIONKERNEL_EXPORT extern const QString SActionComment;
TRANSLATIONKERNEL_EXPORT extern const QString SCountStatus;
TRANSLATIONKERNEL_EXPORT extern const QString SRowOfRows;
TRANSLATIONKERNEL_EXPORT extern const QString SPolyxOpenFileTitle;
// The last text, and so the last table entry, since PolyxConstTexts keeps declaration order. A
// text inserted further up must take the same position in the table.
TRANSLATIONKERNEL_EXPORT extern const QString SPolyxSaveAsTitle;

// Ties a name to its text through two plain pointers. An entry owns neither, so copies are cheap
// and refer to the same string.
struct TPolyxConstEntry {
    // Narrow characters, unlike the text itself, so comparing it with a QString involves a
    // conversion.
    const char* name;
    // The address of the constant, not a copy of its text. The address is valid before the
    // constant is constructed, but the characters may be read only afterwards.
    const QString* text;
};
// Every text with its name, in declaration order.
TRANSLATIONKERNEL_EXPORT std::span<const TPolyxConstEntry> PolyxConstTexts();
