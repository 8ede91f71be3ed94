// The "Remote" page of the Load Process dialog: the remote debugging page
// laid out from the dialog's debugger (814), with the "After load" choices
// (812, 813), the Load button's enable rule (815) and the check of a
// required remote path and host (110).
#pragma once

#include "workbenchextras/DebuggerRemoteOptions.h"

namespace DebuggerRemoteOptions {

class WORKBENCHEXTRAS_EXPORT TDebuggerLoadProcessRemotePage : public TDebuggerRemotePageHide {
public:
    explicit TDebuggerLoadProcessRemotePage(TComponent* Owner = nullptr);
    static inline const QString ClassName = QStringLiteral("TDebuggerLoadProcessRemotePage");
    static inline const QString PageCaption = QStringLiteral("Remote");
    static constexpr int HelpContext = 8104;

    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;
    void SelectProfileButtonClick() override;
    void EnableLoadButton();
    // The dialog shows the page: the Load button follows its boxes.
    void PageShown() override
    {
        ActivePage = true;
        EnableLoadButton();
    }
    void PageHidden() override { ActivePage = false; }
    // Whether the dialog shows this page (validation runs only then).
    bool ActivePage = true;

    QGroupBox* rgAfterLoad = nullptr;
    QButtonGroup* AfterLoadButtons = nullptr;

private:
    unsigned FSupportedLoadProcCommands = 0;
    QPushButton* FLoadButton = nullptr;
    int FInitialAfterLoadIndex = -1;
};

} // namespace DebuggerRemoteOptions

namespace DebuggerLoadProcRemotePage {
WORKBENCHEXTRAS_EXPORT void initialization();
WORKBENCHEXTRAS_EXPORT void finalization();
} // namespace DebuggerLoadProcRemotePage
