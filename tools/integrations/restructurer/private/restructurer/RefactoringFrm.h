// The Refactorings window (unit RefactoringFrm): pending refactorings with
// their changes, to apply, undo or discard.  The engine adds a refactoring
// as a root node (IRefactoringUserInterface::AddRootRefactoringNode); a new
// one replaces the previous root unless that one is still pending.
//
// The current refactoring is the one on the first node, going up from the
// focused node, that holds a refactoring.  Removing a pending refactoring
// (one or all) asks first; Remove All asks once.
#pragma once

#include "restructurer/BaseRefactoringFrm.h"

inline const QString sRefactoringNotApplied =
    QStringLiteral("Refactoring not yet applied. Are you sure you want to close the refactoring?");

class RESTRUCTURER_EXPORT TRefactoringForm : public TBaseRefactoringForm {
public:
    explicit TRefactoringForm(TComponent* Owner = nullptr);
    ~TRefactoringForm() override;

    void AddRootRefactoringNode(const IPtr<IRefactoringNode>& Node, const IPtr<IRefactoring>& Refactoring);
    // The current refactoring and the node that holds it; null.
    PVirtualNode CurrentRefactoringNode() const;
    IPtr<IRefactoring> CurrentRefactoring() const;

    TAction* actnRefactor;
    TAction* actnUndo;
    TAction* actnDelete;
    TAction* actnDeleteAll;
    // The View menu's command and its items.
    TAction* actnViewRefactorings;
    TMenuItem* menuViewRefactorings;
    TMenuItem* ViewToolWindowsItem;
    TImageList* imglstMenuBarIcon;

private:
    void removeCurrent();
    void removeAll();
};

// The window (null when there is none).
RESTRUCTURER_EXPORT TRefactoringForm* RefactoringForm();
// Makes the window: its View menu item inserted, its field registered with
// the desktop.  When any of that fails the window is freed and the failure
// passes on.
RESTRUCTURER_EXPORT TRefactoringForm* CreateRefactoringForm();

namespace RefactoringFrm {
RESTRUCTURER_EXPORT void initialization();
RESTRUCTURER_EXPORT void finalization();
} // namespace RefactoringFrm
