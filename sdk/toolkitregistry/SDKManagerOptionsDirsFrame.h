// The remote path list frame of the SDK Manager: the local root folder of
// a macOS, iOS or Linux 64 SDK and its remote path items in four groups
// (include, library, framework, other), with add, edit, delete, move,
// reset to the platform's defaults and save as default, and the Update
// Local File Cache button whose action the owner handles.
#pragma once

#include "SDKManagerPathEditDlg.h"

#include "hostdesign/PlatformSDKIntf.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class THistoryComboBox;

namespace SDKManagerOptionsDirsFrame {

using TUpdateProc = std::function<void()>;
using TNotifyEvent = std::function<void(QObject* Sender)>;
// The owner's update handler answers whether the action is enabled.
using TUpdateEvent = std::function<bool(QObject* Sender)>;

// The texts of the subfolder column.
inline const QString sYes = QStringLiteral("Yes");
inline const QString sNo = QStringLiteral("No");

class TOOLKITREGISTRY_EXPORT TRemoteProfileDirsFrame : public QWidget {
public:
    static constexpr int GroupCount = 4;

    explicit TRemoteProfileDirsFrame(QWidget* AOwner = nullptr);
    ~TRemoteProfileDirsFrame() override;

    void SetData(const IPtr<IOTAPlatformSDK>& PlatformSDK);
    void SetData(const QString& ProfileName, const QString& LocalRoot, const TOTARemoteProfilePathArray& PathArray,
                 const TUpdateProc& UpdateProc, const QString& PlatformName);
    void GetData(QString& LocalRoot, TOTARemoteProfilePathArray& PathArray, bool UpdateHistory);
    void SetPlatform(const QString& PlatformName) { FPlatformName = PlatformName; }
    QString PlatformName() const { return FPlatformName; }
    void EnableUI(bool DoEnable);
    bool EnabledUI() const { return FEnabledUI; }
    bool HasValidData(bool BlankDataOK);
    bool ValidatePathItem(const TOTARemoteProfilePathItem& PathItem);

    TNotifyEvent OnPullRemoteFilesExecute;
    TUpdateEvent OnPullRemoteFilesUpdate;

    // The actions' handlers.
    void AddEditActionExecute(QAction* Sender);
    void DeleteActionExecute();
    void ResetActionExecute();
    void SaveAsDefaultActionExecute();
    void UpActionExecute();
    void DownActionExecute();
    void RootButtonClick();
    // Ctrl+Up, Ctrl+Down, Insert and Delete; true when the key was taken.
    bool RemotePathsListKeyDown(int Key, Qt::KeyboardModifiers Shift);
    void RemotePathsListDblClick();
    // Runs the enabled tests of the actions (the owner's one included).
    void UpdateActions();

    // The rows in the order shown, and the selected one.
    QList<QTreeWidgetItem*> Rows() const;
    QTreeWidgetItem* SelectedRow() const;
    int GroupOf(QTreeWidgetItem* Row) const;
    static TOTARemoteProfilePathItem ItemOf(QTreeWidgetItem* Row);
    void SelectRow(QTreeWidgetItem* Row);

    QLabel* LocalRootLabel = nullptr;
    THistoryComboBox* LocalRootCombo = nullptr;
    QToolButton* RootButton = nullptr;
    QLabel* RemotePathsLabel = nullptr;
    QTreeWidget* RemotePathsList = nullptr;
    QAction* AddAction = nullptr;
    QAction* EditAction = nullptr;
    QAction* DeleteAction = nullptr;
    QAction* ResetAction = nullptr;
    QAction* SaveAsDefaultAction = nullptr;
    QAction* UpAction = nullptr;
    QAction* DownAction = nullptr;
    QAction* PullRemoteFilesAction = nullptr;
    QToolButton* PullFilesButton = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QTreeWidgetItem* GroupItem(int Group) const;
    void FillList(const TOTARemoteProfilePathArray& PathArray);
    QTreeWidgetItem* AddRow(const TOTARemoteProfilePathItem& Item);
    static void WriteRow(QTreeWidgetItem* Row, const TOTARemoteProfilePathItem& Item);
    void SetDefaultRoot();
    void DoUpdate();
    // The row shown before (Step -1) or after (+1) the selected one.
    QTreeWidgetItem* Neighbour(int Step) const;
    void Move(int Step);

    bool FEnabledUI = false;
    TUpdateProc FUpdateProc;
    QString FPlatformName;
    QString FProfileName;
    IPtr<IOTAPlatformSDK> FPlatformSDK;
    bool FFilling = false;
};

} // namespace SDKManagerOptionsDirsFrame
