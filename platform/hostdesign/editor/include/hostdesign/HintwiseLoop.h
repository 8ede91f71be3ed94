// The completion loop as the host runs it, one loop for a person typing in
// the editor widget and for scripted runs over a buffer:
//
//   a key typed while no list shows: the key goes into the buffer; each
//   enabled manager that handles the file is asked GetHintwiseType with the
//   key and the syntax element of the typed character, the first that
//   answers a completion type other than 0 gets InvokeCodeCompletion with
//   the invoke type and the word before the caret; when it answers true and
//   its list, filtered by the word before the caret (SetFilter), has
//   entries, the list shows with the entry FindSymIndex gives selected
//   (none when it gives -1; Up and Down, or hintwiseSelect, choose);
//   a key while the list shows: OnEditorKey; when it does not close the
//   list, the key is typed (Backspace takes a character back) and the list
//   follows the word before the caret (SetFilter, FindSymIndex); when it
//   closes it, the key is not typed: Done(accept) writes what the manager
//   wants, the closing character included, and a printable closing key
//   then goes to GetHintwiseType as a typed key does (it may open the
//   next list);
//   editor action 129 asked during a step runs as an explicit request
//   (completion type for #0) once the step ends.
//
// While a step runs the completion services' current view is the loop's
// view and their viewer the loop's list (selected index and text).
//
//     auto& kibitz = kx::GlobalKibitzManager();
//     const int index = kibitz.Add(manager);     // listed in the host's report
//     for (QChar c : u"<ta") kx::hintwiseKey(view, c);
//     kx::hintwiseKey(view, QChar(9));           // accepts the selected entry
//     kibitz.Remove(index);
#pragma once

#include "hostdesign/EditorAPI.h"
#include "hostdesign/HelpAPI.h"
#include "hostdesign/Hintwise.h"

#include <QString>
#include <QStringList>

// A view's editor actions (kx::ecCodeCompletion asks for completion at the
// caret again).  The host's own views run them through the completion
// loop without this interface (kx::editorAction).
struct IOTAEditActions : IInterface {
    KX_INTERFACE(IOTAEditActions, IInterface, "{332DBE22-AB36-44B7-B835-BC95F6F9E688}");
    virtual void EditorAction(int Action) = 0;
};

// The viewer's selected text besides its index.
struct IOTAHintwiseViewer110 : IOTAHintwiseViewer {
    KX_INTERFACE(IOTAHintwiseViewer110, IOTAHintwiseViewer, "{6B1F3D94-2A7C-4E08-B5D1-93C0E4A72F18}");
    virtual QString GetSelectedString() = 0;
};

// The completion context a manager reports to the host (its own values).
struct IOTAPrimaryHintwiseManager : IDispatch {
    KX_INTERFACE(IOTAPrimaryHintwiseManager, IDispatch, "{C41E8A07-5D93-4B2F-A6E0-17F3D82B9C65}");
    virtual int GetContext() = 0;
};

namespace kx {

// The registry of completion managers the packages add: Add answers the
// manager's index among the host's managers and credits it to the package
// (kind "completion manager", the manager's id string as name), so that
// the host's report lists it and the loader takes it away when the package
// goes without removing it.  Remove by that index; an unknown index or one
// removed before is ignored.
class HOSTDESIGN_EXPORT TGlobalKibitzManager {
public:
    int Add(const IPtr<IOTAHintwiseManager>& Manager);
    void Remove(int Index);
};
HOSTDESIGN_EXPORT TGlobalKibitzManager& GlobalKibitzManager();

// The editor action that asks for completion again.
constexpr int ecCodeCompletion = 129;

// Rip flags of reading runs of characters at a view's caret: forwards (0)
// or backwards (256) from the caret, on the caret's line, over the
// characters of a set plus the classes the low bits add.  271 reads
// backwards over letters, digits, punctuation and blanks.  A character
// above 255 counts as a member when the set holds 192 (letters of other
// scripts).
enum THintwiseRipFlags : int {
    rfForward = 0,
    rfLetters = 1,     // A-Z, a-z and the characters from 192 on
    rfDigits = 2,      // 0-9
    rfPunctuation = 4, // the printable ASCII characters that are neither
    rfBlanks = 8,      // blanks and tabs
    rfBackward = 256,
};
HOSTDESIGN_EXPORT QString hintwiseRip(const IPtr<IOTAEditView>& View, const THintwiseCharSet& Chars, int Flags);
// Inserts at the caret, plain (the caret goes after the text) or replacing
// the word of Chars around the caret.  A read-only buffer raises and
// nothing is written.
HOSTDESIGN_EXPORT void hintwiseInsert(const IPtr<IOTAEditView>& View, const QString& Text, bool Replace,
                                      const THintwiseCharSet& Chars = {});
// Deletes Count characters backwards from the caret (on its line).
HOSTDESIGN_EXPORT void hintwiseDelete(const IPtr<IOTAEditView>& View, int Count);
// The character offset of the caret (a caret beyond its line's end stands
// at the end of the line), and the caret put at a character offset.
HOSTDESIGN_EXPORT qsizetype caretOffset(const IPtr<IOTAEditView>& View);
HOSTDESIGN_EXPORT void setCaretOffset(const IPtr<IOTAEditView>& View, qsizetype Offset);
// Runs an editor action of the view: through IOTAEditActions when the view
// answers it; on the host's own views action 129 is the completion loop's
// explicit request, run once the loop's current step ends.
HOSTDESIGN_EXPORT void editorAction(const IPtr<IOTAEditView>& View, int Action);

// The loop.  hintwiseKey answers whether the loop took the key (a manager
// handles the file or a list shows); when it answers false the caller
// types the key itself.  hintwiseRequest is the explicit request
// (Ctrl+Space).
HOSTDESIGN_EXPORT bool hintwiseKey(TEditView* View, QChar Key);
HOSTDESIGN_EXPORT bool hintwiseRequest(TEditView* View);
// Whether the completion list shows (the list window's visible query).
HOSTDESIGN_EXPORT bool hintwiseListVisible();
// The list's entries as shown (symbol text, else the type text without
// its leading blank), the selected one, choosing one, closing the list
// without accepting.
HOSTDESIGN_EXPORT QStringList hintwiseEntries();
HOSTDESIGN_EXPORT int hintwiseSelectedIndex();
HOSTDESIGN_EXPORT QString hintwiseSelectedText();
HOSTDESIGN_EXPORT void hintwiseSelect(int Index);
HOSTDESIGN_EXPORT void hintwiseCancel();

// The syntax elements of the HTML classifier (edit-option sets
// "Kestrix.EditOptions.HTML" and "HIGHLITE.HTML"; kx::syntaxElementAt
// answers them for those sets): 0 markup and text,
// heComment inside "<!-- -->", heString inside a quoted attribute value of
// a tag, heServerCode inside "<% %>" or "<? ?>" (server code, where the
// markup characters mean nothing).
constexpr int heComment = 1;
constexpr int heString = 5;
constexpr int heServerCode = 22;
HOSTDESIGN_EXPORT int htmlSyntaxElement(const QString& Text, qsizetype Offset);

} // namespace kx
