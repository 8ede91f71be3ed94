#include "HostApp.h"
#include "HostCommands.h"

#include "FileCommands.h"

#include "hostcomsupport/AxWizards.h"
#include "hostcore/HostEvents.h"
#include "hostcore/HostProcess.h"
#include "hostcore/MessageView.h"
#include "hostcore/Registrations.h"
#include "hostdebugkernel/DebugMgr.h"
#include "hostdebugkernel/RunMenu.h"
#include "hostdesign/DataModuleDesigner.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/DesignerStructure.h"
#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditWindows.h"
#include "hostdesign/FileDoors.h"
#include "hostdesign/Gallery.h"
#include "hostdesign/HelpAPI.h"
#include "hostdesign/MainMenu.h"
#include "hostdesign/MainWindow.h"
#include "hostdesign/ModuleProjects.h"
#include "hostdesign/ObjectInspector.h"
#include "hostdesign/PaletteWindow.h"
#include "hostdesign/Personalities.h"
#include "hostdesign/PersonalityTraits.h"
#include "hostdesign/PlatformAPI.h"
#include "hostdesign/PlatformSigning.h"
#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectModules.h"
#include "hostdesign/ToolsAPI.h"
#include "loom/Component.h"
#include "ornithhostcore/PascalSymbolCompiler.h"
#include "ornithhostcore/ProjectTraits.h"
#include "rtl/Thread.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTextStream>

namespace kx {

namespace {

// The trait interfaces the host declares, by id, for the report.
QString traitName(const TGUID& id)
{
#define KX_TRAIT(I)                                                                                                    \
    {                                                                                                                  \
        I::IID, QStringLiteral(#I)                                                                                     \
    }
    static const QList<QPair<TGUID, QString>> known{KX_TRAIT(IFileAssociationTrait),
                                                    KX_TRAIT(IProjectSupportsDeploymentTrait),
                                                    KX_TRAIT(IDebugInfoTrait),
                                                    KX_TRAIT(IProjectOutputsTrait),
                                                    KX_TRAIT(IProjectNamingTrait),
                                                    KX_TRAIT(ICreatePackageTrait),
                                                    KX_TRAIT(ILegacyExtensionsTrait),
                                                    KX_TRAIT(IInstallPackagesTrait),
                                                    KX_TRAIT(IActivePersonalityIconTrait),
                                                    KX_TRAIT(ICompilerEnvOptionsTrait),
                                                    KX_TRAIT(IViewMenuToggleFormUnitItemTrait),
                                                    KX_TRAIT(IInheritedFormCreator),
                                                    KX_TRAIT(IDBKDebuggerTrait),
                                                    KX_TRAIT(IDebuggerTrait),
                                                    KX_TRAIT(IModuleCreatorTrait),
                                                    KX_TRAIT(IExtensionsTrait),
                                                    KX_TRAIT(IModulesCreatorFunctionsTrait),
                                                    KX_TRAIT(IOTARuntimePackagesTrait),
                                                    KX_TRAIT(IOTADebugSymbolsTrait),
                                                    KX_TRAIT(IOTAPackageFoldersTrait),
                                                    KX_TRAIT(IEditorHelpTrait),
                                                    KX_TRAIT(IOTAHelpTrait),
                                                    KX_TRAIT(IOTAPersonalityHelpTrait),
                                                    KX_TRAIT(ILoomHelpTrait),
                                                    KX_TRAIT(IProjectCreationTrait),
                                                    KX_TRAIT(IMSBProjectCreationTrait),
                                                    KX_TRAIT(IDefaultOptionsTrait),
                                                    KX_TRAIT(ICompilerTrait),
                                                    KX_TRAIT(IImportComponentTrait),
                                                    KX_TRAIT(IImportTypeLibrary),
                                                    KX_TRAIT(ITypelibTrait)};
#undef KX_TRAIT
    for (const auto& [iid, name] : known)
        if (iid == id) return name;
    return id.toString();
}

// Who registered a host object of that kind and name: the package, or
// "host" for what the host has of itself.
QString registeredBy(const QString& kind, const QString& name)
{
    for (const auto& r : registrations())
        if (r.kind == kind && r.name == name) return r.package.isEmpty() ? QStringLiteral("host") : r.package;
    return QStringLiteral("host");
}

// What the loaded packages make of the host: the platforms (with the build
// types of those that sign), the personalities with their traits and the
// services, one line each.
void reportHostObjects(QTextStream& s)
{
    s << "Platforms:\n";
    for (const QString& name : PlatformManager().AllPlatforms()) {
        const IPtr<IOTAPlatform> platform = PlatformManager().GetPlatform(name);
        s << "  " << name << " \"" << platform->GetDisplayName() << "\" ("
          << registeredBy(QStringLiteral("platform"), name) << ")";
        if (const auto provision = Supports<IPlatformProvisionInformation>(platform)) {
            QStringList types;
            for (const QString& key : provision->AllBuildTypes())
                types << QStringLiteral("%1 \"%2\"").arg(key, provision->GetBuildTypeDisplayName(key));
            s << ": build types " << (types.isEmpty() ? QStringLiteral("none") : types.join(QStringLiteral(", ")));
        }
        s << '\n';
    }
    s << "Personalities:\n";
    if (const auto services = PersonalityServices())
        for (const QString& personality : services->Personalities()) {
            QStringList traits;
            for (const TGUID& id : services->TraitIds(personality)) traits << traitName(id);
            s << "  " << personality << " (" << registeredBy(QStringLiteral("personality"), personality) << "): traits "
              << (traits.isEmpty() ? QStringLiteral("none") : traits.join(QStringLiteral(", "))) << '\n';
        }
    s << "Services:\n";
    for (const auto& r : registrations())
        if (r.kind == QLatin1String("service")) s << "  " << r.name << " (" << r.package << ")\n";
}

} // namespace

HostApp::HostApp() = default;
HostApp::~HostApp() { stop(); }

void HostApp::start(const QString& packageFolder)
{
    // Packages ask whether they run inside the IDE (translation tools).
    setRunningInIDE(true);
    clearRegistrations();
    // Design packages' components go to the host's palette (a hook left
    // from an earlier start is put back first, so the hooks chain once).
    designRegistry_.reset();
    designRegistry_ = installDesignRegistry();
    // Document modules answer the project they belong to.
    moduleProjects_.reset();
    moduleProjects_ = kx::installModuleProjects();
    // The Structure view shows the active designer's nodes.
    designerStructure_.reset();
    designerStructure_ = kx::installDesignerStructure();
    // The Object Inspector shows the active designer's selection.
    inspectorFollower_.reset();
    inspectorFollower_ = kx::installInspectorFollowsDesigners();
    // What the module services make from a creator becomes document modules.
    createdModules_.reset();
    createdModules_ = kx::installCreatedDocumentModules();
    projectSources_.reset();
    projectSources_ = kx::installProjectSourceUpdater();
    // Loom data modules open in the host's data-module designer.
    dataModules_.reset();
    dataModules_ = kx::installDataModuleDesigner();
    loader_ = std::make_unique<PackageLoader>();
    loader_->loadFolder(packageFolder);
    InstallRunMenuCommands();
    // View > Tool Palette shows the registered components.
    if (TMenuItem* palette = kx::HostMainMenu()->FindItem(QStringLiteral("ViewToolPaletteItem")))
        palette->OnClick = [](TComponent*) { kx::ShowComponentPalette(); };
    // View > Structure shows the Structure view.
    if (TMenuItem* structure = kx::HostMainMenu()->FindItem(QStringLiteral("ViewStructureItem")))
        structure->OnClick = [](TComponent*) { kx::setStructureViewVisible(true); };
    // The File menu: New, Open, Reopen, Save, Save As, Save All, Close,
    // Close All, Exit.
    kx::InstallFileCommands();
    // The standard items no package answers: the host's own commands.
    kx::installProjectCommands();
    kx::installRunCommands();
    stopShowsSource_.reset();
    stopShowsSource_ = kx::installStopShowsSource();
    kx::installViewCommands();
    kx::installOtherCommands();
    QElapsedTimer t;
    t.start();
    fireMainFormCreated();
    runIdleHandlers();
    mainFormNs_ = t.nsecsElapsed();
    // An item that would do nothing is not offered.
    kx::hideUnansweredMenuItems();
}

void HostApp::stop()
{
    // A stop no longer opens its source once the host goes down.
    stopShowsSource_.reset();
    // The project group and the open modules close while the packages
    // whose handlers and creators they hold are still loaded; a module left
    // open (unsaved) would outlive the session and be saved by the next.
    if (loader_) {
        kx::CloseFileCommandRoots();
        kx::closeAllProjects();
        kx::closeAllModules();
        kx::clearOpenDocModules();
    }
    window_.reset();
    if (!loader_) return;
    // The inspector's selection and the selections it keeps hold rows that
    // packages' editors made over components that are about to go: they
    // go first.
    PropInspServices()->SetSelection(nullptr);
    PropInspServices()->ClearHistory();
    // What packages created with the application as owner goes before
    // their code does.
    Application()->DestroyComponents();
    mainFormDestroyed();
    // The session's breakpoints hold kernel objects of the debugger packages.
    ClearSourceBreakpoints();
    // Processes that ended are freed when the event loop next runs; their
    // objects are of the debugger packages, so they go now.
    DebugMgr().ReleaseGoneProcesses();
    // What the packages' threads queued for the main thread (a debugger's
    // late notices of a process that ended) runs while their code is there.
    CheckSynchronize();
    // Finalize, and what each package left registered is taken away (with
    // a warning in the log and the message view); then what was added
    // outside any package goes, while all code is still loaded; then the
    // code.
    loader_->finalizeAll();
    resetIDEServices();
    // A process the debugger packages ended while they finalized is freed
    // while their code is still loaded, as the ones that ended before.
    DebugMgr().ReleaseGoneProcesses();
    // And what their threads queued while they finalized, before their code goes.
    CheckSynchronize();
    loader_->unloadAll();
    designerStructure_.reset();
    inspectorFollower_.reset();
    designRegistry_.reset();
    moduleProjects_.reset();
    createdModules_.reset();
    projectSources_.reset();
    dataModules_.reset();
    lastStatus_ = loader_->packages();
    lastWarnings_ = loader_->warnings();
    loader_.reset();
}

QStringList HostApp::errors() const { return loader_ ? loader_->errors() : QStringList(); }

QStringList HostApp::warnings() const { return loader_ ? loader_->warnings() : lastWarnings_; }

QString HostApp::report(bool timing) const
{
    QString text;
    QTextStream s(&text);
    if (!loader_) return text;
    const auto pkgs = loader_->packages();
    int ok = 0, failed = 0;
    for (const auto& p : pkgs) (p.state == PackageState::Failed ? failed : ok)++;
    s << "Packages: " << ok << " loaded, " << failed << " failed\n";
    for (const auto& p : pkgs) {
        s << p.info.name << ": " << packageStateName(p.state);
        if (timing && p.state != PackageState::Failed)
            s << QStringLiteral(" (load %1 ms, register %2 ms)")
                     .arg(p.loadNs / 1e6, 0, 'f', 3)
                     .arg(p.registerNs / 1e6, 0, 'f', 3);
        s << '\n';
        if (!p.error.isEmpty()) s << "  error: " << p.error << '\n';
        if (!p.info.requiredPackages.isEmpty())
            s << "  requires: " << p.info.requiredPackages.join(QStringLiteral(", ")) << '\n';
        for (const auto& r : registrationsOf(p.info.name)) s << "  " << r.kind << ": " << r.name << '\n';
    }
    const auto hostRegs = registrationsOf(QString());
    if (!hostRegs.isEmpty()) {
        s << "host:\n";
        for (const auto& r : hostRegs) s << "  " << r.kind << ": " << r.name << '\n';
    }
    reportHostObjects(s);
    if (timing) {
        const LoadTimes t = loader_->times();
        auto ms = [](qint64 ns) { return QString::number(ns / 1e6, 'f', 3); };
        s << QStringLiteral("package information: %1 ms (%2 files)\n").arg(ms(t.infoNs)).arg(t.files);
        s << QStringLiteral("dependency order: %1 ms\n").arg(ms(t.orderNs));
        s << QStringLiteral("load and initialize: %1 ms\n").arg(ms(t.loadNs));
        s << QStringLiteral("registration: %1 ms\n").arg(ms(t.registerNs));
        s << QStringLiteral("main-form-created: %1 ms\n").arg(ms(mainFormNs_));
        // The loader's whole time (folder listing and every step above)
        // and the main-form-created event.
        s << QStringLiteral("start-up total: %1 ms\n").arg(ms(t.totalNs + mainFormNs_));
    }
    return text;
}

QString HostApp::shutdownTimes() const
{
    QString text;
    QTextStream s(&text);
    qint64 total = 0;
    for (const auto& p : lastStatus_) {
        if (p.state != PackageState::Unloaded) continue;
        s << QStringLiteral("%1: finalize %2 ms\n").arg(p.info.name).arg(p.unloadNs / 1e6, 0, 'f', 3);
        total += p.unloadNs;
    }
    s << QStringLiteral("shutdown total: %1 ms\n").arg(total / 1e6, 0, 'f', 3);
    return text;
}

void HostApp::showMainWindow()
{
    // Shown again, it is the same window: the docked windows in it (and
    // the forms that hold their contents) stay.
    if (!window_) {
        window_.reset(CreateHostMainWindow());
        installIdleTimer();
    }
    window_->show();
}

} // namespace kx
