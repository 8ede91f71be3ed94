// The data-breakpoint dialogs over the host's address-breakpoint dialog:
// the length of the watched range, taken from the size of the address
// expression's type when the address box is left; and the Run command's
// work of adding (or updating) a data breakpoint.
#pragma once

#include "win32debugextras/Export.h"

#include "hostdebugkernel/Adrbpadd.h"

class QLabel;
class QCheckBox;

namespace DataBPAdd {

class WIN32DEBUGEXTRAS_EXPORT TAddDataBP : public TAddAdrBP {
public:
    explicit TAddDataBP(QWidget* Parent = nullptr);

    bool ValidContents() override;
    // The address dialog's forms stay, beside these with the range's length.
    using TAddAdrBP::GetData;
    using TAddAdrBP::SetData;
    void SetData(const QString& Address, std::int32_t NumBytes, const QString& Condition,
                 const QString& ThreadCondition, std::int32_t PassCount, const QString& LogMessage,
                 const QString& EvalExpression, const QString& EnableGroup, const QString& DisableGroup,
                 const QString& GroupName, std::int32_t LogCallStackFrames, bool LogResult, bool IgnoreExceptions,
                 bool HandleExceptions, bool Break);
    void GetData(DbkProcAddr_t& Address, std::int32_t& NumBytes, QString& AddressExpression, QString& Condition,
                 QString& ThreadCondition, std::int32_t& PassCount, QString& LogMessage, QString& EvalExpression,
                 QString& EnableGroup, QString& DisableGroup, QString& GroupName, std::int32_t& LogCallStackFrames,
                 bool& LogResult, bool& IgnoreExceptions, bool& HandleExceptions, bool& Break);
    void DisableKeyChanges() override;
    // The address box loses the focus to Next (null: nowhere in particular).
    void AddressEditExit(QWidget* Next);
    void cbHandleExceptionsClick() override;
    void cbIgnoreExceptionsClick() override;

    QLabel* lbLength = nullptr;
    THistoryComboBox* LengthEdit = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

class WIN32DEBUGEXTRAS_EXPORT TModifyDataBP : public TAddDataBP {
public:
    explicit TModifyDataBP(QWidget* Parent = nullptr);
    void OKButtonClick() override;
    QCheckBox* CBKeepExistingBP = nullptr;
};

// The Run command: asks for a data breakpoint and adds it to the current
// debugger's address breakpoints, or updates the one at that address
// (offering to enable it when it is disabled).
WIN32DEBUGEXTRAS_EXPORT void AddDataBreakpoint();

} // namespace DataBPAdd
