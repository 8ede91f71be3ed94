// The shared message texts of the translation tools (resource strings).
#pragma once

#include "translationkernel/Export.h"

#include <QString>

#include <span>

// Declares the message texts as QString constants with external linkage, so that the code using
// them shares one object per text. The definitions live in a source file. PolyxConstTexts gives
// the same texts as a table of name and address, for callers that need to walk over them or find
// one by name. Being QString objects, they are not certain to be constructed while the static
// objects of another source file are being initialised, so do not read them from there.
extern const QString SStatusNull;
extern const QString SStatusUntranslated;
extern const QString SStatusTranslated;
extern const QString SStatusAutoTranslated;
extern const QString SStatusUnused;
extern const QString SStatusNewlyTranslated;
extern const QString SStatusHold;
extern const QString SStatusDoNotTranslate;
extern const QString SStatusEgged;
extern const QString SShowAll;
extern const QString SShowNone;
extern const QString SShowToggle;
extern const QString SShowUntranslated;
extern const QString SShowTranslated;
extern const QString SShowAutoTranslated;
extern const QString SShowUnused;
extern const QString SShowNewlyTranslated;
extern const QString SShowHold;
// The export macro is set text by text. Where the build hides unmarked symbols, a text without it
// links only inside this library, so code in another library or program that starts to use one
// needs the macro added here.
TRANSLATIONKERNEL_EXPORT extern const QString SShowDoNotTranslate;
extern const QString SShowEgged;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateFormatSpecifierError;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateEscapeSequencesError;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateQuotesError;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateAsciiValueError;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateLeadingSpacesError;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateTrailingSpacesError;
extern const QString SValidateCharPos;
extern const QString SValidateStatus;
extern const QString SValidateNumericType;
extern const QString SNumericInteger;
extern const QString SNumericFloat;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateCommentOpening;
TRANSLATIONKERNEL_EXPORT extern const QString SValidateCommentClosing;
extern const QString SAddedToRepStatus;
TRANSLATIONKERNEL_EXPORT extern const QString SUserCanceledAndAddedToRepStatus;
extern const QString SPulledFromRepStatus;
extern const QString SUserCanceledAndPulledFromRepStatus;
TRANSLATIONKERNEL_EXPORT extern const QString SRevertToOrigQuestion;
TRANSLATIONKERNEL_EXPORT extern const QString SDontShowMsgAgain;
extern const QString SSaveDirtyGrid;
TRANSLATIONKERNEL_EXPORT extern const QString SSaveProject;
TRANSLATIONKERNEL_EXPORT extern const QString SOverwriteConfW32;
extern const QString SNoUntranslatedItemFound;
extern const QString SNoMoreUntranslatedItems;
extern const QString SStringCannotBeBlank;
extern const QString SStringNotFound;
extern const QString SSearchButNoRowSelected;
extern const QString SAtLeastOneItemSelected;
extern const QString SAtLeastOneFileChecked;
extern const QString SAtLeastOneFieldChecked;
extern const QString SIndexOutOfRange;
extern const QString SCountOutOfRange;
extern const QString SPreviousLang;
extern const QString SExploreForm;
extern const QString SExplorePath;
extern const QString SSelectAll;
extern const QString SUnselectAll;
extern const QString SCheckAll;
extern const QString SUncheckAll;
extern const QString SStatLanguage;
extern const QString SStatFileType;
extern const QString SStatFileName;
extern const QString SStatTranslated;
extern const QString SStatUnTranslated;
TRANSLATIONKERNEL_EXPORT extern const QString SStatPercentDone;
extern const QString SStatTotal;
extern const QString SExtractedFormatSpeciifers;
TRANSLATIONKERNEL_EXPORT extern const QString SOrigString;
extern const QString SCurrString;
extern const QString SActionStatus;
extern const QString SActionComment;
extern const QString SCountStatus;
extern const QString SRowOfRows;
extern const QString SPolyxOpenFileTitle;
extern const QString SPolyxSaveAsTitle;

// Ties an identifier to its text. Both members are plain pointers and own nothing, so copying an
// entry is cheap and copies no text.
struct TPolyxConstEntry {
    const char* name;
    // Address of the QString constant itself, not a copy. An entry may therefore be built before
    // the text is, but must be dereferenced only after the constant has been constructed.
    const QString* text;
};
// Every text with its name, in declaration order.
TRANSLATIONKERNEL_EXPORT std::span<const TPolyxConstEntry> PolyxConstTexts();
