// The host's Pascal creators, project creation and options managers.
#include "ornithhostcore/PascalCreators.h"
#include "ornithhostcore/BaseOrnithProject.h"
#include "ornithhostcore/ProjectTraits.h"

#include "hostcore/Registrations.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ProjectStorage.h"
#include "rtl/FileUtils.h"

#include <QDir>
#include <QFileInfo>

// Produces the Pascal source of new modules, projects and packages, and sets up new projects with
// their files and default options. The creators only build text, each taking the name it is given
// or else one derived from its own data. CreateMSBProject ties them together: it gets a project
// from the personality's trait, writes the creator's source if the main file is missing, then
// announces, saves and opens the project. Project upgrading and the options classes are looked up
// in process-wide slots that must be filled before they are asked.
QString TPascalCreator::NewImplSource(const QString& ModuleIdent, const QString& FormIdent,
                                      const QString& AncestorIdent)
{
    const QString unit = ModuleIdent.isEmpty() ? ExtractModuleName(fileName_) : ModuleIdent;
    if (type_ == QLatin1String("Form")) {
        const QString form = FormIdent.isEmpty() ? QStringLiteral("DataModule1") : FormIdent;
        // The caller's ancestor comes first, then the one this creator holds, then DataModule.
        const QString ancestor =
            AncestorIdent.isEmpty() ? (ancestor_.isEmpty() ? QStringLiteral("DataModule") : ancestor_) : AncestorIdent;
        // The template adds the T itself, so the names are passed without it: Main and DataModule
        // give "TMain = class(TDataModule)". All three are filled in by one arg call, so a percent
        // sign within a name is not taken for a place to fill.
        return QStringLiteral(
                   "unit %1;\n\ninterface\n\nuses\n  SysUtils, Classes;\n\ntype\n  T%2 = class(T%3)\n  private\n"
                   "  public\n  end;\n\nvar\n  %2: T%2;\n\nimplementation\n\n{$R *.ofm}\n\nend.\n")
            .arg(unit, form, ancestor);
    }
    return QStringLiteral("unit %1;\n\ninterface\n\nimplementation\n\nend.\n").arg(unit);
}

QString TPascalThreadModuleCreator::NewImplSource(const QString& ModuleIdent, const QString&, const QString&)
{
    const QString unit = ModuleIdent.isEmpty() ? ExtractModuleName(fileName_) : ModuleIdent;
    QString body =
        QStringLiteral("unit %1;\n\ninterface\n\nuses\n  Classes;\n\ntype\n  %2 = class(TThread)\n  protected\n"
                       "    procedure Execute; override;\n  end;\n\nimplementation\n\nprocedure %2.Execute;\nbegin\n")
            .arg(unit, className_);
    // The naming call is written only when there is a name. Quotes in it are doubled, as a Pascal
    // string needs: Bob's becomes 'Bob''s'.
    if (!threadName_.isEmpty())
        body += QStringLiteral("  NameThreadForDebugging('%1');\n")
                    .arg(QString(threadName_).replace(QLatin1Char('\''), QLatin1String("''")));
    body += QStringLiteral("  { Place thread code here }\nend;\n\nend.\n");
    return body;
}

// Any type other than Package or Library gives a console program.
QString TPascalProjectCreator::NewProjectSource(const QString& ProjectName)
{
    const QString name = ProjectName.isEmpty() ? ExtractModuleName(fileName_) : ProjectName;
    if (type_ == QLatin1String("Package")) return QStringLiteral("package %1;\n\nrequires\n  rtl;\n\nend.\n").arg(name);
    if (type_ == QLatin1String("Library"))
        return QStringLiteral("library %1;\n\nuses\n  SysUtils,\n  Classes;\n\nbegin\nend.\n").arg(name);
    return QStringLiteral(
               "program %1;\n\n{$APPTYPE CONSOLE}\n\nuses\n  SysUtils;\n\nbegin\n  try\n    { TODO: code }\n"
               "  except\n    on E: Exception do\n      Writeln(E.ClassName, ': ', E.Message);\n  end;\nend.\n")
        .arg(name);
}

// Builds the source piece by piece. A clause with nothing to list is left out whole, because
// "requires" or "contains" without a name is not valid Pascal.
QString TPascalPackageSourceCreator::NewProjectSource(const QString& ProjectName)
{
    const QString name = ProjectName.isEmpty() ? ExtractModuleName(info_.name) : ProjectName;
    QString s = QStringLiteral("package %1;\n").arg(name);
    if (!info_.description.isEmpty())
        s += QStringLiteral("\n{$DESCRIPTION '%1'}\n")
                 .arg(QString(info_.description).replace(QLatin1Char('\''), QLatin1String("''")));
    if (!info_.requires_.isEmpty())
        s += QStringLiteral("\nrequires\n  %1;\n").arg(info_.requires_.join(QStringLiteral(",\n  ")));
    if (!info_.contains.isEmpty()) {
        QStringList units;
        // Each file is listed with its unit name and path, as in "Foo in 'src/Foo.pas'", with
        // quotes in the path doubled.
        for (const QString& f : info_.contains)
            units << QStringLiteral("%1 in '%2'")
                         .arg(ExtractModuleName(f), QString(f).replace(QLatin1Char('\''), QLatin1String("''")));
        s += QStringLiteral("\ncontains\n  %1;\n").arg(units.join(QStringLiteral(",\n  ")));
    }
    return s + QStringLiteral("\nend.\n");
}

// Turns a name into that of a project file, placing a relative one in the startup directory. Only
// an extension in the list is replaced: with ".opr;.opk", "App.opr" becomes "App.oproj", but
// "App.Core" becomes "App.Core.oproj".
QString DeriveProjectFileName(const QString& Name, const QString& Extensions)
{
    QString name = Name;
    if (QFileInfo(name).isRelative()) name = QDir(StartupDirectory()).filePath(name);
    const QFileInfo info(name);
    // The dot is put back because suffix() leaves it out and the list's entries are compared with
    // it.
    const QString ext = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QStringList list = Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!ext.isEmpty() && list.contains(ext, Qt::CaseInsensitive))
        return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".oproj");
    return name + QStringLiteral(".oproj");
}

// Returns null without a creator or when the personality has no trait for making projects. The
// order of steps matters: the main source exists before it is set, and the project is announced
// before its first save.
IPtr<IOTAProject> CreateMSBProject(const IPtr<IOTAProjectCreator>& Creator, const QString& Personality,
                                   const QString& ProjectType, bool)
{
    if (!Creator) return {};
    auto trait = Supports<IProjectCreationTrait>(
        PersonalityServices() ? PersonalityServices()->GetTrait(Personality, IProjectCreationTrait::IID)
                              : IPtr<IInterface>());
    if (!trait) return {};
    IPtr<IInterface> made = trait->NewProject(IPtr<IInterface>(Creator), ProjectType);
    auto project = Supports<IOTAProject>(made);
    const auto personalityCreator = Supports<IOTAPersonalityProjectCreator>(Creator);
    auto* base = dynamic_cast<TBaseOrnithProject*>(project.get());
    // A project of another class gets only its default module. It is not named, announced, saved
    // or opened here.
    if (!base) {
        if (project && personalityCreator) personalityCreator->CreateDefaultModule(IPtr<IInterface>(project.get()));
        return project;
    }
    const QString fileName = Creator->GetFileName();
    base->SetFileName(fileName);
    const QFileInfo info(fileName);
    // The main source lies beside the project file under the same base name: App.oproj gets
    // App.opr, or App.opk if it is a package.
    const QString main = info.path() + QLatin1Char('/') + info.completeBaseName()
                         + (base->IsPackage() ? QStringLiteral(".opk") : QStringLiteral(".opr"));
    // A source that already exists is kept, and the creator is not asked for one. A failed write
    // throws here, before the project is announced or saved.
    if (!QFileInfo::exists(main)) {
        QString error;
        if (!kx::writeFileAtomically(main, Creator->NewProjectSource(info.completeBaseName()).toUtf8(), std::nullopt,
                                     &error))
            throw EFCreateError(error);
    }
    base->SetMainSource(main);
    // Handlers attach and the storage notifiers see a new project, as for
    // any project the host makes, before it is first written.
    kx::announceNewProject(project);
    if (personalityCreator) personalityCreator->CreateDefaultModule(IPtr<IInterface>(project.get()));
    base->Save();
    // A new project joins the open group unless the group was told
    // otherwise; then the open projects close first.  The flag is read once.
    if (const auto services = kx::hostModuleServices())
        if (const auto group = services->MainProjectGroup(); group && !group->GetAddToProjectGroup()) {
            group->SetAddToProjectGroup(true);
            kx::closeAllProjects();
        }
    kx::openProject(project);
    return project;
}

namespace {
// A static within a function is made on first use, so the slot is ready even for code that runs
// while libraries load.
std::function<IPtr<IInterface>(const QString&)>& upgrader()
{
    static std::function<IPtr<IInterface>(const QString&)> u;
    return u;
}
// Maps the lower-case personality to its two class names, project first and package second, and to
// the id of the registration record.
QHash<QString, QPair<QStringList, kx::RegistrationId>>& optionsClasses()
{
    static QHash<QString, QPair<QStringList, kx::RegistrationId>> h;
    return h;
}
} // namespace

// Calling an empty std::function throws, so without an upgrader the answer is null.
IPtr<IInterface> CheckAndOpenUpgradedProject(const QString& FileName)
{
    return upgrader() ? upgrader()(FileName) : IPtr<IInterface>();
}

namespace kx {
// An empty function takes the upgrader out again.
void setProjectUpgrader(std::function<IPtr<IInterface>(const QString&)> Upgrader) { upgrader() = std::move(Upgrader); }

// Replaces any earlier entry of the same personality, whose record is forgotten first. The
// callback holds its own copy of the name, as it may run long after this call.
void registerProjectOptionsClasses(const QString& Personality, const QString& ProjectClass, const QString& PackageClass)
{
    unregisterProjectOptionsClasses(Personality);
    const RegistrationId id = recordRegistration(
        QStringLiteral("project options"), QStringLiteral("%1 %2 %3").arg(Personality, ProjectClass, PackageClass),
        [Personality] { unregisterProjectOptionsClasses(Personality); });
    optionsClasses().insert(Personality.toLower(), {{ProjectClass, PackageClass}, id});
}

void unregisterProjectOptionsClasses(const QString& Personality)
{
    const auto it = optionsClasses().find(Personality.toLower());
    if (it == optionsClasses().end()) return;
    // The id is copied because the erase makes the iterator invalid. The entry goes before its
    // record is forgotten, so a nested call finds nothing and returns.
    const RegistrationId id = it->second;
    optionsClasses().erase(it);
    forgetRegistration(id);
}

// An unknown personality gives an empty list, so check the size before taking an element.
QStringList projectOptionsClasses(const QString& Personality)
{
    return optionsClasses().value(Personality.toLower()).first;
}
} // namespace kx

// All defaults are stored as text, numbers and booleans included. The macros in OutputDir are kept
// as written and not expanded here.
TProjOptsManager::TProjOptsManager(const QString& Personality) : personality_(Personality)
{
    defaults_.insert(QStringLiteral("PQC_DebugInformation"), QStringLiteral("2"));
    defaults_.insert(QStringLiteral("PQC_DebugInfoInExe"), QStringLiteral("false"));
    defaults_.insert(QStringLiteral("OutputDir"), QStringLiteral(".\\$(Platform)\\$(Config)"));
}
TProjOptsManager::~TProjOptsManager() = default;

// The base constructor has already put in the common defaults; this adds the one for packages.
TPackageProjOptsManager::TPackageProjOptsManager(const QString& Personality) : TProjOptsManager(Personality)
{
    defaults_.insert(QStringLiteral("PQC_Description"), QString());
}

TProjectOptions::TProjectOptions(std::unique_ptr<TProjOptsManager> Manager) : manager_(std::move(Manager))
{
    // Reads through manager_ because the Manager parameter is empty after the move. The manager
    // must not be null.
    values_ = manager_->Defaults();
}
TProjectOptions::~TProjectOptions() = default;
