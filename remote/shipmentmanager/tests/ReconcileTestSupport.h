// What the reconciler and attachment tests share: platforms with output
// names, personality traits the tests fill, and a project in a private
// folder with a deployment list, reconciled per configuration and platform.
#pragma once

#include "DeploymentTestSupport.h"

#include "shipmentmanager/DeployReconciler.h"

#include "hostcore/Folders.h"
#include "hostdesign/PersonalityTraits.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/ProjectModules.h"

#include <QHash>

// A standard platform whose output names are those of the host's
// platform packages.
class TNamedOutputPlatform : public TBasePlatform {
public:
    // Takes over the identity, path delimiter, OS family, mobile flag and remote folder of the
    // standard platform, so only the output names differ from it.
    explicit TNamedOutputPlatform(const IPtr<TBasePlatform>& standard)
        : TBasePlatform(standard->GetName(), standard->GetDisplayName(), standard->GetPathDelim(), 0)
    {
        SetOSFamily(standard->GetOSFamily());
        SetSupported(psMobile, standard->PlatformSupports(psMobile));
        SetPlatformRemoteDir(standard->GetPlatformRemoteDir());
    }

protected:
    // Platforms of the last branch get no extension for applications, so App stays plain "App"
    // there, while on Win64 it becomes "App.exe".
    void InitExtensionMaps() override
    {
        const QString n = GetName();
        if (n.startsWith("Win")) {
            AddOutputExtension("Application", ".exe"), AddOutputExtension("Library", ".dll"),
                AddOutputExtension("Package", ".kpl");
        } else if (n == "Android" || n == "Linux64") {
            AddOutputExtension("Application", ".so"), AddOutputExtension("Library", ".so"),
                AddOutputExtension("Package", ".so");
        } else {
            AddOutputExtension("Library", ".dylib"), AddOutputExtension("Package", ".dylib");
        }
    }
    // Prefix and extension combine: an Android application App becomes "libApp.so", and a package
    // App becomes "kplApp.so" on Linux64 but "App.kpl" on Win64.
    void InitPrefixMaps() override
    {
        if (GetName() == "Android") AddOutputFilePrefix("Application", "lib");
        if (!GetName().startsWith("Win")) AddOutputFilePrefix("Package", "kpl");
    }
};

// The traits of both personalities, as the tests set them.
class TTestTraits : public TInterfacedObject,
                    public IOTARuntimePackagesTrait,
                    public IOTADebugSymbolsTrait,
                    public IOTAPackageFoldersTrait,
                    public IProjectSupportsDeploymentTrait {
public:
    KX_INTERFACES(IOTARuntimePackagesTrait, IOTADebugSymbolsTrait, IOTAPackageFoldersTrait,
                  IProjectSupportsDeploymentTrait)
    bool usesPackages = true;
    QStringList packages;
    QHash<QString, QString> symbols; // platform to extension
    QHash<int, QString> folders;     // code to folder list
    bool deploys = true;
    bool fails = false; // the package question raises
    int packageCalls = 0;
    bool GetRuntimePackages(const IPtr<IInterface>&, const QString&, const QString&, QStringList& Packages, bool a,
                            bool b) override
    {
        // Counted before the exception, so a call that fails is counted too.
        ++packageCalls;
        if (fails) throw Exception("package list unreadable");
        // Checked inside the fake: a caller that passes false for either flag fails the running
        // test.
        EXPECT_TRUE(a && b) << "both further flags";
        Packages = packages;
        // The list is filled even when the answer is false, so a caller has to look at the result
        // and not only at the packages.
        return usesPackages;
    }
    // A platform missing from the table gives an empty extension.
    QString GetDebugSymbolsExtension(const QString& P) override { return symbols.value(P); }
    QString GetPackageFolders(int Code, const QString&) override { return folders.value(Code); }
    bool SupportsDeployment() override { return deploys; }
    bool SupportsDeploymentView() override { return true; }
    bool ProjectSupportsDeployment(const IPtr<IInterface>&) override { return true; }
};

// TTestTraits has several interface bases, so the way to IInterface has to be named; going through
// one of them avoids an ambiguous conversion.
inline IPtr<IInterface> traitsObject(TTestTraits* t)
{
    return IPtr<IInterface>(static_cast<IProjectSupportsDeploymentTrait*>(t));
}

class ReconcileTest : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last, so the folder outlives the project, list and
    // traits held below.
    QTemporaryDir dir;
    IPtr<TConfigurableProject> project;
    IPtr<TDeploymentModuleHandler> list;
    IPtr<TTestTraits> traits{new TTestTraits};

    void SetUp() override
    {
        // Swaps each standard platform for one with output names. The old one is removed first
        // because the new one has the same name.
        for (const QString& n : kx::standardPlatformNames()) {
            PlatformManager().Remove(n);
            PlatformManager().Add(IPtr<IOTAPlatform>(new TNamedOutputPlatform(kx::createStandardPlatform(n))));
        }
        // Points KPX into the private folder, so lookups through it do not depend on the machine's
        // own installation.
        EnvironmentList().AddVariable("KPX", kpx(), vutOverride);
        kx::setPersonalityTraits(sOrnithPersonality, traitsObject(traits.get()));
    }
    void TearDown() override
    {
        // The list and project are released before the traits and platforms they worked with are
        // reset. The standard platforms are put back because the manager outlives the test.
        list.reset();
        project.reset();
        kx::clearPersonalityTraits();
        kx::setKnownPlatforms(kx::standardPlatformNames());
    }
    QString kpx() const { return dir.filePath("kpx"); }
    void open(const QString& platform, const QString& name = "App", const QString& appType = "Application",
              bool withConfigurations = true)
    {
        // Replaces the project and, further down, its list, so a test can call this repeatedly and
        // start each time without earlier entries.
        project = IPtr<TConfigurableProject>(new TConfigurableProject(name, withConfigurations));
        project->SetFileName(dir.filePath("proj/" + name + ".oproj"));
        // The current platform and Debug are the target that reconcile() falls back to when it
        // gets empty names.
        project->SetCurrent(platform, "Debug");
        project->SetPlatforms({platform});
        project->SetApplicationType(appType);
        // Attached last, when the file name, platforms and application type are already set.
        list = TDeploymentModuleHandler::AttachTo(IPtr<IOTAProject>(project.get()));
    }
    IPtr<IInterface> module() const { return IPtr<IInterface>(static_cast<IOTAProject*>(project.get())); }
    TBuildConfiguration* config(const QString& platform, const QString& name = "Debug")
    {
        // Values set on the result belong to one platform within the named configuration, not to
        // the configuration as a whole.
        return project->Configuration(name)->PlatformConfiguration(platform);
    }
    TReconcileResult reconcile(const QString& platform = QString(), const QString& configuration = QString(),
                               bool internal = false)
    {
        // Each call builds a new reconciler, so only the project and its list carry anything from
        // one run to the next.
        TDeployModuleReconciler r(module(), platform, configuration, internal);
        return r.Reconcile();
    }
    // "class|local name|remote name" of every entry of the configuration
    // and platform, in list order.
    QStringList entries(const QString& platform, const QString& configuration = "Debug", const QString& cls = QString())
    {
        // An empty local name or class does not narrow the search.
        QStringList r;
        for (const auto& f : list->FindFiles(QString(), configuration, cls, platform))
            r << f->GetDeploymentClass() + "|" + f->GetLocalName() + "|" + f->GetRemoteName(platform);
        return r;
    }
    QStringList entriesOf(const QString& platform, const QString& cls) { return entries(platform, "Debug", cls); }
    static void touch(const QString& path) { writeText(path, "x"); }
};
