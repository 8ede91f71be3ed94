// The deployment view as a widget: its tool bar of commands with the
// configuration and platform selector, and the file list with nine
// columns, check boxes, grey rows for missing local files and header sort,
// all over a TDeploymentController, which holds the state and does the
// work.
#pragma once

#include "shipmentmanager/DeploymentController.h"
#include "shipmentmanager/Export.h"

#include <QWidget>

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TTargetsComboBox;

class SHIPMENTMANAGER_EXPORT TDeploymentFrame : public QWidget {
public:
    explicit TDeploymentFrame(QWidget* parent = nullptr);
    ~TDeploymentFrame() override;

    void InitializeData(const IPtr<IOTAProject>& Project);
    TDeploymentController& Controller() { return *FController; }
    QTreeWidget* vtFiles() const { return FFiles; }
    // The selected rows' files.
    TDeploymentFiles SelectedFiles() const;
    // A new text of an editable cell, as its editor commits it.
    void ApplyCellText(const IPtr<IProjectDeploymentFile>& File, int Column, const QString& Text);
    // The Platforms cell's button: Select Platforms for the file; true on OK.
    bool EditPlatforms(const IPtr<IProjectDeploymentFile>& File);
    // Enables the actions by their rules.
    void UpdateActions();
    // The height of a row of the file list, and of its header.
    int DefaultNodeHeight() const { return FDefaultNodeHeight; }
    // The selector changed: the platform and configuration shown follow.
    void cbConfigChange();

    QAction* sbReconcile;
    QAction* sbAdd;
    QAction* sbDelete;
    QAction* sbAddFeature;
    QAction* sbDeploy;
    QAction* sbConnect;
    QAction* sbResetDefault;
    QAction* sbCheckAll;
    QAction* sbUncheckAll;
    QAction* sbCheckSelection;
    QAction* sbUncheckSelection;
    QAction* sbChangeRemotePath;
    QAction* sbChangeOverwrite;
    TTargetsComboBox* cbConfig;

private:
    void fill();
    std::unique_ptr<TDeploymentController> FController;
    QToolBar* FToolBar;
    QTreeWidget* FFiles;
    bool FFilling = false;
    bool FInEdit = false;
    int FDefaultNodeHeight = 20;
    int FPlatformAddedCookie = 0;
    int FPlatformRemovedCookie = 0;
};
