// The to-do list's commands in the IDE: View > To-Do List, which opens the
// To-Do List window, and the editor command "Add To-Do Item", which asks
// for a new item with the shared dialog and puts its comment, in the
// language of the file, where the cursor of the file's editor stands (it
// is enabled while the file in front offers a to-do updater).  The command
// module is made when the host's main form exists: it puts View > To-Do
// List into the host's View menu, moves the editor command into the
// editor's action list and creates the to-do list.
#pragma once

#include "tasklist/Export.h"

#include "hostcore/RegistrationList.h"
#include "loom/Actions.h"
#include "loom/Menus.h"

class TToDoListWindow;

class TASKLIST_EXPORT TToDoCommands : public TComponent {
public:
    explicit TToDoCommands(TComponent* Owner = nullptr);
    ~TToDoCommands() override;

    TActionList* ActionList1;
    TPopupMenu* PopupMenu1;
    TImageList* ImageList1;
    TAction* ViewToDoListCommand;
    TAction* EditAddToDoItemCommand;
    TMenuItem* ViewToolWindowsItem;
    TMenuItem* ViewToDoListItem;

    void ViewToDoListCommandExecute();
    void EditAddToDoItemCommandUpdate();
    void EditAddToDoItemCommandExecute();

    // The host-side steps of the start-up (the menu item, the editor
    // command); undone when the module is freed.
    kx::RegistrationList Registrations;
};

// The package's commands; null before the main form exists or after unload.
TASKLIST_EXPORT TToDoCommands* ToDoCommands();

namespace IDEToDoCmd {
// The registration entry point: the start-up runs on the host's
// main-form-created event (at once when the main form exists).
TASKLIST_EXPORT void IDERegister();
// Builds the command module, places its commands and creates the list;
// on an error nothing is left behind and the error passes on.
TASKLIST_EXPORT void ProductStartup();
TASKLIST_EXPORT void finalization();
} // namespace IDEToDoCmd
