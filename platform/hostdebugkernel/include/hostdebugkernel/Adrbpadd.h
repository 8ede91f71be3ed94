// The host's address breakpoints as the breakpoint dialogs edit them: the
// breakpoint objects with their conditions, groups and actions, each
// debugger's address-breakpoint list, and the address-breakpoint dialog
// `TAddAdrBP` that the data-breakpoint dialogs extend; the dialog-class
// variables through which the breakpoint views make those dialogs.
#pragma once

#include "hostdebugkernel/Debug.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class THistoryComboBox;

// Access kinds of a data breakpoint (TOTAAccessType).
enum TOTAAccessType : std::int32_t { atRead = 0, atWrite = 1, atReadWrite = 2, atExecute = 3 };

class HOSTDEBUGKERNEL_EXPORT TAddressBreakpoint {
public:
    DbkProcAddr_t Address;
    std::int32_t Length = 0;
    std::int32_t AccessType = atWrite;
    QString Expression; // the address as the user typed it
    QString Condition, ThreadCondition;
    std::int32_t PassCount = 0;
    bool DoBreak = true;
    bool IgnoreExceptions = false, HandleExceptions = false;
    QString LogMessage, EvalExpression;
    bool LogResult = true;
    QString EnableGroup, DisableGroup, GroupName;
    std::int32_t LogCallStackFrames = 0;
    bool Enabled = true;
    TProcess* Process = nullptr;

    // Changes between the two reach the debugger once, at the end.
    void BeginUpdate() { ++updates_; }
    void EndUpdate();
    int Changes() const { return changes_; }

private:
    int updates_ = 0;
    int changes_ = 0;
};

class HOSTDEBUGKERNEL_EXPORT TBkptAddressList {
public:
    // The breakpoint at that address (of that process; null: any); null when none.
    TAddressBreakpoint* Find(const DbkProcAddr_t& Address, TProcess* Process) const;
    TAddressBreakpoint* Add(const DbkProcAddr_t& Address, std::int32_t Length, std::int32_t AccessType,
                            const QString& Expression, TProcess* Process);
    int Count() const { return static_cast<int>(items_.size()); }
    TAddressBreakpoint* Items(int Index) const { return items_.at(static_cast<std::size_t>(Index)).get(); }
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TAddressBreakpoint>> items_;
};

// A debugger's address breakpoints (made on first ask; forgotten with
// ForgetAddressBreakpoints when the debugger goes).
HOSTDEBUGKERNEL_EXPORT TBkptAddressList& AddressBreakpoints(TDebugger* Debugger);
HOSTDEBUGKERNEL_EXPORT void ForgetAddressBreakpoints(TDebugger* Debugger);

// How the dialog reads an address expression: its address and the size of
// its type (0 when it has none, as for a plain number).  False when the
// expression names no address.  Empty: plain numbers only ("$" or "0x" for
// hexadecimal).
using TAddressEvaluator = std::function<bool(const QString& Expression, DbkProcAddr_t& Address, int& DataSize)>;
extern HOSTDEBUGKERNEL_EXPORT TAddressEvaluator OnEvaluateBreakpointAddress;

// The address-breakpoint dialog: address, condition, thread, pass count,
// group, and (behind Advanced) the actions.
class HOSTDEBUGKERNEL_EXPORT TAddAdrBP : public QDialog {
public:
    explicit TAddAdrBP(QWidget* Parent = nullptr);
    ~TAddAdrBP() override;

    // Modal results of OK.
    static constexpr int mrAddBreakpoint = 101;
    static constexpr int mrApplyChanges = 100;

    // The checks OK runs; false keeps the dialog open (a message says why).
    virtual bool ValidContents();
    virtual void SetData(const QString& Address, const QString& Condition, const QString& ThreadCondition,
                         std::int32_t PassCount, const QString& LogMessage, const QString& EvalExpression,
                         const QString& EnableGroup, const QString& DisableGroup, const QString& GroupName,
                         std::int32_t LogCallStackFrames, bool LogResult, bool IgnoreExceptions, bool HandleExceptions,
                         bool Break);
    virtual void GetData(DbkProcAddr_t& Address, QString& Condition, QString& ThreadCondition, std::int32_t& PassCount,
                         QString& LogMessage, QString& EvalExpression, QString& EnableGroup, QString& DisableGroup,
                         QString& GroupName, std::int32_t& LogCallStackFrames, bool& LogResult, bool& IgnoreExceptions,
                         bool& HandleExceptions, bool& Break);
    // Editing an existing breakpoint: the address cannot change.
    virtual void DisableKeyChanges();

    // The address check: the address and its type's size (0: none).
    bool CheckAddress(DbkProcAddr_t& Address, int& DataSize);
    int DataSize() const { return FDataSize; }
    virtual void OKButtonClick();
    virtual void cbHandleExceptionsClick();
    virtual void cbIgnoreExceptionsClick();

    THistoryComboBox* AddressEdit = nullptr;
    QLabel* lbAddress = nullptr;
    THistoryComboBox* ConditionEdit = nullptr;
    THistoryComboBox* ThreadEdit = nullptr;
    QSpinBox* PassCountEdit = nullptr;
    THistoryComboBox* GroupEdit = nullptr;
    QPushButton* AdvancedButton = nullptr;
    QGroupBox* ActionsGroup = nullptr;
    QCheckBox* cbBreak = nullptr;
    QCheckBox* cbIgnoreExceptions = nullptr;
    QCheckBox* cbHandleExceptions = nullptr;
    QLineEdit* LogMessageEdit = nullptr;
    QLineEdit* EvalExprEdit = nullptr;
    QCheckBox* cbLogResult = nullptr;
    QComboBox* EnableGroupEdit = nullptr;
    QComboBox* DisableGroupEdit = nullptr;
    QSpinBox* LogCallStackEdit = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

protected:
    // The grid rows of the dialog, for subclasses that add their own.
    class QGridLayout* FGrid = nullptr;
    int FDataSize = 0;
};

// The dialog classes the breakpoint views make data-breakpoint dialogs with
// (empty until a package fills them).
using TAddAdrBPClass = std::function<TAddAdrBP*(QWidget* Parent)>;
extern HOSTDEBUGKERNEL_EXPORT TAddAdrBPClass DataBPAddDlgClass;
extern HOSTDEBUGKERNEL_EXPORT TAddAdrBPClass DataBPModifyDlgClass;
