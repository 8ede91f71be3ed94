// The Win32 project handlers and the creator of resource-module projects,
// and their registration with the localized-project wizard's registry.
#include "translationwin/PolyxW32Project.h"

#include "translationwin/PolyxW32PascalGenerator.h"
#include "translationwin/PolyxW32Personality.h"

#include "translationstudio/PolyxProject.h"
#include "translationstudio/PolyxResDLLWizard.h"

#include "hostcore/MessageView.h"
#include "hostcore/RegistrationList.h"
#include "hostdesign/CompilerOptions.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectVersionOptions.h"
#include "hostdesign/ResourceFiles.h"
#include "loom/Dialogs.h"
#include "rtl/Exceptions.h"
#include "rtl/Languages.h"
#include "rtl/Paths.h"
#include "rtl/StringList.h"
#include "rtl/Xml.h"
#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxINTOptionProp.h"
#include "translationkernel/PolyxTiming.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Connects Pascal and C++ projects to the localized-project wizard and creates their
// resource-module projects. A handler decides by personality whether a project is its own, and
// PrepareORC makes sure that the project is compiled and its ORC file exists, or that the user
// chose to go on without it. The creator writes the library source, then creates or reuses the
// language's project, sets its target, adds the files and saves. FSkipORC ties the steps together:
// once set, GetORCFileNames returns empty names. Initialization registers both handlers and the
// creator.
const QString sNeedsCompile = QStringLiteral(
    "%1: \r\n\r\nThis project needs to be compiled for the Resource DLL Wizard to finish. Compile the project?");
const QString sUnableToCompile = QStringLiteral("Unable to compile project \"%1\".");
const QString sORCNotFound = QStringLiteral("ORC file not found:\r\n  %1\r\nfor project: \r\n  %2.");
const QString sORCMissingQuestion =
    QStringLiteral("%1: \r\n\r\nThe ORC file is not found. Recompile project to generate?\r\n\r\n"
                   " - Yes: compiles the project and runs the updaters\r\n"
                   " - No: does not compile the project and does not run the updaters\r\n"
                   " - Cancel: runs the updaters skipping the missing ORC file.");
const QString sResourceDLLProjectType = QStringLiteral("ResourceDLL");

// The Pascal and C++ handlers and the creator, registered with the studio.
kx::RegistrationList gRegistrations;

// Without the option object the answer is false, so the user is asked before a compile.
bool autoCompile() { return PolyxINTOptionProps && PolyxINTOptionProps->AutomaticallyCompileProjects.Value(); }

void stopWatch()
{
    if (StopWatch) StopWatch->Stop();
}

QString personalityOf(const IPtr<IOTAProject>& Project)
{
    const auto custom = Supports<ICustomProject>(Project);
    // A project that does not report a personality gives an empty string, which matches neither
    // handler.
    return custom ? custom->GetPersonality() : QString();
}

// The target file of the project's options; empty without options.
QString optionsTarget(const IPtr<IInterface>& Project, bool* hasOptions = nullptr)
{
    IPtr<ICustomProjectOptions> options;
    if (const auto custom = Supports<ICustomProject>(Project)) options = custom->GetOptions();
    // The flag tells a project without options from one whose target is merely empty.
    // GetORCFileNames treats the two differently.
    if (hasOptions) *hasOptions = bool(options);
    return options ? options->GetTargetName() : QString();
}

// What the project's builder reports: whether the project must be compiled.
bool mustCompile(const IPtr<IOTAProject>& Project)
{
    const auto builder = Supports<IOTAProjectBuilder>(IPtr<IInterface>(Project.get()));
    // A project without a builder counts as up to date.
    return builder && builder->ShouldCompile();
}

// The skip request of the running wizard (the finish page's choice).
bool skipORCRequested() { return frmLocalizedProjectWizard && frmLocalizedProjectWizard->FSkipORC; }

// The project's value of a compiler option as text (empty when unset).
QString compilerOptionText(const IPtr<IOTAProject>& Project, const QString& Name)
{
    const auto options = kx::compilerOptions(IPtr<IInterface>(Project.get()));
    // Missing options and an unset value look the same to the caller: both give empty text, on
    // which CreateResDLLProject falls back to another option.
    if (!options) return {};
    const QVariant v = options->GetOptionValue(Name);
    return v.isValid() ? v.toString() : QString();
}

} // namespace

QString PolyxW32ResDLLProjectFileName(const QString& SourceProjectFileName, const QString& LangPath)
{
    // The trailing separator has to go first, because the directory's last part becomes the
    // suffix. Source "C:\src\App.kpxproj" with the path "C:\src\DEU\" gives
    // "C:\src\DEU\App_DEU.kpxproj"; with the separator left on, the name after the underscore
    // would be empty.
    const QString dir = ExcludeTrailingPathDelimiter(kx::normalizeSeparators(LangPath));
    return IncludeTrailingPathDelimiter(dir) + ExtractModuleName(SourceProjectFileName) + QLatin1Char('_')
           + ExtractFileName(dir) + QStringLiteral(".kpxproj");
}

// ---- handlers -------------------------------------------------------------------------

void TPolyxWin32ResDLLProjectHandler::EndORCCompile(const IPtr<IOTAProject>& Project)
{
    // Puts back the modified state that BeginORCCompile saved, so it has to follow that call for
    // the same project. The ORC option itself is not touched.
    if (const auto options = kx::compilerOptions(IPtr<IInterface>(Project.get()))) options->SetModified(FModifiedSave);
}

void TPolyxWin32ResDLLProjectHandler::BeginORCCompile(const IPtr<IOTAProject>& Project)
{
    const auto options = kx::compilerOptions(IPtr<IInterface>(Project.get()));
    if (!options) return;
    // Saved before the option is set, as setting it may mark the options as modified.
    FModifiedSave = options->GetModified();
    options->SetOptionValue(ORCOption(), true);
}

bool TPolyxWin32ResDLLProjectHandler::PrepareORC(const IPtr<IOTAProject>& Project, const TPolyxIntegerList& LCIDs)
{
    Q_UNUSED(LCIDs);
    if (!Project) return false;
    // The wizard's choice is taken over afresh on each call, and before the names are asked for,
    // because GetORCFileNames leaves them empty when the skip is set.
    FSkipORC = skipORCRequested();
    QString orcFile, orcName;
    GetORCFileNames(Project, orcFile, orcName);
    const QString projFile = Project->GetFileName();
    const bool isPascal = IsPascal();

    // A project that is out of date is handled completely in this branch; the question about a
    // missing ORC file below concerns projects that need no compile.
    if (mustCompile(Project)) {
        if (!autoCompile()) {
            const TModalResult answer = AskQuestion(sNeedsCompile.arg(projFile), mtConfirmation, mbYes | mbNo);
            stopWatch();
            // No ends the preparation with false. An answer that is neither Yes nor No goes on
            // with true, without compiling.
            if (answer != mrYes) return answer != mrNo;
        }
        if (!CompileProject(projFile, true)) {
            ShowError(sUnableToCompile.arg(projFile));
            stopWatch();
            return false;
        }
        // The order of the tests matters. A Pascal project is done after the first successful
        // compile; a C++ project is done when its ORC file exists, and otherwise the second
        // compile runs and its success decides.
        if (isPascal || (!orcFile.isEmpty() && QFileInfo::exists(orcFile)) || CompileProject(projFile, false))
            return true;
        ShowError(sORCNotFound.arg(orcFile, projFile));
        stopWatch();
        return false;
    }

    // Nothing is left to do when the file is there or is to be skipped.
    if (FSkipORC || (!orcFile.isEmpty() && QFileInfo::exists(orcFile))) return true;
    // Yes is the preset answer, so with automatic compiling the project is compiled without a
    // question.
    TModalResult answer = mrYes;
    if (!autoCompile()) {
        answer = AskQuestion(sORCMissingQuestion.arg(projFile), mtConfirmation, mbYes | mbNo | mbCancel);
        stopWatch();
    }
    if (answer == mrCancel) {
        // Remembering the skip makes later GetORCFileNames calls return empty names, so the
        // updaters run without the missing file.
        FSkipORC = true;
        return true;
    }
    // No stops the preparation, whereas an answer outside the three offered lets it go on without
    // compiling and without setting the skip.
    if (answer == mrNo) return false;
    if (answer != mrYes) return true;
    if (!CompileProject(projFile, isPascal)) {
        ShowError(sUnableToCompile.arg(projFile));
        return false;
    }
    // A successful compile is not enough here: the file is looked for again, under the name worked
    // out at the start.
    if (QFileInfo::exists(orcFile)) return true;
    ShowError(sORCNotFound.arg(orcFile, projFile));
    return false;
}

void TPolyxWin32ResDLLProjectHandler::GetORCFileNames(const IPtr<IOTAProject>& Project, QString& ORCFile,
                                                      QString& ORCName)
{
    ORCFile.clear();
    ORCName.clear();
    // Both names were cleared above, so a skip or a null project hands the caller empty names and
    // not stale ones.
    if (FSkipORC || !Project) return;
    bool hasOptions = false;
    const QString target = optionsTarget(IPtr<IInterface>(Project.get()), &hasOptions);
    if (!hasOptions) return;
    // A project without a target keeps the file beside the project file.
    const QString folder = target.isEmpty() ? ExtractFilePath(Project->GetFileName())
                                            : ExtractFilePath(ExpandFileName(kx::fromWindowsPath(target)));
    // The folder comes from the target but the name from the project file: "C:\src\App.kpxproj"
    // with the target "C:\bin\Tool.exe" gives "C:\bin\App.orc".
    ORCFile = IncludeTrailingPathDelimiter(folder)
              + ExtractFileName(ChangeFileExt(Project->GetFileName(), QStringLiteral(".orc")));
    // File and name are the same full path for these projects.
    ORCName = ORCFile;
}

QString TPolyxWin32ResDLLProjectHandler::GetResDLLPersonality(const IPtr<IOTAProject>& Project)
{
    Q_UNUSED(Project);
    // Pascal and C++ projects share one kind of resource project, so the source project does not
    // matter.
    return sW32ResourceDLLPersonality;
}

void TPolyxWin32ResDLLProjectHandler::GetExtraFiles(const IPtr<IOTAProject>& Project, QStringList& Files)
{
    // These projects contribute no further files; the caller's list stays as it was.
    Q_UNUSED(Project);
    Q_UNUSED(Files);
}

bool TPolyxOrnithResDLLProjectHandler::CanHandleProject(const IPtr<IOTAProject>& Project)
{
    // The personality is compared without regard to letter case, here and in the C++ handler.
    return personalityOf(Project).compare(sOrnithPersonality, Qt::CaseInsensitive) == 0;
}

// The two handlers name their ORC switch differently; BeginORCCompile sets whichever name this
// returns.
QString TPolyxOrnithResDLLProjectHandler::ORCOption() const { return sGenORCOption; }

bool TPolyxQRVResDLLProjectHandler::CanHandleProject(const IPtr<IOTAProject>& Project)
{
    return personalityOf(Project).compare(sCorvanePersonality, Qt::CaseInsensitive) == 0;
}

QString TPolyxQRVResDLLProjectHandler::ORCOption() const { return sGenerateORCOption; }

// ---- the creator ----------------------------------------------------------------------

void TPolyxResourceDLLProjectCreator::GetLanguages(QList<TResDLLLanguage>& List)
{
    TLanguages& languages = Languages();
    for (int i = 0; i < languages.Count(); ++i)
        List.append({languages.Ext(i) + QChar(4) + languages.Name(i), languages.LocaleID(i)});
}

QString TPolyxResourceDLLProjectCreator::GetPersonality() { return sW32ResourceDLLPersonality; }

namespace {

// The compiled module's name relative to the resource project's directory:
// the source project's target with the language's extension.
QString resDLLTargetName(const IPtr<IOTAProject>& SourceProject, TPolyxW32Project* Project, const TLang& Lang)
{
    // A source target of "C:\src\bin\App.exe" and the extension "DEU" give "C:\src\bin\App.DEU".
    // For a project in "C:\src\DEU" that becomes "..\bin\App.DEU".
    const QString target = ChangeFileExt(kx::fromWindowsPath(optionsTarget(IPtr<IInterface>(SourceProject.get()))),
                                         QLatin1Char('.') + Lang.FExt);
    return PolyxW32RelativeName(ExtractFileDir(Project->GetFileName()), ExpandFileName(target));
}

// The directory part of a Windows-form relative name, with its "\".
QString windowsFilePath(const QString& Name)
{
    // Either slash may end the directory part, and the later one counts. "..\bin\App.DEU" gives
    // "..\bin\", while a bare "App.DEU" gives an empty string.
    const qsizetype cut = std::max(Name.lastIndexOf(QLatin1Char('\\')), Name.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? QString() : Name.left(cut + 1);
}

void setTarget(TPolyxW32Project* Project, const QString& TargetName)
{
    TPolyxBaseResDLLOptionsInterface* options = Project->OptionsObject();
    // Both options are set together so that the output directory keeps matching the target name.
    options->SetOption(QStringLiteral("TargetName"), TargetName);
    options->SetOption(QStringLiteral("FinalOutputDir"), windowsFilePath(TargetName));
}

// A new resource-module project document, written to ProjFile and opened
// through the host (as the personality's project class).
IPtr<TPolyxW32Project> createProject(const QString& ProjFile, const QString& LibSource, const TLang& Lang)
{
    // This document only serves to write the file. The project returned is loaded from that file
    // afterwards, so changes to doc made after the save would be lost.
    const IPtr<TDocumentProject> doc = kx::newDocumentProject(ProjFile, sW32ResourceDLLPersonality);
    QDomElement root = doc->Document().documentElement();
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == QLatin1String("PersonalityInfo")) {
            TProjectNodeIniFile info(e, ProjFile);
            info.WriteString(QStringLiteral("Option"), QStringLiteral("ProjectType"), sResourceDLLProjectType);
        }
    TProjectNodeIniFile ini(doc->PersonalityNode(), ProjFile);
    // The main source is stored relative to the language's directory, where the project file
    // itself lies.
    ini.WriteString(QStringLiteral("Source"), QStringLiteral("MainSource"),
                    PolyxW32RelativeName(ExcludeTrailingPathDelimiter(kx::normalizeSeparators(Lang.FPath)), LibSource));
    QString cause;
    // A failed write throws with the cause in the message, so the load below does not run on a
    // file that was not written.
    if (!kx::xmlSaveToFile(doc->Document(), ProjFile, 2, &cause))
        throw EProjectDocumentError(QStringLiteral("The project file %1 cannot be written: %2").arg(ProjFile, cause));
    // The cast gives null when the file loads as another project class, and the caller must test
    // for that. The loaded document is held until the result has its own reference.
    return IPtr<TPolyxW32Project>(dynamic_cast<TPolyxW32Project*>(kx::loadDocumentProject(ProjFile).get()));
}

} // namespace

// A new project takes the source project's version information: with it
// switched on there, the numbers and the build increment (and, when the
// new project had it off, the version strings) and the language's locale;
// with it off there, the new project's is switched off too.  The version
// resource of the module's resource file follows: written (into a new file
// when the module holds none), or removed from the file, which is saved and
// let go.
void PolyxW32CopyVersionInfo(const IPtr<IOTAProject>& SourceProject, TPolyxW32Project* Project, const TLang& Lang)
{
    // The source may be a project of another personality, so the host looks up its version
    // options; the new project is asked directly through its interface.
    const auto sourceOptions = kx::projectVersionOptions(IPtr<IInterface>(SourceProject.get()));
    const auto targetOptions = Supports<IProjectVersionOptions>(IPtr<IInterface>(static_cast<IOTAProject*>(Project)));
    const IPtr<IInterface> project(static_cast<IOTAProject*>(Project));
    TVersionInfo* source = sourceOptions ? sourceOptions->GetVersionInfo() : nullptr;
    TVersionInfo* target = targetOptions ? targetOptions->GetVersionInfo() : nullptr;
    // Without version information on either side nothing changes, not even the modified flags.
    if (!source || !target) return;
    if (source->IncludeVersionInfo) {
        target->MajorVersion = source->MajorVersion;
        target->MinorVersion = source->MinorVersion;
        target->Release = source->Release;
        target->Build = source->Build;
        target->AutoIncBuild = source->AutoIncBuild;
        // Version strings are taken over just when the new project had version information
        // switched off. Strings it already uses are kept, while the numbers above are replaced in
        // any case.
        if (!target->IncludeVersionInfo) {
            target->IncludeVersionInfo = true;
            target->Keys = source->Keys;
        }
        // The locale is the language's, not the source project's: a German module gets 0x407 even
        // when the source says 0x409.
        target->Locale = Lang.FLCID;
        // The module's resource file (a new empty one when it holds none)
        // gets the version resource.
        TResourceFile* res = kx::moduleResourceFile(project);
        if (!res) res = kx::newModuleResourceFile(project);
        if (res) res->SetVersionInfo(*target, TResourceFile::VFT_DLL);
        Project->OptionsObject()->SetModified(true);
    } else if (target->IncludeVersionInfo) {
        target->IncludeVersionInfo = false;
        // A module without a resource file needs no cleaning up, and none is created for it.
        // Otherwise the version resource is removed before the save, and the file is let go after
        // it.
        if (TResourceFile* res = kx::moduleResourceFile(project)) {
            res->RemoveVersionInfo();
            res->Save();
            kx::releaseModuleResourceFile(project);
        }
        Project->OptionsObject()->SetModified(true);
    }
}

IPtr<IOTAProject> TPolyxResourceDLLProjectCreator::CreateResDLLProject(const IPtr<IOTAProject>& SourceProject,
                                                                       TProj* Proj, const QStringList& Files,
                                                                       TLang* Lang)
{
    if (!SourceProject || !Proj || !Lang) return {};
    // CreatePascalDLL works on a copy, so whatever it does to the list does not reach Files, which
    // is walked again below.
    TStringList copy;
    copy.AddStrings(Files);
    // The library source comes first because a new project records its path as the main source. It
    // is requested for an existing project as well.
    const QString libSource = CreatePascalDLL(*Proj, *Lang, copy, false, false);
    const QString projFile = PolyxW32ResDLLProjectFileName(SourceProject->GetFileName(), Lang->FPath);

    IPtr<TPolyxW32Project> project;
    try {
        if (QFileInfo::exists(projFile)) {
            // An existing project keeps its settings and files; it is opened
            // when it is not open yet.
            project = IPtr<TPolyxW32Project>(dynamic_cast<TPolyxW32Project*>(ProjectFromName(projFile).get()));
            // The second lookup tells "not open" from "open as another class". In the latter case
            // the file is not loaded a second time, project stays null and the function returns
            // null.
            if (!project && !ProjectFromName(projFile)) {
                project =
                    IPtr<TPolyxW32Project>(dynamic_cast<TPolyxW32Project*>(kx::loadDocumentProject(projFile).get()));
                if (project) kx::openProject(IPtr<IOTAProject>(static_cast<IOTAProject*>(project.get())));
            }
            // For an existing project the target is the one option brought up to date; languages,
            // include path and version information stay as they are.
            if (project) setTarget(project.get(), resDLLTargetName(SourceProject, project.get(), *Lang));
        } else {
            project = createProject(projFile, libSource, *Lang);
            if (project) {
                kx::openProject(IPtr<IOTAProject>(static_cast<IOTAProject*>(project.get())));
                TPolyxBaseResDLLOptionsInterface* options = project->OptionsObject();
                options->SetOption(QStringLiteral("BaseLang"), int(Proj->FBaseLang));
                options->SetOption(QStringLiteral("LocaleID"), int(Lang->FLCID));
                setTarget(project.get(), resDLLTargetName(SourceProject, project.get(), *Lang));
                // The resource compiler's own include option is preferred, and the general include
                // path is used when that is unset or empty.
                QString include = compilerOptionText(SourceProject, QStringLiteral("RSCX_Include"));
                if (include.isEmpty()) include = compilerOptionText(SourceProject, QStringLiteral("IncludePath"));
                options->SetOption(QStringLiteral("RSCXIncludePath"), include);
                PolyxW32CopyVersionInfo(SourceProject, project.get(), *Lang);
            }
        }
    } catch (const Exception& e) {
        // A failure is shown to the user and reported as null; files already written remain on
        // disk.
        ShowError(e.Message());
        return {};
    }
    // Reached without a message when the project file belongs to another project class.
    if (!project) return {};

    for (const QString& file : Files)
        if (!file.isEmpty() && !project->FileInProject(file))
            project->AddModule(file, ExtractFileName(file), QString());
    // The project is marked as modified before the save even when the loop added no file.
    project->MarkModified();
    try {
        project->SaveFile();
        // The module's resource file, which may have gained a version resource above, is saved
        // separately after the project file. An exception in either save gives null.
        kx::saveModuleResourceFile(IPtr<IInterface>(static_cast<IOTAProject*>(project.get())));
    } catch (const Exception& e) {
        ShowError(e.Message());
        return {};
    }
    return IPtr<IOTAProject>(static_cast<IOTAProject*>(project.get()));
}

// ---- registration ---------------------------------------------------------------------

void PolyxW32Project::initialization()
{
    // The handles double as the started flag, so a second call does not register the handlers
    // twice.
    if (!gRegistrations.empty()) return; // started already
    gRegistrations
        << kx::addResDLLProjectHandler(IPtr<IPolyxResDLLProjectHandler>(new TPolyxOrnithResDLLProjectHandler))
        << kx::addResDLLProjectHandler(IPtr<IPolyxResDLLProjectHandler>(new TPolyxQRVResDLLProjectHandler))
        << kx::addResDLLProjectCreator(IPtr<IPolyxResDLLProjectCreator>(new TPolyxResourceDLLProjectCreator));
}

// Dropping the handles takes back both handlers and the creator together.
void PolyxW32Project::finalization() { gRegistrations.reset(); }
