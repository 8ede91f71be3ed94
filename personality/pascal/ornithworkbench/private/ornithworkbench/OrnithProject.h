// The Pascal personality's project types: program and package projects in
// ".oproj" project files beside their main source (".opr", ".opk",
// ".opkw"), their code-insight twins that read and write the file items,
// the options handler, and the creation trait the host makes and opens
// them through.
#pragma once

#include "ornithworkbench/Export.h"

#include "ornithhostcore/BaseOrnithProject.h"
#include "ornithhostcore/ProjectTraits.h"

namespace OrnithProject {

// The targets list every project imports.
ORNITHWORKBENCH_EXPORT QString OrnithTargets();

class ORNITHWORKBENCH_EXPORT TOrnithProject : public TBaseOrnithProject {
public:
    explicit TOrnithProject(const QString& FileName, const QString& ProjectType = QStringLiteral("Application"));
    void AfterConstruction() override;
    QString GetFilter() override;
    QImage GetProjectIcon() override;
    IPtr<IInterface> GetModuleIntf() override;
    void InstallModuleHandlers() override;

private:
    IPtr<IInterface> twin_;
};

class ORNITHWORKBENCH_EXPORT TOrnithPackageProject : public TBaseOrnithPackageProject {
public:
    explicit TOrnithPackageProject(const QString& FileName);
    void AfterConstruction() override;
    QString GetFilter() override;
    QImage GetProjectIcon() override;
    IPtr<IInterface> GetModuleIntf() override;

private:
    IPtr<IInterface> twin_;
};

// The twins: read and write the file items.
class ORNITHWORKBENCH_EXPORT TOrnithClueqWin32Project : public TOrnithClueqProject, public IProjectStyle {
public:
    KX_INTERFACES(IProjectStyle, IProjectListUpdater)
    using TOrnithClueqProject::TOrnithClueqProject;
    void AddStyleModule(const QStringList& Names) override;
    void LoadFileInfo() override;
    void SaveFileInfo() override;
};

class ORNITHWORKBENCH_EXPORT TOrnithClueqWin32PackageProject : public TOrnithClueqPackageProject {
public:
    KX_INTERFACES(IProjectListUpdater)
    using TOrnithClueqPackageProject::TOrnithClueqPackageProject;
    void LoadFileInfo() override;
    void SaveFileInfo() override;
};

// The project options handler: without MSBuild support, page 19 of the
// options dialog goes.
struct IProjectOptionsHandler : IInterface {
    KX_INTERFACE(IProjectOptionsHandler, IInterface, "{D5336EFB-61B1-47B1-8BA2-2A1F773A1DF4}");
    virtual void FilterPages(QList<int>& PageNames) = 0;
    virtual void Operation2() = 0;
    virtual void Operation3() = 0;
    virtual IPtr<IInterface> Operation4() = 0;
};

class ORNITHWORKBENCH_EXPORT TOrnithProjectOptionsHandler : public TInterfacedObject, public IProjectOptionsHandler {
public:
    KX_INTERFACES(IProjectOptionsHandler)
    explicit TOrnithProjectOptionsHandler(TBaseOrnithProject* Project);
    void FilterPages(QList<int>& PageNames) override;
    void Operation2() override {}
    void Operation3() override {}
    IPtr<IInterface> Operation4() override { return {}; }

private:
    bool FSupportMSBuild;
};

// The item reader of the file items.
class ORNITHWORKBENCH_EXPORT TOrnithWin32FileReader : public TInterfacedObject, public IMSProjectItemReader {
public:
    KX_INTERFACES(IMSProjectItemReader)
    TOrnithWin32FileReader(TBaseOrnithProject* Project, bool Upgrading);
    void ItemStart(const QString& Name, const QString& Include) override;
    void ItemMetadata(const QString& Name, const QString& Value) override;
    void ItemEnd() override;

private:
    QString FProjectName;
    TBaseOrnithProject* FProject;
    TMetadata FMetadata;
    QString FName;
    QString FInclude;
    bool FUpgrading;
    QString FPersonality;
};

// Finds the main source of a project file being opened (writing the
// guess back under "Source"/"MainSource" of the personality node).
ORNITHWORKBENCH_EXPORT QString FindMainSource(const QString& ProjectFileName, TProjectDocument& Document);

class ORNITHWORKBENCH_EXPORT TOrnithProjectCreationTrait : public TInterfacedObject,
                                                           public IMSBProjectCreationTrait,
                                                           public IDefaultOptionsTrait,
                                                           public IProjectCreationTrait {
public:
    KX_INTERFACES(IMSBProjectCreationTrait, IDefaultOptionsTrait, IProjectCreationTrait)
    IPtr<IInterface> CreateProject(const IPtr<IInterface>& Creator, const QString& ProjectType, const QString& Unused,
                                   const TProjectDocument& MSProjectFile) override;
    IPtr<IInterface> LoadProject(const QString& FileName, const QString& ProjectType, const TProjectDocument& Document,
                                 const TProjectDocument& MSProjectFile) override;
    IPtr<ICustomProjectOptions> GetDefaultOptions() override;
    void RestoreDefaultOptions() override;
    IPtr<IInterface> NewProject(const IPtr<IInterface>& Creator, const QString& ProjectType) override;
    IPtr<IInterface> OpenProject(const QString& FileName, const TProjectDocument& Document, const QString& Text1,
                                 const QString& Text2) override;

private:
    IPtr<IProjectOptions> FOptions;
};

// Reads and opens a project file through the personality's creation trait
// (errors name the file).
ORNITHWORKBENCH_EXPORT IPtr<IOTAProject> OpenOrnithProject(const QString& FileName);

ORNITHWORKBENCH_EXPORT void IDERegister();
ORNITHWORKBENCH_EXPORT void finalization();

} // namespace OrnithProject
