// The "Debugger.Remote" page of a project's options: remote path, host
// (tied, optionally, to a connection profile of the remote profile
// service), parameters, working directory and launcher, laid out from the
// remote feature bits of the project's debugger (named by its
// personality's debugger trait).  The Load Process dialog's "Remote" page
// (DebuggerLoadProcRemotePage.h) derives from it.
#pragma once

#include "workbenchextras/Export.h"

#include "hostdesign/OptionsDialog.h"
#include "hostdesign/ProjectModelIntf.h"

#include <QString>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class TDebugger;
class THistoryComboBox;
struct ICustomProject;

namespace DebuggerRemoteOptions {

// The broadcasts the pages answer.
inline constexpr int cmRemoteQuery = 123;
inline constexpr int cmRemoteSave = cmPropertySheetSaveOptions; // 126
inline constexpr int cmRemoteLoad = cmPropertySheetLoadOptions; // 127
inline constexpr int cmSetAfterLoad = 812;
inline constexpr int cmGetAfterLoad = 813;
inline constexpr int cmSetDebugger = 814;
inline constexpr int cmSetLoadButton = 815;

// What a broadcast carries (its address is the broadcast's parameter):
// 126 and 127 bind to WParam when it offers the remote run options, else
// to the options of the project in LParam.
using TRemotePageMessage = TPropertySheetMessage;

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
    static inline const QString ClassName = QStringLiteral("TDebuggerRemotePageHide");
    static inline const QString Caption = QStringLiteral("Debugger.Remote");
    static constexpr int HelpContext = 8004;

    qintptr PropertySheetBroadcast(int Msg, qintptr Param) override;
    // The host box's list: the hosts of the platform's connection profiles.
    void RemoteHostDropDown();
    void RemoteHostEnter();
    void RemoteHostExit();
    virtual void SelectProfileButtonClick();
    QString GetHint() const;

    QWidget* Form() const { return FForm; }
    QWidget* PageWidget() const override { return FForm; }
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
    IPtr<ICustomProject> FCustomProject;
    QString FPlatform;
    QString FRemoteProfile;
    QString FRemoteProfileHost;

private:
    // The options a load or save works on (null: the message is ignored);
    // sets FCustomProject and FPlatform from the project.
    IPtr<IInterface> bind(const TRemotePageMessage& M);
    // The project's debugger: its personality's debugger trait names it.
    TDebugger* projectDebugger() const;
    void load(const TRemotePageMessage& M);
    void save(const TRemotePageMessage& M);
};

WORKBENCHEXTRAS_EXPORT void initialization();
WORKBENCHEXTRAS_EXPORT void finalization();

} // namespace DebuggerRemoteOptions
