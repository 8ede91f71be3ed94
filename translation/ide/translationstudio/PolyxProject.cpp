// The translation tools' routines over the IDE's projects and open files.
#include "translationstudio/PolyxProject.h"

#include "hostcore/MessageView.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Menus.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

// Finds, activates, builds, reloads and closes projects through the host's services, and reads
// source text from open editors or disk. Lookups by name go through PolyxSameFileName, and project
// lookups cover the main project group alone, so a project outside it counts as not found.
// Building changes the active project; a caller that wants the old one back calls
// SaveActiveProject before and RestoreActiveProject after. This flag is true just while
// CompileProject runs.
bool ForceORCGeneration = false;

namespace {

QString gSavedActiveProject;
// A QPointer becomes null by itself when the menu item is destroyed, so a rebuilt menu leads to a
// new search and not to a dangling pointer.
QPointer<TMenuItem> gSaveAllItem;

constexpr qint64 cSourceBlock = 20480;

// Returns a list of its own, so callers can loop over it while the group changes. Without services
// or a group it is empty.
QList<IPtr<IOTAProject>> groupProjects()
{
    QList<IPtr<IOTAProject>> list;
    const IPtr<IOTAModuleServices> ms = kx::hostModuleServices();
    const IPtr<IOTAProjectGroup> group = ms ? ms->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    if (!group) return list;
    for (int i = 0; i < group->GetProjectCount(); ++i)
        if (IPtr<IOTAProject> p = group->GetProject(i)) list.append(p);
    return list;
}

} // namespace

// Case counts in the path and base name but not in the extension: /a/App.TXT equals /a/App.txt,
// while /a/app.txt does not. Separators are normalized first.
bool PolyxSameFileName(const QString& A, const QString& B)
{
    const QString a = kx::normalizeSeparators(A), b = kx::normalizeSeparators(B);
    const QString ea = ExtractFileExt(a), eb = ExtractFileExt(b);
    return a.size() == b.size() && a.left(a.size() - ea.size()) == b.left(b.size() - eb.size())
           && ea.compare(eb, Qt::CaseInsensitive) == 0;
}

IPtr<IOTAProject> ProjectFromName(const QString& Name)
{
    if (Name.isEmpty()) return {};
    for (const IPtr<IOTAProject>& p : groupProjects())
        if (PolyxSameFileName(p->GetFileName(), Name)) return p;
    return {};
}

bool GetOTAProject(const QString& Name, IPtr<IOTAProject>& Project)
{
    Project = ProjectFromName(Name);
    return bool(Project);
}

bool GetOTAProjectGroup(IPtr<IOTAProjectGroup>& Group)
{
    const IPtr<IOTAModuleServices> ms = Supports<IOTAModuleServices>(KestrixIDEServices());
    Group = ms ? ms->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    return bool(Group);
}

bool ActivateProject(const QString& Name)
{
    const IPtr<IOTAProject> p = ProjectFromName(Name);
    if (!p) return false;
    // The services and the group need no null test, because ProjectFromName found the project
    // through them.
    kx::hostModuleServices()->MainProjectGroup()->SetActiveProject(p);
    return true;
}

QString ActiveProjectName()
{
    const IPtr<IOTAModuleServices> ms = kx::hostModuleServices();
    const IPtr<IOTAProject> p = ms ? ms->GetActiveProject() : IPtr<IOTAProject>();
    return p ? p->GetFileName() : QString();
}

QString SaveActiveProject()
{
    gSavedActiveProject = ActiveProjectName();
    return gSavedActiveProject;
}

// Uses up the saved name, so a second call activates nothing. A project that has left the group in
// the meantime is passed over silently.
void RestoreActiveProject()
{
    if (!gSavedActiveProject.isEmpty()) ActivateProject(gSavedActiveProject);
    gSavedActiveProject.clear();
    gSaveAllItem = nullptr;
}

bool CompileProject(const QString& Name, bool Make)
{
    // Its destructor resets both settings on every way out, including the early return and an
    // exception from the build. Background compiling is switched on then, whatever it was before.
    struct Restore {
        ~Restore()
        {
            ForceORCGeneration = false;
            kx::setBackgroundCompiling(true);
        }
    } restore;
    ForceORCGeneration = true;
    kx::setBackgroundCompiling(false);
    IPtr<IOTAProject> project;
    if (!ActivateProject(Name) || !GetOTAProject(Name, project)) return false;
    if (const auto builder = Supports<IOTAProjectBuilder>(project))
        return builder->BuildProject(Make ? cmOTAMake : cmOTABuild, false);
    // A project without a builder interface counts as a success, though nothing is built.
    return true;
}

// Unsaved text in an open editor wins over the file. A file that does not exist gives an empty
// result, whereas one that cannot be opened or read throws.
QByteArray GetSourceBuffer(const QString& FileName)
{
    QByteArray result;
    for (const IPtr<TEditBuffer>& buffer : kx::openEditors()) {
        if (!PolyxSameFileName(buffer->GetFileName(), FileName)) continue;
        const IPtr<IOTAEditReader> reader = buffer->CreateReader();
        for (qsizetype pos = 0;;) {
            const QString block = reader->GetText(pos, cSourceBlock);
            result += block.toUtf8();
            pos += block.size();
            // A short block marks the end. A text of 50000 units arrives as 20480, 20480 and 9040;
            // one of exactly 20480 needs a second, empty block to finish.
            if (block.size() < cSourceBlock) break;
        }
        return result;
    }
    if (!QFileInfo::exists(FileName)) return result;
    // Reading needs no write permission here, so a read-only file keeps
    // its mode.
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Format(QStringLiteral("Cannot open file \"%s\". %s"), {FileName, file.errorString()}));
    for (;;) {
        const QByteArray block = file.read(cSourceBlock);
        // read gives a null array at the end of the file as well as on failure, so the error state
        // has to tell them apart.
        if (block.isNull() && file.error() != QFileDevice::NoError)
            throw EStreamError(Format(QStringLiteral("Cannot read file \"%s\". %s"), {FileName, file.errorString()}));
        result += block;
        if (block.size() < cSourceBlock) break;
    }
    return result;
}

void RemoveProjFromPM(const QString& Name)
{
    if (const IPtr<IOTAProject> p = ProjectFromName(Name)) kx::closeProject(p);
}

bool ProjectExistsInProjectGroup(const QString& Name) { return bool(ProjectFromName(Name)); }

IPtr<TDocumentModule> PolyxFindModule(const QString& Name)
{
    for (const IPtr<TDocumentModule>& m : kx::openModules())
        if (PolyxSameFileName(m->FileName(), Name)) return m;
    return {};
}

void ReloadFile(const QString& Name)
{
    if (const IPtr<TDocumentModule> m = PolyxFindModule(Name)) m->ReloadFile();
}

void ReloadIDEFiles()
{
    for (const IPtr<TDocumentModule>& m : kx::openModules()) {
        try {
            if (m->CheckFileDate()) m->ReloadFile();
        } catch (const Exception& e) {
            // A file that fails to reload is reported and the loop goes on, so one bad file does
            // not keep the others stale.
            kx::MessageView().AddTitleMessage(e.Message());
        }
    }
}

bool PolyxSaveModifiedModules() { return kx::saveAllModules(); }

bool CloseAll() { return kx::closeAllModules(); }

bool IsSaveAllEnabled()
{
    // The search runs only while no item is cached; RestoreActiveProject and finalization drop the
    // cached one.
    if (!gSaveAllItem) {
        const auto services = Supports<INTAServices>(KestrixIDEServices());
        TMenuItem* file = services ? services->FindMenuItem(QStringLiteral("FileMenu")) : nullptr;
        for (int i = 0; file && i < file->Count(); ++i)
            if (file->Items(i)->Name().compare(QLatin1String("FileSaveAllItem"), Qt::CaseInsensitive) == 0)
                gSaveAllItem = file->Items(i); // the last of the name
    }
    if (!gSaveAllItem) return false;
    TAction* action = gSaveAllItem->Action();
    if (!action) return gSaveAllItem->Enabled();
    // Update lets the action work out its state now; without it Enabled could be the state from an
    // earlier update.
    action->Update();
    return action->Enabled();
}

void PolyxProject::finalization()
{
    gSavedActiveProject.clear();
    gSaveAllItem = nullptr;
}
