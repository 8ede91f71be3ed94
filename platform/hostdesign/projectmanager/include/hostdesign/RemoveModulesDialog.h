// The host's remove-from-project dialog: the modules of a project, one line
// each (module name and file), of which the user selects those to remove;
// the active module is selected when the dialog opens.
#pragma once

#include "hostdesign/ProjectDocuments.h"
#include "loom/Dialogs.h"

#include <QDialog>
#include <QList>

class QListWidget;

class HOSTDESIGN_EXPORT TRemoveModulesDlg : public QDialog {
public:
    // Filled from the project's modules; the first line of ActiveFileName
    // (exact) is selected.
    TRemoveModulesDlg(const IPtr<ICustomProjectGroupProject>& Project, const QString& ActiveFileName,
                      QWidget* Parent = nullptr);
    // Shows the dialog modally: mrOk or mrCancel.
    TModalResult Execute();
    // The selected lines (module indexes), ascending.
    QList<int> SelectedLines() const;
    // "ModuleList": its lines carry the module's file name as user data.
    QListWidget* ModuleList = nullptr;
};
