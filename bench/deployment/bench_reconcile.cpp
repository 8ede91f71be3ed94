// Reconcile time of a large project: an Android project with 2,000 project
// files and 20 run-time packages, with the product's deployment defaults.
// The first full reconcile (which makes every entry), the median of five
// more, then 200 files added one after another, each answered by the
// list's module-added reconcile.
//   bench_reconcile [files] [packages] [additions]
// Everything runs in a private temporary folder with a private settings
// file; pin it to one core (taskset -c N) for the goal's conditions.
#include "shipmentmanager/DeploymentModel.h"
#include "shipmentmanager/DeploymentStorage.h"

#include "hostcore/Folders.h"
#include "hostdesign/PersonalityTraits.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectModules.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class TBenchTraits : public TInterfacedObject,
                     public IOTARuntimePackagesTrait,
                     public IOTAPackageFoldersTrait,
                     public IProjectSupportsDeploymentTrait {
public:
    KX_INTERFACES(IOTARuntimePackagesTrait, IOTAPackageFoldersTrait, IProjectSupportsDeploymentTrait)
    QStringList packages;
    QString folder;
    bool deploys = false;
    bool GetRuntimePackages(const IPtr<IInterface>&, const QString&, const QString&, QStringList& p, bool,
                            bool) override
    {
        p = packages;
        return true;
    }
    QString GetPackageFolders(int, const QString&) override { return folder; }
    bool SupportsDeployment() override { return deploys; }
    bool SupportsDeploymentView() override { return true; }
    bool ProjectSupportsDeployment(const IPtr<IInterface>&) override { return true; }
};

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write("x");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("KPX_SETTINGS_FILE", dir.filePath("settings.ini").toUtf8());
    // The build folder is the root: the program lies in its bin folder.
    qputenv("KPX_ROOT_DIR",
            QFile::encodeName(
                QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -3)));
    QApplication app(argc, argv);
    const int files = argc > 1 ? atoi(argv[1]) : 2000;
    const int packageCount = argc > 2 ? atoi(argv[2]) : 20;
    const int additions = argc > 3 ? atoi(argv[3]) : 200;

    IPtr<TBenchTraits> traits(new TBenchTraits);
    traits->folder = dir.filePath("packages");
    for (int i = 0; i < packageCount; ++i) {
        const QString name = QStringLiteral("kplpkg%1.so").arg(i);
        traits->packages << name;
        touch(dir.filePath("packages/" + name));
    }
    kx::setPersonalityTraits(sOrnithPersonality,
                             IPtr<IInterface>(static_cast<IProjectSupportsDeploymentTrait*>(traits.get())));

    IPtr<TConfigurableProject> project(new TConfigurableProject("Big"));
    project->SetFileName(dir.filePath("proj/Big.oproj"));
    project->SetCurrent("Android", "Debug");
    project->SetPlatforms({"Android"});
    const IPtr<IOTAProject> asProject(project.get());
    const IPtr<TDeploymentModuleHandler> list = TDeploymentModuleHandler::AttachTo(asProject);
    IPtr<TDeploymentStorageManager>(new TDeploymentStorageManager)
        ->ReadDefaultDeployment(IPtr<IInterface>(asProject.get()));
    for (int i = 0; i < files; ++i) project->AddFile(dir.filePath(QStringLiteral("proj/data/file%1.txt").arg(i)));

    QElapsedTimer first;
    first.start();
    list->Reconcile("Debug", "Android", false);
    const double firstMs = first.nsecsElapsed() / 1e6;
    std::vector<qint64> runs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        list->Reconcile("Debug", "Android", false);
        runs.push_back(t.nsecsElapsed());
    }
    std::sort(runs.begin(), runs.end());
    const double reconcileMs = runs[2] / 1e6;

    traits->deploys = true; // from now on every added file reconciles
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < additions; ++i) project->AddFile(dir.filePath(QStringLiteral("proj/more/added%1.txt").arg(i)));
    const double additionsMs = t.nsecsElapsed() / 1e6;

    const int entries = int(list->GetFiles().size());
    std::printf("files %d, packages %d, list entries %d\n", files, packageCount, entries);
    std::printf("first full reconcile (every entry made): %.1f ms (goal < 50 ms) %s\n", firstMs,
                firstMs < 50 ? "ok" : "OVER");
    std::printf("full reconcile again (median of 5): %.1f ms (goal < 50 ms) %s\n", reconcileMs,
                reconcileMs < 50 ? "ok" : "OVER");
    std::printf("%d additions: %.1f ms (goal < 2000 ms) %s\n", additions, additionsMs,
                additionsMs < 2000 ? "ok" : "OVER");
    kx::clearPersonalityTraits();
    return firstMs < 50 && reconcileMs < 50 && additionsMs < 2000 ? 0 : 1;
}
