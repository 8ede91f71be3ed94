// The resource scripts and form files of a Win32 resource-module project in
// the project manager: the tools and the leaf node.
#include "translationwin/PolyxW32Container.h"

#include "translationstudio/PolyxBaseResDLLProject.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/EditorAPI.h"
#include "hostdesign/ProjectIntf.h"
#include "hostdesign/RegistrationHandles.h"
#include "hostdesign/ToolsAPI.h"

namespace polyxw32container {
// Provides the project manager with two tools, for resource scripts and for form files, which
// create the file entries and the leaf nodes of a Win32 resource-module project. A leaf opens its
// file by bringing an open editor forward or by asking the owning project to open the module. The
// tools live in the globals here, set up by initialization and given up by finalization, while
// gCreators holds their registrations.
IPtr<IItemContainerCreator> gRcTool;
IPtr<IItemContainerCreator> gOfmTool;
kx::RegistrationList gCreators;

// The main project group's project of that file name; null when the group
// does not hold it.
IPtr<IOTAProject> groupProject(const QString& FileName)
{
    // Missing services or a missing group leave the loop without a pass, and the result is null.
    // File names are compared exactly, letter case included.
    const auto services = Supports<IOTAModuleServices>(KestrixIDEServices());
    const auto group = services ? services->MainProjectGroup() : IPtr<IOTAProjectGroup>();
    for (int i = 0; group && i < group->GetProjectCount(); ++i)
        if (const IPtr<IOTAProject> p = group->GetProject(i); p && p->GetFileName() == FileName) return p;
    return {};
}
} // namespace polyxw32container

using namespace polyxw32container;

std::unique_ptr<TCustomFileEntry> TPolyxW32BaseResourceTool::CreateFileEntry(const QString& FileName,
                                                                             const IPtr<IInterface>& Project)
{
    Q_UNUSED(Project);
    // The entry carries the container id of the concrete tool, which is what sets scripts and
    // forms apart.
    return std::make_unique<TCustomFileEntry>(FileName, GetContainerId(), QString());
}

IPtr<IModelContainer> TPolyxW32BaseResourceTool::CreateContainer(const QString& FileName, const QString& Second,
                                                                 const IPtr<IInterface>& Project,
                                                                 const IPtr<IModelContainer>& Parent,
                                                                 const QString& Location)
{
    // A leaf stands for a single file, so a request with a second name gets no container.
    if (!Second.isEmpty()) return {};
    IPtr<TPolyxStdW32ResourceLeafContainer> leaf(
        new TPolyxStdW32ResourceLeafContainer(FileName, Parent, Project, Location));
    // The leaf refers back to the tool that made it through a counted reference.
    leaf->Creator = IPtr<IItemContainerCreator>(this);
    return IPtr<IModelContainer>(leaf.get());
}

void TPolyxW32BaseResourceTool::Open(const IPtr<IModelContainer>& Container)
{
    // Containers of another class are ignored without an error.
    if (auto* leaf = dynamic_cast<TPolyxStdW32ResourceLeafContainer*>(Container.get())) leaf->OpenItem();
}

TPolyxBaseResDLLProject* TPolyxStdW32ResourceLeafContainer::OwnerProject() const
{
    // The project handed over at creation is preferred; failing that, the owning project node
    // supplies it. Null means that neither leads to a resource-module project.
    if (auto* p = dynamic_cast<TPolyxBaseResDLLProject*>(Project().get())) return p;
    if (auto* node = dynamic_cast<TPolyxResDLLProjectContainer*>(Owner())) return node->Project();
    return nullptr;
}

bool TPolyxStdW32ResourceLeafContainer::OpenItem()
{
    const QString file = FileName();
    // The result is false only after the project has been asked to open the file. A busy leaf, an
    // empty name, a module already open and a missing project all give true.
    if (Busy || file.isEmpty()) return true;
    // A file that is already open gets its editor raised, so it is not opened a second time.
    if (const IPtr<TDocumentModule> module = kx::findModule(file)) {
        kx::bringEditorToFront(module->Buffer());
        return true;
    }
    TPolyxBaseResDLLProject* project = OwnerProject();
    if (!project) return true;
    // The group's project stays held while it opens the file, and is let go
    // afterwards, also when opening fails.
    const IPtr<IOTAProject> bound = groupProject(project->GetFileName());
    project->OpenModule(file, true);
    return false;
}

void TPolyxStdW32ResourceLeafContainer::GetProjectManagerMenus(
    QList<std::shared_ptr<TIDEProjectManagerMenuObject>>& List, bool IsMultiSelect)
{
    Q_UNUSED(IsMultiSelect);
    List = TStdFileContainer::GetMenuCommands();
    // The list ends up with exactly Open and Save, in that order; whatever the caller or the base
    // class put in is dropped.
    List.clear();
    List.append(PMMOpen());
    List.append(PMMSave());
}

QList<std::shared_ptr<TIDEProjectManagerMenuObject>> TPolyxStdW32ResourceLeafContainer::GetMenuCommands()
{
    QList<std::shared_ptr<TIDEProjectManagerMenuObject>> list;
    GetProjectManagerMenus(list, false);
    return list;
}

void PolyxW32Container::initialization()
{
    if (!gCreators.empty()) return; // registered already
    gRcTool = IPtr<IItemContainerCreator>(new TPolyxW32RcTool);
    gOfmTool = IPtr<IItemContainerCreator>(new TPolyxW32OfmTool);
    // The tools must exist before this line, since the registrations are made from the two
    // globals.
    gCreators << kx::addItemContainerCreator(gRcTool) << kx::addItemContainerCreator(gOfmTool);
}

void PolyxW32Container::finalization()
{
    // The registrations go first, while the globals still hold the tools; the tools' references
    // are dropped after that.
    gCreators.reset();
    gOfmTool = nullptr;
    gRcTool = nullptr;
}
