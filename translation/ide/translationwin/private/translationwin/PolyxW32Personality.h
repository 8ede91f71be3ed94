// Win32 resource modules as a project kind of their own: the personality
// "W32ResourceDLL.Personality", its project class with the entries of its
// resource scripts and forms, the module object through which the host
// builds such a project (the resource compiler on every script, then the
// library source with the host's Win32 compiler), and the two traits the
// host asks of the personality.
#pragma once

#include "translationwin/Export.h"

#include "translationstudio/PolyxBaseResDLLProject.h"

#include "hostdesign/CompilerOptions.h"
#include "hostdesign/ContainerSelection.h"
#include "hostdesign/PlatformCompilersIntf.h"
#include "ornithhostcore/PascalSymbolCompiler.h"
#include "ornithhostcore/ProjectTraits.h"

#include <QString>
#include <QStringList>

inline const QString sW32ResourceDLLPersonality = QStringLiteral("W32ResourceDLL.Personality");
inline const QString sW32RCContainerId = QStringLiteral("W32RC");
inline const QString sW32FormContainerId = QStringLiteral("W32Form");
// The message-view group of the resource compiler's output.
inline const QString sRSCQOutputGroup = QStringLiteral("RSCQ Output");
// The resource compiler's name as the project data and command lines give
// it; on Linux the program is the rscq adapter in the host's package folder.
inline const QString sRSCQExe = QStringLiteral("RSCQ.exe");

class TPolyxW32Project;

// The program that stands for "RSCQ.exe": rscq in the host's package folder.
QString PolyxW32RscqProgram();

// The Object Inspector's wrapper of a resource script or form: its file
// name cannot be changed there.
class TPolyxW32ResourceFileEntryWrapper : public TCustomFileEntryWrapper {
public:
    using TCustomFileEntryWrapper::TCustomFileEntryWrapper;
    void SetFileName(const QString& Value) override { Q_UNUSED(Value); }
};

// A resource script or form of the project.
class TPolyxW32ResourceFileEntry : public TCustomFileEntry, public TFileEntryWrapperSource {
public:
    TPolyxW32ResourceFileEntry(const QString& FileName, const QString& ContainerId)
        : TCustomFileEntry(FileName, ContainerId, QString())
    {}
    std::unique_ptr<TCustomFileEntryWrapper> CreateWrapper() override
    {
        return std::make_unique<TPolyxW32ResourceFileEntryWrapper>(this);
    }
};

// The Object Inspector's selection of the project's node: the project's
// file name cannot be changed there.
class TPolyxW32ProjectContainerSelection : public TProjectContainerSelection {
public:
    using TProjectContainerSelection::TProjectContainerSelection;
    void SetFileName(const QString& Value) override { Q_UNUSED(Value); }
};

// The project's node in the project manager.
class TRANSLATIONWIN_EXPORT TPolyxW32ResDLLProjectContainer : public TPolyxResDLLProjectContainer {
public:
    TPolyxW32ResDLLProjectContainer(const IPtr<IModelContainer>& Model, const QString& ProjectFileName,
                                    TPolyxBaseResDLLProject* Project);
    // With its project: the project file's directory, "\" and the project's
    // name; without one: FIdent.
    QString GetIdent();
    QString FIdent; // the project file's name without directory and extension
};

// The substitute project the resource-only library is compiled with: it
// targets Win32, uses no packages and has the compiler options of the
// host's default Pascal project (or, without one, of the default C++
// project), looked up once.
class TResProjectOptions {
public:
    TResProjectOptions();
    QStringList GetPlatforms() const { return {QStringLiteral("Win32")}; }
    // Null when the host has neither default project.
    TBaseCompilerOptions* GetCompilerOptions() const { return FCompilerOptions; }
    // Whether the options came from the default C++ project.
    bool FromCppDefault() const { return FFromCpp; }
    // False for "UsePackages", empty for every other name.
    QVariant GetOptionValue(const QString& Name) const;

private:
    TBaseCompilerOptions* FCompilerOptions = nullptr;
    bool FFromCpp = false;
};

// The project's module object: the host builds the project through it.
class TRANSLATIONWIN_EXPORT TPolyxW32ClueqProject : public TInterfacedObject,
                                                    public IOTAProjectBuilder,
                                                    public IContainerSelection {
public:
    KX_INTERFACES(IOTAProjectBuilder, IContainerSelection)
    explicit TPolyxW32ClueqProject(TPolyxW32Project* Project) : FProject(Project) {}

    // A new selection object over the project (null once the project is gone).
    std::unique_ptr<TProjectContainerSelection> GetSelection() override;

    // The build: RunResourceCompiler, then, when it succeeded,
    // CompileResourceLibrary.  The compile mode does not matter.
    bool BuildProject(int CompileMode, bool Wait) override;
    // The container manager's ShouldCompile for the project.
    bool ShouldCompile() override;
    // The compile of the project through the host's container manager, in
    // the mode (cmOTAMake, cmOTABuild); Text is the caller's name for it.
    bool Compile(int CompileMode, const QString& Text);
    bool Build();
    // Every resource script of the project (in the project's order) is
    // compiled by the resource compiler, started with an argument vector
    // in the project's directory, with the include path "RSCXIncludePath"
    // (root macros and environment variables expanded) and ";.." (or ".."
    // alone).  With the host option on, each command line is shown in the
    // message view.  Afterwards the output of every run is shown in the
    // group "RSCQ Output".  True when every run succeeded (a project
    // without scripts succeeds).
    bool RunResourceCompiler();
    // The library source (the main source with ".OPR") compiled by the
    // host's Win32 compiler, with the default project's unit folders and
    // "$(KPXLIB)\win32\release" and "...\debug", into the folder of the
    // target.  The default project's options are put back afterwards, also
    // when the compile fails.  Compiler messages go to the message view.
    bool CompileResourceLibrary();
    // The library source that CompileResourceLibrary compiles.
    QString LibrarySource() const;

    void DetachProject() { FProject = nullptr; }

private:
    TPolyxW32Project* FProject;
};

class TRANSLATIONWIN_EXPORT TPolyxW32Project : public TPolyxBaseResDLLProject {
public:
    explicit TPolyxW32Project(const QString& FileName);
    explicit TPolyxW32Project(const IPtr<IProjectCreator>& Creator);
    ~TPolyxW32Project() override;
    // IOTAProjectBuilder and IContainerSelection are the module object's.
    HResult QueryInterface(const TGUID& iid, void** obj) override;

    // The module object, made on first use.
    IPtr<TPolyxW32ClueqProject> GetModuleIntf();
    void EditLocalOptions(const QString& FileName) { OptionsObject()->EditLocalOptions(FileName); }
    QString GetDefaultProjectPersonality() const { return sW32ResourceDLLPersonality; }
    IPtr<TPolyxResDLLProjectContainer> GetProjectContainer(const IPtr<IModelContainer>& Model) override;
    // ".RC" files get an entry with the container id "W32RC", ".ofm" files
    // one with "W32Form" (extensions without regard to case); others the
    // entry the container manager's creator makes (a plain entry without
    // one).
    TCustomFileEntry* AddFile(const QString& FileName, const QString& ContainerId, bool MarkModified) override;
    // The "MainSource" of the personality node's "Source" section.
    QString MainSource();
    void SetMainSource(const QString& Value);
    // The project's directory, with a trailing delimiter.
    QString ProjectDir() const;

protected:
    IPtr<TPolyxBaseResDLLOptionsInterface> CreateOptions() override;

private:
    IPtr<TPolyxW32ClueqProject> FModule;
};

// The compiler trait: the host's Win32 compiler of the Pascal personality,
// looked up on first use and kept.
class TPolyxW32CompilerTrait : public TInterfacedObject, public ICompilerTrait {
public:
    KX_INTERFACES(ICompilerTrait)
    IPtr<IInterface> GetCompiler(const QString& Platform) override;

private:
    IPtr<ICompiler> FCompiler;
};

// The creation trait: new projects from a creator, opened ones from a file.
class TPolyxW32ProjectCreationTrait : public TInterfacedObject, public IProjectCreationTrait {
public:
    KX_INTERFACES(IProjectCreationTrait)
    IPtr<IInterface> NewProject(const IPtr<IInterface>& Creator, const QString& ProjectType) override;
    IPtr<IInterface> OpenProject(const QString& FileName, const TProjectDocument& Document, const QString& Text1,
                                 const QString& Text2) override;
};

// Registers the two traits with the personality services (once per
// process; nothing without the services).
TRANSLATIONWIN_EXPORT void RegisterW32ResourceDLLPersonality();
// Takes the traits away again (the package's end).
TRANSLATIONWIN_EXPORT void UnregisterW32ResourceDLLPersonality();

namespace PolyxW32Personality {
// The host opens project documents of the personality as TPolyxW32Project.
void initialization();
void finalization();
} // namespace PolyxW32Personality
