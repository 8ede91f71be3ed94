// The editor command "Add To-Do Item": asks for a new item with the shared
// dialog and puts its comment, in the language of the file, where the
// cursor of the file's editor stands.  It is enabled while the file in
// front offers a to-do updater.  The command lives in the editor's action
// list while the package is loaded.
#pragma once

#include "tasklist/Export.h"

#include "loom/Actions.h"

class TASKLIST_EXPORT TToDoCommands : public TComponent {
public:
    explicit TToDoCommands(TComponent* Owner = nullptr);
    TAction* EditAddToDoItemCommand;

    void EditAddToDoItemCommandUpdate();
    void EditAddToDoItemCommandExecute();
};

// The package's commands; null while it is not loaded.
TASKLIST_EXPORT TToDoCommands* ToDoCommands();

namespace IDEToDoCmd {
// Makes the commands and places the command into the editor's action list;
// finalization takes it away again and frees the shared dialog.
TASKLIST_EXPORT void initialization();
TASKLIST_EXPORT void finalization();
} // namespace IDEToDoCmd
