// The shared message texts.
#include "translationkernel/PolyxConst.h"

// Defines the user-visible texts once as shared constants and lists them in a table that pairs an
// identifier with the address of its string. Code can use a constant directly, as the AskQuestion
// overload with a check box does with SDontShowMsgAgain, or walk the table through PolyxConstTexts
// to find a text by name. The table holds pointers, not copies, so both routes reach the same
// string object. Several texts are format patterns, and the order and type of their placeholders
// are a contract with the code that fills them in.
const QString SStatusNull = QStringLiteral("?");
const QString SStatusUntranslated = QStringLiteral("Untranslated");
const QString SStatusTranslated = QStringLiteral("Translated");
const QString SStatusAutoTranslated = QStringLiteral("Auto Translated");
const QString SStatusUnused = QStringLiteral("Unused");
const QString SStatusNewlyTranslated = QStringLiteral("Newly Translated");
const QString SStatusHold = QStringLiteral("Hold");
const QString SStatusDoNotTranslate = QStringLiteral("Don't Translate");
const QString SStatusEgged = QStringLiteral("Egged");
// The ampersand marks the shortcut letter in a menu or button caption. A, N and T differ among
// these three, and a reworded caption should keep them distinct.
const QString SShowAll = QStringLiteral("Show &All");
const QString SShowNone = QStringLiteral("Show &None");
const QString SShowToggle = QStringLiteral("&Toggle");
// These eight captions repeat the status names above, from Untranslated to Egged, behind "Show ".
// They are separate literals, so renaming a status means editing both places.
const QString SShowUntranslated = QStringLiteral("Show Untranslated");
const QString SShowTranslated = QStringLiteral("Show Translated");
const QString SShowAutoTranslated = QStringLiteral("Show Auto Translated");
const QString SShowUnused = QStringLiteral("Show Unused");
const QString SShowNewlyTranslated = QStringLiteral("Show Newly Translated");
const QString SShowHold = QStringLiteral("Show Hold");
const QString SShowDoNotTranslate = QStringLiteral("Show Don't Translate");
const QString SShowEgged = QStringLiteral("Show Egged");
// Takes one string, shown on its own line between the two sentences. Answering yes here accepts
// the mismatch, whereas yes to the leading and trailing space questions below asks for the text to
// be changed.
const QString SValidateFormatSpecifierError =
    QStringLiteral("Format specifiers do not match\r\n%s\r\nDo you want to ignore the problem?");
const QString SValidateEscapeSequencesError = QStringLiteral("Escape sequences are incorrect");
const QString SValidateQuotesError = QStringLiteral("Quotes are either missing or incorrect");
const QString SValidateAsciiValueError = QStringLiteral("Ascii value is incorrect");
const QString SValidateLeadingSpacesError = QStringLiteral("Leading spaces do not match. Do you want them to match?");
const QString SValidateTrailingSpacesError = QStringLiteral("Trailing spaces do not match. Do you want them to match?");
const QString SValidateCharPos = QStringLiteral("%s is either missing or incorrectly placed in string");
const QString SValidateStatus = QStringLiteral("Invalid status");
// Takes two strings, the expected type and then the text found. With SNumericInteger and 1.5 it
// reads "Numeric type mismatch: Integer expected but '1.5' found."
const QString SValidateNumericType = QStringLiteral("Numeric type mismatch: %s expected but '%s' found.");
const QString SNumericInteger = QStringLiteral("Integer");
const QString SNumericFloat = QStringLiteral("Float");
const QString SValidateCommentOpening =
    QStringLiteral("Invalid opening characters:\r\nThey do not match the original value.");
const QString SValidateCommentClosing = QStringLiteral("Invalid closing characters.");
// Four integers in the order added, replaced, skipped, existed. The canceled variant below keeps
// that order, so one argument list serves both; reordering one alone would put numbers under the
// wrong labels.
const QString SAddedToRepStatus = QStringLiteral("Added: %d, Replaced: %d, Skipped: %d; Existed: %d");
const QString SUserCanceledAndAddedToRepStatus =
    QStringLiteral("Canceled, Added: %d, Replaced: %d, Skipped: %d; Existed: %d");
// Two integers, pulled then skipped, in the same order as the canceled variant that follows.
const QString SPulledFromRepStatus = QStringLiteral("Pulled: %d, Skipped: %d");
const QString SUserCanceledAndPulledFromRepStatus = QStringLiteral("Canceled, Pulled: %d, Skipped: %d");
const QString SRevertToOrigQuestion =
    QStringLiteral("Do you want the current translation to revert to its original value?");
const QString SDontShowMsgAgain = QStringLiteral("Don't show this message again.");
const QString SSaveDirtyGrid = QStringLiteral("Translation has changed. Save?");
const QString SSaveProject = QStringLiteral("Project has changed. Save?");
// Contains two string placeholders, so it needs two arguments even if both quote the same mode
// name.
const QString SOverwriteConfW32 = QStringLiteral(
    "\"%s\" will overwrite all files from the resource DLL project.\r\nDo you still want to use the \"%s\" mode?");
const QString SNoUntranslatedItemFound = QStringLiteral("No untranslated item found.\r\nStart from the beginning?");
const QString SNoMoreUntranslatedItems = QStringLiteral("There are no more untranslated items.");
const QString SStringCannotBeBlank = QStringLiteral("Search string cannot be blank");
const QString SStringNotFound = QStringLiteral("Search string '%s' not found");
const QString SSearchButNoRowSelected = QStringLiteral("Tried to search selected rows but no rows are selected.");
const QString SAtLeastOneItemSelected = QStringLiteral("At least one item must be selected");
const QString SAtLeastOneFileChecked = QStringLiteral("At least one file type must be checked");
// Unlike the two messages before it, this one is a pattern and needs the file type name filled in.
const QString SAtLeastOneFieldChecked = QStringLiteral("File type %s must have at least one field checked");
const QString SIndexOutOfRange = QStringLiteral("Index out of range");
const QString SCountOutOfRange = QStringLiteral("Count out of range");
const QString SPreviousLang = QStringLiteral("Previous %s");
const QString SExploreForm = QStringLiteral("Name");
const QString SExplorePath = QStringLiteral("Path");
const QString SSelectAll = QStringLiteral("Select all");
const QString SUnselectAll = QStringLiteral("Unselect all");
const QString SCheckAll = QStringLiteral("Check all");
const QString SUncheckAll = QStringLiteral("Uncheck all");
const QString SStatLanguage = QStringLiteral("Language");
const QString SStatFileType = QStringLiteral("File Type");
const QString SStatFileName = QStringLiteral("File Name");
const QString SStatTranslated = QStringLiteral("Translated");
const QString SStatUnTranslated = QStringLiteral("Untranslated");
// The percent sign is literal, so this heading is not a format pattern. Run through
// BuildStringFont it would come out as "%0: Done", because the space after the sign is no
// conversion letter.
const QString SStatPercentDone = QStringLiteral("% Done");
const QString SStatTotal = QStringLiteral("Total");
const QString SExtractedFormatSpeciifers = QStringLiteral("Extracted format specifiers:");
// This text and the next end in a space, so a value can be appended directly; trimming them would
// run label and value together.
const QString SOrigString = QStringLiteral("Original string: ");
const QString SCurrString = QStringLiteral("Current string: ");
const QString SActionStatus = QStringLiteral("&Status");
const QString SActionComment = QStringLiteral("&Comment");
// The name comes first and the count second; swapping the placeholders would hand a number to "%s"
// and a string to "%d".
const QString SCountStatus = QStringLiteral("%s: %d");
// Two integers joined by a slash, so 3 and 10 give "3/10".
const QString SRowOfRows = QStringLiteral("%d/%d");
const QString SPolyxOpenFileTitle = QStringLiteral("Open");
const QString SPolyxSaveAsTitle = QStringLiteral("Save As");

namespace {
// A text can be found by name only if it has an entry here, so a new constant needs both its
// definition and a row. The key is a hand-written copy of the identifier and must match it letter
// for letter, including the spelling of SExtractedFormatSpeciifers. Storing addresses means that
// building the table never reads the strings themselves.
const TPolyxConstEntry kTexts[] = {
    {"SStatusNull", &SStatusNull},
    {"SStatusUntranslated", &SStatusUntranslated},
    {"SStatusTranslated", &SStatusTranslated},
    {"SStatusAutoTranslated", &SStatusAutoTranslated},
    {"SStatusUnused", &SStatusUnused},
    {"SStatusNewlyTranslated", &SStatusNewlyTranslated},
    {"SStatusHold", &SStatusHold},
    {"SStatusDoNotTranslate", &SStatusDoNotTranslate},
    {"SStatusEgged", &SStatusEgged},
    {"SShowAll", &SShowAll},
    {"SShowNone", &SShowNone},
    {"SShowToggle", &SShowToggle},
    {"SShowUntranslated", &SShowUntranslated},
    {"SShowTranslated", &SShowTranslated},
    {"SShowAutoTranslated", &SShowAutoTranslated},
    {"SShowUnused", &SShowUnused},
    {"SShowNewlyTranslated", &SShowNewlyTranslated},
    {"SShowHold", &SShowHold},
    {"SShowDoNotTranslate", &SShowDoNotTranslate},
    {"SShowEgged", &SShowEgged},
    {"SValidateFormatSpecifierError", &SValidateFormatSpecifierError},
    {"SValidateEscapeSequencesError", &SValidateEscapeSequencesError},
    {"SValidateQuotesError", &SValidateQuotesError},
    {"SValidateAsciiValueError", &SValidateAsciiValueError},
    {"SValidateLeadingSpacesError", &SValidateLeadingSpacesError},
    {"SValidateTrailingSpacesError", &SValidateTrailingSpacesError},
    {"SValidateCharPos", &SValidateCharPos},
    {"SValidateStatus", &SValidateStatus},
    {"SAddedToRepStatus", &SAddedToRepStatus},
    {"SUserCanceledAndAddedToRepStatus", &SUserCanceledAndAddedToRepStatus},
    {"SPulledFromRepStatus", &SPulledFromRepStatus},
    {"SUserCanceledAndPulledFromRepStatus", &SUserCanceledAndPulledFromRepStatus},
    {"SRevertToOrigQuestion", &SRevertToOrigQuestion},
    {"SDontShowMsgAgain", &SDontShowMsgAgain},
    {"SSaveDirtyGrid", &SSaveDirtyGrid},
    {"SSaveProject", &SSaveProject},
    {"SOverwriteConfW32", &SOverwriteConfW32},
    {"SNoUntranslatedItemFound", &SNoUntranslatedItemFound},
    {"SNoMoreUntranslatedItems", &SNoMoreUntranslatedItems},
    {"SStringCannotBeBlank", &SStringCannotBeBlank},
    {"SStringNotFound", &SStringNotFound},
    {"SSearchButNoRowSelected", &SSearchButNoRowSelected},
    {"SAtLeastOneItemSelected", &SAtLeastOneItemSelected},
    {"SAtLeastOneFileChecked", &SAtLeastOneFileChecked},
    {"SAtLeastOneFieldChecked", &SAtLeastOneFieldChecked},
    {"SIndexOutOfRange", &SIndexOutOfRange},
    {"SCountOutOfRange", &SCountOutOfRange},
    {"SPreviousLang", &SPreviousLang},
    {"SExploreForm", &SExploreForm},
    {"SExplorePath", &SExplorePath},
    {"SSelectAll", &SSelectAll},
    {"SUnselectAll", &SUnselectAll},
    {"SCheckAll", &SCheckAll},
    {"SUncheckAll", &SUncheckAll},
    {"SStatLanguage", &SStatLanguage},
    {"SStatFileType", &SStatFileType},
    {"SStatFileName", &SStatFileName},
    {"SStatTranslated", &SStatTranslated},
    {"SStatUnTranslated", &SStatUnTranslated},
    {"SStatPercentDone", &SStatPercentDone},
    {"SStatTotal", &SStatTotal},
    {"SExtractedFormatSpeciifers", &SExtractedFormatSpeciifers},
    {"SOrigString", &SOrigString},
    {"SCurrString", &SCurrString},
    {"SActionStatus", &SActionStatus},
    {"SActionComment", &SActionComment},
    {"SCountStatus", &SCountStatus},
    {"SRowOfRows", &SRowOfRows},
    {"SPolyxOpenFileTitle", &SPolyxOpenFileTitle},
    {"SPolyxSaveAsTitle", &SPolyxSaveAsTitle},
};
} // namespace

// The span takes its length from the array, so added rows are included without a separate count.
// It refers to static storage, so callers may keep it but must not free anything reached through
// it.
std::span<const TPolyxConstEntry> PolyxConstTexts() { return kTexts; }
