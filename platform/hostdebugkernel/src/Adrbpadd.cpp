// The host's address breakpoints, their lists and the address-breakpoint dialog.
#include "hostdebugkernel/Adrbpadd.h"

#include "hostcontrols/HistoryComboBox.h"
#include "hostdebugkernel/Dbkhelper.h"
#include "loom/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <map>

// Keeps a list of address breakpoints for each debugger and runs the dialog in which one is
// entered or edited. The lists sit in one static map: AddressBreakpoints makes a debugger's list
// on first request and ForgetAddressBreakpoints destroys it. In the dialog, SetData fills the
// controls before it is shown, and OK resolves the typed address through ValidContents and
// CheckAddress before closing with mrAddBreakpoint. GetData then reads the controls and resolves
// the address a second time. If OnEvaluateBreakpointAddress is set, it decides what counts as an
// address; otherwise plain numbers are accepted.
TAddressEvaluator OnEvaluateBreakpointAddress;
TAddAdrBPClass DataBPAddDlgClass;
TAddAdrBPClass DataBPModifyDlgClass;

// Counts a change when the outermost update ends. With updates_ at 2, the first call leaves 1 and
// changes_ untouched, and the second reaches 0 and raises changes_ by one. A call with updates_
// already at 0 does nothing, so the count cannot go negative.
void TAddressBreakpoint::EndUpdate()
{
    if (updates_ > 0 && --updates_ == 0) ++changes_;
}

// Compares flat addresses, so a 32-bit and a 64-bit form of the same number match. A null Process
// matches a breakpoint of any process, and the earliest added match wins. GetFlatAddr throws
// EDbkError for an address whose top word is set. The list keeps ownership of the answer.
TAddressBreakpoint* TBkptAddressList::Find(const DbkProcAddr_t& Address, TProcess* Process) const
{
    for (const auto& b : items_)
        if (GetFlatAddr(b->Address) == GetFlatAddr(Address) && (!Process || b->Process == Process)) return b.get();
    return nullptr;
}

// Does not look for an existing breakpoint at the address; a caller that wants no duplicates calls
// Find first. The list owns the object, and since each one is allocated separately, the returned
// pointer stays valid when later additions make the vector grow.
TAddressBreakpoint* TBkptAddressList::Add(const DbkProcAddr_t& Address, std::int32_t Length, std::int32_t AccessType,
                                          const QString& Expression, TProcess* Process)
{
    auto b = std::make_unique<TAddressBreakpoint>();
    b->Address = Address;
    b->Length = Length;
    b->AccessType = AccessType;
    b->Expression = Expression;
    b->Process = Process;
    items_.push_back(std::move(b));
    return items_.back().get();
}

namespace {
std::map<TDebugger*, std::unique_ptr<TBkptAddressList>>& addressLists()
{
    static std::map<TDebugger*, std::unique_ptr<TBkptAddressList>> lists;
    return lists;
}
} // namespace

TBkptAddressList& AddressBreakpoints(TDebugger* Debugger)
{
    // Indexing the map creates an empty slot for an unknown debugger, which the next line fills.
    // The list is held by pointer, so the returned reference survives other debuggers being added.
    auto& slot = addressLists()[Debugger];
    if (!slot) slot = std::make_unique<TBkptAddressList>();
    return *slot;
}

// The map is keyed by the bare pointer, so this must run when a debugger goes away; otherwise a
// new one allocated at the same address would inherit the old list. Pointers obtained from Add or
// Find for this debugger dangle afterwards. An unknown debugger is ignored.
void ForgetAddressBreakpoints(TDebugger* Debugger) { addressLists().erase(Debugger); }

// --- the dialog -------------------------------------------------------------------

TAddAdrBP::TAddAdrBP(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("AddAdrBP"));
    setWindowTitle(QStringLiteral("Add Address Breakpoint"));
    auto combo = [this](const char* name, const QString& history) {
        auto* c = new THistoryComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->SetHistoryList(history);
        return c;
    };
    // The buddy link lets the caption's & shortcut move the focus to the control, so the control
    // has to exist before its label.
    auto label = [this](const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(buddy);
        return l;
    };
    // Has no parent yet; the addLayout call at the end of the constructor hands it to the dialog's
    // layout.
    FGrid = new QGridLayout;
    AddressEdit = combo("AddressEdit", QStringLiteral("hlBPAddress"));
    lbAddress = label(QStringLiteral("&Address:"), AddressEdit);
    ConditionEdit = combo("ConditionEdit", QStringLiteral("hlBPCondition"));
    ThreadEdit = combo("ThreadEdit", QStringLiteral("hlBPThread"));
    PassCountEdit = new QSpinBox(this);
    PassCountEdit->setObjectName(QStringLiteral("PassCountEdit"));
    // A QSpinBox stops at 99 by default, so without this range SetData would cut larger pass
    // counts.
    PassCountEdit->setRange(0, 0x7FFFFFFF);
    GroupEdit = combo("GroupEdit", QStringLiteral("hlBPGroup"));
    FGrid->addWidget(lbAddress, 0, 0);
    FGrid->addWidget(AddressEdit, 0, 1);
    // Row 1 is left free, so a widget added there later lands between the address and the
    // condition.
    FGrid->addWidget(label(QStringLiteral("&Condition:"), ConditionEdit), 2, 0);
    FGrid->addWidget(ConditionEdit, 2, 1);
    FGrid->addWidget(label(QStringLiteral("&Thread:"), ThreadEdit), 3, 0);
    FGrid->addWidget(ThreadEdit, 3, 1);
    FGrid->addWidget(label(QStringLiteral("&Pass count:"), PassCountEdit), 4, 0);
    FGrid->addWidget(PassCountEdit, 4, 1);
    FGrid->addWidget(label(QStringLiteral("&Group:"), GroupEdit), 5, 0);
    FGrid->addWidget(GroupEdit, 5, 1);

    AdvancedButton = new QPushButton(QStringLiteral("Ad&vanced >>"), this);
    AdvancedButton->setObjectName(QStringLiteral("AdvancedButton"));
    ActionsGroup = new QGroupBox(QStringLiteral("Actions"), this);
    ActionsGroup->setVisible(false);
    auto* actions = new QGridLayout(ActionsGroup);
    cbBreak = new QCheckBox(QStringLiteral("&Break"), ActionsGroup);
    cbIgnoreExceptions = new QCheckBox(QStringLiteral("Ignore subsequent &exceptions"), ActionsGroup);
    cbHandleExceptions = new QCheckBox(QStringLiteral("Handle &subsequent exceptions"), ActionsGroup);
    LogMessageEdit = new QLineEdit(ActionsGroup);
    EvalExprEdit = new QLineEdit(ActionsGroup);
    cbLogResult = new QCheckBox(QStringLiteral("Log &result"), ActionsGroup);
    EnableGroupEdit = new QComboBox(ActionsGroup);
    EnableGroupEdit->setEditable(true);
    DisableGroupEdit = new QComboBox(ActionsGroup);
    DisableGroupEdit->setEditable(true);
    LogCallStackEdit = new QSpinBox(ActionsGroup);
    LogCallStackEdit->setRange(0, 0x7FFFFFFF);
    cbBreak->setObjectName(QStringLiteral("cbBreak"));
    cbIgnoreExceptions->setObjectName(QStringLiteral("cbIgnoreExceptions"));
    cbHandleExceptions->setObjectName(QStringLiteral("cbHandleExceptions"));
    // In a captioned row the label uses row as it is and the edit beside it uses row++, so both
    // land in the same row and the next one starts below. Swapping the two calls would break the
    // pairing.
    int row = 0;
    actions->addWidget(cbBreak, row++, 0, 1, 2);
    actions->addWidget(cbIgnoreExceptions, row++, 0, 1, 2);
    actions->addWidget(cbHandleExceptions, row++, 0, 1, 2);
    actions->addWidget(new QLabel(QStringLiteral("Log &message:"), ActionsGroup), row, 0);
    actions->addWidget(LogMessageEdit, row++, 1);
    actions->addWidget(new QLabel(QStringLiteral("Eval e&xpression:"), ActionsGroup), row, 0);
    actions->addWidget(EvalExprEdit, row++, 1);
    actions->addWidget(cbLogResult, row++, 0, 1, 2);
    actions->addWidget(new QLabel(QStringLiteral("Enable &group:"), ActionsGroup), row, 0);
    actions->addWidget(EnableGroupEdit, row++, 1);
    actions->addWidget(new QLabel(QStringLiteral("D&isable group:"), ActionsGroup), row, 0);
    actions->addWidget(DisableGroupEdit, row++, 1);
    actions->addWidget(new QLabel(QStringLiteral("Log call stack &frames:"), ActionsGroup), row, 0);
    actions->addWidget(LogCallStackEdit, row++, 1);
    connect(AdvancedButton, &QPushButton::clicked, this,
            [this] { ActionsGroup->setVisible(!ActionsGroup->isVisible()); });
    connect(cbHandleExceptions, &QCheckBox::clicked, this, [this] { cbHandleExceptionsClick(); });
    connect(cbIgnoreExceptions, &QCheckBox::clicked, this, [this] { cbIgnoreExceptionsClick(); });

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(FGrid);
    layout->addWidget(AdvancedButton, 0, Qt::AlignLeft);
    layout->addWidget(ActionsGroup);
    layout->addLayout(buttons);
}

// Nothing is deleted by hand, because the controls are children of the dialog or of ActionsGroup
// and Qt frees them with their parent.
TAddAdrBP::~TAddAdrBP() = default;

// Resolves the typed text and answers false for empty or unreadable input. Without the evaluator
// hook, a $ or 0x prefix means hexadecimal and anything else decimal, so $10 and 0x10 give 16
// while 10 gives ten; DataSize then stays 0.
bool TAddAdrBP::CheckAddress(DbkProcAddr_t& Address, int& DataSize)
{
    const QString text = AddressEdit->currentText().trimmed();
    DataSize = 0;
    if (text.isEmpty()) return false;
    // The hook's answer is final: text it refuses is not tried again as a number.
    if (OnEvaluateBreakpointAddress) return OnEvaluateBreakpointAddress(text, Address, DataSize);
    QString digits = text;
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        digits.remove(0, 1);
        base = 16;
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits.remove(0, 2);
        base = 16;
    }
    bool ok = false;
    const std::uint64_t v = digits.toULongLong(&ok, base);
    if (!ok) return false;
    // An address beyond 32 bits keeps its upper half.
    Address = MakeDbkAddr(v, v > 0xFFFFFFFFu ? dbkAddrForm64 : 1);
    return true;
}

bool TAddAdrBP::ValidContents()
{
    DbkProcAddr_t a;
    int size = 0;
    if (!CheckAddress(a, size)) {
        MessageDlg(QStringLiteral("'%1' is not a valid address").arg(AddressEdit->currentText()), mtError, mbOK);
        AddressEdit->setFocus();
        return false;
    }
    // Reached only with a resolved address, so a mistyped one neither replaces the stored size nor
    // enters the history.
    FDataSize = size;
    AddressEdit->UpdateHistory();
    return true;
}

void TAddAdrBP::SetData(const QString& Address, const QString& Condition, const QString& ThreadCondition,
                        std::int32_t PassCount, const QString& LogMessage, const QString& EvalExpression,
                        const QString& EnableGroup, const QString& DisableGroup, const QString& GroupName,
                        std::int32_t LogCallStackFrames, bool LogResult, bool IgnoreExceptions, bool HandleExceptions,
                        bool Break)
{
    AddressEdit->setEditText(Address);
    ConditionEdit->setEditText(Condition);
    ThreadEdit->setEditText(ThreadCondition);
    // The spin box clamps to its range, so a negative count shows as 0.
    PassCountEdit->setValue(PassCount);
    LogMessageEdit->setText(LogMessage);
    EvalExprEdit->setText(EvalExpression);
    EnableGroupEdit->setEditText(EnableGroup);
    DisableGroupEdit->setEditText(DisableGroup);
    GroupEdit->setEditText(GroupName);
    LogCallStackEdit->setValue(LogCallStackFrames);
    cbLogResult->setChecked(LogResult);
    cbIgnoreExceptions->setChecked(IgnoreExceptions);
    cbHandleExceptions->setChecked(HandleExceptions);
    cbBreak->setChecked(Break);
}

void TAddAdrBP::GetData(DbkProcAddr_t& Address, QString& Condition, QString& ThreadCondition, std::int32_t& PassCount,
                        QString& LogMessage, QString& EvalExpression, QString& EnableGroup, QString& DisableGroup,
                        QString& GroupName, std::int32_t& LogCallStackFrames, bool& LogResult, bool& IgnoreExceptions,
                        bool& HandleExceptions, bool& Break)
{
    int size = 0;
    // The text is evaluated afresh, so the result can differ from the one accepted by OK. On
    // failure the caller gets a default address and no message. The size found here is dropped;
    // FDataSize keeps the one from OK.
    if (!CheckAddress(Address, size)) Address = DbkProcAddr_t{};
    Condition = ConditionEdit->currentText();
    ThreadCondition = ThreadEdit->currentText();
    PassCount = PassCountEdit->value();
    LogMessage = LogMessageEdit->text();
    EvalExpression = EvalExprEdit->text();
    EnableGroup = EnableGroupEdit->currentText();
    DisableGroup = DisableGroupEdit->currentText();
    GroupName = GroupEdit->currentText();
    LogCallStackFrames = LogCallStackEdit->value();
    LogResult = cbLogResult->isChecked();
    IgnoreExceptions = cbIgnoreExceptions->isChecked();
    HandleExceptions = cbHandleExceptions->isChecked();
    Break = cbBreak->isChecked();
}

void TAddAdrBP::DisableKeyChanges()
{
    // A disabled combo box still returns its text, so ValidContents and GetData go on working with
    // the fixed address.
    AddressEdit->setEnabled(false);
    setWindowTitle(QStringLiteral("Edit Address Breakpoint"));
}

void TAddAdrBP::OKButtonClick()
{
    // The dialog stays open while the address is invalid. Success ends with mrAddBreakpoint, not
    // QDialog::Accepted, so callers must test for that code.
    if (ValidContents()) done(mrAddBreakpoint);
}

void TAddAdrBP::cbHandleExceptionsClick() {}
void TAddAdrBP::cbIgnoreExceptionsClick() {}
