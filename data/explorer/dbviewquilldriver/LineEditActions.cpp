/*
 * Maps the host's edit commands to a QLineEdit: one function reports which commands apply now, the
 * other runs one. Both accept a null edit, so callers can pass whichever edit has the focus
 * without a check.
 */
#include "LineEditActions.h"

#include "hostdesign/ComponentRoot.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

namespace LineEditActions {

int LineEditState(const QLineEdit* Target)
{
    if (!Target) return 0;
    int state = 0;
    if (Target->isUndoAvailable()) state |= esCanUndo;
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // The clipboard may offer no data object at all, hence the null test before the text test.
    if (clip && clip->hasText()) state |= esCanPaste | esCanSelectAll;
    if (Target->selectedText().size() > 0) state |= esCanCut | esCanCopy | esCanDelete;
    return state;
}

bool LineEditAction(QLineEdit* Target, int Action)
{
    switch (Action) {
    case eaUndo:
        if (Target) Target->undo();
        return true;
    case eaCut:
        if (Target) Target->cut();
        return true;
    case eaCopy:
        if (Target) Target->copy();
        return true;
    case eaPaste:
        if (Target) Target->paste();
        return true;
    case eaDelete:
        // Without a selection, del() removes the character after the cursor.
        if (Target) Target->del();
        return true;
    case eaSelectAll:
        if (Target) Target->selectAll();
        return true;
    default: return false;
    }
}

} // namespace LineEditActions
