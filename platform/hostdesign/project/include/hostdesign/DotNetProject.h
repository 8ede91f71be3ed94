// The host's managed projects (stand-in): an MSBuild project file of a
// personality, its compiler options and its code-browsing project (the
// object the host asks for the files a check-in takes, the platform it
// browses for and the build it runs).  Personalities whose projects are
// managed projects derive from these classes.
//
//     class TMyProject : public TDotNetProject {
//         IPtr<TDotNetClueqProject> CreateClueqProject() override;
//     };
#pragma once

#include "hostdesign/MSBuild.h"
#include "hostdesign/ProjectAPI.h"

#include <QString>
#include <QStringList>

class TDotNetProject;

// A managed project's compiler options.
class HOSTDESIGN_EXPORT TDotNetOptions {
public:
    virtual ~TDotNetOptions();
    // The switches handed to the compiler, blank-separated ("": none).
    virtual QString GetOptionString() const;
    // The switches set (the stand-in's whole state).
    QStringList Switches;
};

// The files a check-in of a project takes: the project file, then the
// given files, then the files beside the project file with its base name
// and one of the extensions (";"-separated, without dots) that exist.
HOSTDESIGN_EXPORT QStringList CreateCheckinList(const QString& ProjectFile, const QStringList& Files,
                                                const QString& Extensions);
// What goes into a check-in with a file: the existing files beside it with
// its base name and another extension (its form or resources), sorted.
HOSTDESIGN_EXPORT QStringList GetAdditionalCheckinFilesForFile(const QString& FileName);

// A managed project's code-browsing project (the project holds it; ask
// the project for it rather than keeping it).
class HOSTDESIGN_EXPORT TDotNetClueqProject : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
    // The project owns this object; it is not kept alive by it.
    explicit TDotNetClueqProject(TDotNetProject* Project);
    ~TDotNetClueqProject() override;
    TDotNetProject* Project() const { return FProject; }
    // The project file alone.
    virtual QStringList GetCheckinList();
    virtual QStringList GetAdditionalCheckinFiles(const QString& FileName);
    // The project's current platform.
    virtual QString GetCurrentPlatform();
    // Builds the project; the stand-in has no managed compiler: false.
    virtual bool CompileProject();
    // Whether the last build succeeded.
    bool BuildSucceeded() const { return FBuildSucceeded; }

protected:
    void SetBuildSucceeded(bool Value) { FBuildSucceeded = Value; }

private:
    TDotNetProject* FProject;
    bool FBuildSucceeded = false;
};

class HOSTDESIGN_EXPORT TDotNetProject : public TInterfacedObject, public IOTAProject {
public:
    KX_INTERFACES(IOTAProject)
    TDotNetProject(QString FileName, QString Personality, TProjectDocument Document);
    ~TDotNetProject() override;

    QString GetFileName() override { return FFileName; }
    // The file name without folder and extension.
    QString GetProjectName() override;
    QString GetCurrentPlatform() override { return FPlatform; }
    void SetCurrentPlatform(const QString& Platform) override { FPlatform = Platform; }
    QString GetCurrentConfiguration() override { return QString(); }
    bool GetModified() override { return FModified; }
    void MarkModified() override { FModified = true; }
    bool GetSupportMSBuild() override { return true; }
    TProjectNode GetMSProjectFile() override { return FDocument.Root(); }

    QString Personality() const { return FPersonality; }
    // The extension of the personality's project files (".kpxproj" here).
    virtual QString DefaultExtension() const;
    TProjectDocument Document() const { return FDocument; }
    // Writes the project file (through a temporary file and a rename).
    virtual void Save();
    // The code-browsing project, made by CreateClueqProject on first request.
    TDotNetClueqProject* ClueqProject();
    // The compiler options (the project's own unless a personality gives others).
    virtual TDotNetOptions* CompilerOptions() { return &FOptions; }

protected:
    virtual IPtr<TDotNetClueqProject> CreateClueqProject();
    void SetFileName(const QString& FileName) { FFileName = FileName; }
    void SetDocument(const TProjectDocument& Document) { FDocument = Document; }
    void SetModified(bool Value) { FModified = Value; }

private:
    QString FFileName;
    QString FPersonality;
    TProjectDocument FDocument;
    QString FPlatform = QStringLiteral("Win32");
    bool FModified = false;
    TDotNetOptions FOptions;
    IPtr<TDotNetClueqProject> FClueq;
};
