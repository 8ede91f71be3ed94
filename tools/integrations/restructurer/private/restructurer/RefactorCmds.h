// The refactoring commands (unit RefactorCmds): the find and refactoring
// commands in the IDE's menus and the code editor's menu, each kept in
// step with the item of its kind that the current module offers
// (IOTAModuleRefactorings); the Refactor submenu, rebuilt on every
// opening; the keyboard binding of the Find References key; and the three
// code-completion hooks.
//
// The update rule: while the host compiles in the background every updated
// command is disabled and nothing else changes; otherwise the item is told
// to update its state (under the host's COM lock), and the command is
// enabled and visible with an enabled item, else disabled and visible
// exactly when an item exists.  The one Find References key runs Find
// References when it is available and Find Local References otherwise.
#pragma once

#include "restructurer/Export.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/KeyBindings.h"
#include "hostdesign/StudioToolsTLB.h"
#include "hostdesign/SubMenuActions.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QHash>

// The kind names of the engine's items.
namespace RefactorKinds {
inline const QString Rename = QStringLiteral("RenameRefactoringKind");
inline const QString CreateVariable = QStringLiteral("CreateVariableKind");
inline const QString CreateField = QStringLiteral("CreateFieldKind");
inline const QString ExtractMethod = QStringLiteral("ExtractMethodKind");
inline const QString CreateResourceString = QStringLiteral("CreateResourceStringKind");
inline const QString ImportNamespace = QStringLiteral("ImportNamespaceKind");
inline const QString ChangeParams = QStringLiteral("ChangeParamsKind");
inline const QString FindReferences = QStringLiteral("FindReferencesKind");
inline const QString FindLocalReferences = QStringLiteral("FindLocalReferencesKind");
inline const QString GotoSymbol = QStringLiteral("GotoSymbolKind");
inline const QString FindClass = QStringLiteral("FindClassKind");
inline const QString FindIdentifier = QStringLiteral("FindIdentifierKind");
// The five find kinds, which the Refactor submenu never lists.
RESTRUCTURER_EXPORT bool IsFindKind(const QString& Kind);
} // namespace RefactorKinds

class RESTRUCTURER_EXPORT TRefactorCommands : public TComponent {
public:
    explicit TRefactorCommands(TComponent* Owner = nullptr);
    ~TRefactorCommands() override;

    // The current module's item of a kind; null.
    static IPtr<IRefactoringItem> ItemOfKind(const QString& Kind);
    // The update rule above.
    static void UpdateAction(TAction* Action, const IPtr<IRefactoringItem>& Item, bool KeepCaption);
    // Runs an item: unless it is a find command, the current module is
    // told first that a command follows.
    static void ExecuteItem(const IPtr<IRefactoringItem>& Item, bool FindCommand);
    // The keyboard binding's handler: only the Find References key.
    void ExecuteShortcut(const IPtr<IInterface>& Context, TShortCut KeyCode, TKeyBindingResult& BindingResult);
    // Fills the Refactor submenu (what opening it does): mnuRefactoring,
    // or the item that shows actnRefactorMenu's submenu.
    void RefactorMenuPopup(TMenuItem* Submenu = nullptr);
    void UpdateFindRefsShortcut();
    int BindingIndex() const { return FBindingIndex; }
    // The recorded shortcuts of PopupMenu1's items.
    QList<TShortCut> RecordedShortcuts() const { return FShortCuts.keys(); }

    TActionList* MainActions;
    TActionList* RefactorActions;
    TImageList* RefactoringImages;
    TAction *actnMMFindRefs, *actnMMFindLocalRefs, *actnMMGotoSymbol, *actnMMFindClass, *actnMMRename,
        *actnMMDeclareVariable, *actnMMDeclareField, *actnMMExtractMethod, *actnMMCreateResourceStr,
        *actnMMChangeParams, *actnMMImportNamespace, *actnNoRefactorings, *actnMMDummyRefresh;
    TAction *actnFindRefs, *actnFindLocalRefs, *actnGotoSymbol, *actnFind, *actnUpdater;
    TSubMenuAction* actnRefactorMenu;
    TPopupMenu* PopupMenu1;
    TMenuItem *mnuFindRefs, *mnuFindLocalRefs, *mnuFindSymbol, *mnuFindClass, *mnuSeparator1, *mnuSeparator2,
        *mnuSeparator3, *mnuRefresh, *mnuRefactoring;
    TPopupMenu* pmEditorFinds;
    TMenuItem *ViewEditorItem, *miEditorFindRoot;

    IPtr<IRefactoringItem> FRenameItem, FFindLocalRefs, FFindRefs, FFindGotoSymbol, FDeclareVariable, FDeclareField,
        FExtractMethod, FFindClass, FCreateResString, FImportScope, FChangeParams;

private:
    TAction* command(TActionList* List, const QString& Name, const QString& Caption, const QString& Category, int Help,
                     int Image, const QString& Kind, IPtr<IRefactoringItem>* Field, bool KeepCaption,
                     bool CaptionFromItem, TAction* Made = nullptr);
    void registerShortcuts();
    void insertMenus();

    int FBindingIndex = -1;
    QHash<TShortCut, TMenuItem*> FShortCuts;
    TShortCut FFindRefSC = 0;
    QList<QPointer<TAction>> FSubmenuActions; // the submenu's entries
    kx::RegistrationList FRegistrations;
};

// The command module; null when there is none.
RESTRUCTURER_EXPORT TRefactorCommands* RefactorCommands();

namespace RefactorCmds {
RESTRUCTURER_EXPORT void initialization();
RESTRUCTURER_EXPORT void finalization();
} // namespace RefactorCmds
