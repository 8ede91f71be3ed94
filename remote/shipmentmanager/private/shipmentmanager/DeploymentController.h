// What the deployment view does, without widgets: the rows it lists and
// their check boxes, its commands (check and uncheck, Delete Files, Change
// Remote Path, Change Overwrite, Reconcile, Connect, a configuration
// change, cell edits), the connection test on a thread of its own, and the
// notifications of the deployment list and the remote profile service.
// The frame (a widget) keeps one and shows what it holds; dialogs go
// through the dialog service.
#pragma once

#include "hostdesign/RegistrationHandles.h"
#include "shipmentmanager/DeploymentView.h"
#include "shipmentmanager/Export.h"

#include <QObject>

#include <functional>
#include <memory>

class TDeploymentFrameNotifier;

class SHIPMENTMANAGER_EXPORT TDeploymentController : public QObject {
public:
    TDeploymentController();
    ~TDeploymentController() override;
    TDeploymentController(const TDeploymentController&) = delete;
    TDeploymentController& operator=(const TDeploymentController&) = delete;

    // Binds the view to its project: the project's platform and
    // configuration, registration with its deployment list and a reconcile
    // (whose notification fills the rows); without a list the rows are
    // filled at once.
    void InitializeData(const IPtr<IOTAProject>& Project);

    TDeploymentViewModel& Model() { return FModel; }
    const TDeploymentViewModel& Model() const { return FModel; }
    // The rows listed, in order, and their check boxes.
    const TDeploymentFiles& Rows() const { return FRows; }
    bool IsChecked(const IPtr<IProjectDeploymentFile>& File) const;
    // The configuration chosen in the selector.
    QString SelectedConfiguration() const { return FModel.FConfiguration; }
    bool DeployEnabled() const { return FDeployEnabled; }
    // Registered with the deployment list (-1: not).
    int NotifyIndex() const { return FNotifyIndex; }

    // Called after the rows changed (the view repaints).
    std::function<void()> OnRowsChanged;
    // Called when the Connect button changes without the user (released
    // after a failure or a profile change).
    std::function<void()> OnConnectChanged;

    // Clears and refills the cache and the rows; sorted when a sort column
    // is set.
    void RefreshFiles();
    // Sorts by a header click on a column.
    void HeaderClicked(int Column);
    int SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }

    // The check box of a row clicked: every project platform of the file.
    void CheckBoxClicked(const IPtr<IProjectDeploymentFile>& File);
    // Check All, Uncheck All (Selected empty, AllRows true) and the
    // selection variants: the platform shown only.
    void SetChecked(bool Checked, const TDeploymentFiles& Selected, bool AllRows);
    // Delete Files: enabled for a selection holding a "File" or
    // "AndroidServiceOutput" row; asks per row.
    static bool CanDelete(const TDeploymentFiles& Selected);
    void DeleteFiles(const TDeploymentFiles& Selected);
    void Reconcile();
    // Add Files: the file-open dialog, then each chosen file for the
    // configuration shown (every configuration but the base for "Base")
    // and the platform shown (every project platform for "All Platforms").
    void AddFiles();
    // Add Featured Files (the featured-files dialog).
    void AddFeaturedFiles();
    // Deploy: makes the platform shown the active one (asked), finds or
    // asks for its connection profile and deploys the project.  With "All
    // Platforms" shown, the project's active platform is deployed.
    void Deploy();
    // Asks for a connection profile for the platform shown (the active
    // one for "All Platforms") and assigns it; empty when none was chosen.
    QString PromptForProfile();
    // Revert to Default with the dialog's choices.
    void RevertToDefault(bool AllPlatforms, bool KeepAddedFiles);
    // The Revert to Default command: its dialog, then the revert on OK.
    void ResetDefault();
    // Asks for a remote path (".\" offered) / confirms flipping the
    // overwrite flag, for the selected files in the platform shown.
    void ChangeRemotePath(const TDeploymentFiles& Selected);
    void ChangeOverwrite(const TDeploymentFiles& Selected);
    // A cell edit of the Platforms, Remote Path, Remote Name or Overwrite
    // column (the Platforms column is changed by its dialog; only the
    // cache and the project's flag follow).
    void ApplyEdit(const IPtr<IProjectDeploymentFile>& File, int Column, const QString& Text);
    static bool IsEditable(int Column);

    // The Connect button: pressed starts a test of the profile of the
    // platform shown; released disconnects.
    void SetConnectDown(bool Down);
    bool ConnectDown() const { return FConnectDown; }
    bool ConnectEnabled() const;
    // The selector changed to a platform and configuration (empty platform:
    // all platforms).
    void ConfigurationChanged(const QString& Platform, const QString& Configuration);

    // Notifications (the view's notifier object forwards them).
    void RemoteProfileChanged();
    void RemoteProfileRemoved();
    void DeploymentItemChanged();
    void DeploymentDestroyed() { FNotifyIndex = -1; }

    // The view's own edits are not reported back to it.
    void BeginUpdateNotifier();
    void EndUpdateNotifier();

private:
    struct ConnectState;
    void populate();
    void updateDeploy();
    void markModified();
    void addFile(const QString& FileName, const QString& Configuration);
    void connectEnded(const std::shared_ptr<ConnectState>& State);
    void disconnectView(bool refresh);

    TDeploymentViewModel FModel;
    TDeploymentFiles FRows;
    IPtr<TDeploymentFrameNotifier> FNotifier;
    int FNotifyIndex = -1;
    kx::NotifierHandle FRemoteProfileNotifier;
    int FSortColumn = -1;
    bool FSortAscending = true;
    bool FDeployEnabled = false;
    bool FConnectDown = false;
    std::shared_ptr<ConnectState> FRunning;
};
