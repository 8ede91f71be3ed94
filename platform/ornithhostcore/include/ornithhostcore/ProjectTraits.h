// The host's project traits of a personality: creating and opening its
// projects, with or without an MSBuild project-file object, and its
// default project options.
#pragma once

#include "ornithhostcore/Export.h"

#include "hostdesign/MSBuild.h"
#include "hostdesign/ProjectModel.h"

#include <QHash>

struct IProjectCreationTrait : IInterface {
    KX_INTERFACE(IProjectCreationTrait, IInterface, "{4091673F-E194-4693-80CD-C33C796F95E0}");
    // Operation 1: a new, empty project of the type; null when the
    // personality makes none.
    virtual IPtr<IInterface> NewProject(const IPtr<IInterface>& Creator, const QString& ProjectType) = 0;
    // Operation 2: opens a project file (parsed into Document); null when
    // the personality opens none.
    virtual IPtr<IInterface> OpenProject(const QString& FileName, const TProjectDocument& Document,
                                         const QString& Text1, const QString& Text2) = 0;
};

struct IMSBProjectCreationTrait : IInterface {
    KX_INTERFACE(IMSBProjectCreationTrait, IInterface, "{CA118950-57FE-44CD-9721-074456BC7A93}");
    // Operation 1: a project over an existing project-file object.
    virtual IPtr<IInterface> CreateProject(const IPtr<IInterface>& Creator, const QString& ProjectType,
                                           const QString& Unused, const TProjectDocument& MSProjectFile) = 0;
    // Operation 2: a project over a loaded XML document.
    virtual IPtr<IInterface> LoadProject(const QString& FileName, const QString& ProjectType,
                                         const TProjectDocument& Document, const TProjectDocument& MSProjectFile) = 0;
};

// The host's project options of a personality (name-value pairs with the
// personality's defaults).
struct IProjectOptions : ICustomProjectOptions {
    KX_INTERFACE(IProjectOptions, ICustomProjectOptions, "{FDF63780-978C-47D1-AD73-40D25451ADF0}");
    virtual QString GetValue(const QString& Name) = 0;
    virtual void SetValue(const QString& Name, const QString& Value) = 0;
    // Puts every value back to the personality's default.
    virtual void RestoreDefaults() = 0;
};

struct IDefaultOptionsTrait : IInterface {
    KX_INTERFACE(IDefaultOptionsTrait, IInterface, "{F6A97A91-6670-40CA-8C3E-EA80033E059D}");
    virtual IPtr<ICustomProjectOptions> GetDefaultOptions() = 0;
    virtual void RestoreDefaultOptions() = 0;
};

// The host's options manager of a personality: its default values.
class ORNITHHOSTCORE_EXPORT TProjOptsManager {
public:
    explicit TProjOptsManager(const QString& Personality);
    virtual ~TProjOptsManager();
    QString Personality() const { return personality_; }
    QHash<QString, QString> Defaults() const { return defaults_; }

protected:
    QString personality_;
    QHash<QString, QString> defaults_;
};

class ORNITHHOSTCORE_EXPORT TPackageProjOptsManager : public TProjOptsManager {
public:
    explicit TPackageProjOptsManager(const QString& Personality);
};

class ORNITHHOSTCORE_EXPORT TProjectOptions : public TInterfacedObject, public IProjectOptions {
public:
    KX_INTERFACES(IProjectOptions)
    explicit TProjectOptions(std::unique_ptr<TProjOptsManager> Manager);
    ~TProjectOptions() override;
    QString GetTargetName() override { return {}; }
    bool Edit(const QString&) override { return false; }
    void Save() override {}
    QString GetValue(const QString& Name) override { return values_.value(Name); }
    void SetValue(const QString& Name, const QString& Value) override { values_.insert(Name, Value); }
    void RestoreDefaults() override { values_ = manager_->Defaults(); }
    int RestoreCount = 0;

private:
    std::unique_ptr<TProjOptsManager> manager_;
    QHash<QString, QString> values_;
};

namespace kx {
// The options-manager classes a personality registers (project and
// package); the names are recorded.
ORNITHHOSTCORE_EXPORT void registerProjectOptionsClasses(const QString& Personality, const QString& ProjectClass,
                                                         const QString& PackageClass);
ORNITHHOSTCORE_EXPORT void unregisterProjectOptionsClasses(const QString& Personality);
ORNITHHOSTCORE_EXPORT QStringList projectOptionsClasses(const QString& Personality);
} // namespace kx
