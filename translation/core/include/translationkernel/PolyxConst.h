// The shared message texts of the translation tools (resource strings).
#pragma once

#include "translationkernel/Export.h"

#include <QString>

#include <span>

TK_EXPORT extern const QString SStatusNull;
TK_EXPORT extern const QString SStatusUntranslated;
TK_EXPORT extern const QString SStatusTranslated;
TK_EXPORT extern const QString SStatusAutoTranslated;
TK_EXPORT extern const QString SStatusUnused;
TK_EXPORT extern const QString SStatusNewlyTranslated;
TK_EXPORT extern const QString SStatusHold;
TK_EXPORT extern const QString SStatusDoNotTranslate;
TK_EXPORT extern const QString SStatusEgged;
TK_EXPORT extern const QString SShowAll;
TK_EXPORT extern const QString SShowNone;
TK_EXPORT extern const QString SShowToggle;
TK_EXPORT extern const QString SShowUntranslated;
TK_EXPORT extern const QString SShowTranslated;
TK_EXPORT extern const QString SShowAutoTranslated;
TK_EXPORT extern const QString SShowUnused;
TK_EXPORT extern const QString SShowNewlyTranslated;
TK_EXPORT extern const QString SShowHold;
TK_EXPORT extern const QString SShowDoNotTranslate;
TK_EXPORT extern const QString SShowEgged;
TK_EXPORT extern const QString SValidateFormatSpecifierError;
TK_EXPORT extern const QString SValidateEscapeSequencesError;
TK_EXPORT extern const QString SValidateQuotesError;
TK_EXPORT extern const QString SValidateAsciiValueError;
TK_EXPORT extern const QString SValidateLeadingSpacesError;
TK_EXPORT extern const QString SValidateTrailingSpacesError;
TK_EXPORT extern const QString SValidateCharPos;
TK_EXPORT extern const QString SValidateStatus;
TK_EXPORT extern const QString SAddedToRepStatus;
TK_EXPORT extern const QString SUserCanceledAndAddedToRepStatus;
TK_EXPORT extern const QString SPulledFromRepStatus;
TK_EXPORT extern const QString SUserCanceledAndPulledFromRepStatus;
TK_EXPORT extern const QString SRevertToOrigQuestion;
TK_EXPORT extern const QString SDontShowMsgAgain;
TK_EXPORT extern const QString SSaveDirtyGrid;
TK_EXPORT extern const QString SSaveProject;
TK_EXPORT extern const QString SOverwriteConfW32;
TK_EXPORT extern const QString SNoUntranslatedItemFound;
TK_EXPORT extern const QString SNoMoreUntranslatedItems;
TK_EXPORT extern const QString SStringCannotBeBlank;
TK_EXPORT extern const QString SStringNotFound;
TK_EXPORT extern const QString SSearchButNoRowSelected;
TK_EXPORT extern const QString SAtLeastOneItemSelected;
TK_EXPORT extern const QString SAtLeastOneFileChecked;
TK_EXPORT extern const QString SAtLeastOneFieldChecked;
TK_EXPORT extern const QString SIndexOutOfRange;
TK_EXPORT extern const QString SCountOutOfRange;
TK_EXPORT extern const QString SPreviousLang;
TK_EXPORT extern const QString SExploreForm;
TK_EXPORT extern const QString SExplorePath;
TK_EXPORT extern const QString SSelectAll;
TK_EXPORT extern const QString SUnselectAll;
TK_EXPORT extern const QString SCheckAll;
TK_EXPORT extern const QString SUncheckAll;
TK_EXPORT extern const QString SStatLanguage;
TK_EXPORT extern const QString SStatFileType;
TK_EXPORT extern const QString SStatFileName;
TK_EXPORT extern const QString SStatTranslated;
TK_EXPORT extern const QString SStatUnTranslated;
TK_EXPORT extern const QString SStatPercentDone;
TK_EXPORT extern const QString SStatTotal;
TK_EXPORT extern const QString SExtractedFormatSpeciifers;
TK_EXPORT extern const QString SOrigString;
TK_EXPORT extern const QString SCurrString;
TK_EXPORT extern const QString SActionStatus;
TK_EXPORT extern const QString SActionComment;
TK_EXPORT extern const QString SCountStatus;
TK_EXPORT extern const QString SRowOfRows;
TK_EXPORT extern const QString SPolyxOpenFileTitle;
TK_EXPORT extern const QString SPolyxSaveAsTitle;

struct TPolyxConstEntry {
    const char* name;
    const QString* text;
};
// Every text with its name, in declaration order.
TK_EXPORT std::span<const TPolyxConstEntry> PolyxConstTexts();
