// Shared pieces of the tests of the wizard's run: a project handler and a
// resource-module creator of a test personality, file types whose updaters
// log their runs and write translated files, and the gallery wizard whose
// notifiers switch the ORC output on around compiles.
#pragma once

#include "translationstudio/PolyxLocalizedProjectWizardForm.h"
#include "translationstudio/PolyxOpts.h"
#include "translationstudio/PolyxProjContainer.h"
#include "translationstudio/PolyxProject.h"
#include "translationstudio/PolyxResDLLRegistry.h"
#include "translationstudio/PolyxWizardNotifiers.h"

#include "hostdesign/CompilerOptions.h"
#include "hostdesign/IDEEvents.h"
#include "hostdesign/ProjectDocuments.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"
#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxFileTypeStub.h"
#include "translationkernel/PolyxIntlUtils.h"
#include "translationkernel/PolyxOTA.h"
#include "translationkernel/PolyxUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <functional>

namespace wizardrun {

// The handler's CanHandleProject and the wizard's GetPersonality both use this value, so a project
// must be created with it for either one to take it on.
inline const QString sTestPersonality = QStringLiteral("Ornith.Personality");
inline const QString sTestResPersonality = QStringLiteral("ResDLL.Test");

// Missing folders are made first, because opening a file for writing does not create them. An
// existing file is replaced, and a file that cannot be opened is passed over without a message.
inline void writeText(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// A file that cannot be opened reads as empty, so the result alone does not tell a missing file
// from an empty one.
inline QByteArray readText(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Serves the test personality: before a compile it switches the ORC output
// on; PrepareORC compiles the project (a failed compile is reported and
// skips it); the ORC file is the compiler's; extra files as set.
class TTestHandler : public TInterfacedObject, public IPolyxResDLLProjectHandler {
public:
    KX_INTERFACES(IPolyxResDLLProjectHandler)
    void EndORCCompile(const IPtr<IOTAProject>& Project) override
    {
        // Only the modified mark goes back to what BeginORCCompile saved; the ORC option itself is
        // not reset here.
        kx::compilerOptions(Project)->SetModified(modified_);
    }
    void BeginORCCompile(const IPtr<IOTAProject>& Project) override
    {
        const auto options = kx::compilerOptions(Project);
        // The mark must be read before the option is set, since setting an option can itself mark
        // the options as modified.
        modified_ = options->GetModified();
        options->SetOptionValue(sGenORCOption, true);
    }
    bool PrepareORC(const IPtr<IOTAProject>& Project, const TPolyxIntegerList&) override
    {
        if (CompileProject(Project->GetFileName(), true)) return true;
        ShowError(QStringLiteral("Compiling %1 failed.").arg(ExtractFileName(Project->GetFileName())));
        return false;
    }
    bool CanHandleProject(const IPtr<IOTAProject>& Project) override
    {
        const auto custom = Supports<ICustomProject>(Project);
        // A project that is not an ICustomProject gives null and is declined before its
        // personality is asked for. Refused lets a test turn away a single project of the right
        // personality.
        return custom && custom->GetPersonality() == sTestPersonality && !Refused.contains(Project->GetFileName());
    }
    void GetExtraFiles(const IPtr<IOTAProject>& Project, QStringList& Files) override
    {
        // Appends to what the caller already has in Files; a project without an entry in Extra
        // adds nothing.
        Files += Extra.value(Project->GetFileName());
    }
    void GetORCFileNames(const IPtr<IOTAProject>& Project, QString& ORCFile, QString& ORCName) override
    {
        const QString orc = kx::orcFileName(IPtr<IInterface>(static_cast<IOTAProject*>(Project.get())));
        // Both results carry the same path, and both are empty as long as no ORC file exists on
        // disk.
        ORCFile = ORCName = QFileInfo::exists(orc) ? orc : QString();
    }
    QString GetResDLLPersonality(const IPtr<IOTAProject>&) override { return sTestResPersonality; }

    // Refused and Extra are keyed by the project's full file name, exactly as GetFileName returns
    // it.
    QSet<QString> Refused;
    QHash<QString, QStringList> Extra;

private:
    // There is one slot for all projects, so each begin must be followed by its end before another
    // project begins; otherwise the first saved mark is lost.
    bool modified_ = false;
};

// Writes the language's resource-module project where the project
// container looks for it ("<root>/<dir>/<module>_<dir>.kpxproj"): the
// language's extension and the translated files handed over, one a line.
class TTestCreator : public TInterfacedObject, public IPolyxResDLLProjectCreator {
public:
    KX_INTERFACES(IPolyxResDLLProjectCreator)
    explicit TTestCreator(QStringList* log) : log_(log) {}
    bool CanEditExtension() override { return true; }
    void GetLanguages(QList<TResDLLLanguage>& List) override
    {
        // Each entry joins the extension and the language name with character 4 and carries the
        // LCID beside it: 0x407 gives "DEU", the separator, then the name LCIDToLangName returns.
        for (auto [lcid, ext] : {std::pair{0x407u, "DEU"}, std::pair{0x40Cu, "FRA"}, std::pair{0x410u, "ITA"}})
            List.append({QString::fromLatin1(ext) + QChar(4) + LCIDToLangName(lcid), lcid});
    }
    IPtr<IOTAProject> CreateResDLLProject(const IPtr<IOTAProject>& SourceProject, TProj* Proj, const QStringList& Files,
                                          TLang* Lang) override
    {
        // Logged before the FailFor check, so a language that is made to fail still shows up as an
        // attempt. A null log turns logging off.
        if (log_) *log_ << QStringLiteral("create %1 %2").arg(ExtractFileName(Proj->FName), Lang->FExt);
        if (FailFor.contains(Lang->FExt)) return {};
        const QString root = IncludeTrailingPathDelimiter(kx::fromWindowsPath(Proj->FBaseDir));
        // With the root "/p/", the path "DEU" and the source "app.kpxproj", the name is
        // "/p/DEU/app_DEU.kpxproj". completeBaseName drops only the last suffix, so
        // "my.app.kpxproj" counts as "my.app".
        const QString name =
            PolyxXlatProjName(root, Lang->FPath, QFileInfo(SourceProject->GetFileName()).completeBaseName());
        const QString dir = ExtractFilePath(name);
        QByteArray text = Lang->FExt.toUtf8() + '\n';
        // Paths are written relative to the new project's own folder, so the text does not depend
        // on where a test's private folder lies: "/p/DEU/Main.res" becomes "Main.res".
        for (const QString& f : Files) text += QDir(dir).relativeFilePath(f).toUtf8() + '\n';
        writeText(name, text);
        return IPtr<IOTAProject>(static_cast<IOTAProject*>(kx::newDocumentProject(name, sTestResPersonality).get()));
    }
    QString GetPersonality() override { return sTestResPersonality; }

    // Holds language extensions such as "DEU"; for these CreateResDLLProject writes no file and
    // returns a null project.
    QSet<QString> FailFor;

private:
    // Not owned; the list must outlive the creator.
    QStringList* log_;
};

// Logs every run as "<type> <language> <files or *>"; with no files it
// takes the active project's files of its extensions.  Each source becomes
// "<xlat path>/<name>" holding "<language>:" and the source's text.  A
// file named in FailOn is reported through ShowError and left out; one in
// ThrowOn raises.
class TLogUpdater : public TInterfacedObject, public IPolyxTranslatorUpdater {
public:
    KX_INTERFACES(IPolyxTranslatorUpdater)
    TLogUpdater(QString name, QStringList exts, QStringList* log)
        : name_(std::move(name)), exts_(std::move(exts)), log_(log)
    {}
    void AfterSave(const QString& fileName) override
    {
        // The hook is optional, and calling an empty std::function would throw.
        if (OnAfterSave) OnAfterSave(fileName);
    }
    void Execute(TStringList& files, const QString&, const QString& projectName, const QString& baseDir,
                 const QString& xlatPath, TStats& stats, bool, std::uint32_t, std::uint32_t xlatLCID, void*,
                 const TCallBackFunc&) override
    {
        // Runs ahead of the logging and of any file access, so a hook sees the state from before
        // this run.
        if (OnRun) OnRun(projectName);
        QStringList sources;
        // The names are copied out because files is both input and output: it is cleared below and
        // refilled with the translated names.
        for (int i = 0; i < files.Count(); ++i) sources << files.Strings(i);
        QStringList names;
        for (const QString& s : sources) names << ExtractFileName(s);
        *log_ << QStringLiteral("%1 %2 %3")
                     .arg(name_, LCIDToLangName(xlatLCID),
                          sources.isEmpty() ? QStringLiteral("*") : names.join(QLatin1Char(',')));
        // Comes after the log line, so "*" stands for a run that was handed no files, even when
        // the project then supplies some.
        if (sources.isEmpty())
            if (const auto p = Supports<ICustomProject>(ProjectFromName(projectName)))
                for (const QString& f : p->GetProjectFileList())
                    for (const QString& e : exts_)
                        if (ExtractFileExt(f).compare(e, Qt::CaseInsensitive) == 0) sources << f;
        files.Clear();
        for (const QString& s : sources) {
            // Raising here leaves the files already translated on disk and in the list; later
            // sources are not reached.
            if (ThrowOn.contains(ExtractFileName(s)))
                throw Exception(QStringLiteral("Updater broke on %1.").arg(ExtractFileName(s)));
            if (FailOn.contains(ExtractFileName(s))) {
                ShowError(QStringLiteral("Cannot translate %1.").arg(ExtractFileName(s)));
                continue;
            }
            // The source's place below the base folder is kept: with base "/p" and target
            // "/p/DEU", "/p/sub/Main.txt" goes to "/p/DEU/sub/Main.txt". writeText makes the
            // subfolder.
            const QString xlat = QDir(kx::fromWindowsPath(xlatPath)).filePath(QDir(baseDir).relativeFilePath(s));
            writeText(xlat, LCIDToLangName(xlatLCID).toUtf8() + ":" + readText(s));
            files.Add(xlat);
            // Counts written files only, as sources in FailOn have already been skipped.
            ++stats.NewCount;
        }
    }
    QString GetXlatFileName(const QString&, const QString&, const QString&, void*) override { return {}; }
    std::int32_t GetTranslatorCount(std::int32_t& count) override { return count; }

    // FailOn and ThrowOn hold bare file names without a folder, so equal names in different
    // folders are all affected. ThrowOn is checked first if a name is in both.
    QSet<QString> FailOn;
    QSet<QString> ThrowOn;
    std::function<void(const QString& projectName)> OnRun;
    std::function<void(const QString& fileName)> OnAfterSave;

private:
    QString name_;
    QStringList exts_;
    QStringList* log_;
};

// Pairs one name and its extensions with a TLogUpdater, which uses that name as the first word of
// its log lines.
class TLogFileType : public TPolyxFileTypeStub {
public:
    TLogFileType(const QString& name, const QStringList& exts, QStringList* log)
        : TPolyxFileTypeStub(name, exts, QStringLiteral("Kind ") + name)
    {
        // The same object is kept twice: FUpdater holds the reference that keeps it alive, while
        // the plain pointer gives tests access to FailOn, ThrowOn and the hooks.
        updater = new TLogUpdater(name, exts, log);
        FUpdater = IPtr<IPolyxTranslatorUpdater>(updater);
    }
    // Valid only as long as FUpdater holds the object; it must not be deleted through this
    // pointer.
    TLogUpdater* updater;
};

class TTestWizard : public TPolyxLocalizedProjectWizard {
public:
    QString GetIDString() override { return QStringLiteral("Test.LocalizedProjectWizard"); }
    QString GetName() override { return QStringLiteral("Test wizard"); }
    void Execute() override {}
    QString GetComment() override { return {}; }
    QString GetGalleryCategory() override { return {}; }
    QString GetPersonality() override { return sTestPersonality; }
    // Accepts normal projects only, so packages and the other project types are declined.
    bool IsValidProject(TProjectType Type) override { return Type == ptNormal; }
};

} // namespace wizardrun
