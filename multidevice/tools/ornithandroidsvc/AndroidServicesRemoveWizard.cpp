/*
 * Lets the user choose which services to remove from a host application and works out the files
 * that go with them. The main page lists the registered services and mirrors the check marks into
 * the wizard's service list. The selection page derives deployment entries, archives and shared
 * modules from that list and fills the wizard's delete list. The pages change nothing in the
 * project: the two lists are the result, read by the manager after the wizard has finished.
 */
#include "ornithandroidsvc/AndroidServicesManager.h"
#include "ornithandroidsvc/AndroidServicesWizards.h"
#include "ornithandroidsvc/ServiceFiles.h"

#include "hostdesign/AndroidServicesAPI.h"
#include "hostdesign/DeploymentIntf.h"
#include "hostdesign/PlatformIntf.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/PackageResources.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace AndroidServicesWizards {

namespace {

const QString sAndroid = QStringLiteral("Android");

// Gives null when the page sits in a wizard of another type, so the pages test the result before
// using it.
TAndroidServicesIDEWizardRemoveServices* removeWizard(IWizard* Wizard)
{
    return dynamic_cast<TAndroidServicesIDEWizardRemoveServices*>(Wizard);
}

QString moduleNameOf(const QString& FileName) { return QFileInfo(FileName).completeBaseName(); }

QTreeWidget* newList(QWidget* Parent, const char* Name)
{
    auto* list = new QTreeWidget(Parent);
    list->setObjectName(QString::fromLatin1(Name));
    list->setColumnCount(1);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    return list;
}

// Compares whole strings apart from letter case. A relative and an absolute path to the same file
// do not match, so both sides must use the same form.
bool listedIn(const QStringList& Files, const QString& File) { return Files.contains(File, Qt::CaseInsensitive); }

// The archive beside a service library: one leading "lib" taken from the
// file name, extension ".jar".
QString archiveOf(const QString& Library)
{
    // The folder is kept and only the file name changes: "out/libSvc.so" becomes "out/Svc.jar".
    const QFileInfo info(Library);
    return QFileInfo(info.path() + QLatin1Char('/') + AndroidServiceFiles::ServiceNameOf(Library)
                     + QStringLiteral(".jar"))
        .filePath();
}

} // namespace

// ---- main page -----------------------------------------------------------------------

TAndroidServicesIDEWizardRemoveServicesMainPage::TAndroidServicesIDEWizardRemoveServicesMainPage(IWizard* Wizard,
                                                                                                 QWidget* Parent)
    : TWizardFrame(Wizard, Parent)
{
    setObjectName(QStringLiteral("AndroidServicesIDEWizardRemoveServicesMainPage"));
    GroupBox = new QGroupBox(QStringLiteral("Select the services to remove:"), this);
    LVServices = newList(GroupBox, "LVServices");
    (new QVBoxLayout(GroupBox))->addWidget(LVServices);
    (new QVBoxLayout(this))->addWidget(GroupBox);
    // itemChanged reports a changed check mark however it came about, by mouse, keyboard or code.
    // That is why Show has to block the signal while it fills the list.
    connect(LVServices, &QTreeWidget::itemChanged, this, [this] { LVServicesClick(); });
}

void TAndroidServicesIDEWizardRemoveServicesMainPage::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    // On the way back the rows and their check marks are still there. Rebuilding them would lose
    // the user's choice, so only the wizard's list and the buttons are brought up to date.
    if (GoingBack) {
        LVServicesClick();
        return;
    }
    auto* w = removeWizard(Wizard());
    const auto modules = Supports<IOTAModuleServices>(KestrixIDEServices());
    const auto registry =
        Supports<IOTAAndroidServiceRegistry>(modules ? modules->MainProjectGroup() : IPtr<IOTAProjectGroup>());
    const auto types = Supports<IOTAPlatformApplicationTypes>(Supports<IOTAPlatformServices>(KestrixIDEServices()));
    // Setting flags and check states below would otherwise run LVServicesClick on a half-filled
    // list. The blocker lasts until the method returns.
    const QSignalBlocker block(LVServices);
    LVServices->clear();
    FServices.clear();
    if (w && registry && types) {
        const auto list = registry->GetServices(w->GetHostApp());
        for (int i = 0; i < list->Count(); ++i) {
            const auto s = list->Item(i);
            if (!s) continue;
            const QString type = types->GetProjectApplicationType(s->GetCurrentPlatform(), s);
            if (type.compare(QLatin1String("AndroidService"), Qt::CaseInsensitive) != 0) continue;
            // The key is the lower-case module name. LVServicesClick rebuilds it from the row's
            // text, so both places must form it in the same way.
            FServices.insert(moduleNameOf(s->GetFileName()).toLower(), s);
            auto* item = new QTreeWidgetItem(LVServices, QStringList{s->GetFileName()});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    Wizard()->SetCancelButtonEnabled(true);
    // The new rows start unchecked, so there is nothing to go on with until LVServicesClick sees a
    // check mark.
    Wizard()->SetNextButtonEnabled(false);
    Wizard()->SetFinishButtonEnabled(false);
}

// Goes through all rows on each change instead of tracking the one that changed. This can be
// repeated freely because AddServiceToList ignores a service it already holds.
void TAndroidServicesIDEWizardRemoveServicesMainPage::LVServicesClick()
{
    auto* w = removeWizard(Wizard());
    if (!w) return;
    bool all = true;
    for (int i = 0; i < LVServices->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = LVServices->topLevelItem(i);
        const auto service = FServices.value(moduleNameOf(item->text(0)).toLower());
        const bool checked = item->checkState(0) == Qt::Checked;
        all = all && checked;
        if (!service) continue;
        if (checked) w->AddServiceToList(service);
        else w->RemoveServiceFromList(service);
    }
    // With no rows the loop leaves "all" true, hence the test of the count. Two of three rows
    // checked gives false; three of three gives true, which lets the selection page remove the
    // proxy libraries too.
    w->SetAllServicesSelected(all && LVServices->topLevelItemCount() > 0);
    Wizard()->SetNextButtonEnabled(!w->GetServiceList().isEmpty());
    Wizard()->SetFinishButtonEnabled(false);
}

// ---- selection page ------------------------------------------------------------------

TAndroidServicesIDEWizardRemoveServicesSelectionPage::TAndroidServicesIDEWizardRemoveServicesSelectionPage(
    IWizard* Wizard, QWidget* Parent)
    : TWizardFrame(Wizard, Parent)
{
    setObjectName(QStringLiteral("AndroidServicesIDEWizardRemoveServicesSelectionPage"));
    GroupBox = new QGroupBox(QStringLiteral("Files to remove:"), this);
    LVFiles = newList(GroupBox, "LVFiles");
    LVFiles->setRootIsDecorated(true);
    (new QVBoxLayout(GroupBox))->addWidget(LVFiles);
    (new QVBoxLayout(this))->addWidget(GroupBox);
}

// A group index out of range yields a null item, which ends the loop at once and gives an empty
// list.
QStringList TAndroidServicesIDEWizardRemoveServicesSelectionPage::GroupItems(int Group) const
{
    QStringList r;
    const QTreeWidgetItem* group = LVFiles->topLevelItem(Group);
    for (int i = 0; group && i < group->childCount(); ++i) r << group->child(i)->text(0);
    return r;
}

// Going forward, this rebuilds both the tree and the wizard's delete list from the chosen
// services; going back, it keeps them. The buttons are set either way. What the tree shows is
// often a shortened form of what goes into the delete list: archives and modules appear relative
// to the application but are stored under their listed path.
void TAndroidServicesIDEWizardRemoveServicesSelectionPage::Show(bool GoingBack)
{
    TWizardFrame::Show(GoingBack);
    auto* w = removeWizard(Wizard());
    if (!w) return;
    if (!GoingBack) {
        LVFiles->clear();
        // What an earlier visit listed goes: the choice may have changed.
        for (const QString& e : w->GetDeleteFileList()) w->RemoveFromDeleteList(e);
        // The positions are fixed: 0 for libraries, 1 for archives, 2 for shared modules. The code
        // below and callers of GroupItems depend on this order.
        QTreeWidgetItem* groups[3];
        const char* const headers[] = {"Android services .so files", "Android services .jar files",
                                       "Shared data modules"};
        for (int g = 0; g < 3; ++g) {
            groups[g] = new QTreeWidgetItem(LVFiles, QStringList{QString::fromLatin1(headers[g])});
            groups[g]->setExpanded(true);
        }
        const IPtr<IOTAProject> app = w->GetHostApp();
        const QString appFile = app ? app->GetFileName() : QString();
        const auto appProject = Supports<ICustomProject>(app);
        const QStringList appFiles = appProject ? appProject->GetProjectFileList() : QStringList();
        const bool all = w->GetAllServicesSelected();
        const QString proxies[] = {AndroidServicesManager::sProxyLibrary.arg(QStringLiteral("debug")),
                                   AndroidServicesManager::sProxyLibrary.arg(QStringLiteral("release"))};
        const auto deployment = Supports<IProjectDeployment>(app);
        const auto configs = Supports<IProjectBuildConfigurations>(app);
        // These are the same interfaces AddService asks for. Without them the configuration loop
        // runs over an empty list, and only shared modules can be found.
        const bool deploys = deployment && configs && Supports<IOTAProjectOptionsConfigurations>(app);
        for (const auto& service : w->GetServiceList()) {
            const auto output = Supports<ICustomProject>(service);
            for (TBuildConfiguration* c : deploys ? configs->Configurations() : QList<TBuildConfiguration*>()) {
                if (c->Name() == QLatin1String("Base")) continue;
                const QString library = output ? output->GetOutputFile(c->Name(), sAndroid) : QString();
                auto entry = deployment->GetFile(c->Name(), sAndroid, library);
                // AddService stores the library relative to the application's file, so that form
                // is tried when the path as given has no entry.
                if (!entry) entry = deployment->GetFile(c->Name(), sAndroid, MakeRelativePath(appFile, library));
                if (entry) {
                    new QTreeWidgetItem(groups[0], QStringList{entry->GetLocalName()});
                    // The key joins configuration, platform and local name: "Debug" and
                    // "x/libSvc.so" give "DebugAndroidx/libSvc.so". The ".so" at its end is what
                    // makes RemoveServices send it to the deployment.
                    w->AddToDeleteList(c->Name() + sAndroid + entry->GetLocalName());
                }
                // AddService gives each service the same proxy entry, so it may go only when no
                // service stays behind. Both the debug and the release name are tried. These
                // entries get no row in the tree.
                if (all)
                    for (const QString& proxy : proxies)
                        if (const auto p = deployment->GetFile(c->Name(), sAndroid, proxy))
                            w->AddToDeleteList(c->Name() + sAndroid + p->GetLocalName());
                // An empty library name is held back here, since archiveOf would still build a
                // path from it. The archive counts only if the application lists it.
                const QString jar = library.isEmpty() ? QString() : archiveOf(library);
                if (!jar.isEmpty() && listedIn(appFiles, jar)) {
                    new QTreeWidgetItem(groups[1], QStringList{MakeRelativePath(appFile, jar)});
                    w->AddToDeleteList(jar);
                }
            }
        }
        // Forms and data modules of a service that the application compiles
        // as well: the service's modules of the first two kinds, the ones
        // with a designer root (a unit of any other kind has no form).
        for (const auto& service : w->GetServiceList()) {
            const auto modules = Supports<IOTAProjectModules>(service);
            for (int m = 0, count = modules ? modules->GetModuleCount() : 0; m < count; ++m) {
                const TOTAModuleInfo module = modules->GetModuleInfo(m);
                if (module.FormName.isEmpty() || !listedIn(appFiles, module.FileName)) continue;
                new QTreeWidgetItem(groups[2], QStringList{MakeRelativePath(appFile, module.FileName)});
                w->AddToDeleteList(module.FileName);
            }
        }
    }
    // Only the files below the headings count, not the three headings themselves. Two libraries
    // and one archive give 3 and enable Finish; three empty groups give 0 and keep it disabled.
    int items = 0;
    for (int g = 0; g < LVFiles->topLevelItemCount(); ++g) items += LVFiles->topLevelItem(g)->childCount();
    Wizard()->SetPrevButtonEnabled(true);
    Wizard()->SetNextButtonEnabled(false);
    Wizard()->SetFinishButtonEnabled(items > 0);
    Wizard()->SetCancelButtonEnabled(true);
}

// ---- the wizard ----------------------------------------------------------------------

TAndroidServicesIDEWizardRemoveServices::TAndroidServicesIDEWizardRemoveServices()
{
    MainPage = new TAndroidServicesIDEWizardRemoveServicesMainPage(this, GetPageParent());
    SelectionPage = new TAndroidServicesIDEWizardRemoveServicesSelectionPage(this, GetPageParent());
    SetImage(QPixmap(kx::packageResourcePath(QStringLiteral("ornithandroidsvc"), QLatin1String(kx::rtBitmap),
                                             QStringLiteral("WIZARDIMAGE"))));
}

void TAndroidServicesIDEWizardRemoveServices::AddServiceToList(const IPtr<IOTAProject>& Service)
{
    // Null and repeated services are dropped here, which LVServicesClick relies on when it offers
    // each checked service again.
    if (Service && !FServiceList.contains(Service)) FServiceList.append(Service);
}

void TAndroidServicesIDEWizardRemoveServices::AddToDeleteList(const QString& Entry)
{
    // The same entry can be offered more than once: with two services chosen, the proxy key of a
    // configuration comes up twice but is stored once. The comparison is case-sensitive.
    if (!FDeleteList.contains(Entry)) FDeleteList.append(Entry);
}

} // namespace AndroidServicesWizards
