// The deployment view's page in the editor area: one page per project file
// name, opened or brought forward by ShowDeployment, captioned
// "Deployment" and the project's name, closed with its project and
// following a rename of the project file.
#pragma once

#include "shipmentmanager/Export.h"

#include "hostdesign/EditorViewsIntf.h"
#include "hostdesign/ProjectIntf.h"

#include <QPointer>
#include <QString>

class TDeploymentFrame;

// The page's caption text before the project's name.
inline const QString sDeploymentCaption = QStringLiteral("Deployment");
// The view identifier of every deployment page.
inline const QString sDeploymentViewId = QStringLiteral("ProjectDeployment");

class SHIPMENTMANAGER_EXPORT TDeploymentWindow : public TInterfacedObject, public INTACustomEditorView150 {
public:
    KX_INTERFACES(INTACustomEditorView150)
    // Listens to the project events and enters itself in the open views
    // under the project's file name.
    explicit TDeploymentWindow(const IPtr<IOTAProject>& Project);
    ~TDeploymentWindow() override;
    TDeploymentWindow(const TDeploymentWindow&) = delete;
    TDeploymentWindow& operator=(const TDeploymentWindow&) = delete;

    // INTACustomEditorView
    QString GetCaption() override;
    QString GetEditorWindowCaption() override { return GetCaption(); }
    QString GetViewIdentifier() override { return sDeploymentViewId; }
    QWidget* CreateFrame(QWidget* Parent) override;
    void FrameCreated(QWidget* Frame) override;
    bool GetCanCloneView() override { return false; }
    IPtr<INTACustomEditorView> CloneEditorView() override { return {}; }
    void Close(bool& Allowed) override { Allowed = true; }
    void SelectView() override {}
    void DeselectView() override {}
    // INTACustomEditorView150
    int GetImageIndex() override { return 0; }
    QString GetTabHintText() override { return QString(); }
    void CloseAllCalled(bool& ShouldClose) override { ShouldClose = true; }

    IPtr<IOTAProject> Project() const { return FProject; }
    QString ProjectName() const { return FProjectName; }
    // Null until the host made the frame, and after it freed it.
    TDeploymentFrame* Frame() const;

private:
    void projectClosing(const IPtr<IOTAProject>& Project);
    void projectRenamed(const QString& OldName, const QString& NewName);
    void showAgain();

    IPtr<IOTAProject> FProject;
    QPointer<TDeploymentFrame> FFrame;
    QString FProjectName;
    int FClosingCookie = 0;
    int FRenamedCookie = 0;
};

// Opens the project's deployment page, or brings its open page forward.
void ShowDeployment(const IPtr<IOTAProject>& Project);
// The open page of a project file name (compared ignoring case); null when
// there is none.
SHIPMENTMANAGER_EXPORT TDeploymentWindow* FindDeploymentWindow(const QString& ProjectFileName);
// The project file names with an open page, sorted ignoring case.
SHIPMENTMANAGER_EXPORT QStringList OpenDeploymentViews();

namespace DeploymentWindow {
// Closes every open deployment page (their code goes with the package).
SHIPMENTMANAGER_EXPORT void finalization();
} // namespace DeploymentWindow
