// The host's creators of Pascal modules and projects (what the gallery's
// items and the personality traits hand the host), the host's project
// creation from a project creator, and the project-file name the main
// project group derives for a new project.
#pragma once

#include "ornithhostcore/Export.h"

#include "hostdesign/Gallery.h"
#include "hostdesign/ProjectAPI.h"

#include <functional>

class ORNITHHOSTCORE_EXPORT TPascalCreator : public TInterfacedObject, public IOTAModuleCreator {
public:
    KX_INTERFACES(IOTAModuleCreator)
    TPascalCreator(QString Type, QString FileName, QString Ancestor = QString(), QString FormName = QString())
        : type_(std::move(Type)), fileName_(std::move(FileName)), ancestor_(std::move(Ancestor)),
          form_(std::move(FormName))
    {}
    QString GetCreatorType() override { return type_; }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override { return {}; }
    bool GetUnnamed() override { return true; }
    QString GetAncestorName() override { return ancestor_; }
    QString GetImplFileName() override { return fileName_; }
    QString GetIntfFileName() override { return {}; }
    QString GetFormName() override { return form_; }
    QString NewImplSource(const QString& ModuleIdent, const QString& FormIdent, const QString& AncestorIdent) override;

protected:
    QString type_, fileName_, ancestor_, form_;
};

// A unit.
class ORNITHHOSTCORE_EXPORT TPascalUnitCreator : public TPascalCreator {
public:
    explicit TPascalUnitCreator(const QString& FileName) : TPascalCreator(QStringLiteral("Unit"), FileName) {}
};

// A unit with a thread class: the class name and, when given, the name
// the thread shows in the debugger.
class ORNITHHOSTCORE_EXPORT TPascalThreadModuleCreator : public TPascalCreator {
public:
    TPascalThreadModuleCreator(const QString& FileName, const QString& ClassName, const QString& ThreadName)
        : TPascalCreator(QStringLiteral("Unit"), FileName), className_(ClassName), threadName_(ThreadName)
    {}
    QString ClassName() const { return className_; }
    QString ThreadName() const { return threadName_; }
    QString NewImplSource(const QString& ModuleIdent, const QString& FormIdent, const QString& AncestorIdent) override;

private:
    QString className_, threadName_;
};

// A data module descending from Ancestor.
class ORNITHHOSTCORE_EXPORT TPascalDataModuleCreator : public TPascalCreator {
public:
    TPascalDataModuleCreator(const QString& FileName, const QString& Ancestor)
        : TPascalCreator(QStringLiteral("Form"), FileName, Ancestor)
    {}
};

// An empty text file.
class ORNITHHOSTCORE_EXPORT TNewTextFileCreator : public TPascalCreator {
public:
    explicit TNewTextFileCreator(const QString& FileName) : TPascalCreator(QStringLiteral("Text"), FileName) {}
    QString NewImplSource(const QString&, const QString&, const QString&) override { return {}; }
};

// Project creators: the project file name and the main source's text.
class ORNITHHOSTCORE_EXPORT TPascalProjectCreator : public TInterfacedObject, public IOTAProjectCreator {
public:
    KX_INTERFACES(IOTAProjectCreator)
    TPascalProjectCreator(QString Type, QString FileName) : type_(std::move(Type)), fileName_(std::move(FileName)) {}
    QString GetCreatorType() override { return type_; }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override { return {}; }
    bool GetUnnamed() override { return true; }
    QString GetFileName() override { return fileName_; }
    QString NewProjectSource(const QString& ProjectName) override;

protected:
    QString type_, fileName_;
};

class ORNITHHOSTCORE_EXPORT TPascalConsoleCreator : public TPascalProjectCreator {
public:
    explicit TPascalConsoleCreator(const QString& FileName) : TPascalProjectCreator(QStringLiteral("Console"), FileName)
    {}
};
class ORNITHHOSTCORE_EXPORT TPascalLibraryCreator : public TPascalProjectCreator {
public:
    explicit TPascalLibraryCreator(const QString& FileName) : TPascalProjectCreator(QStringLiteral("Library"), FileName)
    {}
};
class ORNITHHOSTCORE_EXPORT TPascalPackageCreator : public TPascalProjectCreator {
public:
    explicit TPascalPackageCreator(const QString& FileName) : TPascalProjectCreator(QStringLiteral("Package"), FileName)
    {}
};

// A package's description for its source.
struct TPackageInfo {
    QString name;
    QString description;
    QStringList requires_;
    QStringList contains; // unit file names
};

class ORNITHHOSTCORE_EXPORT TPascalPackageSourceCreator : public TPascalProjectCreator {
public:
    explicit TPascalPackageSourceCreator(const TPackageInfo& Info)
        : TPascalProjectCreator(QStringLiteral("Package"), Info.name), info_(Info)
    {}
    QString NewProjectSource(const QString& ProjectName) override;

private:
    TPackageInfo info_;
};

// The project file name the main project group makes for a new project
// from a name: the name with its extension replaced by ".oproj" when the
// extension is one of the list (";"-separated), else with ".oproj"
// appended; relative names are placed in the start-up directory.
ORNITHHOSTCORE_EXPORT QString DeriveProjectFileName(const QString& Name, const QString& Extensions);

// The host's creation of a project of a personality: the personality's
// IProjectCreationTrait makes the project, the main source (beside the
// project file, ".opr" for programs and libraries, ".opk" for packages)
// is written from the creator unless it exists, the project file is
// saved, and the project is opened in the main project group.  Answers
// the project; raises when a file cannot be written.
ORNITHHOSTCORE_EXPORT IPtr<IOTAProject> CreateMSBProject(const IPtr<IOTAProjectCreator>& Creator,
                                                         const QString& Personality, const QString& ProjectType,
                                                         bool ShowSource);

// The host's upgrade of project files of older releases: null when the
// file needs none (a hook tests set).
ORNITHHOSTCORE_EXPORT IPtr<IInterface> CheckAndOpenUpgradedProject(const QString& FileName);
namespace kx {
ORNITHHOSTCORE_EXPORT void setProjectUpgrader(std::function<IPtr<IInterface>(const QString&)> Upgrader);
}
