// The reconciler's run, its package step (run-time packages with their
// symbols and language resources), the package search, the project output
// step and the helpers the platform steps share.
#include "shipmentmanager/DeployReconciler.h"

#include "DeployPaths.h"

#include "ShipmentLog.h"
#include "hostcore/Folders.h"
#include "hostcore/PEImage.h"
#include "hostcore/Settings.h"
#include "hostdesign/DeploymentAPI.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Exceptions.h"
#include "rtl/Paths.h"

#include <QFileInfo>
#include <QHash>

namespace {

// ReconcilePackages finds its entries again by these class names on the next run, so a changed
// spelling would leave the entries already stored under the old one unmatched.
const QString kDependencyPackage = QStringLiteral("DependencyPackage");
const QString kDependencyPackageDebugSymbols = QStringLiteral("DependencyPackageDebugSymbols");
const QString kDependencyPackageResource = QStringLiteral("DependencyPackageResource");

// Used for file names and for property text, so "True" and "true" count as the same.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Decides how FindModule searches: on these platforms PATH is left out and a candidate is taken
// without a look at its image.
bool isUnixPackagePlatform(const QString& p)
{
    return p == QLatin1String("OSX32") || p == QLatin1String("OSX64") || p == QLatin1String("Linux64");
}

} // namespace

bool ReadShowFeaturedFormAuto()
{
    return AppIniFile()->ReadBool(QStringLiteral("DeploymentManager"), QStringLiteral("ShowFeaturedFormAuto"), true);
}

// Section and key must stay the same as in ReadShowFeaturedFormAuto, or the stored choice is not
// read back.
void WriteShowFeaturedFormAuto(bool Value)
{
    AppIniFile()->WriteBool(QStringLiteral("DeploymentManager"), QStringLiteral("ShowFeaturedFormAuto"), Value);
}

// An empty platform or configuration is filled from the project's current one, once, here. For
// example, an empty platform with "Release" takes the current platform and keeps "Release". If the
// project has no ICustomProject, both stay as given.
TDeployModuleReconciler::TDeployModuleReconciler(const IPtr<IInterface>& AProject, const QString& APlatform,
                                                 const QString& AConfiguration, bool ReconcileInternally)
    : FProject(AProject), FPlatform(APlatform), FConfiguration(AConfiguration),
      FReconcileInternally(ReconcileInternally)
{
    if (const auto p = custom()) {
        if (FPlatform.isEmpty()) FPlatform = p->GetCurrentPlatform();
        if (FConfiguration.isEmpty()) FConfiguration = p->GetCurrentConfiguration();
    }
}

// Null when the project does not offer the interface, so callers test the result before use.
IPtr<ICustomProject> TDeployModuleReconciler::custom() const { return Supports<ICustomProject>(FProject); }

IPtr<IProjectDeployment> TDeployModuleReconciler::ProjectDeployment() const
{
    return Supports<IProjectDeployment>(FProject);
}

bool TDeployModuleReconciler::hasConfigurationSet() const
{
    return bool(Supports<IProjectBuildConfigurations>(FProject));
}

// Prefers the configuration's node for the platform. With no platform the plain configuration is
// the answer, and without a configuration set or a match it is null.
TBuildConfiguration* TDeployModuleReconciler::buildConfiguration() const
{
    const auto configs = Supports<IProjectBuildConfigurations>(FProject);
    TBuildConfiguration* c = configs ? configs->Configuration(FConfiguration) : nullptr;
    return c && !FPlatform.isEmpty() ? c->PlatformConfiguration(FPlatform) : c;
}

// A missing configuration and an unset property both read as empty text, so callers cannot tell
// them apart.
QString TDeployModuleReconciler::value(const QString& Name) const
{
    TBuildConfiguration* c = buildConfiguration();
    return c ? c->GetValue(Name) : QString();
}

// Anything but "true" in some casing is false, a missing configuration included.
bool TDeployModuleReconciler::valueIsTrue(const QString& Name) const
{
    return sameName(value(Name), QStringLiteral("true"));
}

QString TDeployModuleReconciler::applicationType() const
{
    const auto p = custom();
    return p ? p->GetApplicationType() : QString();
}

// The steps run in order and the first result other than rrSuccess ends the run. An rrNotSupported
// from the packages therefore also skips the project output and the libraries.
TReconcileResult TDeployModuleReconciler::Reconcile()
{
    TReconcileResult r = ReconcilePackages();
    if (r == rrSuccess) r = ReconcileProjectOutput();
    if (r != rrSuccess) return r;
    return ReconcileLibraries();
}

// Placing an entry: the first file of the class for the configuration and
// platform (with the local name in the filter when asked) gets the local
// name, and with RemoteMode::Always the remote name; without one a new
// entry is made, enabled for the platform, with the remote name unless
// RemoteMode::None.
IPtr<IProjectDeploymentFile> TDeployModuleReconciler::place(const QString& ClassId, const QString& LocalName,
                                                            const QString& RemoteName, RemoteMode Mode,
                                                            bool LocalInFilter)
{
    const auto d = ProjectDeployment();
    if (!d) return {};
    // An empty local name leaves the filter to configuration, class and platform.
    const TDeploymentFiles found =
        d->FindFiles(LocalInFilter ? LocalName : QString(), FConfiguration, ClassId, FPlatform);
    if (!found.isEmpty()) {
        // The entry is updated in place and its enabled flag is not touched, so an entry that was
        // switched off stays off.
        const auto& f = found.first();
        f->SetLocalName(LocalName);
        if (Mode == RemoteMode::Always) f->SetRemoteName(FPlatform, RemoteName);
        return f;
    }
    const auto f = d->CreateFile(FConfiguration, FPlatform, LocalName);
    f->SetConfiguration(FConfiguration);
    f->SetDeploymentClass(ClassId);
    f->SetEnabled(FPlatform, true);
    if (Mode != RemoteMode::None) f->SetRemoteName(FPlatform, RemoteName);
    return f;
}

// Every entry of the class for the configuration and platform goes.
void TDeployModuleReconciler::removeEntriesOfClass(const QString& ClassId)
{
    const auto d = ProjectDeployment();
    if (!d) return;
    for (const auto& f : d->FindFiles(QString(), FConfiguration, ClassId, FPlatform))
        d->RemoveFile(FConfiguration, FPlatform, f->GetLocalName());
}

// Package entries are compared with the wanted list and changed only where they differ. Symbol and
// resource entries are derived from them, so they are dropped and built again on each full pass.
TReconcileResult TDeployModuleReconciler::ReconcilePackages()
{
    const auto project = custom();
    const QString personality = project ? project->GetPersonality() : QString();
    const auto packagesTrait = PersonalityTrait<IOTARuntimePackagesTrait>(personality);
    if (!packagesTrait) return rrNotSupported;
    QStringList packages;
    // When reconciling internally the project is not asked and the list stays empty, which leads
    // to the clean-up branch below. When the project is asked and gives no answer, the existing
    // entries are left as they are.
    if (!FReconcileInternally
        && !packagesTrait->GetRuntimePackages(FProject, FConfiguration, FPlatform, packages, true, true))
        return rrSuccess;
    QString symbolsExtension;
    if (const auto symbols = PersonalityTrait<IOTADebugSymbolsTrait>(personality))
        symbolsExtension = symbols->GetDebugSymbolsExtension(FPlatform);
    const auto d = ProjectDeployment();
    if (!d) return rrSuccess;
    // Goes before the empty-list test, so old symbol entries disappear even when no package is
    // left or symbols are no longer wanted.
    removeEntriesOfClass(kDependencyPackageDebugSymbols);
    if (packages.isEmpty()) {
        removeEntriesOfClass(kDependencyPackage);
        d->RemoveFilesOfClass(kDependencyPackageResource);
        return rrSuccess;
    }
    // For Debug on Win32 this gives "Config=Debug;Platform=Win32", the values used to expand
    // macros in the paths tested below.
    const QString macros = QStringLiteral("Config=%1;Platform=%2").arg(FConfiguration, FPlatform);
    const QString projectFile = project->GetFileName();
    // Local names may hold macros and be relative to the project, so both are resolved before the
    // disk is asked. A folder of that name does not count.
    const auto exists = [&](const QString& path) {
        return QFileInfo(QualifyPath(projectFile, ExpandRootMacro(path, macros))).isFile();
    };

    // The entries there are, by the file name of their local names.
    QHash<QString, QString> index;
    // The key is the lower-case file name without its folder, so a package is recognised even if
    // its entry names another folder.
    for (const auto& f : d->FindFiles(QString(), FConfiguration, kDependencyPackage, FPlatform))
        index.insert(ExtractFileName(f->GetLocalName()).toLower(), f->GetLocalName());
    const QString ownOutput = ExtractFileName(project->GetOutputFile(FConfiguration, FPlatform));
    // Example: with entries a and b and wanted packages b and c, b is taken out of the index and
    // kept, c gets a new entry, and a stays in the index and is removed after the loop.
    for (const QString& name : packages) {
        // FindModule returns the bare name when it finds no file, so a package that cannot be
        // located still gets an entry.
        const QString path = FindModule(name, FPlatform);
        const QString key = ExtractFileName(path).toLower();
        if (index.remove(key)) continue;
        // The project's own output has its entry in the ProjectOutput class and must not be listed
        // as a package too.
        if (sameName(ExtractFileName(path), ownOutput)) continue;
        const auto f = d->CreateFile(FConfiguration, FPlatform, path);
        f->SetEnabled(FPlatform, true);
        f->SetConfiguration(FConfiguration);
        f->SetDeploymentClass(kDependencyPackage);
    }
    for (const QString& local : std::as_const(index)) d->RemoveFile(FConfiguration, FPlatform, local);
    d->RemoveFilesOfClass(kDependencyPackageResource);

    const bool symbolsWanted = NeedsRemoteDebugSymbolsFile();
    // The entries are queried again here so that the loop covers both the kept and the newly
    // created ones.
    for (const auto& package : d->FindFiles(QString(), FConfiguration, kDependencyPackage, FPlatform)) {
        // Symbols and resources are given the package's remote folder so that they land beside it.
        const QString remoteDir = GetDeploymentRemoteDir(package, FPlatform, d);
        const QString local = package->GetLocalName();
        if (symbolsWanted) {
            QString symbols = ChangeFileExtension(local, symbolsExtension);
            if (!exists(symbols)) {
                // If the file with the platform's extension is missing, the other kind is tried:
                // ".ocp" falls back to ".tds", and anything else falls back to ".ocp". If neither
                // exists, the package gets no symbol entry.
                const QString other =
                    symbolsExtension == QLatin1String(".ocp") ? QStringLiteral(".tds") : QStringLiteral(".ocp");
                symbols = deploypaths::changeExt(local, other);
                if (!exists(symbols)) symbols.clear();
            }
            if (!symbols.isEmpty()) {
                const auto f = d->CreateFile(FConfiguration, FPlatform, symbols);
                f->SetEnabled(FPlatform, true);
                f->SetConfiguration(FConfiguration);
                f->SetDeploymentClass(kDependencyPackageDebugSymbols);
                f->SetRemoteDir(FPlatform, remoteDir);
            }
        }
        // A package "Abc.x" is checked for "Abc.de", "Abc.fr" and "Abc.ja", and only the files
        // that exist get an entry.
        for (const char* language : {"de", "fr", "ja"}) {
            const QString extension = QLatin1Char('.') + QLatin1String(language);
            const QString resource = deploypaths::changeExt(local, extension);
            if (!exists(resource)) continue;
            const auto f = d->CreateFile(FConfiguration, FPlatform, resource);
            // Follows the package's own switch, so a disabled package does not send its resources.
            f->SetEnabled(FPlatform, package->GetEnabled(FPlatform));
            f->SetConfiguration(FConfiguration);
            f->SetDeploymentClass(kDependencyPackageResource);
            f->SetRemoteDir(FPlatform, remoteDir);
            // Built from the package's remote name, not the local one, so the resource still
            // matches a package that is renamed on the target.
            f->SetRemoteName(FPlatform, deploypaths::changeExt(package->GetRemoteName(FPlatform), extension));
        }
    }
    return rrSuccess;
}

// Returns the first matching folder joined with the name, macros unexpanded, or the name itself
// when nothing matches. The order in which folders are added is thus their precedence.
QString TDeployModuleReconciler::FindModule(const QString& Name, const QString& Platform)
{
    try {
        const QString local = kx::normalizeSeparators(Name);
        // A full path to an existing file needs no search and is returned exactly as it was given.
        if (!IsRelativePath(local) && QFileInfo(local).isFile()) return Name;
        QStringList parts{QStringLiteral("$(KPX)\\Redist\\%1").arg(Platform)};
        if (Platform == QLatin1String("Win32")) parts << QStringLiteral("$(KPX)\\bin");
        if (Platform == QLatin1String("Win64")) parts << QStringLiteral("$(KPX)\\bin64");
        const auto project = custom();
        const QString personality = project ? project->GetPersonality() : QString();
        const auto folders = [&](const QString& owner, int code) {
            const auto trait = PersonalityTrait<IOTAPackageFoldersTrait>(owner);
            return trait ? trait->GetPackageFolders(code, Platform) : QString();
        };
        if (personality == sOrnithPersonality) {
            parts << folders(sOrnithPersonality, pfcOrnithPackages);
        } else if (personality == sCorvanePersonality) {
            // This personality searches its own package folders first and then those of the other
            // one.
            parts << folders(sCorvanePersonality, pfcCorvanePackages) << folders(sOrnithPersonality, pfcOrnithPackages);
            if (isUnixPackagePlatform(Platform)) parts << value(QStringLiteral("LibraryPath"));
        }
        const bool unixSearch = isUnixPackagePlatform(Platform);
        // The process's PATH, whose separator here is ":".
        if (!unixSearch)
            parts << QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':')).join(QLatin1Char(';'));
        const QString macros = project ? project->GetProjectProperties() : QString();
        const QString projectFile = project ? project->GetFileName() : QString();
        // A part may itself hold several folders or none, so the parts are joined and split again:
        // "A;B", "" and "C" become A, B and C. Empty folders are skipped, which also keeps the
        // last-character test below on a valid index.
        for (const QString& folder : parts.join(QLatin1Char(';')).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QString candidate = folder;
            if (!IsPathDelimiter(candidate, int(candidate.size()) - 1)) candidate += QLatin1Char('\\');
            candidate += Name;
            // The expanded path serves only the tests on disk; the caller gets the candidate with
            // its macros.
            const QString expanded = QualifyPath(projectFile, ExpandRootMacro(candidate, macros));
            if (!QFileInfo(expanded).isFile()) continue;
            // PATH can hold a file of the same name built for another platform, so the image must
            // match before it is accepted, and otherwise the search goes on.
            if (unixSearch || IsImageOfPlatform(expanded, Platform)) return candidate;
        }
    } catch (...) {
        qCWarning(lcShipmentManager, "Searching a package's folders failed: %s",
                  qUtf8Printable(currentExceptionText()));
        // The search answers the name it was given.
    }
    return Name;
}

// Places the entries for the built file and its symbols, then runs the defaults of the platform.
TReconcileResult TDeployModuleReconciler::ReconcileProjectOutput()
{
    const auto d = ProjectDeployment();
    if (!d) return rrNotSupported;
    const QString appType = applicationType();
    if (isMobilePlatform(FPlatform) && appType == QLatin1String("Package")) return rrNotSupported;
    // The "Base" configuration gets no output entries, yet counts as success so that the run goes
    // on.
    if (FConfiguration == QLatin1String("Base")) return rrSuccess;
    const auto project = custom();
    if (!project) return rrNotSupported;
    // Placing entries can change the project's state, so it is saved here and put back on both the
    // normal and the failing way out.
    const TProjectState state = project->GetProjectState();
    try {
        FOutput = MakeRelativePath(project->GetFileName(), project->GetOutputFile(FConfiguration, FPlatform));
        const QString remoteName = GetValidRemoteName();
        // The local name is not part of the filter, so a changed output path updates the present
        // entry instead of adding a second one. The remote name is written anew on each run.
        const auto output = place(QStringLiteral("ProjectOutput"), FOutput, remoteName, RemoteMode::Always, false);

        const auto symbolsTrait = PersonalityTrait<IOTADebugSymbolsTrait>(project->GetPersonality());
        const QString extension = symbolsTrait ? symbolsTrait->GetDebugSymbolsExtension(FPlatform) : QString();
        if (NeedsRemoteDebugSymbolsFile() && symbolsTrait && !extension.isEmpty()) {
            // The entry is placed without a remote name because folder and name are set right
            // after, from those of the output: "App.exe" with ".tds" becomes "App.tds" in the same
            // folder.
            const auto symbols = place(QStringLiteral("DebugSymbols"), ChangeFileExtension(FOutput, extension),
                                       QString(), RemoteMode::None, false);
            symbols->SetRemoteDir(FPlatform, GetDeploymentRemoteDir(output, FPlatform, d));
            symbols->SetRemoteName(FPlatform, ChangeFileExtension(remoteName, extension));
        } else {
            d->RemoveFilesOfClass(QStringLiteral("DebugSymbols"));
        }

        const bool package = appType == QLatin1String("Package");
        // Stands outside the package test below, so the project kind alone decides here, and only
        // for projects that offer IOrnithProject.
        if (const auto pascal = Supports<IOrnithProject>(FProject)) {
            const int kind = pascal->GetProjectKind();
            if ((FPlatform == QLatin1String("OSX32") && kind == 1)
                || (FPlatform == QLatin1String("OSX64") && (kind == 1 || kind == 5)))
                ReconcileOSXDefaults();
        }
        if (!package) {
            if (FPlatform == QLatin1String("iOSSimulator") || FPlatform == QLatin1String("iOSDevice32")
                || FPlatform == QLatin1String("iOSDevice64"))
                ReconcileiOSDefaults();
            else if (FPlatform == QLatin1String("Android")) ReconcileAndroidDefaults();
            else if (FPlatform == QLatin1String("Win32") || FPlatform == QLatin1String("Win64"))
                ReconcileWindowsDefaults();
        }
        // Libraries get the platform defaults above but not the project files; packages get
        // neither.
        if (!package && appType != QLatin1String("Library")) ReconcileProjectFiles();
    } catch (...) {
        project->SetProjectState(state);
        throw;
    }
    project->SetProjectState(state);
    return rrSuccess;
}

// Joins the platform's prefix, the sanitized project name and the platform's extension: "lib",
// "App" and ".so" give "libApp.so". An unknown platform leaves the name bare, and a project
// without configurations gives an empty name.
QString TDeployModuleReconciler::GetValidRemoteName()
{
    if (!hasConfigurationSet()) return {};
    const auto project = custom();
    if (!project) return {};
    QString name = project->GetSanitizedProjectName();
    if (const auto platform = PlatformManager().GetPlatform(FPlatform)) {
        // The kind of output that selects prefix and extension comes from a different property for
        // each personality.
        const QString kind = project->GetPersonality() == sCorvanePersonality ? project->GetMSBuildOutputKind()
                                                                              : project->GetApplicationType();
        name = platform->GetOutputFilePrefix(kind) + name + platform->GetOutputExtension(kind);
    }
    return name;
}

// An Apple application often has no extension, so a dot in its name belongs to the name: "My.App"
// with ".dSYM" gives "My.App.dSYM", where replacing would lose ".App". Packages, libraries and
// other platforms have the extension replaced. The application type tested is the project's, even
// when the file is one of its packages.
QString TDeployModuleReconciler::ChangeFileExtension(const QString& FileName, const QString& Extension)
{
    const QString appType = applicationType();
    if (isApplePlatform() && appType != QLatin1String("Package") && appType != QLatin1String("Library")
        && ExtractFileName(FileName).contains(QLatin1Char('.')))
        return FileName + Extension;
    return deploypaths::changeExt(FileName, Extension);
}

// False when the project has no configuration set, in which case both the package step and the
// output step drop their symbol entries.
bool TDeployModuleReconciler::NeedsRemoteDebugSymbolsFile()
{
    const auto configs = Supports<IProjectBuildConfigurations>(FProject);
    return configs && configs->GetRemoteDebugSymbols(FConfiguration, FPlatform);
}

bool TDeployModuleReconciler::isApplePlatform() const
{
    static const QStringList apple{QStringLiteral("OSX32"), QStringLiteral("OSX64"), QStringLiteral("iOSSimulator"),
                                   QStringLiteral("iOSDevice32"), QStringLiteral("iOSDevice64")};
    return apple.contains(FPlatform);
}

// A platform the manager does not know counts as not mobile.
bool TDeployModuleReconciler::isMobilePlatform(const QString& Platform)
{
    const auto p = PlatformManager().GetPlatform(Platform);
    return p && p->PlatformSupports(psMobile);
}

// An unknown platform falls back to the current folder, so the result is not empty in that case.
QString TDeployModuleReconciler::GetDefaultPlatformRemoteDir(const QString& Platform)
{
    const auto p = PlatformManager().GetPlatform(Platform);
    return p ? p->GetPlatformRemoteDir() : QStringLiteral(".\\");
}
