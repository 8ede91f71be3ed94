// The small dialog of the Modules view: a module name for a module-load
// breakpoint (any name; the file-name part is what counts), or the path of
// a symbol file to reload (the file must exist).
#pragma once

#include "workbenchextras/Export.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class THistoryComboBox;

namespace ModViewAdd {

WORKBENCHEXTRAS_EXPORT extern const QString sFileNotFound;
WORKBENCHEXTRAS_EXPORT extern const QString sNoModuleName;

class WORKBENCHEXTRAS_EXPORT TAddModuleForm : public QDialog {
public:
    TAddModuleForm(QWidget* Owner, bool ValidateFile);
    static constexpr int DefaultHelpContext = 1658;

    QString ModuleName() const;
    void SetModuleName(const QString& Name);
    QLabel* InputLabel() const { return FInputLabel; }
    THistoryComboBox* ModuleNameCombo() const { return FModuleNameCombo; }
    int HelpContext = DefaultHelpContext;
    // Runs the dialog through the dialog service; true on OK.
    bool Execute();

    void BrowseButtonClick();
    void OKButtonClick();
    // Whether the form may close with OK: a validating form needs an existing
    // file; a breakpoint form needs a name whose file-name part is a name.
    bool AddModuleFormCloseQuery();

private:
    bool FValidateFile;
    QLabel* FInputLabel = nullptr;
    THistoryComboBox* FModuleNameCombo = nullptr;
};

} // namespace ModViewAdd
