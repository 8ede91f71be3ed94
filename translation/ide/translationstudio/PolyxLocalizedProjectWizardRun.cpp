// The localized-project wizard's run: ResDLLWizardExec with its save-first
// rules, the processing after OK (ProcessRequest, RunUpdaters and their
// steps), the update command object and the unit's start and end.
#include "translationstudio/PolyxResDLLWizard.h"

#include "translationstudio/PolyxOpts.h"
#include "translationstudio/PolyxProjContainer.h"
#include "translationstudio/PolyxProject.h"
#include "translationstudio/PolyxTranslatorManager.h"
#include "translationstudio/PolyxWizardNotifiers.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxControls.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxStats.h"
#include "translationkernel/PolyxTiming.h"
#include "translationkernel/PolyxUtils.h"
#include "translationkernel/PolyxWaitCursor.h"

#include "hostcore/HostEvents.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectModelIntf.h"
#include "hostdesign/ProjectModulesIntf.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Actions.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "rtl/StringList.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Runs the localized-project wizard and keeps the state behind its menu commands. ResDLLWizardExec
// gets files saved, shows the dialog unless the mode is an update, and hands the form to a
// callback. ProcessRequest then takes the enabled project records one by one through RunUpdaters,
// which activates the project, lets TProjectRun build each language's files and project, and
// stores the choices in the project's options. The update command fills the same form from the
// active project and so shares that path. Its object also follows active-project changes to
// rebuild the project container and menus, and gProcessing holds this back while a run switches
// projects.
TfrmLocalizedProjectWizard* frmLocalizedProjectWizard = nullptr;
// Makes the next OnActiveProjectChanged rebuild the container even though the project name is the
// same; RefreshProjContainer sets it around its call.
bool ForceProjectReload = false;

const QString sSaveFilesFirst =
    QStringLiteral("Resource DLL Wizard requires all files to be saved. Save files and proceed?");
const QString sUnableToSaveFiles = QStringLiteral("Unable to save all files.");
const QString sCannotProceedUnsaved = QStringLiteral("Cannot proceed with unsaved files.");
const QString sUnableToActivate = QStringLiteral("Unable to activate project \"%1\".");
const QString sNoLanguagesToUpdate = QStringLiteral("There are no languages to update.");

namespace polyxwizardrun {

const QString sNoHandlerForProject = QStringLiteral("Unable to find handler for project \"%1\".");

// Set while ProcessRequest works through its projects, so that the activations it causes do not
// rebuild the container each time.
bool gProcessing = false;
// Set while OnActiveProjectChanged runs; it blocks nested calls and makes unforced
// HasLocalizedProjects queries answer false.
bool gChecking = false;
IPtr<IPolyxUpdateResDLLExpert> gUpdateExpert;
// The same object that gUpdateExpert holds, under its class type. It owns nothing and has to be
// cleared before that reference is let go.
TPolyxUpdateResDLLExpert* gUpdateExpertObject = nullptr;
const TPolyxLanguageActions* gLanguageActions = nullptr;
kx::RegistrationHandle gStartup;

// Rethrows the exception being handled to find its type, so it may be called only from inside a
// catch block; with no current exception, "throw;" ends the program.
QString exceptionMessage()
{
    try {
        throw;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return currentExceptionText();
    }
}

// A local path of the data's form (either separator) as a native path.
QString nativePath(const QString& path) { return QDir::cleanPath(kx::fromWindowsPath(path)); }

// The path of `path` relative to `base`, in the data's form ("\"); a path
// that is relative already stays as it is.
QString relativePath(const QString& base, const QString& path)
{
    // With base /work/app, the path /work/app/de/Main.ofm becomes de\Main.ofm, and
    // /work/other/x.ofm becomes ..\other\x.ofm. An empty base gives the path back unchanged.
    const QString native = kx::fromWindowsPath(path);
    if (QDir::isRelativePath(native) || base.isEmpty()) return path;
    return kx::toWindowsPath(QDir(nativePath(base)).relativeFilePath(QDir::cleanPath(native)));
}

// The dot takes part in the comparison: ".PAS" matches ".pas", but "pas" does not.
bool sameExt(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Whether the file type serves the (dotted) extension.
bool typeHasExt(const IPtr<IPolyxFileType>& type, const QString& ext)
{
    // A null type or a type without an extension list serves nothing.
    TStringList* exts = type ? type->GetExts() : nullptr;
    for (int i = 0; exts && i < exts->Count(); ++i)
        if (sameExt(exts->Strings(i), ext)) return true;
    return false;
}

// Null entries are left out here, so callers use each type without a check of their own; without a
// type list the result is empty.
QList<IPtr<IPolyxFileType>> fileTypes()
{
    QList<IPtr<IPolyxFileType>> r;
    for (int i = 0; PolyxFileTypes && i < PolyxFileTypes->Count(); ++i)
        if (auto t = PolyxFileTypes->GetPolyxFileType(i)) r.append(t);
    return r;
}

// May give null, so each caller tests the result before using it.
TPolyxOptions* optionsOf(const QString& FileName)
{
    return PolyxOptionsList ? PolyxOptionsList->GetPolyxOptions(FileName) : nullptr;
}

// Active lets the run go on, Failed ends the whole request, and Closed ends just this project's
// run.
enum class TActivation { Active, Failed, Closed };

// Makes the project active and waits until the host says so.  A project
// that is no longer open is reported as well, and told apart from one
// that failed, so that its run can pass it over.
TActivation activateSourceProject(const QString& Name)
{
    // A refused activation is shown to the user at once and stops the clock. Looking the name up
    // again then tells a closed project from one that is open but would not activate.
    if (!ActivateProject(Name)) {
        ShowError(sUnableToActivate.arg(Name));
        if (StopWatch) StopWatch->Stop();
        return ProjectFromName(Name) ? TActivation::Failed : TActivation::Closed;
    }
    // The wait goes by the tick count of the progress window's clock.
    const std::int64_t deadline = TWaitCursor::TickCount() + cActivateProjectTimeout;
    // Events are pumped before each look at the active project, because the host can only finish
    // the switch while they are handled. The name is tested before the deadline, so a switch that
    // completes in the last round still counts.
    for (;;) {
        QCoreApplication::processEvents();
        if (PolyxCompareFileName(ActiveProjectName(), Name) == 0) return TActivation::Active;
        if (TWaitCursor::TickCount() >= deadline) break;
    }
    return ProjectFromName(Name) ? TActivation::Failed : TActivation::Closed;
}

// Saves the open project of that name (options first); a failure raises.
void saveProject(const QString& Name)
{
    const IPtr<IOTAProject> project = ProjectFromName(Name);
    // Document projects go through the host's own save routine; for others the options are saved,
    // and a project that offers none is passed over without an error.
    if (auto* document = dynamic_cast<TDocumentProject*>(project.get())) {
        kx::saveDocumentProject(IPtr<TDocumentProject>(document));
        return;
    }
    if (const auto custom = Supports<ICustomProject>(project))
        if (const auto options = custom->GetOptions()) options->Save();
}

// Tells the project manager that its projects changed.
void refreshProjectManager()
{
    if (const auto pm = kx::hostProjectManager()) {
        // The empty update bracket is itself the signal; nothing is changed between the two calls.
        pm->BeginUpdate();
        pm->EndUpdate();
    }
}

// One project's run: the nested steps share its lists.
class TProjectRun {
public:
    // The project record is held by reference and must outlive this object; the language paths and
    // statistics changed during the run are changed in that record.
    TProjectRun(TProj& Proj, const IPtr<IOTAProject>& Project, const IPtr<IPolyxResDLLProjectHandler>& Handler,
                const IPtr<IPolyxResDLLProjectCreator>& Creator)
        : proj_(Proj), project_(Project), handler_(Handler), creator_(Creator)
    {}

    void UpdateLanguage(TLang& Lang)
    {
        // Collects the files of one language in four passes (project files, ORC file, extra files,
        // misc files), each adding to AllFiles, and then has the creator build the language's
        // project from that list. The language is counted before the work begins, so it counts
        // even if a later step raises.
        ++proj_.FStats.LangCount;
        const QString rootDir = IncludeTrailingPathDelimiter(nativePath(proj_.FBaseDir));
        // The list is emptied at the end only when a project was created, so leftovers of the
        // previous language have to go here.
        AllFiles.clear();
        const QList<IPtr<IPolyxFileType>> types = fileTypes();
        // The list serves both ways: it names the input files, and whatever it holds after Execute
        // is added to AllFiles. A type without an updater adds nothing, and entries are not
        // checked for duplicates.
        const auto runType = [&](const IPtr<IPolyxFileType>& type, TStringList& list) {
            const auto updater = type->GetUpdater();
            if (!updater) return;
            updater->Execute(list, QString(), proj_.FName, rootDir, Lang.FPath, proj_.FStats,
                             Lang.FUpdateMode.compare(sOverwrite, Qt::CaseInsensitive) == 0, proj_.FBaseLang,
                             Lang.FLCID, nullptr, TCallBackFunc());
            for (int i = 0; i < list.Count(); ++i) AllFiles.append(list.Strings(i));
        };
        // The project's own files: each updater collects those of its type.
        for (const auto& type : types) {
            FileList.Clear();
            runType(type, FileList);
        }
        // The ORC file, by the types that serve its extension.
        QString orcFile, orcName;
        // orcFile tells whether there is an ORC file at all, while orcName is what the updaters
        // receive.
        handler_->GetORCFileNames(project_, orcFile, orcName);
        if (!orcFile.isEmpty()) {
            const QString ext = ExtractFileExt(orcName).toUpper();
            for (const auto& type : types)
                if (typeHasExt(type, ext)) {
                    FileList.Clear();
                    FileList.Add(orcName);
                    runType(type, FileList);
                }
        }
        // Extra files, each by the first type that serves it.
        QStringList extra;
        handler_->GetExtraFiles(project_, extra);
        for (const auto& type : types) {
            if (extra.isEmpty()) break;
            FileList.Clear();
            // Goes backwards because takeAt shortens the list. With a.x, b.y, c.x and a type
            // serving ".x", the type gets c.x and a.x, and b.y stays for a later type. Taking a
            // file out is what keeps it from being handled twice.
            for (qsizetype j = extra.size() - 1; j >= 0; --j)
                if (typeHasExt(type, ExtractFileExt(extra[j]).toUpper())) FileList.Add(extra.takeAt(j));
            // An empty list must not reach the updater here, since that is how the first pass asks
            // it to collect the project's own files.
            if (FileList.Count() > 0) runType(type, FileList);
        }
        // Misc files by their kind, absolute against the root.
        for (const auto& type : types) {
            FileList.Clear();
            // A misc file belongs to the type whose description equals its kind, ignoring case.
            const QString desc = type->GetDesc();
            for (const auto& misc : proj_.FMiscFilesList)
                if (misc->Kind.compare(desc, Qt::CaseInsensitive) == 0)
                    FileList.Add(nativePath(AbsoluteFileName(rootDir, rootDir, misc->Name)));
            if (FileList.Count() > 0) runType(type, FileList);
        }
        const IPtr<IOTAProject> newProject = creator_->CreateResDLLProject(project_, &proj_, AllFiles, &Lang);
        refreshProjectManager();
        // Without a new project the language keeps its path as it was, and AllFiles stays filled
        // until the next language clears it.
        if (newProject) {
            // The language directory is relative to the root from here on.
            Lang.FPath = relativePath(rootDir, Lang.FPath);
            ReloadFile(newProject->GetFileName());
            AllFiles.clear();
        }
    }

    TStringList FileList;
    QStringList AllFiles;

private:
    TProj& proj_;
    IPtr<IOTAProject> project_;
    IPtr<IPolyxResDLLProjectHandler> handler_;
    IPtr<IPolyxResDLLProjectCreator> creator_;
};

} // namespace polyxwizardrun

using namespace polyxwizardrun;

// ---- running the wizard ------------------------------------------------------------

void ResDLLWizardExec(const TWizPages& Pages, const QString& Caption, TResDLLMode Mode,
                      const std::function<void(TfrmLocalizedProjectWizard*)>& Action)
{
    // The form lives for this call only, so Action must not keep the pointer it is given.
    LoadTranslators();
    auto form = std::make_unique<TfrmLocalizedProjectWizard>();
    frmLocalizedProjectWizard = form.get();
    // Declared after the form and therefore destroyed before it: on every way out, exceptions
    // included, the global pointer is null by the time the form is deleted.
    struct Reset {
        ~Reset() { frmLocalizedProjectWizard = nullptr; }
    } reset;
    // The languages and the extension rule of the project's creator.
    form->CreatorLanguages = [](const QString& ProjName) {
        // If the creator lookup fails, the list stays empty and the form gets no languages from
        // it.
        std::vector<TfrmLocalizedProjectWizard::TCreatorLanguage> result;
        QList<TResDLLLanguage> list;
        if (GetCreatorLanguages(ProjName, list))
            for (const TResDLLLanguage& l : list) result.push_back({l.Line, l.LCID});
        return result;
    };
    form->CanEditExtension = [](const QString& ProjName) {
        const auto creator = FindCreatorForProject(ProjName);
        return creator && creator->CanEditExtension();
    };
    form->SetRun(Mode, Pages, Caption);
    // Paired with RestoreActiveProject, which has to be called on both early returns below as well
    // as before the dialog.
    SaveActiveProject();
    // Choosing the active language does not need saved files. In the other modes, unsaved files
    // stop the wizard unless they can be saved; the AutomaticSaveFiles option skips the question
    // but not the saving.
    if (Mode != rdmSetActiveLang && IsSaveAllEnabled()) {
        const bool automatic = PolyxINTOptionProps && PolyxINTOptionProps->AutomaticSaveFiles.Value();
        if (!automatic && AskQuestion(sSaveFilesFirst, mtConfirmation, mbYesNo) != mrYes) {
            ShowError(sCannotProceedUnsaved);
            RestoreActiveProject();
            return;
        }
        if (!PolyxSaveModifiedModules()) {
            ShowError(sUnableToSaveFiles);
            RestoreActiveProject();
            return;
        }
        Delay(50);
    }
    RestoreActiveProject();
    // An update run shows no dialog and goes straight to Action, which fills the project list
    // itself. Otherwise Action runs only after OK.
    if (Mode == rdmUpdateResDLL || form->Execute() == mrOk)
        if (Action) Action(form.get());
}

bool PolyxProcessingRequest() { return gProcessing; }

// ---- the processing after OK -------------------------------------------------------

void TfrmLocalizedProjectWizard::ProcessRequest(bool ShowResults, bool SkipORC)
{
    // Old-layout projects leave the group.
    IPtr<IOTAProjectGroup> group;
    // Names whose project is no longer open are skipped; both lists of obsolete projects are
    // emptied in any case, so a second request does not repeat the removal.
    if (GetOTAProjectGroup(group))
        for (const QString& name : std::as_const(FObsoleteQ1Proj))
            if (const auto p = ProjectFromName(name)) group->RemoveProject(p);
    FObsoleteQ1Proj.clear();
    FObsoleteQ1Index.clear();

    // From here until the loop is left, OnActiveProjectChanged returns at once.
    gProcessing = true;
    // Kept in a field because the handlers read it from the form and do not get it as an argument.
    FSkipORC = SkipORC;
    TStats total;
    ClearStats(total);
    SaveActiveProject();
    FCurrDir = QDir::currentPath();
    // Leftovers of an earlier run must go, as the queue is worked off at the end of this one.
    if (ReloadQue) ReloadQue->Clear();
    if (StopWatch) StopWatch->Start();
    bool stopped = false;
    // Each project is guarded by itself: an exception is shown, its statistics are left out of the
    // total, and the next project runs. Only a false result from RunUpdaters ends the loop early.
    for (const auto& record : FProjList) {
        if (!record->FEnabled) continue;
        FProj = record.get();
        bool done = false;
        try {
            done = RunUpdaters(FProj, false, SkipORC);
        } catch (...) {
            // The project's files may be written in part; its options and
            // project stay as they were, and the others still run.
            ShowError(exceptionMessage());
            if (StopWatch) StopWatch->Stop();
            continue;
        }
        if (!done) {
            stopped = true;
            break;
        }
        Delay(50);
        SumStats(total, FProj->FStats);
    }
    // Has to be read before Stop. A failed step has stopped the clock already, and the results
    // then appear without a time.
    const bool timed = StopWatch && StopWatch->Started();
    if (StopWatch) StopWatch->Stop();
    // Must come before RestoreActiveProject and RefreshProjContainer, because both rely on
    // OnActiveProjectChanged doing its work again.
    gProcessing = false;
    FSkipORC = false;
    try {
        // A failure here is only shown, so that the directory, the container and the files are
        // still brought up to date below.
        RestoreActiveProject();
    } catch (...) {
        ShowError(exceptionMessage());
    }
    // The steps of the run may have left another directory current.
    if (!FCurrDir.isEmpty() && QDir::currentPath() != FCurrDir) QDir::setCurrent(FCurrDir);
    RefreshProjContainer();
    // A stopped run shows no statistics and does not work off the reload queue, but the IDE's
    // files are still reloaded.
    if (stopped) {
        ReloadIDEFiles();
        return;
    }
    // "timed" is true only if StopWatch exists, so the pointer needs no second test here.
    if (ShowResults) ShowStats(total, timed ? StopWatch->GetTimeStr(0) : QString());
    ReloadIDEFiles();
    while (ReloadQue && !ReloadQue->IsEmpty()) ReloadFile(ReloadQue->Pop());
}

// Returns true when the request may go on to the next project, which includes projects passed over
// because they are closed or have no handler, prepared ORC or creator. False comes only from a
// failed activation and ends the whole request.
bool TfrmLocalizedProjectWizard::RunUpdaters(TProj* Proj, bool ShowStats, bool SkipORC)
{
    Q_UNUSED(SkipORC); // the handlers read FSkipORC
    const IPtr<IOTAProject> project = ProjectFromName(Proj->FName);
    if (!project) {
        // Closed since the dialog: nothing to find a handler for.
        ShowError(sNoHandlerForProject.arg(Proj->FName));
        if (StopWatch) StopWatch->Stop();
        return true;
    }
    const auto handler = FindProjectHandler(project, true);
    if (!handler) {
        if (StopWatch) StopWatch->Stop();
        return true;
    }
    // PrepareORC runs once per project, so it gets the ids of all languages together, before any
    // language is built.
    TPolyxIntegerList lcids;
    for (const auto& lang : Proj->FLangList) lcids.Add(std::int32_t(lang->FLCID));
    if (!handler->PrepareORC(project, lcids)) return true;
    const auto creator = FindProjectCreator(handler->GetResDLLPersonality(project), true);
    if (!creator) return true;
    switch (activateSourceProject(Proj->FName)) {
    case TActivation::Active: break;
    case TActivation::Closed: return true;
    case TActivation::Failed: return false;
    }

    TWaitCursor wait(true);
    // Cleared for each run, as ProcessRequest adds these figures to its total. By the counting
    // done here, projects with 3 and 2 languages give 1 and 3, then 1 and 2, for a total of 2
    // projects and 5 languages.
    ClearStats(Proj->FStats);
    QStringList lines;
    for (auto it = Proj->FLangList.rbegin(); it != Proj->FLangList.rend(); ++it)
        lines << QStringLiteral("  ") + GetCaption(**it, 0, 0, false);
    wait.BulletMess(lines, Proj->FName);
    wait.SetCurrBullet(0);

    TProjectRun run(*Proj, project, handler, creator);
    ++Proj->FStats.ProjCount;
    for (size_t k = 0; k < Proj->FLangList.size(); ++k) {
        wait.SetCurrBullet(int(k));
        // Repeated for each language, since building the previous one may have changed the active
        // project and events handled meanwhile may have closed this one.
        switch (activateSourceProject(Proj->FName)) {
        case TActivation::Active: break;
        case TActivation::Closed: return true;
        case TActivation::Failed: return false;
        }
        FLang = Proj->FLangList[k].get();
        run.UpdateLanguage(*FLang);
    }
    FLang = nullptr;
    // A project closed while its languages ran keeps its files; there is
    // no project left to store the choices in.
    if (!ProjectFromName(Proj->FName)) {
        ShowError(sUnableToActivate.arg(Proj->FName));
        if (StopWatch) StopWatch->Stop();
        return true;
    }

    // Must come before the source files are added below: in normal mode it deletes all recorded
    // source files, and the ORC and extra files would go with them.
    UpdateProjectFile(Proj);
    TPolyxOptions* options = optionsOf(Proj->FName);
    if (options) {
        QString orcFile, orcName;
        handler->GetORCFileNames(project, orcFile, orcName);
        // Only files that exist on disk are recorded, as paths relative to the project's base
        // directory.
        if (!orcFile.isEmpty() && QFileInfo::exists(orcFile)) {
            options->AddSourceFile(relativePath(Proj->FBaseDir, orcName));
            options->MakeDirty();
        }
        QStringList extra;
        handler->GetExtraFiles(project, extra);
        for (const QString& f : std::as_const(extra))
            if (QFileInfo::exists(f)) {
                options->AddSourceFile(relativePath(Proj->FBaseDir, f));
                options->MakeDirty();
            }
        // Writes the registry entry of the base language anew.
        if (options->ActiveLang().isEmpty()) {
            // The detour over "*" makes the second call a real change of value; the active
            // language ends up empty, as it was.
            options->SetActiveLang(QStringLiteral("*"));
            options->SetActiveLang(QString());
        }
    }
    // Comes last, so that the options changed above are saved with the project.
    saveProject(Proj->FName);
    // The "::" is needed because the parameter of the same name hides the function.
    if (ShowStats) ::ShowStats(Proj->FStats, QString());
    return true;
}

// Stores the run's choices in the project's options. Normal mode replaces the recorded languages,
// misc files and source files, while the other modes add to what is there.
void TfrmLocalizedProjectWizard::UpdateProjectFile(TProj* Proj)
{
    TPolyxOptions* options = optionsOf(Proj->FName);
    if (!options) return;
    if (FResDLLMode == rdmNormal) {
        // DeleteAllLangs gets true when the active language is no longer chosen. With "DEU" active
        // and "FRA" and "ESP" chosen, no extension matches and it gets true; with "DEU" among them
        // it gets false.
        bool keepActive = false;
        for (const auto& lang : Proj->FLangList)
            if (lang->FExt == options->ActiveLang()) keepActive = true;
        options->DeleteAllLangs(!keepActive);
        options->DeleteAllMiscFiles();
        options->DeleteAllSourceFiles();
    }
    options->SetProjLang(Proj->FBaseLang);
    options->SetBaseDir(Proj->FBaseDir);
    // UpdateLanguage has already made the path relative for each language whose project was
    // created, so that form is what gets stored.
    for (const auto& lang : Proj->FLangList) options->AddLang(*lang);
    for (const auto& misc : Proj->FMiscFilesList) options->AddMiscFile(*misc);

    // The project's modules that a file type serves, forms before their units.
    QStringList known;
    for (const auto& type : fileTypes())
        if (TStringList* exts = type->GetExts())
            for (int i = 0; i < exts->Count(); ++i) known << exts->Strings(i);
    // Returns at the first match, so an extension served by several types adds the file once.
    // Files that no type serves are ignored.
    const auto addSourceIfKnown = [&](const QString& F) {
        const QString ext = ExtractFileExt(F);
        for (const QString& k : std::as_const(known))
            if (sameExt(k, ext)) {
                options->AddSourceFile(relativePath(Proj->FBaseDir, F));
                return;
            }
    };
    IPtr<IOTAProject> project;
    if (GetOTAProject(Proj->FName, project))
        if (const auto modules = Supports<IOTAProjectModules>(project))
            for (int i = 0; i < modules->GetModuleCount(); ++i) {
                const QString F = modules->GetModuleInfo(i).FileName;
                if (F.isEmpty()) continue;
                const QString ext = ExtractFileExt(F);
                // Modules other than .pas and .cpp units have no form to look for and are added by
                // their own extension.
                if (!sameExt(ext, QStringLiteral(".pas")) && !sameExt(ext, QStringLiteral(".cpp"))) {
                    addSourceIfKnown(F);
                    continue;
                }
                // For Main.pas, an existing Main.ofm is added first and then Main.pas. Main.nfm is
                // considered only when there is no Main.ofm.
                const QString ofm = ChangeFileExt(F, QStringLiteral(".ofm"));
                const QString nfm = ChangeFileExt(F, QStringLiteral(".nfm"));
                if (QFileInfo::exists(ofm)) addSourceIfKnown(ofm);
                else if (QFileInfo::exists(nfm)) addSourceIfKnown(nfm);
                addSourceIfKnown(F);
            }
    options->MakeDirty();

    // Only normal mode replaces the language list, so only there can a language have been dropped.
    if (FResDLLMode != rdmNormal) return;
    // The old-layout projects of the languages dropped from the choice.
    for (const auto& orig : Proj->FOrigLangList) {
        bool kept = false;
        for (const auto& lang : Proj->FLangList)
            if (lang->FExt == orig->FExt) kept = true;
        if (kept) continue;
        // A relative language path is resolved against the base directory, and an absolute one
        // stays as it is. Base /work/app and path de give /work/app/de/, where the language's
        // project has the same file name as the main one.
        const QString dir =
            IncludeTrailingPathDelimiter(QDir(nativePath(Proj->FBaseDir)).absoluteFilePath(nativePath(orig->FPath)));
        RemoveProjFromPM(dir + ExtractFileName(Proj->FName));
    }
}

// ---- the update command -------------------------------------------------------------

namespace polyxwizardrun {

// Hears of the host's active-project changes for the update command.
class TActiveProjectNotifier : public TInterfacedObject, public IOTAIDENotifier {
public:
    KX_INTERFACES(IOTAIDENotifier)
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}
    void FileNotification(TOTAFileNotification NotifyCode, const QString&, bool&) override
    {
        // Goes through the global pointer, so a notification that arrives after finalization has
        // cleared it does nothing.
        if (NotifyCode == ofnActiveProjectChanged && gUpdateExpertObject) gUpdateExpertObject->OnActiveProjectChanged();
    }
    void BeforeCompile(const IPtr<IInterface>&, bool&) override {}
    void AfterCompile(bool) override {}
};

// Empty when the host offers no module services or has no active project; callers take that as "no
// project".
QString activeProjectFileName()
{
    const auto services = kx::hostModuleServices();
    const auto active = services ? services->GetActiveProject() : IPtr<IOTAProject>();
    return active ? active->GetFileName() : QString();
}

} // namespace polyxwizardrun

TPolyxUpdateResDLLExpert::TPolyxUpdateResDLLExpert()
{
    // The index is kept because the destructor can remove the notifier only by it.
    if (const auto ota = Supports<IOTAServices>(KestrixIDEServices()))
        FNotifierIndex = ota->AddNotifier(IPtr<IOTAIDENotifier>(new TActiveProjectNotifier));
}

TPolyxUpdateResDLLExpert::~TPolyxUpdateResDLLExpert()
{
    if (FNotifierIndex >= 0)
        if (const auto ota = Supports<IOTAServices>(KestrixIDEServices())) ota->RemoveNotifier(FNotifierIndex);
    delete std::exchange(FProjContainer, nullptr);
}

void TPolyxUpdateResDLLExpert::Execute()
{
    // With rdmUpdateResDLL no dialog appears, so pages and caption can stay empty.
    ResDLLWizardExec({}, QString(), rdmUpdateResDLL, [this](TfrmLocalizedProjectWizard* f) { DoAction(f); });
}

void TPolyxUpdateResDLLExpert::DoAction(TfrmLocalizedProjectWizard* Sender)
{
    // Whatever the form holds is replaced by a single record for the active project. Without a
    // project nothing happens; without languages the user is told and nothing is processed.
    Sender->lvLanguages->clear();
    Sender->FProjList.clear();
    const QString name = activeProjectFileName();
    if (name.isEmpty()) return;
    TProj* proj = Sender->AddToProjList(name, ExtractFilePath(name), false, true, 0);
    Sender->GetLangsForProject(proj);
    if (proj->FLangList.empty()) {
        ShowError(sNoLanguagesToUpdate);
        return;
    }
    Sender->ProcessRequest(false, false);
    if (GlobalRefreshTM) GlobalRefreshTM();
}

// Brings the container in line with the active project and then refreshes the menus, even if the
// container was kept. It does nothing during a run or when called from within itself.
void TPolyxUpdateResDLLExpert::OnActiveProjectChanged()
{
    if (gProcessing || gChecking) return;
    gChecking = true;
    // Resets the flag on every way out, also when building the container raises.
    struct Clear {
        ~Clear() { gChecking = false; }
    } clear;
    const QString name = activeProjectFileName();
    // An empty name counts as a project name too, so closing the last project replaces the
    // container with one for no project.
    if (!FProjContainer || ForceProjectReload || name.compare(FProjContainer->ProjName(), Qt::CaseInsensitive) != 0) {
        ForceProjectReload = false;
        // The old container is deleted before the new one is built, so a pointer obtained from
        // ProjContainer earlier must not be used after this.
        delete std::exchange(FProjContainer, nullptr);
        FProjContainer = new TProjContainer(name);
    }
    UpdateMenus();
}

bool TPolyxUpdateResDLLExpert::HasLocalizedProjects(bool Force)
{
    // Callers from outside get false while the container is being checked; Force asks it
    // regardless.
    if (gChecking && !Force) return false;
    return FProjContainer && FProjContainer->GetCount() > 0;
}

void TPolyxUpdateResDLLExpert::UpdateMenus()
{
    const TPolyxLanguageActions* actions = gLanguageActions;
    if (!actions) return;
    const bool hasProject = FProjContainer && !FProjContainer->ProjName().isEmpty();
    // Needs Force, because OnActiveProjectChanged calls this with gChecking still set, and the
    // plain query would then disable the language commands.
    const bool hasLangs = HasLocalizedProjects(true);
    const bool isResDLL = ActiveProjectIsResourceDLL();
    // These commands need an open project that has languages and is not itself a resource DLL.
    const bool langCommands = hasProject && hasLangs && !isResDLL;
    if (actions->PolyxAddLanguageAction) actions->PolyxAddLanguageAction->SetEnabled(hasProject);
    if (actions->PolyxRemoveLanguageAction) actions->PolyxRemoveLanguageAction->SetEnabled(langCommands);
    if (actions->PolyxSetActiveLanguageAction) actions->PolyxSetActiveLanguageAction->SetEnabled(langCommands);
    if (actions->PolyxUpdateLocalizedProjects) actions->PolyxUpdateLocalizedProjects->SetEnabled(langCommands);
    if (actions->PolyxSetActiveLanguageAction) {
        // Stays in the caption when there is no project, no language or no options; an active
        // language named German gives "Set Active...  (German)".
        QString active = QStringLiteral("<none>");
        if (hasProject && hasLangs)
            if (TPolyxOptions* options = optionsOf(activeProjectFileName())) active = options->GetActiveLangName();
        actions->PolyxSetActiveLanguageAction->SetCaption(QStringLiteral("&Set Active...  (%1)").arg(active));
    }
}

void SetPolyxLanguageActions(const TPolyxLanguageActions* Actions)
{
    // The pointer is kept, not a copy, so the structure must live until another one or null is
    // set. Menus are refreshed now if the command object exists, and otherwise when
    // mainFormCreated makes it.
    gLanguageActions = Actions;
    if (Actions && gUpdateExpert) gUpdateExpert->UpdateMenus();
}

const TPolyxLanguageActions* PolyxLanguageActions() { return gLanguageActions; }

bool ActiveProjectIsResourceDLL() { return GetProjectType(ActiveProjectName()) == ptResourceDLL; }

// Null until the main form has been created and again after finalization.
TProjContainer* ProjContainer() { return gUpdateExpert ? gUpdateExpert->GetProjContainer() : nullptr; }

TProjContainer* RefreshProjContainer()
{
    ForceProjectReload = true;
    if (gUpdateExpert) gUpdateExpert->OnActiveProjectChanged();
    // OnActiveProjectChanged may return early without using the flag, for instance during a run.
    // Left set, it would force a reload at some later, ordinary change.
    ForceProjectReload = false;
    return ProjContainer();
}

IPtr<IPolyxUpdateResDLLExpert> PolyxUpdateResDLLExpert() { return gUpdateExpert; }

// ---- the unit's start and end -------------------------------------------------------

namespace polyxwizardrun {

void mainFormCreated()
{
    // Can be reached both from the handler and directly from initialization; the second call ends
    // here.
    if (gUpdateExpert) return;
    gUpdateExpertObject = new TPolyxUpdateResDLLExpert;
    gUpdateExpert = IPtr<IPolyxUpdateResDLLExpert>(gUpdateExpertObject);
    PolyxHasLocalizedProjects = [](bool Force) {
        return gUpdateExpertObject && gUpdateExpertObject->HasLocalizedProjects(Force);
    };
    if (!PolyxOptionsList) PolyxOptionsList = new TPolyxOptionsList;
    // Comes after the pointers and the options list are set, since the menu update it leads to
    // reads the options through that list. The command object needs this first call to get a
    // container for a project that is already open.
    gUpdateExpert->OnActiveProjectChanged();
}

} // namespace polyxwizardrun

void PolyxLocalizedProjectWizardForm::initialization()
{
    gProcessing = false;
    gChecking = false;
    // The handler covers a main form still to come and the test below one that already exists, so
    // the order of start does not matter.
    gStartup = kx::addHandler(MainFormCreated(), [] { mainFormCreated(); });
    if (kx::mainFormWasCreated()) mainFormCreated();
}

void PolyxLocalizedProjectWizardForm::finalization()
{
    // Goes first, so that no new command object can be created while the rest is taken down.
    gStartup.reset();
    // Nothing here registers a wizard under "Kestrix.PolyxSatASMWizard", so
    // there is no registration of that id to take away.
    PolyxHasLocalizedProjects = nullptr;
    gLanguageActions = nullptr;
    // Cleared before the reference below is released, so that notifications during the object's
    // destruction find no object to call.
    gUpdateExpertObject = nullptr;
    gUpdateExpert = nullptr;
}
