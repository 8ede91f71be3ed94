// The host's edit actions and edit state on a single-line edit, shared by
// the frames whose editing happens in line edits (the table designer's
// rows, the method frame's value).
#pragma once

class QLineEdit;

namespace LineEditActions {

// Undo when the edit can undo; paste and select all when the clipboard
// holds text; cut, copy and delete when text is selected.  0 for no edit.
int LineEditState(const QLineEdit* Target);
// Runs undo, cut, copy, paste, delete or select all on the edit (nothing
// when there is none) and answers true; false for every other action.
bool LineEditAction(QLineEdit* Target, int Action);

} // namespace LineEditActions
