// The stand-alone dialog around the Event Log option page.
#include "workbenchextras/DebugLogOptDlg.h"

#include "workbenchextras/DebuggerLogOptions.h"

#include "hostdebugkernel/DebugMgr.h"
#include "loom/Dialogs.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace DebugLogOptDlg {

// Wraps the event log option page in a modal dialog with OK and Cancel and drives it through
// property sheet messages. The process pointer goes along with each message and picks whose
// options are edited; a null one means the global options. Load is sent once during construction,
// while OK sends validate and then save, and the dialog stays open when validation fails.
TDebuggerLogOptDialog::TDebuggerLogOptDialog(TProcess* Process, QWidget* Parent)
    : QDialog(Parent), FProcess(Process), FPage(new DebuggerLogOptions::TDebuggerLogOptionsPage)
{
    setObjectName(QStringLiteral("DebuggerLogOptDialog"));
    setWindowTitle(BaseCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPage->Form());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Accept()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FPage->PropertySheetBroadcast(cmPropertySheetLoad, reinterpret_cast<qintptr>(FProcess));
    FormShow();
}

TDebuggerLogOptDialog::~TDebuggerLogOptDialog()
{
    // The page's form is a child of this dialog now: it goes with it.
    if (FPage->Form()) FPage->Form()->setParent(nullptr);
    // Once detached, the form is no longer deleted by Qt together with the dialog; the page's
    // destructor deletes it instead.
    delete FPage;
}

void TDebuggerLogOptDialog::FormShow()
{
    if (DebugMgr().GetProcessCount() > 0)
        setWindowTitle(QStringLiteral("%1 %2").arg(BaseCaption, sAllProcessesCaption));
    else setWindowTitle(BaseCaption);
}

bool TDebuggerLogOptDialog::Accept()
{
    const qintptr param = reinterpret_cast<qintptr>(FProcess);
    // The page answers 1 after telling the user what is wrong, so nothing is saved and the dialog
    // does not close.
    if (FPage->PropertySheetBroadcast(cmPropertySheetValidate, param) == 1) return false;
    FPage->PropertySheetBroadcast(cmPropertySheetSave, param);
    FSaved = true;
    return true;
}

bool TDebuggerLogOptDialog::Edit(TProcess* Process)
{
    TDebuggerLogOptDialog dlg(Process);
    ShowModalForm(&dlg, DebuggerLogOptions::TDebuggerLogOptionsPage::HelpContext);
    // FSaved is set only after the save message was sent, so Cancel gives false.
    return dlg.FSaved;
}

} // namespace DebugLogOptDlg
