// The editor command "Add To-Do Item" (IDEToDoCmd.h).
#include "tasklist/IDEToDoCmd.h"

#include "tasklist/IDEToDoAddDlg.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/Idetodointf.h"

#include <QPointer>

namespace {

QPointer<TToDoCommands>& tcCommands()
{
    static QPointer<TToDoCommands> commands;
    return commands;
}

IPtr<IToDoUpdater> tcActiveUpdater(IPtr<TDocumentModule>* Module = nullptr)
{
    const IPtr<TDocumentModule> module = kx::currentModule();
    if (Module) *Module = module;
    return Supports<IToDoUpdater>(module);
}

} // namespace

TToDoCommands::TToDoCommands(TComponent* Owner) : TComponent(Owner)
{
    SetName(QStringLiteral("ToDoCommands"));
    EditAddToDoItemCommand = new TAction(this);
    EditAddToDoItemCommand->SetName(QStringLiteral("EditAddToDoItemCommand"));
    EditAddToDoItemCommand->SetCategory(QStringLiteral("Edit"));
    EditAddToDoItemCommand->SetCaption(QStringLiteral("Add To-Do It&em..."));
    EditAddToDoItemCommand->SetHelpContext(6001);
    EditAddToDoItemCommand->OnUpdate = [this](TComponent*) { EditAddToDoItemCommandUpdate(); };
    EditAddToDoItemCommand->OnExecute = [this](TComponent*) { EditAddToDoItemCommandExecute(); };
}

void TToDoCommands::EditAddToDoItemCommandUpdate()
{
    EditAddToDoItemCommand->SetEnabled(bool(tcActiveUpdater()));
}

void TToDoCommands::EditAddToDoItemCommandExecute()
{
    IPtr<TDocumentModule> module;
    const IPtr<IToDoUpdater> updater = tcActiveUpdater(&module);
    if (!updater) return;
    QString comment = AddToDoItemForm()->Add();
    if (comment.isEmpty()) return;
    updater->MakeComment(comment);
    // The comment goes where the cursor of the file's editor stands.
    const IPtr<TEditBuffer> buffer = module->Buffer();
    TEditView* view = buffer ? buffer->View(0) : nullptr;
    if (!view) return;
    if (const IPtr<IOTAEditView> top = buffer->GetTopView())
        if (auto* t = dynamic_cast<TEditView*>(top.get())) view = t;
    const qsizetype offset = view->PosToOffset(view->GetCursorPos());
    buffer->Replace(offset, 0, comment);
}

TToDoCommands* ToDoCommands() { return tcCommands(); }

namespace IDEToDoCmd {

void initialization()
{
    tcCommands() = new TToDoCommands;
    if (TEditorActionList* list = EditorActionLists()) list->InsertAction(tcCommands()->EditAddToDoItemCommand, -1);
}

void finalization()
{
    delete tcCommands().data();
    FreeAddToDoItemForm();
}

} // namespace IDEToDoCmd
