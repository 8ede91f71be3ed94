// The Add Module / Edit Module / Reload Symbol Table dialog.
#include "workbenchextras/ModViewAdd.h"

#include "workbenchextras/ModulesModel.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdebugkernel/DebugMgr.h"
#include "loom/Dialogs.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace ModViewAdd {

// Asks for a module name in a modal dialog, typed, picked from the history or chosen with a file
// dialog. OK runs AddModuleFormCloseQuery first; only a name that passes is stored in the history
// and closes the dialog as accepted. FValidateFile, fixed at construction, decides whether the
// name must be an existing file or merely has to contain a file name. A caller runs Execute and,
// when it returns true, reads ModuleName.
const QString sFileNotFound = QStringLiteral("File not found: '%1'");
const QString sNoModuleName = QStringLiteral("'%1' does not name a module");

TAddModuleForm::TAddModuleForm(QWidget* Owner, bool ValidateFile) : QDialog(Owner), FValidateFile(ValidateFile)
{
    setObjectName(QStringLiteral("AddModuleForm"));
    setWindowTitle(QStringLiteral("Add Module"));
    auto* grid = new QGridLayout(this);
    FInputLabel = new QLabel(QStringLiteral("&Module name:"), this);
    FInputLabel->setObjectName(QStringLiteral("InputLabel"));
    FModuleNameCombo = new THistoryComboBox(this);
    FModuleNameCombo->setObjectName(QStringLiteral("ModuleNameCombo"));
    FModuleNameCombo->SetHistoryList(QStringLiteral("hlAddModule"));
    // The text is emptied after the history list is attached, so the field starts blank unless
    // SetModuleName fills it.
    FModuleNameCombo->setEditText(QString());
    FInputLabel->setBuddy(FModuleNameCombo);
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QStringLiteral("BrowseButton"));
    grid->addWidget(FInputLabel, 0, 0, 1, 2);
    grid->addWidget(FModuleNameCombo, 1, 0);
    grid->addWidget(browse, 1, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelButton"));
    buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole)->setObjectName(QStringLiteral("HelpButton"));
    grid->addWidget(buttons, 2, 0, 1, 2);
    connect(browse, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    // The check hangs on the button's click and not on the box's accepted signal, so a rejected
    // name leaves the dialog open for correction. Cancel goes straight to reject and is not
    // checked.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!AddModuleFormCloseQuery()) return;
        OKButtonClick();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FModuleNameCombo->setFocus();
}

// Trimmed on every read, so " foo.bpl " is checked and returned as "foo.bpl", although the field
// keeps the spaces.
QString TAddModuleForm::ModuleName() const { return FModuleNameCombo->currentText().trimmed(); }

void TAddModuleForm::SetModuleName(const QString& Name) { FModuleNameCombo->setEditText(Name); }

bool TAddModuleForm::Execute() { return ShowModalForm(this, HelpContext) == mrOk; }

void TAddModuleForm::BrowseButtonClick()
{
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Select Module");
    dlg.Filter = DebugMgr().GetAddModuleFilters();
    // Cancelling the file dialog leaves the typed text as it was. A chosen file is checked on OK
    // like a typed name.
    if (dlg.Execute()) SetModuleName(dlg.FileName);
}

void TAddModuleForm::OKButtonClick() { FModuleNameCombo->UpdateHistory(); }

bool TAddModuleForm::AddModuleFormCloseQuery()
{
    const QString name = ModuleName();
    if (FValidateFile) {
        // A directory or an empty name fails this test as well as a missing file. A relative name
        // is looked up from the current directory.
        if (QFileInfo(name).isFile()) return true;
        MessageDlg(sFileNotFound.arg(name), mtError, mbOK);
        return false;
    }
    // A path is accepted (its file name is the module's), but not one that
    // names no file: empty, ".", "..", or ending in a separator.
    const QString file = BaseModulesView::ModFileName(name);
    if (!file.isEmpty() && file != QLatin1String(".") && file != QLatin1String("..")) return true;
    MessageDlg(sNoModuleName.arg(name), mtError, mbOK);
    return false;
}

} // namespace ModViewAdd
