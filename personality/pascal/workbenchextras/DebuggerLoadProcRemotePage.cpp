// The Load Process dialog's "Remote" page: layout from the dialog's
// debugger, "After load" choices, validation and the Load button.
#include "workbenchextras/DebuggerLoadProcRemotePage.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/LoadProcessDlg.h"
#include "hostdesign/IDERegistry.h"
#include "hostdesign/RegistrationHandles.h"
#include "loom/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace DebuggerRemoteOptions {

// Fits the shared remote page to loading a process: it takes the layout from the debugger handed
// to it, offers what to do after the load, and keeps the dialog's Load button in step with the
// path and host boxes. Requests arrive as broadcast messages, which the base page sees first. The
// feature bits stored by the debugger message decide both which boxes show and what validation
// demands, so that message has to come before a validation that is to check them.
TDebuggerLoadProcessRemotePage::TDebuggerLoadProcessRemotePage(TComponent* Owner) : TDebuggerRemotePageHide(Owner)
{
    FForm->setObjectName(QStringLiteral("DebuggerLoadProcessRemotePage"));
    FForm->setWindowTitle(PageCaption);
    FForm->setMinimumSize(380, 410);
    // applyFeatures shows the check box only while this flag is set, so clearing it keeps the box
    // hidden when a debugger is set later.
    FShowsRemoteDebug = false;
    RemoteDebug->setVisible(false);
    rgAfterLoad = new QGroupBox(QStringLiteral("After load"), FForm);
    rgAfterLoad->setObjectName(QStringLiteral("rgAfterLoad"));
    rgAfterLoad->setVisible(false);
    new QVBoxLayout(rgAfterLoad);
    AfterLoadButtons = new QButtonGroup(rgAfterLoad);
    // The base page ends its layout with a stretch; inserting at count - 1 puts the group just
    // above it.
    static_cast<QVBoxLayout*>(FForm->layout())->insertWidget(FForm->layout()->count() - 1, rgAfterLoad);
    QObject::connect(RemotePath, &QComboBox::editTextChanged, FForm, [this] { EnableLoadButton(); });
    QObject::connect(RemoteHost, &QComboBox::editTextChanged, FForm, [this] { EnableLoadButton(); });
}

void TDebuggerLoadProcessRemotePage::SelectProfileButtonClick()
{
    TDebuggerRemotePageHide::SelectProfileButtonClick();
    EnableLoadButton();
}

void TDebuggerLoadProcessRemotePage::EnableLoadButton()
{
    if (!FLoadButton) return;
    // isHidden tells whether the box itself was hidden, which isVisible cannot do before the page
    // is on screen. A hidden or disabled box makes no demand on the Load button.
    if (RemotePath->isEnabled() && !RemotePath->isHidden() && RemotePath->currentText().isEmpty())
        FLoadButton->setEnabled(false);
    else
        FLoadButton->setEnabled(!RemoteHost->isEnabled() || RemoteHost->isHidden()
                                || !RemoteHost->currentText().isEmpty());
}

qintptr TDebuggerLoadProcessRemotePage::PropertySheetBroadcast(int Msg, qintptr Param)
{
    TDebuggerRemotePageHide::PropertySheetBroadcast(Msg, Param);
    auto* m = reinterpret_cast<TRemotePageMessage*>(Param);
    switch (Msg) {
    case cmPropertySheetValidate: {
        // An inactive page passes, whatever its boxes hold.
        if (!ActivePage) return 0;
        const bool noHost = (FSupportedLoadProcCommands & kRemoteHostBit) && RemoteHost->currentText().isEmpty();
        const bool noPath = (FSupportedLoadProcCommands & kRemotePathBit) && RemotePath->currentText().isEmpty();
        if (!noHost && !noPath) return 0;
        // With both boxes enabled and empty, only the path is reported; the host gets its turn on
        // the next attempt.
        if (RemotePath->isEnabled() && noPath) {
            MessageDlg(QStringLiteral("Please specify a Remote Path"), mtError, mbOK);
            RemotePath->setFocus();
        } else if (RemoteHost->isEnabled() && noHost) {
            MessageDlg(QStringLiteral("Please specify a Remote Host"), mtError, mbOK);
            RemoteHost->setFocus();
        }
        return 1;
    }
    case cmSetAfterLoad:
        if (!m) break;
        // Kept as well as applied, since the buttons may not exist until a debugger is set; the
        // next rebuild then uses it.
        FInitialAfterLoadIndex = m->Index;
        if (QAbstractButton* b = AfterLoadButtons->button(m->Index)) b->setChecked(true);
        break;
    case cmGetAfterLoad:
        // checkedId gives -1 when no choice is checked.
        if (m) m->Index = AfterLoadButtons->checkedId();
        break;
    case cmSetDebugger: {
        if (!m || !m->Debugger) break;
        // A debugger that names no platform leaves the earlier platform in force.
        FPlatform = m->Debugger->GetPlatformName().isEmpty() ? FPlatform : m->Debugger->GetPlatformName();
        FSupportedLoadProcCommands = m->Debugger->GetSupportedLoadProcessCommands();
        applyFeatures(FSupportedLoadProcCommands, m->Debugger);
        const bool afterLoad =
            (FSupportedLoadProcCommands & kRemoteSupportMask) && (FSupportedLoadProcCommands & kAfterLoadMask);
        rgAfterLoad->setVisible(afterLoad);
        if (afterLoad) {
            // One choice per after-load bit (11 to 14), numbered from 0.
            static const char* const kChoices[] = {"&Run", "Run to &first source line", "Run to program &entry point",
                                                   "&Do not run"};
            // buttons() returns a list of its own, so the loop is not disturbed when a deleted
            // button drops out of the group.
            for (QAbstractButton* b : AfterLoadButtons->buttons()) delete b;
            int id = 0;
            for (int bit = 11; bit <= 14; ++bit) {
                if (!(FSupportedLoadProcCommands & (1u << bit))) continue;
                auto* r = new QRadioButton(QLatin1String(kChoices[bit - 11]), rgAfterLoad);
                rgAfterLoad->layout()->addWidget(r);
                // Ids count the supported choices, not the bits: with only bits 11 and 13 set,
                // "Run" gets 0 and "Run to program entry point" gets 1.
                AfterLoadButtons->addButton(r, id++);
            }
            rgAfterLoad->setFixedHeight(120);
            if (FInitialAfterLoadIndex != -1) {
                if (QAbstractButton* b = AfterLoadButtons->button(FInitialAfterLoadIndex)) b->setChecked(true);
                FInitialAfterLoadIndex = -1;
            }
        }
        EnableLoadButton();
        break;
    }
    case cmSetLoadButton:
        if (m) FLoadButton = m->Button;
        // Puts a button handed over late into the right state at once, even if the debugger was
        // set before it.
        EnableLoadButton();
        break;
    default: break;
    }
    return 0;
}

} // namespace DebuggerRemoteOptions

namespace DebuggerLoadProcRemotePage {

using DebuggerRemoteOptions::TDebuggerLoadProcessRemotePage;

namespace {
kx::RegistrationHandle gPage;
} // namespace

void initialization()
{
    gPage = kx::addOptionPage(
        TDebuggerLoadProcessRemotePage::ClassName, TDebuggerLoadProcessRemotePage::PageCaption,
        [](TComponent* Owner) -> TPropertySheet* { return new TDebuggerLoadProcessRemotePage(Owner); },
        LoadProcessDialog);
}

void finalization() { gPage.reset(); }

} // namespace DebuggerLoadProcRemotePage
