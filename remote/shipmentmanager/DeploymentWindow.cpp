// The deployment view's page in the editor area and the open pages by
// project file name (see shipmentmanager/DeploymentWindow.h).
#include "shipmentmanager/DeploymentWindow.h"

#include "shipmentmanager/DeploymentFrame.h"

#include "hostdesign/IDEEvents.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Paths.h"

#include <QMap>

namespace deploywindow {

// The open pages: case-folded project file name to its window, so sorted
// and compared ignoring case.  At most one page per name.
QMap<QString, TDeploymentWindow*>& openViews()
{
    static QMap<QString, TDeploymentWindow*> views;
    return views;
}

QString keyOf(const QString& fileName) { return fileName.toCaseFolded(); }

IPtr<IOTAEditorViewServices> editorViews() { return Supports<IOTAEditorViewServices>(KestrixIDEServices()); }

} // namespace deploywindow

using namespace deploywindow;

TDeploymentWindow::TDeploymentWindow(const IPtr<IOTAProject>& Project)
    : FProject(Project), FProjectName(Project ? Project->GetFileName() : QString())
{
    FClosingCookie = kx::ProjectClosing().Add([this](const IPtr<IOTAProject>& p) { projectClosing(p); });
    FRenamedCookie = kx::ProjectRenamed().Add([this](const QString& o, const QString& n) { projectRenamed(o, n); });
    openViews().insert(keyOf(FProjectName), this);
}

TDeploymentWindow::~TDeploymentWindow()
{
    kx::ProjectClosing().Remove(FClosingCookie);
    kx::ProjectRenamed().Remove(FRenamedCookie);
    const auto it = openViews().constFind(keyOf(FProjectName));
    if (it != openViews().constEnd() && it.value() == this) openViews().remove(keyOf(FProjectName));
}

QString TDeploymentWindow::GetCaption()
{
    return sDeploymentCaption + QLatin1Char(' ') + ChangeFileExt(ExtractFileName(FProjectName), QString());
}

TDeploymentFrame* TDeploymentWindow::Frame() const { return FFrame.data(); }

QWidget* TDeploymentWindow::CreateFrame(QWidget* Parent) { return new TDeploymentFrame(Parent); }

void TDeploymentWindow::FrameCreated(QWidget* Frame)
{
    FFrame = dynamic_cast<TDeploymentFrame*>(Frame);
    if (FFrame) FFrame->InitializeData(FProject);
}

void TDeploymentWindow::projectClosing(const IPtr<IOTAProject>& Project)
{
    if (!Project || Project->GetFileName().compare(FProjectName, Qt::CaseInsensitive) != 0) return;
    // Closing the page lets go of this window: it stays whole until the
    // handler is done.
    const IPtr<INTACustomEditorView> self(this);
    if (const auto views = editorViews()) views->CloseEditorView(self);
}

void TDeploymentWindow::projectRenamed(const QString& OldName, const QString& NewName)
{
    if (FProjectName != OldName) return;
    FProjectName = NewName;
    const auto it = openViews().constFind(keyOf(OldName));
    if (it != openViews().constEnd() && it.value() == this) openViews().remove(keyOf(OldName));
    openViews().insert(keyOf(NewName), this);
    showAgain();
}

void TDeploymentWindow::showAgain()
{
    const IPtr<INTACustomEditorView> self(this);
    if (const auto views = editorViews()) views->ShowEditorView(self);
}

void ShowDeployment(const IPtr<IOTAProject>& Project)
{
    if (!Project) return;
    if (TDeploymentWindow* open = FindDeploymentWindow(Project->GetFileName())) {
        if (const auto views = editorViews()) views->ShowEditorView(IPtr<INTACustomEditorView>(open));
        return;
    }
    // The host makes the frame and hands it to the window; without an
    // editor area nobody keeps the window, and it goes again.
    const IPtr<INTACustomEditorView> window(new TDeploymentWindow(Project));
    if (const auto views = editorViews()) views->ShowEditorView(window);
}

TDeploymentWindow* FindDeploymentWindow(const QString& ProjectFileName)
{
    return openViews().value(keyOf(ProjectFileName), nullptr);
}

QStringList OpenDeploymentViews()
{
    QStringList r;
    for (const TDeploymentWindow* w : openViews()) r << w->ProjectName();
    return r;
}

namespace DeploymentWindow {

void finalization()
{
    const auto views = editorViews();
    while (!openViews().isEmpty()) {
        const IPtr<INTACustomEditorView> window(openViews().first());
        const qsizetype before = openViews().size();
        if (views) views->CloseEditorView(window);
        // A window the host does not show goes with the last reference;
        // one that stays is dropped from the list all the same.
        if (openViews().size() == before && openViews().first() == window.get()) openViews().erase(openViews().begin());
    }
}

} // namespace DeploymentWindow
