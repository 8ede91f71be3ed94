// The remote debugging pages: "Debugger.Remote" of a project's debugger
// options and the "Remote" page of the Load Process dialog.  Both show
// remote path, host (tied, optionally, to a connection profile of the
// remote profile service), parameters, working directory and launcher,
// laid out from the debugger's remote feature bits.
#pragma once

#include "workbenchextras/Export.h"

#include "hostdesign/OptionsDialog.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class TDebugger;
class THistoryComboBox;
struct IInterface;

namespace DebuggerRemoteOptions {

// The broadcasts the pages answer.
inline constexpr int cmRemoteQuery = 123;
inline constexpr int cmRemoteSave = 126;
inline constexpr int cmRemoteLoad = 127;
inline constexpr int cmSetAfterLoad = 812;
inline constexpr int cmGetAfterLoad = 813;
inline constexpr int cmSetDebugger = 814;
inline constexpr int cmSetLoadButton = 815;

// What a broadcast carries (its address is the broadcast's parameter).
struct WORKBENCHEXTRAS_EXPORT TRemotePageMessage {
    IInterface* Options = nullptr;   // 126, 127: the remote run options
    TDebugger* Debugger = nullptr;   // 127: the project's debugger; 814: the dialog's
    QString Platform;                // 127: the project's platform
    int Index = -1;                  // 812, 813
    QPushButton* Button = nullptr;   // 815
    bool* Flag = nullptr;            // 123
};

// Feature bits of the debugger's load-process commands.
inline constexpr unsigned kRemoteHostBit = 1u << 5;
inline constexpr unsigned kRemotePathBit = 1u << 6;
inline constexpr unsigned kRemoteParamsBit = 1u << 7;
inline constexpr unsigned kRemoteCWDBit = 1u << 8;
inline constexpr unsigned kRemoteLauncherBit = 1u << 9;
inline constexpr unsigned kRemoteSupportMask = 0x760;
inline constexpr unsigned kAfterLoadMask = 0x7800;

class WORKBENCHEXTRAS_EXPORT TDebuggerRemotePageHide : public TPropertySheet {
public:
    explicit TDebuggerRemotePageHide(TComponent* Owner = nullptr);
    ~TDebuggerRemotePageHide() override;
    static inline const QString Caption = QStringLiteral("Debugger.Remote");

    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;
    void RemoteHostEnter();
    void RemoteHostExit();
    virtual void SelectProfileButtonClick();
    QString GetHint() const;

    QWidget* Form() const { return FForm; }
    QString RemoteProfile() const { return FRemoteProfile; }
    QString RemoteProfileHost() const { return FRemoteProfileHost; }

    QLabel* NotSupportedLabel = nullptr;
    QCheckBox* RemoteDebug = nullptr;
    QGroupBox* RemoteHostGroupBox = nullptr;
    QLabel* Label1 = nullptr;
    THistoryComboBox* RemotePath = nullptr;
    QLabel* Label2 = nullptr;
    THistoryComboBox* RemoteHost = nullptr;
    QPushButton* SelectProfileButton = nullptr;
    QGroupBox* RemoteParamsGroupBox = nullptr;
    THistoryComboBox* RemoteParams = nullptr;
    QGroupBox* RemoteCWDGroupBox = nullptr;
    THistoryComboBox* RemoteCWD = nullptr;
    QGroupBox* RemoteLauncherGroupBox = nullptr;
    QCheckBox* RemoteLauncherCheckBox = nullptr;
    THistoryComboBox* RemoteLauncherInput = nullptr;

protected:
    // Shows what the feature bits ask for (see the pages' rules).
    void applyFeatures(unsigned Features, TDebugger* Debugger);
    void showProfileButton();
    QWidget* FForm = nullptr;
    bool FShowsRemoteDebug = true; // the Load Process page never shows it
    QString FPlatform;
    QString FRemoteProfile;
    QString FRemoteProfileHost;

private:
    void load(const TRemotePageMessage& M);
    void save(const TRemotePageMessage& M);
};

class WORKBENCHEXTRAS_EXPORT TDebuggerLoadProcessRemotePage : public TDebuggerRemotePageHide {
public:
    explicit TDebuggerLoadProcessRemotePage(TComponent* Owner = nullptr);
    static inline const QString PageCaption = QStringLiteral("Remote");

    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;
    void SelectProfileButtonClick() override;
    void EnableLoadButton();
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
