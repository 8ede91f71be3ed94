// The File menu of the host's main window (FileCommands.h).
#include "FileCommands.h"

#include "hostcore/HostEvents.h"
#include "hostcore/MessageView.h"
#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/ComponentRoot.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/FileDoors.h"
#include "hostdesign/FileOpenHandlers.h"
#include "hostdesign/MSBuild.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/NewItemsDialog.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PersonalityTraits.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectStorage.h"
#include "loom/Actions.h"
#include "loom/Dialogs.h"
#include "loom/Menus.h"
#include "ornithhostcore/ProjectTraits.h"
#include "rtl/Exceptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QSaveFile>

namespace {

// Opens, saves and closes projects, forms and modules, and hangs those actions on the items of the
// main menu. Every open goes through OpenFileAsPerson, which picks a route by the kind of file and
// afterwards notes the file and refills Reopen. A group file leads back to openProjectFile once
// for each member. The Reopen item is kept in one static pointer, set by InstallFileCommands and
// read by each later open. Files that cannot be opened or created are reported by exceptions.
bool isProjectFile(const QFileInfo& Info)
{
    const QString ext = Info.suffix().toLower();
    // App.oproj counts as a project. All.groupproj ends in proj as well, so it has to be ruled out
    // by name.
    return ext.endsWith(QLatin1String("proj")) && ext != QLatin1String("groupproj");
}

bool isGroupFile(const QFileInfo& Info)
{
    return Info.suffix().compare(QLatin1String("groupproj"), Qt::CaseInsensitive) == 0;
}

// Whether the personality's file associations take the file's extension.
bool personalityTakes(const QString& Personality, const QFileInfo& Info)
{
    const auto services = PersonalityServices();
    const auto association = Supports<IFileAssociationTrait>(
        services ? services->GetTrait(Personality, IFileAssociationTrait::IID) : IPtr<IInterface>());
    // A personality without this trait claims no file.
    if (!association) return false;
    QStringList extensions;
    association->GetExtensions(extensions);
    // Extensions are compared with and without the dot, so a personality may list either .oproj or
    // oproj.
    const QString ext = QLatin1Char('.') + Info.suffix();
    for (const QString& e : extensions)
        if (e.compare(ext, Qt::CaseInsensitive) == 0 || e.compare(Info.suffix(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The project of the file, as the personality that keeps it opens it: the
// personality the file names, else those whose file associations take its
// extension; the host's own reading when none of them opens it.
IPtr<IOTAProject> readProject(const QString& FileName)
{
    // The document is read once and handed to each personality that is tried.
    const TProjectDocument doc = MSBuildLoadProjectDocument(FileName);
    const auto services = PersonalityServices();
    QStringList personalities;
    // The personality named in the file goes first, without a look at its file associations. The
    // loop below skips it, whatever its letter case, so it is not asked twice.
    if (const QString named = doc.Root().GetProperty(QStringLiteral("Personality")); !named.isEmpty())
        personalities << named;
    if (services)
        for (const QString& p : services->Personalities())
            if (!personalities.contains(p, Qt::CaseInsensitive) && personalityTakes(p, QFileInfo(FileName)))
                personalities << p;
    // The order of the list is the order of precedence. A personality without the creation trait,
    // or one that returns no project, passes the file on to the next.
    for (const QString& personality : personalities) {
        const auto trait = Supports<IProjectCreationTrait>(
            services ? services->GetTrait(personality, IProjectCreationTrait::IID) : IPtr<IInterface>());
        if (!trait) continue;
        if (const auto project = Supports<IOTAProject>(trait->OpenProject(FileName, doc, QString(), QString())))
            return project;
    }
    return kx::loadProjectFile(FileName);
}

void openProjectFile(const QString& FileName)
{
    // QFileInfo compares the location rather than the spelling, so a project already open under
    // another form of its path is found. It is then made active instead of being opened a second
    // time.
    for (const IPtr<IOTAProject>& p : kx::openProjects())
        if (QFileInfo(p->GetFileName()) == QFileInfo(FileName)) {
            kx::hostModuleServices()->MainProjectGroup()->SetActiveProject(p);
            return;
        }
    const IPtr<IOTAProject> project = readProject(FileName);
    // Raising here also ends the loop of openGroupFile: the members before this one stay open and
    // those after it are not tried.
    if (!project) throw EFOpenError(QStringLiteral("Cannot open project \"%1\".").arg(FileName));
    kx::openProject(project);
}

// A project group file: the projects its "Projects" items name, relative
// to the group's folder; the last becomes the active one.
void openGroupFile(const QString& FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, f.errorString()));
    // The file's folder is passed along because the member paths are relative to it, not to the
    // working directory.
    for (const QString& project : kx::projectGroupMembers(f.readAll(), QFileInfo(FileName).absolutePath()))
        openProjectFile(project);
}

QString openFilter()
{
    // A filter is a run of label and pattern pairs joined by bars. An empty part would shift the
    // pairs after it, so the loop drops empty ones.
    QStringList parts{QStringLiteral("Projects (*.oproj;*.cvproj;*.groupproj)|*.oproj;*.cvproj;*.groupproj")};
    for (const QString& f : kx::fileOpenFilters(false))
        if (!f.isEmpty()) parts << f;
    parts << QStringLiteral("All files (*)|*");
    return parts.join(QLatin1Char('|'));
}

void fillReopen(TMenuItem* Reopen)
{
    // The submenu is built anew each time, so its order is that of reopenFiles() and no old entry
    // remains.
    Reopen->Clear();
    for (const QString& file : kx::reopenFiles()) {
        auto* item = new TMenuItem(Reopen);
        item->SetCaption(file);
        item->OnClick = [file](TComponent*) { kx::OpenFileAsPerson(file); };
        Reopen->Add(item);
    }
    Reopen->SetEnabled(Reopen->Count() > 0);
}

// The QPointer turns null when the menu item is destroyed. An open then skips the refill, and a
// later InstallFileCommands may insert a new item.
QPointer<TMenuItem>& reopenItem()
{
    static QPointer<TMenuItem> item;
    return item;
}

// The module in front, else null.
IPtr<TDocumentModule> frontModule() { return kx::currentModule(); }

// Saves one thing only, the first found of the designed form, the module in front and the active
// project. The project is reached only with neither of the others there, and is written only if it
// has unsaved changes.
void saveFront()
{
    // A form in its designer in front: what the designer holds.
    kx::takeDesignedForms();
    if (const IPtr<TDocumentModule> form = kx::designedFormModule(ActiveRoot())) {
        form->Save(false, false);
        return;
    }
    if (const IPtr<TDocumentModule> module = frontModule()) {
        module->Save(false, false);
        return;
    }
    const IPtr<IOTAProject> active = kx::hostModuleServices()->GetActiveProject();
    if (active && kx::projectUnsaved(active)) kx::saveProject(active);
}

void saveFrontAs()
{
    const IPtr<TDocumentModule> module = frontModule();
    if (!module) return;
    TSaveDialog dialog;
    dialog.FileName = module->FileName();
    dialog.InitialDir = QFileInfo(module->FileName()).absolutePath();
    if (!dialog.Execute()) return;
    const QString target = QFileInfo(dialog.FileName).absoluteFilePath();
    // Choosing the module's own path is a plain save. The steps below would rename the file to
    // itself in its project and close the module for nothing.
    if (target == QFileInfo(module->FileName()).absoluteFilePath()) {
        module->Save(false, true);
        return;
    }
    // QSaveFile writes to a temporary file and puts it in place of the target on commit, so a
    // failed write leaves an existing target as it was.
    QSaveFile out(target);
    const QByteArray bytes = module->Buffer()->Text().toUtf8();
    // The order of the tests matters: writing needs the open file, and commit must not run after a
    // short write.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(target, out.errorString()));
    // The name is copied before closeModule, since the project lookup and the closing both need
    // the old path.
    const QString old = module->FileName();
    // The project that listed the module lists it under its new name.
    for (const IPtr<IOTAProject>& p : kx::openProjects())
        if (auto* project = dynamic_cast<TConfigurableProject*>(p.get()))
            for (const QString& f : project->GetProjectFileList())
                if (QFileInfo(f) == QFileInfo(old)) project->RenameFile(f, target);
    // The module is not renamed in place: the old one is closed and the target opened. This has to
    // come after the commit, because until then the edited text may exist only in the old module's
    // buffer.
    kx::closeModule(old);
    kx::showModule(target);
    kx::noteOpenedFile(target);
}

void closeRoots() { kx::closeDesignedForms(); }

// An item the menu does not have is passed over in silence. One that exists has its previous click
// handler replaced.
void onClick(const QString& Name, std::function<void()> Handler)
{
    if (TMenuItem* item = kx::HostMainMenu()->FindItem(Name))
        item->OnClick = [Handler = std::move(Handler)](TComponent*) { Handler(); };
}

} // namespace

namespace kx {

void OpenFileAsPerson(const QString& FileName)
{
    const QFileInfo info(FileName);
    if (!info.exists()) throw EFOpenError(QStringLiteral("File \"%1\" not found.").arg(FileName));
    // The absolute path is what gets noted for Reopen, so the entry still works when the working
    // directory has changed.
    const QString file = info.absoluteFilePath();
    // The first route that fits wins: group, project, designer for the extension, then the
    // registered handlers. Only a file that no handler took is shown as a plain module.
    if (isGroupFile(info)) openGroupFile(file);
    else if (isProjectFile(info)) openProjectFile(file);
    else if (const IPtr<IComponentDesigner> designer = Designers()->FindByExtension(info.suffix()))
        openFormInDesigner(designer, file);
    else if (!openFileWithHandlers(file, true)) showModule(file);
    // Reached only if nothing above raised, so a file that failed to open is not added to the
    // list.
    noteOpenedFile(file);
    if (reopenItem()) fillReopen(reopenItem());
}

void CloseFileCommandRoots() { closeRoots(); }

void InstallFileCommands()
{
    TMainMenu* menu = HostMainMenu();
    if (!menu) return;
    onClick(QStringLiteral("FileNewItem"), [] { runNewItemsDialog(); });
    onClick(QStringLiteral("FileOpenItem"), [] {
        TOpenDialog dialog;
        dialog.Title = QStringLiteral("Open");
        dialog.Filter = openFilter();
        dialog.InitialDir = StartupDirectory();
        if (dialog.Execute()) OpenFileAsPerson(dialog.FileName);
    });
    onClick(QStringLiteral("FileSaveItem"), [] { saveFront(); });
    onClick(QStringLiteral("FileSaveAsItem"), [] { saveFrontAs(); });
    onClick(QStringLiteral("FileCloseItem"), [] {
        if (const IPtr<TDocumentModule> module = frontModule()) closeModuleAsking(module);
    });
    onClick(QStringLiteral("FileCloseAllItem"), [] {
        // The designers close only after the modules were allowed to. If the user cancels, they
        // stay open too.
        if (closeAllAsking()) closeRoots();
    });
    onClick(QStringLiteral("FileExitItem"), [] {
        if (!closeAllAsking()) return;
        closeRoots();
        // The first visible main window is closed, which gives it its own close handling. The
        // application is told to quit directly only when there is no such window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<QMainWindow*>(w); window && window->isVisible()) {
                window->close();
                return;
            }
        QCoreApplication::quit();
    });
    // Save All writes every modified module and unsaved project, and is
    // enabled only while there is one (its action's update asks).
    if (TMenuItem* saveAll = menu->FindItem(QStringLiteral("FileSaveAllItem")); saveAll && !saveAll->Action()) {
        // The menu item owns the action. The test for an existing action keeps a second install
        // from making another.
        auto* action = new TAction(saveAll);
        action->SetName(QStringLiteral("FileSaveAllCommand"));
        action->SetCaption(saveAll->Caption());
        action->OnUpdate = [action](TComponent*) { action->SetEnabled(anythingUnsaved()); };
        // A failed save ends up as a line in the message view, not as an exception.
        action->OnExecute = [](TComponent*) {
            if (!kx::saveAll())
                MessageView().AddTitleMessage(QStringLiteral("Not every modified file could be saved."));
        };
        if (TActionList* list = HostActionList()) action->SetActionList(list);
        saveAll->SetAction(action);
        // Asks once now, so the item starts out rightly enabled or disabled before any later
        // update.
        action->Update();
    }
    // Reopen, below Open: the files opened, the last first.
    if (TMenuItem* open = menu->FindItem(QStringLiteral("FileOpenItem")); open && open->Parent() && !reopenItem()) {
        auto* reopen = new TMenuItem(open->Parent());
        reopen->SetName(QStringLiteral("FileReopenItem"));
        reopen->SetCaption(QStringLiteral("&Reopen"));
        // With Open at index 1, Reopen goes in at 2, directly below it.
        open->Parent()->Insert(open->MenuIndex() + 1, reopen);
        reopenItem() = reopen;
        // Filled at once, so files already on the list are offered before anything is opened in
        // this session.
        fillReopen(reopen);
    }
}

} // namespace kx
