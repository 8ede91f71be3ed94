// The Find References window (unit FindReferencesFrm): search results by
// file and line.  The engine adds each search as a root node
// (IFindReferenceUserInterface::AddRootReferenceNode) and its results below
// it; opening a result line shows its place in the editor, followed
// through the edits made since the search.
//
// The desktop section is "FindReferencsForm", spelled so: stored desktops
// use it.
#pragma once

#include "restructurer/BaseRefactoringFrm.h"

class RESTRUCTURER_EXPORT TFindReferencesForm : public TBaseRefactoringForm {
public:
    explicit TFindReferencesForm(TComponent* Owner = nullptr);
    ~TFindReferencesForm() override;

    void AddRootReferenceNode(const IPtr<IRefactoringNode>& Node);

    TAction* actnDelete;
    TAction* acntRemoveAll;
    // Two search commands of the window's menu, without handlers.
    TAction* actnSearchFindReferences;
    TAction* actnSearchFindLocalReferences;
    // The View menu's command and its items.
    TAction* actnViewFindReferences;
    TMenuItem* mnuViewFindReferences;
    TMenuItem* ViewToolWindowsItem;
    TImageList* imglstToolbar;

private:
    void removeFocused();
};

RESTRUCTURER_EXPORT TFindReferencesForm* FindReferencesForm();
RESTRUCTURER_EXPORT TFindReferencesForm* CreateFindReferencesForm();

namespace FindReferencesFrm {
RESTRUCTURER_EXPORT void initialization();
RESTRUCTURER_EXPORT void finalization();
} // namespace FindReferencesFrm
