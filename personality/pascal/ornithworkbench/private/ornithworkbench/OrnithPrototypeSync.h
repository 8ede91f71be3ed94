// The editor command "Sync Prototypes" (Ctrl+Shift+Alt+P) for Pascal
// sources: with the cursor in a method's declaration or implementation it
// copies the routine kind, the parameter list and the result type onto the
// counterpart, found through the code-query service, as one undoable edit.
#pragma once

#include "ornithworkbench/Export.h"

#include "hostdesign/EditorAPI.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

#include <QMap>
#include <QPointer>

namespace OrnithPrototypeSync {

// Resource texts.
extern const QString sSyncPrototypes;
extern const QString sEditorMenu;
ORNITHWORKBENCH_EXPORT extern const QString sNoSynchronizableMethod;
ORNITHWORKBENCH_EXPORT extern const QString sOverloadedMethods;
extern const QString sInvalidMethodType;

// One row of the code-query table.
struct TMethodRow {
    QString Name, QualifiedName;
    int StartLine = 0, StartCol = 0, EndLine = 0, EndCol = 0;
    QMap<QString, QString> Attributes;
};

class ORNITHWORKBENCH_EXPORT TOrnithPrototypeSync : public TInterfacedObject, public IOTAKeyboardBinding {
public:
    KX_INTERFACES(IOTAKeyboardBinding)
    TOrnithPrototypeSync();
    ~TOrnithPrototypeSync() override;

    // IOTANotifier
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    // IOTAKeyboardBinding
    int GetBindingType() override { return btPartial; }
    QString GetDisplayName() override { return QStringLiteral("Method Prototype Synchronization"); }
    QString GetName() override { return QStringLiteral("Verdane.PrototypeSync"); }
    void BindKeyboard(const IPtr<IInterface>&) override {}

    // Runs the command on the top edit view; true when an edit was made.
    bool Execute();
    // The enable rule (the action's update handler).
    void UpdateState();
    // Inserts the menu item and registers the action list (main form shown).
    void PlaceCommand();

    TAction* Action() const { return FAction; }
    TMenuItem* MenuItem() const { return FMenuItem; }
    TMenuItem* EditorMenuItem() const { return FEditorMenuItem; }
    TActionList* EditorActionList() const { return FEditorActionList; }

private:
    bool Synchronize(const IPtr<IOTAEditView>& View, const TMethodRow& S, const TMethodRow& T);
    TActionList* FEditorActionList;
    TAction* FAction;
    QPointer<TMenuItem> FMenuItem;
    QPointer<TMenuItem> FEditorMenuItem;
    kx::RegistrationHandle FShown;                  // the main-form-created handler
    kx::RegistrationHandle FActionListRegistration; // the editor's action list
};

// The instance IDERegister made; null before and after.
ORNITHWORKBENCH_EXPORT TOrnithPrototypeSync* Instance();
// Runs the command on the instance.
ORNITHWORKBENCH_EXPORT bool TryPrototypeSync();

ORNITHWORKBENCH_EXPORT void IDERegister();
ORNITHWORKBENCH_EXPORT void finalization();

} // namespace OrnithPrototypeSync
