// The build of a Win32 resource-module project: the resource compiler on
// every resource script, then the library source with the host's Win32
// compiler against the default project's options.
#include "translationwin/PolyxW32Personality.h"

#include "hostcore/Folders.h"
#include "hostcore/MessageView.h"
#include "hostcore/ProcessRunner.h"
#include "hostcore/ResourceLibraryCompiler.h"
#include "hostdesign/ContainerManager.h"
#include "rtl/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString sRSCQCommandLine = QStringLiteral("RSCQ Command Line:");
const QString sNoDefaultProject =
    QStringLiteral("%1: the host has no default project whose compiler options the library can use");
const QString sNoLibrarySource = QStringLiteral("%1: the project names no library source");

bool isScript(const QString& fileName)
{
    return ExtractFileExt(fileName).compare(QLatin1String(".rc"), Qt::CaseInsensitive) == 0;
}

// The file of that name, or the one beside it whose extension differs
// only in letter case (extensions compare without regard to case).
QString existingVariant(const QString& fileName)
{
    // An exact match wins, so the directory is listed only when the name as given does not exist.
    if (QFileInfo::exists(fileName)) return fileName;
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString ext = info.suffix();
    for (const QString& name : info.dir().entryList(QDir::Files | QDir::Hidden)) {
        const QFileInfo candidate(name);
        // The base name must match exactly, letter case included; just the last suffix is compared
        // freely. "App.OPR" therefore finds "App.opr" but not "app.opr".
        if (candidate.completeBaseName() == base && candidate.suffix().compare(ext, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(name);
    }
    // Without a match the name comes back unchanged, so a non-empty result does not prove that the
    // file exists.
    return fileName;
}

QString expandMacros(const QString& text) { return ExpandEnvironment(ExpandRootMacro(text)); }

} // namespace

TResProjectOptions::TResProjectOptions()
{
    // The Pascal default project is asked first and the C++ one serves as the fallback. FFromCpp
    // becomes true only when that fallback delivered options; with neither project
    // FCompilerOptions stays null, which CompileResourceLibrary tests for.
    FCompilerOptions = kx::defaultProjectCompilerOptions(sOrnithPersonality);
    if (!FCompilerOptions) {
        FCompilerOptions = kx::defaultProjectCompilerOptions(sCorvanePersonality);
        FFromCpp = FCompilerOptions != nullptr;
    }
}

QVariant TResProjectOptions::GetOptionValue(const QString& Name) const
{
    // Names other than UsePackages yield an empty string, not an invalid variant, so callers see a
    // value that is set but blank.
    if (Name.compare(QLatin1String("UsePackages"), Qt::CaseInsensitive) == 0) return false;
    return QString();
}

bool TPolyxW32ClueqProject::BuildProject(int CompileMode, bool Wait)
{
    Q_UNUSED(CompileMode);
    Q_UNUSED(Wait);
    return Build();
}

bool TPolyxW32ClueqProject::ShouldCompile()
{
    // A null FProject, as after the project has been detached, means nothing to compile.
    return FProject && TContainerManager::ShouldCompile(IPtr<IInterface>(static_cast<IOTAProject*>(FProject)));
}

bool TPolyxW32ClueqProject::Compile(int CompileMode, const QString& Text)
{
    return FProject
           && TContainerManager::Compile(CompileMode, IPtr<IInterface>(static_cast<IOTAProject*>(FProject)), Text);
}

bool TPolyxW32ClueqProject::Build()
{
    bool result = RunResourceCompiler();
    if (result) result = CompileResourceLibrary();
    return result;
}

bool TPolyxW32ClueqProject::RunResourceCompiler()
{
    if (!FProject) return false;
    QString inc = expandMacros(FProject->OptionsObject()->GetOption(QStringLiteral("RSCXIncludePath")).toString());
    // The parent directory goes last in the search path. An option of "C:\inc" gives "C:\inc;..",
    // and an empty one gives "..", without a stray leading semicolon.
    inc = inc.isEmpty() ? QStringLiteral("..") : inc + QStringLiteral(";..");
    const QString projectDir = FProject->ProjectDir();
    const QString program = PolyxW32RscqProgram();

    QStringList output;
    bool allSucceeded = true;
    for (int i = 0; i < FProject->EntryCount(); ++i) {
        const QString script = FProject->Entry(i)->FileName;
        if (!isScript(script)) continue;
        if (kx::ShowToolCommandLines()) {
            // This text is for display: it quotes the paths and is then shown in pieces, split at
            // the spaces. The process itself gets its arguments from the list further down.
            const QString cmdLine = sRSCQExe + QLatin1Char(' ') + kx::QuoteFileName(script) + QStringLiteral(" -I")
                                    + kx::QuoteFileName(inc);
            kx::MessageView().AddToolMessage(QString(), sRSCQCommandLine, QString(), 0, 0);
            for (const QString& part : cmdLine.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                kx::MessageView().AddTitleMessage(part);
        }
        // Every script runs, and any failure fails the build.
        kx::ProcessRun run;
        run.program = program;
        // The arguments travel as separate list items, so paths with spaces need no quoting here.
        // The ".." of the include path is resolved against the working directory, the project's
        // own.
        run.arguments = {script, QStringLiteral("-I") + inc};
        run.workingDirectory = projectDir;
        const kx::ProcessOutcome outcome = kx::ExecWaitToString(run);
        // A tool that never started has no output or exit code worth reading, so the reason is
        // noted and the next script gets its turn.
        if (!outcome.started) {
            output << QStringLiteral("%1: cannot run %2: %3").arg(sRSCQExe, program, outcome.errorText);
            allSucceeded = false;
            continue;
        }
        output << outcome.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (outcome.timedOut) output << QStringLiteral("%1: %2 did not end in time").arg(sRSCQExe, program);
        if (outcome.exitCode != 0) allSucceeded = false;
    }

    // Output is gathered during the loop and shown here as one group, after the last script has
    // ended. Trimming removes the carriage return that splitting at the line feed leaves behind.
    const int group = kx::MessageView().AddMessageGroup(sRSCQOutputGroup);
    for (const QString& line : output) kx::MessageView().AddTitleMessage(line.trimmed(), group);
    return allSucceeded;
}

QString TPolyxW32ClueqProject::LibrarySource() const
{
    if (!FProject) return {};
    const QString main = FProject->MainSource();
    if (main.isEmpty()) return {};
    // The directory of the main source is dropped and the file is looked for in the project's
    // directory: "..\src\App.x" becomes "App.OPR" there, or a file whose extension differs in
    // letter case.
    return existingVariant(FProject->ProjectDir()
                           + ChangeFileExt(ExtractFileName(kx::fromWindowsPath(main)), QStringLiteral(".OPR")));
}

bool TPolyxW32ClueqProject::CompileResourceLibrary()
{
    if (!FProject) return false;
    const TResProjectOptions substitute;
    TBaseCompilerOptions* options = substitute.GetCompilerOptions();
    if (!options) {
        kx::MessageView().AddToolMessage(FProject->GetFileName(), sNoDefaultProject.arg(FProject->GetFileName()),
                                         QStringLiteral("Error"), 0, 0);
        return false;
    }
    const QString libSource = LibrarySource();
    if (libSource.isEmpty()) {
        kx::MessageView().AddToolMessage(FProject->GetFileName(), sNoLibrarySource.arg(FProject->GetFileName()),
                                         QStringLiteral("Error"), 0, 0);
        return false;
    }

    // The default project's settings are put back however the compile ends.
    struct Restore {
        // The whole options object is copied before the first change. The destructor writes three
        // fields back, so a further field changed below must be added there too, or the default
        // project keeps the changed value.
        TBaseCompilerOptions* options;
        TBaseCompilerOptions saved;
        ~Restore()
        {
            options->OutputDir = saved.OutputDir;
            options->UnitDirectories = saved.UnitDirectories;
            options->ObjectOutput = saved.ObjectOutput;
        }
    } restore{options, *options};

    // Each addition starts with a semicolon to part it from what is already in the list. The
    // macros stay unexpanded here and are resolved when the switches are put together.
    options->UnitDirectories += QStringLiteral(";$(KPXLIB)\\win32\\release");
    options->UnitDirectories += QStringLiteral(";$(KPXLIB)\\win32\\debug");
    if (substitute.FromCppDefault()) options->UnitDirectories += options->LibraryPath;
    const QString target = kx::fromWindowsPath(FProject->OptionsObject()->GetTargetName());
    // A relative target counts from the project's directory, an absolute one is kept. With the
    // project in "/p/DEU" and the target "../bin/App.DEU", the output directory is "/p/bin".
    options->OutputDir = ExtractFileDir(QDir::cleanPath(QDir(FProject->ProjectDir()).absoluteFilePath(target)));

    const QString switches = QStringLiteral(" -U") + kx::QuoteFileName(expandMacros(options->UnitDirectories))
                             + QStringLiteral(" -E") + kx::QuoteFileName(options->OutputDir);
    QStringList messages;
    const bool ok = kx::compileResourceLibrary(libSource, switches, true, &messages);
    // Every returned message is listed under the library source, whether or not the compile
    // succeeded; the result depends on ok alone.
    for (const QString& m : messages) kx::MessageView().AddToolMessage(libSource, m, QStringLiteral("Error"), 0, 0);
    return ok;
}
