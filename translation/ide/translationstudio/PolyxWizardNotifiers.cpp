// The localized-project wizard's objects at the IDE: the gallery wizard
// base, the module and IDE notifiers and the record of module notifiers.
#include "translationstudio/PolyxWizardNotifiers.h"

#include "translationstudio/PolyxLocalizedProjectWizardForm.h"
#include "translationstudio/PolyxOpts.h"
#include "translationstudio/PolyxProject.h"

#include "PolyxStudioLog.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "translationkernel/PolyxOTA.h"

#include <QCheckBox>

// Keeps project options and module notifiers in step with what the IDE opens, renames, closes and
// compiles. The TPolyxLocalizedProjectWizard constructor catches up with the projects already open
// and then registers the IDE notifier, whose FileNotification maintains the options entries and
// attaches module notifiers. A module notifier follows its file through renames until Destroyed
// drops its entries. gNotifierInfoList records the attached notifiers, so that finalization can
// detach those left over. Around a compile, the IDE notifier calls the project handler's
// BeginORCCompile and EndORCCompile.
std::function<bool(bool Force)> PolyxHasLocalizedProjects;

namespace {

TNotifierInfoList* gNotifierInfoList = nullptr;

// Files that never get options: project groups, batch files and to-do lists.
bool wizardSkipsFile(const QString& FileName, bool WithTodo)
{
    const QString ext = ExtractFileExt(FileName).toLower();
    // To-do lists are skipped for file notifications, which pass true; the constructor's walk over
    // the project group passes false.
    return ext == QStringLiteral(".kpg") || ext == QStringLiteral(".bat")
           || (WithTodo && ext == QStringLiteral(".todo"));
}

// The open project of that file name as a module that takes notifiers.
IPtr<IOTAModule> openModuleWithNotifiers(const QString& FileName)
{
    return Supports<IOTAModule>(ProjectFromName(FileName));
}

// Adds an options entry for the file unless the list has one.
void addOptionsEntry(const QString& FileName)
{
    if (!PolyxOptionsList) return;
    auto options = std::make_unique<TPolyxOptions>(FileName);
    int index = -1;
    PolyxOptionsList->Add(options, index); // a refused entry is freed here
}

void deleteOptionsEntry(const QString& FileName)
{
    if (PolyxOptionsList) PolyxOptionsList->Delete(FileName);
}

} // namespace

// ---- the notifier record ----------------------------------------------------------

TNotifierInfoList::~TNotifierInfoList()
{
    // Each record leaves the list before its notifier is removed, so a call back into the list
    // meanwhile cannot meet the same record again.
    while (!FItems.empty()) {
        const std::unique_ptr<TNotifierInfo> info = std::move(FItems.front());
        FItems.erase(FItems.begin());
        RemoveModuleNotifier(info->Index, info->FileName, info->Module);
    }
}

void TNotifierInfoList::Add(int AIndex, const QString& AFileName, IOTAModule* AModule)
{
    FItems.push_back(std::make_unique<TNotifierInfo>(AIndex, AFileName, AModule));
}

int TNotifierInfoList::IndexOf(int Index) const
{
    // Index is the number the module gave out in AddNotifier, while the result is a position in
    // this list: a notifier numbered 3 in the first record gives 0.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->Index == Index) return int(i);
    return -1;
}

int TNotifierInfoList::IndexOf(const QString& AFileName) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (PolyxSameFileName(FItems[i]->FileName, AFileName)) return int(i);
    return -1;
}

void TNotifierInfoList::Delete(int Index)
{
    // Expects a position from IndexOf, not a notifier number, and ignores one out of range. Only
    // the record goes; detaching is the work of RemoveModuleNotifier.
    if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

void TNotifierInfoList::ModuleRenamed(const QString& OldName, const QString& NewName)
{
    const int i = IndexOf(OldName);
    if (i >= 0) FItems[size_t(i)]->FileName = NewName;
}

TNotifierInfoList* PolyxNotifierInfoList() { return gNotifierInfoList; }

// Uses Module if it is given and otherwise looks for an open project of that name; without either
// nothing happens. Exceptions end here, since the call also runs from the destructor of
// TNotifierInfoList.
void RemoveModuleNotifier(int Index, const QString& FileName, IOTAModule* Module)
{
    if (Index < 0) return;
    try {
        if (Module) Module->RemoveNotifier(Index);
        else if (const auto module = openModuleWithNotifiers(FileName)) module->RemoveNotifier(Index);
    } catch (...) {
        qCWarning(lcTranslationStudio, "Removing a module notifier failed: %s", qUtf8Printable(currentExceptionText()));
        // The module may be going; nothing is left to detach then.
    }
}

bool AttachModuleNotifier(const QString& FileName)
{
    // Keeps it at one notifier per file: a recorded name counts as attached, however often the
    // file is reported.
    if (gNotifierInfoList && gNotifierInfoList->IndexOf(FileName) >= 0) return true;
    const auto module = openModuleWithNotifiers(FileName);
    if (!module) return false;
    IPtr<TIOTAModuleNotifier> notifier(new TIOTAModuleNotifier(FileName));
    // The number is also kept in the notifier itself, because Destroyed needs it to detach.
    notifier->FIndex = module->AddNotifier(IPtr<IOTAModuleNotifier>(notifier.get()));
    if (gNotifierInfoList) gNotifierInfoList->Add(notifier->FIndex, FileName, module.get());
    return true;
}

// ---- the module notifier ----------------------------------------------------------

void TIOTAModuleNotifier::AfterSave()
{
    if (!PolyxFileTypes) return;
    for (int i = 0; i < PolyxFileTypes->Count(); ++i)
        if (const auto type = PolyxFileTypes->GetPolyxFileType(i))
            if (const auto updater = type->GetUpdater()) updater->AfterSave(FileName);
}

void TIOTAModuleNotifier::ModuleRenamed(const QString& NewName)
{
    if (PolyxOptionsList) PolyxOptionsList->ModuleRenamed(FileName, NewName);
    if (gNotifierInfoList) gNotifierInfoList->ModuleRenamed(FileName, NewName);
    // Changes last, since both lists above are searched by the old name.
    FileName = NewName;
}

void TIOTAModuleNotifier::Destroyed()
{
    // Done before the record is looked up, so the options go even if no record exists.
    deleteOptionsEntry(FileName);
    if (!gNotifierInfoList) return;
    const int i = gNotifierInfoList->IndexOf(FileName);
    if (i < 0) return;
    // The module is going and drops its notifiers itself: only an open
    // module of that name is asked.
    RemoveModuleNotifier(FIndex, FileName);
    gNotifierInfoList->Delete(i);
}

// ---- the IDE notifier -------------------------------------------------------------

void TIOTAIDENotifier50::FileNotification(TOTAFileNotification NotifyCode, const QString& FileName, bool& Cancel)
{
    Q_UNUSED(Cancel);
    if (FileName.isEmpty() || wizardSkipsFile(FileName, true)) return;
    switch (NotifyCode) {
    case ofnFileOpening:
        addOptionsEntry(FileName);
        // The name is remembered so that the next change of the active project can drop the
        // options entry just added.
        if (ExtractFileExt(FileName).compare(QStringLiteral(".kpxproj"), Qt::CaseInsensitive) == 0)
            FKpxProjectFileName = FileName;
        return;
    case ofnFileClosing: deleteOptionsEntry(FileName); return;
    case ofnActiveProjectChanged:
        // Drops the options of the resource project opened last, once, as the name is then
        // cleared. The case falls through, so the newly active project gets its own entry and
        // notifier; if it is the same file, its entry is made anew.
        if (!FKpxProjectFileName.isEmpty()) {
            deleteOptionsEntry(FKpxProjectFileName);
            FKpxProjectFileName.clear();
        }
        [[fallthrough]];
    case ofnFileOpened:
        addOptionsEntry(FileName);
        // A name that is neither an open project nor a known module keeps the entry added above.
        if (ProjectFromName(FileName)) AttachModuleNotifier(FileName);
        else if (PolyxFindModule(FileName))
            // A file that is no project keeps no options; its module takes
            // no notifiers in this host.
            deleteOptionsEntry(FileName);
        return;
    default: return;
    }
}

void TIOTAIDENotifier50::BeforeCompile(const IPtr<IInterface>& Project, bool IsCodeInsight, bool& Cancel)
{
    Q_UNUSED(Cancel);
    // Reset before the early returns, so AfterCompile cannot end a compile on a handler left from
    // an earlier one.
    FProjectHandler = nullptr;
    FProject = nullptr;
    if (IsCodeInsight) return;
    // An unset PolyxHasLocalizedProjects counts as no localized projects; ForceORCGeneration lets
    // the compile through regardless.
    const bool localized = PolyxHasLocalizedProjects && PolyxHasLocalizedProjects(false);
    if (!localized && !ForceORCGeneration) return;
    const auto compiled = Supports<IOTAProject>(Project);
    if (!compiled) return;
    // Looked up again by name, so the handler gets the object that ProjectFromName returns, not
    // the interface passed in.
    FProject = ProjectFromName(compiled->GetFileName());
    if (!FProject) return;
    FProjectHandler = FindProjectHandler(FProject, false);
    if (FProjectHandler) FProjectHandler->BeginORCCompile(FProject);
}

void TIOTAIDENotifier50::AfterCompile(bool Succeeded, bool IsCodeInsight)
{
    Q_UNUSED(Succeeded);
    if (IsCodeInsight) return;
    // Runs after a failed compile too, so that what BeginORCCompile started is ended either way.
    if (FProjectHandler) FProjectHandler->EndORCCompile(FProject);
    FProjectHandler = nullptr;
    FProject = nullptr;
}

// ---- the gallery wizard base ------------------------------------------------------

TPolyxLocalizedProjectWizard::TPolyxLocalizedProjectWizard()
{
    const auto services = Supports<IOTAModuleServices>(KestrixIDEServices());
    const auto group = services ? services->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    // Projects opened earlier sent this wizard no notification, so they are taken up here. Only
    // those supporting IOrnithProject get options, but all that pass the file checks get a module
    // notifier.
    for (int i = 0; group && i < group->GetProjectCount(); ++i) {
        const IPtr<IOTAProject> project = group->GetProject(i);
        const QString file = project ? project->GetFileName() : QString();
        if (file.isEmpty() || wizardSkipsFile(file, false) || !ProjectFromName(file)) continue;
        if (Supports<IOrnithProject>(project)) addOptionsEntry(file);
        AttachModuleNotifier(file);
    }
    if (const auto ota = Supports<IOTAServices>(KestrixIDEServices()))
        FIOTAIDENotifier50Index = ota->AddNotifier(IPtr<IOTAIDENotifier>(new TIOTAIDENotifier50));
}

TPolyxLocalizedProjectWizard::~TPolyxLocalizedProjectWizard() { RemoveNotifier(); }

HResult TPolyxLocalizedProjectWizard::QueryInterface(const TGUID& iid, void** obj)
{
    // The repository interface is offered only while a suitable project is open, so the same query
    // can give different answers over time. As COM expects, the out pointer is null on failure.
    if (iid == IOTARepositoryWizard::IID && !ProjectExists()) {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    return ::kx::detail::queryChains<TPolyxLocalizedProjectWizard, IOTAProjectWizard, IOTARepositoryWizard80>(this, iid,
                                                                                                              obj);
}

bool TPolyxLocalizedProjectWizard::ProjectExists()
{
    const auto services = Supports<IOTAModuleServices>(KestrixIDEServices());
    const auto group = services ? services->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    // Without a project group the loop does not run and the answer is false; the first suitable
    // project ends the walk.
    for (int i = 0; group && i < group->GetProjectCount(); ++i) {
        const IPtr<IOTAProject> project = group->GetProject(i);
        if (project && Supports<ICustomProjectGroupProject>(project)
            && IsValidProject(ProjectType(project->GetFileName())))
            return true;
    }
    return false;
}

void TPolyxLocalizedProjectWizard::DoAction(TfrmLocalizedProjectWizard* Sender)
{
    Sender->ProcessRequest(Sender->cbStats->isChecked(), Sender->cbSkipNotFoundDRCs->isChecked());
}

void TPolyxLocalizedProjectWizard::RemoveNotifier()
{
    // The value -1 means that no notifier is registered. It is set again after the removal, so the
    // destructor may call this after an earlier explicit call.
    if (FIOTAIDENotifier50Index == -1) return;
    if (const auto ota = Supports<IOTAServices>(KestrixIDEServices())) ota->RemoveNotifier(FIOTAIDENotifier50Index);
    FIOTAIDENotifier50Index = -1;
}

namespace PolyxWizardNotifiers {
void initialization()
{
    if (!gNotifierInfoList) gNotifierInfoList = new TNotifierInfoList;
}
void finalization()
{
    // The global is null before the destructor runs, so a module notifier whose Destroyed is
    // called meanwhile finds no list and leaves it alone.
    delete std::exchange(gNotifierInfoList, nullptr);
    PolyxHasLocalizedProjects = nullptr;
}
} // namespace PolyxWizardNotifiers
