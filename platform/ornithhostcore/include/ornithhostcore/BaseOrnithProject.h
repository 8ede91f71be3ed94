// The host's Pascal project base classes: a project kept in an MSBuild
// project file beside its main source, with its file entries (the
// container list), its code-insight twin (the module interface that reads
// and writes the file items) and the host's file entries.
//
// A personality makes its classes from these and runs Initialize() once
// the object is made; the project then installs its module handlers and,
// when opened from a document, reads its files: the units that the main
// source names ("uses"/"contains" clauses with "in '<file>'", and the
// packages its "requires" clause names) become file entries first, then
// the twin reads the file items of the project file.
#pragma once

#include "ornithhostcore/Export.h"
#include "ornithhostcore/PascalHostHooks.h"

#include "hostdesign/MSProjectFile.h"
#include "hostdesign/ProjectModel.h"

#include <QImage>

class TBaseOrnithProject;

struct IProjectListUpdater : IInterface {
    KX_INTERFACE(IProjectListUpdater, IInterface, "{1D1690B1-4F05-4C3B-9F8B-DC9CB63C392A}");
    virtual void LoadFileInfo() = 0;
    virtual void SaveFileInfo() = 0;
};

struct IProjectStyle : IInterface {
    KX_INTERFACE(IProjectStyle, IInterface, "{C572A2FD-308E-4E6B-99B8-8171B5D3FF65}");
    virtual void AddStyleModule(const QStringList& Names) = 0;
};

// A file of the project as the project file lists it.
class ORNITHHOSTCORE_EXPORT TFileEntry : public TInterfacedObject, public IInterface {
public:
    KX_INTERFACES(IInterface)
    TFileEntry(const QString& FileName, const QString& ItemName) : FileName(FileName), ItemName(ItemName) {}
    ~TFileEntry() override;
    QString FileName; // absolute, except for the uses entries of kind 11
    QString ItemName; // the element name of its item ("PQCReference", "None", ...)
    TMetadata Metadata;
    QString ContainerId;
    TBaseOrnithProject* Project = nullptr; // set when attached
    // 0 for a file; a uses entry answers its kind (11: a required package).
    virtual int Kind() const { return 0; }
    virtual void WriteMetadata(IMSProjectFile& File);
    // Writes the item: Include relative to the project file.
    virtual void WriteToProject(IMSProjectFile& File, const QString& ProjectFileName);
};

class ORNITHHOSTCORE_EXPORT TUsesEntry : public TFileEntry {
public:
    TUsesEntry(const QString& FileName, const QString& ItemName, int Kind) : TFileEntry(FileName, ItemName), kind_(Kind)
    {}
    int Kind() const override { return kind_; }

private:
    int kind_;
};

// The host's container manager: makes a file entry for a file of the
// project (the container id chooses the item kind; unknown ids give a
// plain file entry named like the item it came from).
struct ORNITHHOSTCORE_EXPORT TContainerManager {
    static IPtr<TFileEntry> CreateEntry(const QString& FileName, const QString& ContainerId,
                                        TBaseOrnithProject* Project);
};

// The code-insight twin of a project: its module interface.
class ORNITHHOSTCORE_EXPORT TOrnithClueqProject : public TInterfacedObject, public IProjectListUpdater {
public:
    KX_INTERFACES(IProjectListUpdater)
    explicit TOrnithClueqProject(TBaseOrnithProject* Project) : project_(Project) {}
    ~TOrnithClueqProject() override;
    void LoadFileInfo() override {}
    void SaveFileInfo() override {}
    TBaseOrnithProject* Project() const { return project_; }

private:
    TBaseOrnithProject* project_; // the project owns its twin
};

class ORNITHHOSTCORE_EXPORT TOrnithClueqPackageProject : public TOrnithClueqProject {
public:
    using TOrnithClueqProject::TOrnithClueqProject;
};

// A Pascal project also answers its package list (IOTAPackageList): its
// modules, the packages it requires and its own installation as a design
// package of the host.
class ORNITHHOSTCORE_EXPORT TBaseOrnithProject : public TConfigurableProject, public IOTAPackageList {
public:
    // A project for the project file; ProjectType "Application", "Console",
    // "Library" or "Package".
    TBaseOrnithProject(const QString& FileName, const QString& ProjectType);
    ~TBaseOrnithProject() override;
    HResult QueryInterface(const TGUID& iid, void** obj) override;
    std::int32_t _AddRef() override { return TConfigurableProject::_AddRef(); }
    std::int32_t _Release() override { return TConfigurableProject::_Release(); }

    // IOTAPackageList.  A module is a file entry of that module name
    // (without regard to case); Flag true counts the required packages too.
    bool HasModule(const QString& Name, bool Flag) override;
    // A package project installs itself: the host's design packages then
    // hold it under its name, with its symbol file (".ocp") beside the
    // project file and the packages it requires.  Other projects have no
    // package of their own: nothing happens.
    void InstallPackages() override;
    // The packages the project requires, ";"-separated.
    QString GetPackageText() override;

    // Runs AfterConstruction and InstallModuleHandlers; with a document,
    // the project is opened from it (the main source must be set first).
    // Raises EMSBuildError naming the project file when the main source
    // is not a readable source file.
    void Initialize(const TProjectDocument* Document = nullptr);

    // What a personality overrides.
    virtual void AfterConstruction() {}
    virtual QString GetFilter() { return {}; }
    virtual QImage GetProjectIcon() { return {}; }
    virtual IPtr<IInterface> GetModuleIntf() { return {}; }
    virtual void InstallModuleHandlers() {}

    QString ProjectType() const { return projectType_; }
    bool IsPackage() const { return projectType_.compare(QLatin1String("Package"), Qt::CaseInsensitive) == 0; }
    QString MainSource() const { return mainSource_; }
    void SetMainSource(const QString& FileName) { mainSource_ = FileName; }
    // The targets the project imports (";"-separated).
    QString Targets() const { return targets_; }
    void SetTargets(const QString& Targets) { targets_ = Targets; }

    QList<IPtr<TFileEntry>> ContainerList() const { return entries_; }
    // The entry of that file: compared as absolute paths.
    IPtr<TFileEntry> FindFileEntry(const QString& FileName);
    // Adds the entry (and attaches it).
    void AddToContainerList(const IPtr<TFileEntry>& Entry);
    void AttachEntry(TFileEntry& Entry) { Entry.Project = this; }
    IPtr<IMSProjectFile> MSProjectFile();

    // What reading the project file passed over, one line each.
    QStringList Warnings() const { return warnings_; }
    void AddWarning(const QString& Text) { warnings_ << Text; }

    // Writes the project file through the twin (temporary file and
    // rename); raises EFCreateError when it cannot.
    void Save();

private:
    void readMainSource();
    QString projectType_, mainSource_, targets_;
    QList<IPtr<TFileEntry>> entries_;
    IPtr<TMSProjectFile> projectFile_;
    QStringList warnings_;
};

class ORNITHHOSTCORE_EXPORT TBaseOrnithPackageProject : public TBaseOrnithProject {
public:
    explicit TBaseOrnithPackageProject(const QString& FileName)
        : TBaseOrnithProject(FileName, QStringLiteral("Package"))
    {}
};

// The largest project file or main source the host reads.
inline constexpr qint64 kMaxProjectFileSize = 16 * 1024 * 1024;

// Reads a project file for opening: refuses a file over the size limit, a
// document type declaration and whatever MSBuildParseProjectDocument
// refuses; each error names the file (EFOpenError, EMSBuildError).
ORNITHHOSTCORE_EXPORT TProjectDocument ReadOrnithProjectDocument(const QString& FileName);
// The same over bytes (the fuzz harness drives it).  Also refuses an item
// without an Include.
ORNITHHOSTCORE_EXPORT TProjectDocument ParseOrnithProjectDocument(const QByteArray& Data, const QString& FileName);
