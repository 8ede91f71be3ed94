// The class explorer's hooks: one project data per opened ".kpxproj" file,
// the class structure view's node events forwarded to the current
// project's controller, and the view's context kept on the active project.
#include "workbenchextras/ClassExplorerModel.h"

#include "hostdesign/EditorIntf.h"
#include "hostdesign/ToolsAPI.h"

#include <QFileInfo>

#include <algorithm>

namespace ClassExplorerModel {

namespace {
// Yields null for a null project as well as for one that does not offer the source interface, so
// callers need only test the result.
IPtr<IClassExplorerController> cemControllerOf(const IPtr<IOTAProject>& Project)
{
    auto source = Project ? Supports<IOTAClassExplorerSource>(Project) : nullptr;
    return source ? source->GetClassExplorerController() : nullptr;
}

IPtr<IOTAProjectGroup> cemMainGroup()
{
    auto services = Supports<IOTAModuleServices>(KestrixIDEServices());
    return services ? services->MainProjectGroup() : nullptr;
}

IPtr<IOTAClassStructureService> cemStructureService()
{
    return Supports<IOTAClassStructureService>(KestrixIDEServices());
}

// Only the text after the last dot counts, in any case: "App.KPXPROJ" passes, "App.kpxproj.bak"
// does not.
bool isSuiteProjectFile(const QString& FileName)
{
    return QFileInfo(FileName).suffix().compare(QLatin1String("kpxproj"), Qt::CaseInsensitive) == 0;
}

// The one place that holds the hooks object. It is returned by reference so that
// InitializeProjectNotifier can fill it and FinalizeProjectNotifier can empty it.
IPtr<IClassExplorerEditorHooks>& cemHooksRef()
{
    static IPtr<IClassExplorerEditorHooks> hooks;
    return hooks;
}
} // namespace

// Looks up the controller once, from the first project in the main group whose file name matches
// in any case. Without a group or a match the controller stays null, which later users have to
// allow for.
TClassExplorerData::TClassExplorerData(const QString& FileName) : FFilename(FileName)
{
    IPtr<IOTAProjectGroup> group = cemMainGroup();
    if (!group) return;
    for (int i = 0; i < group->GetProjectCount(); ++i) {
        IPtr<IOTAProject> project = group->GetProject(i);
        if (!project || project->GetFileName().compare(FileName, Qt::CaseInsensitive) != 0) continue;
        FClassExplorerController = cemControllerOf(project);
        break;
    }
}

TClassExplorerEditorHooks::TClassExplorerEditorHooks()
{
    FProjectNotifier = kx::addNotifier(Supports<IOTAServices>(KestrixIDEServices()), IPtr<IOTAIDENotifier>(this));
    // The edit services notifier is registered only when the IDE offers editor services.
    if (Supports<IOTAEditorServices>(KestrixIDEServices()))
        FEditServicesNotifier = kx::addEditServicesNotifier(IPtr<INTAEditServicesNotifier>(this));
    FClassStructureNotifier = kx::addNotifier(cemStructureService(), IPtr<IOTAClassStructureNotifier>(this));
}

TClassExplorerEditorHooks::~TClassExplorerEditorHooks() = default;

// Drops the three registrations made in the constructor. FinalizeProjectNotifier calls it while
// still holding a reference to the hooks.
void TClassExplorerEditorHooks::RemoveNotifiers()
{
    FProjectNotifier.reset();
    FEditServicesNotifier.reset();
    FClassStructureNotifier.reset();
}

// The returned pointer is borrowed: FClassExpData owns the object, and it is valid until that
// project's closing notification erases it.
TClassExplorerData* TClassExplorerEditorHooks::dataFor(const QString& FileName) const
{
    for (const auto& d : FClassExpData)
        if (d->Filename().compare(FileName, Qt::CaseInsensitive) == 0) return d.get();
    return nullptr;
}

void TClassExplorerEditorHooks::AddProjectData(std::unique_ptr<TClassExplorerData> Data)
{
    if (!Data) return;
    // The raw pointer has to be taken before the move, which leaves Data empty. It stays valid
    // when the list grows, because only the owning pointers move.
    FCurrentData = Data.get();
    FClassExpData.push_back(std::move(Data));
}

void TClassExplorerEditorHooks::FileNotification(TOTAFileNotification NotifyCode, const QString& FileName, bool&)
{
    if (isSuiteProjectFile(FileName)) {
        // Opening a project and activating it are treated alike. Known data is made current again,
        // so a file name gets no second entry.
        if (NotifyCode == ofnFileOpened || NotifyCode == ofnActiveProjectChanged) {
            if (TClassExplorerData* known = dataFor(FileName)) FCurrentData = known;
            else AddProjectData(std::make_unique<TClassExplorerData>(FileName));
        } else if (NotifyCode == ofnFileClosing) {
            // The closing file's own data goes; the current data is cleared
            // only when it is that one.
            auto it = std::find_if(FClassExpData.begin(), FClassExpData.end(), [&FileName](const auto& d) {
                return d->Filename().compare(FileName, Qt::CaseInsensitive) == 0;
            });
            if (it != FClassExpData.end()) {
                // Cleared before the erase destroys the object, so FCurrentData never points at
                // freed data.
                if (it->get() == FCurrentData) FCurrentData = nullptr;
                FClassExpData.erase(it);
            }
        }
    }
    // Runs for every notification, including those for other file types.
    DoDockFormUpdates();
}

// Compares the controller kept in the active project's data with the one the project supplies now.
// When they differ, the structure view is given the kept controller's context; with no kept
// controller, or the same one, the view is left alone.
void TClassExplorerEditorHooks::DoDockFormUpdates()
{
    IPtr<IOTAProjectGroup> group = cemMainGroup();
    IPtr<IOTAProject> active = group ? group->GetActiveProject() : nullptr;
    if (!active) return;
    TClassExplorerData* data = dataFor(active->GetFileName());
    if (!data) return;
    const IPtr<IClassExplorerController> own = cemControllerOf(active);
    const IPtr<IClassExplorerController> kept = data->ClassExplorerController();
    if (!kept || kept.get() == own.get()) return;
    if (auto view = cemStructureService()) view->SetStructureContext(kept->GetStructureContext());
}

// Null when no project data is current or its controller was not found. The event methods below
// then drop their event.
IPtr<IClassExplorerController> TClassExplorerEditorHooks::currentController() const
{
    return FCurrentData ? FCurrentData->ClassExplorerController() : nullptr;
}

void TClassExplorerEditorHooks::EditorViewModified(const IPtr<INTAEditWindow>&, const IPtr<IOTAEditView>& View)
{
    if (auto c = currentController()) c->EditorViewModified(View);
}

void TClassExplorerEditorHooks::NodeSelected(const IPtr<IOTAStructureNode>& Node)
{
    if (auto c = currentController()) c->NodeSelected(Node);
}

void TClassExplorerEditorHooks::DetailNodeSelected(const IPtr<IOTAStructureNode>& Node)
{
    if (auto c = currentController()) c->DetailNodeSelected(Node);
}

void TClassExplorerEditorHooks::StructureChanged()
{
    if (auto c = currentController()) c->StructureChanged();
}

// The node itself is not passed on. This and DefaultDetailNodeAction both end in the same
// DefaultAction(0, 0) call.
void TClassExplorerEditorHooks::DefaultNodeAction(const IPtr<IOTAStructureNode>&)
{
    if (auto c = currentController()) c->DefaultAction(0, 0);
}

void TClassExplorerEditorHooks::DefaultDetailNodeAction(const IPtr<IOTAStructureNode>&)
{
    if (auto c = currentController()) c->DefaultAction(0, 0);
}

void InitializeProjectNotifier()
{
    // A second call changes nothing while hooks exist, so the notifiers are not registered twice.
    if (!cemHooksRef()) cemHooksRef() = IPtr<IClassExplorerEditorHooks>(new TClassExplorerEditorHooks());
}

void FinalizeProjectNotifier()
{
    // The local reference keeps the object alive while the shared one is cleared, so
    // ProjectNotifierHooks already returns null when the notifiers are removed. A repeated call
    // finds null and does nothing.
    IPtr<IClassExplorerEditorHooks> hooks = cemHooksRef();
    cemHooksRef() = nullptr;
    if (hooks) hooks->RemoveNotifiers();
}

IPtr<IClassExplorerEditorHooks> ProjectNotifierHooks() { return cemHooksRef(); }

void finalization() { FinalizeProjectNotifier(); }

} // namespace ClassExplorerModel
