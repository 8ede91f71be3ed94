// The data-breakpoint dialogs and the Run command that adds a data breakpoint.
#include "win32debugextras/DataBPAdd.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdebugkernel/DebugMgr.h"
#include "loom/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace DataBPAdd {

// Collects the settings of a data breakpoint in a dialog and stores them in the current debugger's
// address breakpoint list. The dialog extends the address breakpoint dialog with a Length row, and
// leaving the address field proposes a length from the size of the expression. ValidContents
// checks the input, SetData and GetData move values in and out, and the modify dialog adds a
// choice between changing the breakpoint and adding another. AddDataBreakpoint runs the whole
// path: it fills in defaults, shows the dialog, reads the values, finds or adds the entry, then
// copies the settings into it.
TAddDataBP::TAddDataBP(QWidget* Parent) : TAddAdrBP(Parent)
{
    setObjectName(QStringLiteral("AddDataBP"));
    setWindowTitle(QStringLiteral("Add Data Breakpoint"));
    setProperty("HelpContext", 5640);
    LengthEdit = new THistoryComboBox(this);
    LengthEdit->setObjectName(QStringLiteral("LengthEdit"));
    LengthEdit->setEditable(true);
    LengthEdit->SetHistoryList(QStringLiteral("hlBPLength"));
    lbLength = new QLabel(QStringLiteral("&Length:"), this);
    lbLength->setBuddy(LengthEdit);
    // The Length row comes second, after the address.
    FGrid->addWidget(lbLength, 1, 0);
    FGrid->addWidget(LengthEdit, 1, 1);
    setTabOrder(AddressEdit, LengthEdit);
    setTabOrder(LengthEdit, ConditionEdit);
    AddressEdit->installEventFilter(this);
}

bool TAddDataBP::eventFilter(QObject* Watched, QEvent* Event)
{
    // The event is watched, not consumed: the base filter still sees it and decides the result.
    if (Watched == AddressEdit && Event->type() == QEvent::FocusOut) AddressEditExit(QApplication::focusWidget());
    return TAddAdrBP::eventFilter(Watched, Event);
}

// Proposes a length from the address expression. Moving to Cancel or Help skips the evaluation,
// while a null Next does not, which is how GetData forces it.
void TAddDataBP::AddressEditExit(QWidget* Next)
{
    if (Next && (Next == CancelButton || Next == HelpButton)) return;
    if (AddressEdit->currentText().trimmed().isEmpty()) return;
    DbkProcAddr_t a;
    int size = 0;
    // A size of 0 means there is nothing to propose, so the length already in the field stays.
    if (CheckAddress(a, size) && size != 0) LengthEdit->setEditText(QString::number(size));
}

// The base fields are checked first, then the length, which must lie between 1 and the largest
// signed 32-bit value. The length enters the history after both checks pass, so rejected input is
// not remembered.
bool TAddDataBP::ValidContents()
{
    if (!TAddAdrBP::ValidContents()) return false;
    int length = 0;
    if (!VerifyIntInPropComboBox(LengthEdit, 1, 0x7FFFFFFF, FieldNameOfCaption(lbLength->text()), length)) return false;
    LengthEdit->UpdateHistory();
    return true;
}

void TAddDataBP::SetData(const QString& Address, std::int32_t NumBytes, const QString& Condition,
                         const QString& ThreadCondition, std::int32_t PassCount, const QString& LogMessage,
                         const QString& EvalExpression, const QString& EnableGroup, const QString& DisableGroup,
                         const QString& GroupName, std::int32_t LogCallStackFrames, bool LogResult,
                         bool IgnoreExceptions, bool HandleExceptions, bool Break)
{
    TAddAdrBP::SetData(Address, Condition, ThreadCondition, PassCount, LogMessage, EvalExpression, EnableGroup,
                       DisableGroup, GroupName, LogCallStackFrames, LogResult, IgnoreExceptions, HandleExceptions,
                       Break);
    LengthEdit->setEditText(QString::number(NumBytes));
}

void TAddDataBP::GetData(DbkProcAddr_t& Address, std::int32_t& NumBytes, QString& AddressExpression, QString& Condition,
                         QString& ThreadCondition, std::int32_t& PassCount, QString& LogMessage,
                         QString& EvalExpression, QString& EnableGroup, QString& DisableGroup, QString& GroupName,
                         std::int32_t& LogCallStackFrames, bool& LogResult, bool& IgnoreExceptions,
                         bool& HandleExceptions, bool& Break)
{
    // While the address field has the focus, no focus-out has proposed a length for its latest
    // text. This must run before the length is read below.
    if (AddressEdit->hasFocus()) AddressEditExit(nullptr);
    TAddAdrBP::GetData(Address, Condition, ThreadCondition, PassCount, LogMessage, EvalExpression, EnableGroup,
                       DisableGroup, GroupName, LogCallStackFrames, LogResult, IgnoreExceptions, HandleExceptions,
                       Break);
    NumBytes = LengthEdit->currentText().trimmed().toInt();
    AddressExpression = AddressEdit->currentText();
}

// The title is set after the base call, so it replaces one the base may have set.
void TAddDataBP::DisableKeyChanges()
{
    TAddAdrBP::DisableKeyChanges();
    setWindowTitle(QStringLiteral("Edit Data Breakpoint"));
    LengthEdit->setEnabled(false);
}

// After a click the two exception boxes are opposites: checking Handle clears Ignore, and clearing
// Handle checks Ignore. Before the first click both may be clear, as with the defaults of
// AddDataBreakpoint.
void TAddDataBP::cbHandleExceptionsClick()
{
    TAddAdrBP::cbHandleExceptionsClick();
    cbIgnoreExceptions->setChecked(!cbHandleExceptions->isChecked());
}

void TAddDataBP::cbIgnoreExceptionsClick()
{
    TAddAdrBP::cbIgnoreExceptionsClick();
    cbHandleExceptions->setChecked(!cbIgnoreExceptions->isChecked());
}

// The TAddDataBP constructor has already run, so the name, title and help context set here replace
// its values.
TModifyDataBP::TModifyDataBP(QWidget* Parent) : TAddDataBP(Parent)
{
    setObjectName(QStringLiteral("ModifyDataBP"));
    setWindowTitle(QStringLiteral("Data Breakpoint Properties"));
    setProperty("HelpContext", 5645);
    CBKeepExistingBP = new QCheckBox(QStringLiteral("&Keep existing Breakpoint"), this);
    CBKeepExistingBP->setObjectName(QStringLiteral("CBKeepExistingBP"));
    FGrid->addWidget(CBKeepExistingBP, 6, 0, 1, 2);
    setTabOrder(GroupEdit, CBKeepExistingBP);
    setTabOrder(CBKeepExistingBP, AdvancedButton);
}

// Invalid input leaves the dialog open. The result code tells the caller whether to add a further
// breakpoint or change the present one.
void TModifyDataBP::OKButtonClick()
{
    if (!ValidContents()) return;
    done(CBKeepExistingBP->isChecked() ? mrAddBreakpoint : mrApplyChanges);
}

void AddDataBreakpoint()
{
    TAddDataBP dlg;
    dlg.SetData(QStringLiteral("$0"), 4, QString(), QString(), 0, QString(), QString(), QString(), QString(), QString(),
                0, true, false, false, true);
    if (ShowModalForm(&dlg, 5640) != TAddAdrBP::mrAddBreakpoint) return;
    DbkProcAddr_t address;
    std::int32_t bytes = 0, passCount = 0, frames = 0;
    QString expression, condition, thread, logMessage, evalExpression, enableGroup, disableGroup, groupName;
    bool logResult = true, ignore = false, handle = false, doBreak = true;
    dlg.GetData(address, bytes, expression, condition, thread, passCount, logMessage, evalExpression, enableGroup,
                disableGroup, groupName, frames, logResult, ignore, handle, doBreak);
    // The process is looked up after the dialog closes, because it may have ended or changed in
    // the meantime. Without a debugger the entered values are dropped.
    TProcess* p = DebugMgr().CurrentProcess();
    TDebugger* debugger = p ? p->Debugger() : nullptr;
    if (!debugger) return;
    TBkptAddressList& list = AddressBreakpoints(debugger);
    TAddressBreakpoint* bp = list.Find(address, nullptr);
    // An entry at the same address is reused, so the length and the atWrite access type apply just
    // to a new one. Answering No leaves a disabled entry disabled, but its other settings are
    // still replaced below.
    if (!bp) {
        bp = list.Add(address, bytes, atWrite, expression, nullptr);
    } else if (!bp->Enabled) {
        if (MessageDlg(QStringLiteral("A disabled data breakpoint already exists at address '%1'.  Would you like to "
                                      "enable that breakpoint?")
                           .arg(expression),
                       mtConfirmation, mbYesNo)
            == mrYes)
            bp->Enabled = true;
    }
    // The destructor calls EndUpdate when the function is left, even by an exception in one of the
    // assignments, so BeginUpdate below stays paired.
    struct TUpdate {
        TAddressBreakpoint* b;
        ~TUpdate() { b->EndUpdate(); }
    } update{bp};
    bp->BeginUpdate();
    bp->Expression = expression;
    bp->Condition = condition;
    bp->ThreadCondition = thread;
    bp->PassCount = passCount;
    bp->DoBreak = doBreak;
    bp->IgnoreExceptions = ignore;
    bp->HandleExceptions = handle;
    bp->LogMessage = logMessage;
    bp->LogResult = logResult;
    bp->EvalExpression = evalExpression;
    bp->EnableGroup = enableGroup;
    bp->DisableGroup = disableGroup;
    bp->GroupName = groupName;
    bp->LogCallStackFrames = frames;
}

} // namespace DataBPAdd
