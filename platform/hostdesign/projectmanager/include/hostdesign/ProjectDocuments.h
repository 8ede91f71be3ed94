// Projects held as XML project documents: the document's personality node
// keeps the personality's option sections and its "FileList"; the host
// hands the packages an ini-style store on that node when it reads the
// project's options (ProjectOptionLoad) and when it writes them
// (ProjectOptionSave).  Also the host's recording compiler with its
// background-compiler switch.
//
// The document:
//
//   <KestrixProject xmlns="http://schemas.kestrix.invalid/developer/Brightwork">
//     <PersonalityInfo><Option><Option Name="Personality">QDK.Personality</Option></Option></PersonalityInfo>
//     <QDK.Personality>                         <!-- the personality node -->
//       <Language><Language Name="ActiveLang">DEU</Language></Language>
//       <FileList><File FileName="..." ContainerId="..."/></FileList>
//     </QDK.Personality>
//   </KestrixProject>
//
// A section is a child element of the node named after it, a key a child of
// the section (of the same name) with the attribute "Name"; blanks and
// backslashes of both names become "_".
#pragma once

#include "hostcore/HostEvents.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/CustomIniFile.h"
#include "rtl/Exceptions.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>

// The namespace of the host's XML project documents.
inline const QString sProjectDocumentNamespace = QStringLiteral("http://schemas.kestrix.invalid/developer/Brightwork");

// A project document that cannot be read or written: the message names the
// file and the cause.
class HOSTDESIGN_EXPORT EProjectDocumentError : public Exception {
public:
    explicit EProjectDocumentError(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EProjectDocumentError"); }
};

// The ini-style store over an element of a project document.
class HOSTDESIGN_EXPORT TProjectNodeIniFile : public TCustomIniFile {
public:
    TProjectNodeIniFile(const QDomElement& Node, const QString& FileName);
    static QString Normalize(const QString& Name);
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    void ReadSectionValues(const QString& Section, TStringList& Strings) override;
    bool SectionExists(const QString& Section) override;
    bool ValueExists(const QString& Section, const QString& Ident) override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    QDomElement Node() const { return node_; }

private:
    QDomElement section(const QString& Name) const;
    QDomElement key(const QDomElement& Section, const QString& Name) const;
    QDomElement node_;
};

// What the project manager knows of a project: its file, its target and its
// modules.
struct ICustomProjectGroupProject : IInterface {
    KX_INTERFACE(ICustomProjectGroupProject, IInterface, "{5E0B7C24-93A1-4D6F-8B2E-C41F7A0D9E63}");
    virtual QString GetProjectFileName() = 0;
    // The file the project builds.
    virtual QString GetTargetName() = 0;
    virtual int GetModuleCount() = 0;
    virtual QString GetModuleFileName(int Index) = 0;
    // The module's name, and its file entry (null for a project that keeps
    // no entries, or an index out of range).
    virtual QString GetModuleName(int Index) = 0;
    virtual TCustomFileEntry* GetFileEntry(int Index) = 0;
    // What the project manager's remove command asks of the project.
    virtual void RemoveItemFromProject(const QString& FileName) = 0;
};

// Whether the project manager offers to view a project's source and the
// source of its options, and viewing them.
struct IViewProjectSource : IInterface {
    KX_INTERFACE(IViewProjectSource, IInterface, "{B3D0E6A2-1F47-4C85-9A3E-6D2C8F0B7E14}");
    virtual bool HasSource() = 0;
    virtual bool HasOptionSource() = 0;
    virtual void ViewSource() = 0;
    virtual void ViewOptionSource() = 0;
};

// What version control checks in with a project: a ";"-separated list of
// files, and the files that go with one of them.
struct IProjectCheckinFiles : IInterface {
    KX_INTERFACE(IProjectCheckinFiles, IInterface, "{4A7C2E95-D018-4B63-8F5A-C93E1D6B0A27}");
    virtual QString GetCheckinList() = 0;
    virtual QString GetAdditionalCheckinFiles(const QString& FileName) = 0;
};

// Compile modes of IOTAProjectBuilder.
inline constexpr int cmOTAMake = 0;
inline constexpr int cmOTABuild = 1;

struct IOTAProjectBuilder : IInterface {
    KX_INTERFACE(IOTAProjectBuilder, IInterface, "{08A3F9D1-6C2E-4B75-A0D4-3E9B1F7C5A28}");
    // True when the compile succeeded.
    virtual bool BuildProject(int CompileMode, bool Wait) = 0;
    // Whether the project must be compiled before its output can be used
    // (what the container manager's ShouldCompile says of it).
    virtual bool ShouldCompile() = 0;
};

// A project with its XML project document.  It answers every interface of
// TConfigurableProject, and ICustomProjectGroupProject and
// IOTAProjectBuilder (the recording compiler).
class HOSTDESIGN_EXPORT TDocumentProject : public TConfigurableProject,
                                           public ICustomProjectGroupProject,
                                           public IOTAProjectBuilder {
public:
    TDocumentProject(const QString& FileName, const QString& Personality);
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return TConfigurableProject::_AddRef(); }
    std::int32_t _Release() override { return TConfigurableProject::_Release(); }

    // ICustomProjectGroupProject
    QString GetProjectFileName() override { return TConfigurableProject::GetFileName(); }
    QString GetTargetName() override { return targetName_; }
    int GetModuleCount() override { return TConfigurableProject::GetModuleCount(); }
    QString GetModuleFileName(int Index) override { return GetModuleInfo(Index).FileName; }
    using TConfigurableProject::GetModuleName;
    // The module name of the module's file; no entries; RemoveFile.
    QString GetModuleName(int Index) override;
    TCustomFileEntry* GetFileEntry(int Index) override
    {
        Q_UNUSED(Index);
        return nullptr;
    }
    void RemoveItemFromProject(const QString& FileName) override { RemoveFile(FileName); }
    // IOTAProjectBuilder: tells the IDE notifiers before the compile (one
    // that cancels stops it: false, nothing recorded), records the compile
    // (kx::compiledProjects), writes the ".orc" when the ORC output is on
    // and a fixture was given (hostdesign/CompilerOptions.h), then tells
    // the notifiers after it.  A project whose compile was set to fail, or
    // whose ".orc" cannot be written, answers false.
    bool BuildProject(int CompileMode, bool Wait) override;
    // TContainerManager::ShouldCompile of the project.
    bool ShouldCompile() override;

    QDomDocument Document() const { return doc_; }
    // The node of the project's personality (made when missing).
    QDomElement PersonalityNode();
    void SetTargetName(const QString& Name) { targetName_ = Name; }
    void SetCompileFails(bool Fails) { compileFails_ = Fails; }
    // The time of the project file when it was last read or written (the
    // module's known file time); invalid before.
    QDateTime FileDate() const { return fileDate_; }
    void SetFileDate(const QDateTime& Date) { fileDate_ = Date; }
    // Replaces the document (what loading does).
    void SetDocument(const QDomDocument& Doc) { doc_ = Doc; }
    // Called by kx::loadDocumentProject once the document is in place,
    // before the options are loaded; a personality's project reads its
    // own parts here and may raise EProjectDocumentError.
    virtual void DocumentLoaded() {}

private:
    QDomDocument doc_;
    QString targetName_;
    QDateTime fileDate_;
    bool compileFails_ = false;
};

// The host's file system of the local disk: what a project that keeps its
// files on disk reports as its file system.
class TDefaultFileSystem {
public:
    bool IsFileBased() const { return true; }
    bool FileExists(const QString& FileName) const { return QFileInfo(FileName).isFile(); }
    // The file's time; invalid when there is no such file.
    QDateTime FileAge(const QString& FileName) const
    {
        const QFileInfo info(FileName);
        return info.isFile() ? info.lastModified() : QDateTime();
    }
    bool IsReadonly(const QString& FileName) const
    {
        const QFileInfo info(FileName);
        return info.exists() && !info.isWritable();
    }
};

// The kind of a form file among the uses entries.
inline constexpr int cUsesFormKindForm = 12;

// A unit of the project with its form file (the code manager's uses entry).
class HOSTDESIGN_EXPORT TProjectUsesEntry : public TCustomFileEntry {
public:
    TProjectUsesEntry(const QString& UnitName, const QString& FormFileName, int FormKind)
        : TCustomFileEntry(UnitName, QString(), QString()), FormFileName(FormFileName), FormKind(FormKind)
    {}
    void Read(const QDomElement& Node) override;
    void Write(QDomElement& Node) override;
    QString FormFileName;
    int FormKind = 0;
};

namespace kx {

// How the host opens a project document of a personality: a package gives
// a factory for its personality (and takes it away with an empty one when
// it unloads); documents of other personalities become TDocumentProject.
HOSTDESIGN_EXPORT void
setProjectDocumentFactory(const QString& Personality,
                          std::function<IPtr<TDocumentProject>(const QString& FileName)> Factory);

// The project-options events: the store on the project's personality node
// and the project.
HOSTDESIGN_EXPORT TGuardedEvent<TCustomIniFile&, const IPtr<IInterface>&>& ProjectOptionLoad();
HOSTDESIGN_EXPORT TGuardedEvent<TCustomIniFile&, const IPtr<IInterface>&>& ProjectOptionSave();

// A new project with an empty document for the personality; its target is
// the file name with ".exe".  Not open and not written.
HOSTDESIGN_EXPORT IPtr<TDocumentProject> newDocumentProject(const QString& FileName, const QString& Personality);
// Reads a project document (external entities off), then sends
// ProjectOptionLoad; the file's time is the project's FileDate.  Raises EProjectDocumentError naming the file and the
// cause when the file cannot be read, is not well-formed or has no
// personality node; nothing is made then.
HOSTDESIGN_EXPORT IPtr<TDocumentProject> loadDocumentProject(const QString& FileName);
// Tells the module notifiers BeforeSave, sends ProjectOptionSave, then
// writes the document to the project's file (temporary file and rename) and
// the module's resource file when it was changed,
// clears the modified flag, keeps the file's time as the project's FileDate
// and tells the module notifiers AfterSave.  Raises
// EProjectDocumentError when the file cannot be written (the old file stays).
HOSTDESIGN_EXPORT void saveDocumentProject(const IPtr<TDocumentProject>& Project);
// Sends ProjectOptionLoad for a project already in memory (the host does so
// when a project's options are reloaded).
HOSTDESIGN_EXPORT void reloadProjectOptions(const IPtr<TDocumentProject>& Project);

// The recording compiler: background compiling is on unless switched off;
// every compile is recorded as "<file>|make" or "<file>|build", followed by
// "|background" when it ran with background compiling on.
HOSTDESIGN_EXPORT bool backgroundCompiling();
HOSTDESIGN_EXPORT void setBackgroundCompiling(bool On);
HOSTDESIGN_EXPORT QStringList compiledProjects();
// The compile the host runs for code completion: the compile notifications
// with the code-completion flag, nothing compiled or recorded.
HOSTDESIGN_EXPORT void codeInsightCompile(const IPtr<IInterface>& Project);
HOSTDESIGN_EXPORT void clearCompiledProjects();

} // namespace kx
