// The Project menu's host commands.
#include "HostCommands.h"

#include "hostcore/MessageView.h"
#include "hostdesign/CreatedModuleSinks.h"
#include "hostdesign/FileDoors.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/PlatformCompilers.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/RemoveModulesDialog.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"
#include "ornithhostcore/BaseOrnithProject.h"
#include "ornithhostcore/PascalProjectSource.h"

#include <QFileInfo>

namespace kx {

namespace {

// Null when there are no module services or no project is active, so the commands pass the result
// through haveProject before they use it.
IPtr<IOTAProject> activeProject()
{
    const auto services = hostModuleServices();
    return services ? services->GetActiveProject() : IPtr<IOTAProject>();
}

// Names the missing project in a message box; true when there is one.
bool haveProject(const IPtr<IOTAProject>& Project)
{
    if (Project) return true;
    MessageDlg(QStringLiteral("No project is open."), mtInformation, mbOK);
    return false;
}

// The project's module list as the remove dialog reads it, for projects
// that keep no project-group entries of their own.
class TProjectModuleList : public TInterfacedObject, public ICustomProjectGroupProject {
public:
    KX_INTERFACES(ICustomProjectGroupProject)
    explicit TProjectModuleList(TConfigurableProject* Project)
        : project_(Project), files_(Project->GetProjectFileList())
    {}
    QString GetProjectFileName() override { return project_->GetFileName(); }
    QString GetTargetName() override { return {}; }
    int GetModuleCount() override { return int(files_.size()); }
    // An index outside the list gives an empty name, since QList::value returns a default string
    // there; GetModuleName relies on the same.
    QString GetModuleFileName(int Index) override { return files_.value(Index); }
    QString GetModuleName(int Index) override { return QFileInfo(files_.value(Index)).completeBaseName(); }
    TCustomFileEntry* GetFileEntry(int) override { return nullptr; }
    // Takes the file out of the project only. files_ stays as it was read at construction, so the
    // dialog's line numbers go on naming the same files while several are removed.
    void RemoveItemFromProject(const QString& FileName) override { project_->RemoveFile(FileName); }

private:
    // A plain pointer: the caller's IPtr must keep the project alive for as long as this list is
    // used, as the one in removeFromProject does.
    TConfigurableProject* project_;
    QStringList files_;
};

// Saves through the project's options and does nothing for a project that has none. A kx Exception
// from the save becomes an error line in the Messages view, so the caller carries on either way.
void saveProject(const IPtr<IOTAProject>& Project)
{
    const auto custom = Supports<ICustomProject>(Project);
    const IPtr<ICustomProjectOptions> options = custom ? custom->GetOptions() : IPtr<ICustomProjectOptions>();
    if (!options) return;
    try {
        options->Save();
    } catch (const Exception& e) {
        MessageView().AddToolMessage(Project->GetFileName(), e.Message(), QStringLiteral("Error"), 0, 0);
    }
}

// A Pascal program or library lists its units in its main source's uses
// clause: an added unit goes in, a removed one comes out (into the open
// editor of the main source when there is one).
void updateProjectSource(const IPtr<IOTAProject>& Project, const QStringList& Files, bool Add,
                         const QString& FormName = QString())
{
    auto* pascal = dynamic_cast<TBaseOrnithProject*>(Project.get());
    // Projects of other kinds, packages and projects without a main source are left alone.
    if (!pascal || pascal->IsPackage() || pascal->MainSource().isEmpty()) return;
    for (const QString& f : Files) {
        // "Unit1.PAS" counts as a unit; a "readme.txt" picked through the All files filter is
        // passed over.
        if (QFileInfo(f).suffix().compare(QLatin1String("pas"), Qt::CaseInsensitive) != 0) continue;
        QString error;
        // A failure is reported against the main source and the loop goes on, so one unit that
        // cannot be entered does not hold up the rest. FormName matters for adding only.
        if (!(Add ? AddUnitToProjectSource(pascal->MainSource(), f, &error, FormName)
                  : RemoveUnitFromProjectSource(pascal->MainSource(), f, &error)))
            MessageView().AddToolMessage(pascal->MainSource(), error, QStringLiteral("Error"), 0, 0);
    }
}

// Puts the chosen files into the project's list first, then into the main source's uses clause,
// and marks and saves the project last. A cancelled dialog changes nothing.
void addToProject()
{
    const IPtr<IOTAProject> project = activeProject();
    if (!haveProject(project)) return;
    auto* config = dynamic_cast<TConfigurableProject*>(project.get());
    if (!config) return;
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Add to Project");
    dlg.Filter = QStringLiteral("Pascal units (*.pas)|*.pas|All files|*");
    dlg.InitialDir = QFileInfo(project->GetFileName()).absolutePath();
    dlg.AllowMultiSelect = true;
    if (!dlg.Execute()) return;
    QStringList files = dlg.Files.isEmpty() ? QStringList{dlg.FileName} : dlg.Files;
    // The checks below compare paths as text, so the chosen files are brought to one absolute form
    // first.
    for (QString& f : files) f = QFileInfo(f).absoluteFilePath();
    // Files a container creator places go in with their entry; the others
    // as plain project files.
    const QStringList placed = projectAddFiles(config, files);
    // The project's list is read again for each file. One that is already there, in whatever
    // letter case, is not added a second time, but it still goes on to updateProjectSource.
    for (const QString& f : files)
        if (!placed.contains(f, Qt::CaseInsensitive) && !config->GetProjectFileList().contains(f, Qt::CaseInsensitive))
            config->AddFile(f);
    updateProjectSource(project, files, true);
    project->MarkModified();
    saveProject(project);
}

// Works on the project's own group entries when it has them, else on a TProjectModuleList around
// its file list; a project that offers neither is left alone.
void removeFromProject()
{
    const IPtr<IOTAProject> project = activeProject();
    if (!haveProject(project)) return;
    IPtr<ICustomProjectGroupProject> list = Supports<ICustomProjectGroupProject>(project);
    if (!list)
        if (auto* config = dynamic_cast<TConfigurableProject*>(project.get()))
            list = IPtr<ICustomProjectGroupProject>(new TProjectModuleList(config));
    if (!list) return;
    TRemoveModulesDlg dlg(list, QString());
    if (dlg.Execute() != mrOk) return;
    QStringList files;
    for (int line : dlg.SelectedLines()) files << list->GetModuleFileName(line);
    if (files.isEmpty()) return;
    for (const QString& f : files) list->RemoveItemFromProject(f);
    updateProjectSource(project, files, false);
    project->MarkModified();
    saveProject(project);
}

void projectOptions()
{
    const IPtr<IOTAProject> project = activeProject();
    if (!haveProject(project)) return;
    const auto custom = Supports<ICustomProject>(project);
    if (const IPtr<ICustomProjectOptions> options = custom ? custom->GetOptions() : IPtr<ICustomProjectOptions>())
        options->Edit(QString());
}

// Fills a menu item only when it has neither a click handler nor an action, so a binding made
// earlier by someone else stays. A name the menu does not have is passed over.
void bind(const char* Name, std::function<void()> Command)
{
    if (TMenuItem* item = HostMainMenu()->FindItem(QString::fromLatin1(Name));
        item && !item->OnClick && !item->Action())
        item->OnClick = [Command = std::move(Command)](TComponent*) { Command(); };
}

} // namespace

// Mode goes to the compiler unchanged: the Compile item passes 0, the Build item 1. The result is
// true only when the compiler itself reports success; no project, no compiler for the personality
// and platform, a cancelled compile and an exception all give false.
bool compileActiveProject(int Mode)
{
    const IPtr<IOTAProject> project = activeProject();
    if (!haveProject(project)) return false;
    const auto custom = Supports<ICustomProject>(project);
    const QString personality = custom ? custom->GetPersonality() : QString();
    const QString platform = project->GetCurrentPlatform();
    MessageView().ShowMessageView(0);
    const IPtr<ICompiler> compiler = ::Compiler(personality, platform);
    if (!compiler) return false;
    const IPtr<IInterface> self(project.get());
    // True means that the compile is to be cancelled. The compiler has not been touched by then,
    // and afterCompile is not called on this path.
    if (beforeCompile(self, false)) {
        MessageView().AddTitleMessage(
            QStringLiteral("The compile of %1 was cancelled.").arg(QFileInfo(project->GetFileName()).fileName()));
        return false;
    }
    compiler->SetPlatformSettings(platform);
    bool ok = false;
    // The exception is caught here so that afterCompile still follows the beforeCompile above; ok
    // is then still false.
    try {
        ok = compiler->Compile(self, Mode);
    } catch (const std::exception& e) {
        MessageView().AddToolMessage(project->GetFileName(), QString::fromUtf8(e.what()), QStringLiteral("Fatal"), 0,
                                     0);
    }
    afterCompile(ok, false);
    return ok;
}

RegistrationHandle installProjectSourceUpdater()
{
    return addCreatedModuleSink([](const CreatedModule& Module, const IPtr<IOTACreator>&) {
        // A module without an owning project or without an implementation file has nothing to
        // enter in a uses clause.
        if (Module.ownerFile.isEmpty() || !Module.hasImpl) return;
        for (const IPtr<IOTAProject>& p : openProjects())
            if (QFileInfo(p->GetFileName()) == QFileInfo(Module.ownerFile)) {
                updateProjectSource(p, {QFileInfo(Module.implFileName).absoluteFilePath()}, true, Module.formName);
                return;
            }
    });
}

void installProjectCommands()
{
    bind("ProjectAddItem", addToProject);
    bind("ProjectRemoveItem", removeFromProject);
    bind("ProjectOptionsItem", projectOptions);
    bind("ProjectCompileItem", [] { compileActiveProject(0); });
    bind("ProjectBuildItem", [] { compileActiveProject(1); });
}

} // namespace kx
