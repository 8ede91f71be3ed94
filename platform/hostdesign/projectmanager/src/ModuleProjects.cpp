// The project of an open document module.
#include "hostdesign/ModuleProjects.h"

#include "hostdesign/DocumentModules.h"
#include "hostdesign/ProjectModel.h"

#include <QDir>

namespace {

// Finds the project of the main group that a file belongs to and offers the answer as an interface
// of document modules. The provider registered by installModuleProjects makes a TModuleProject for
// the module asked about, whose GetProject calls projectOfFile, which compares paths through
// samePath.
bool samePath(const QString& A, const QString& B)
{
    // Compares text, not files: "src/../Main.pas" equals "main.pas", but a relative name never
    // equals an absolute one.
    return !A.isEmpty() && QDir::cleanPath(A).compare(QDir::cleanPath(B), Qt::CaseInsensitive) == 0;
}

// Holds the file name rather than the module, so it does not keep the module alive. The project is
// looked up on each call, so later changes to the group are seen.
class TModuleProject : public TInterfacedObject, public IModuleProjectDesigner {
public:
    KX_INTERFACES(IModuleProjectDesigner)
    explicit TModuleProject(QString FileName) : fileName_(std::move(FileName)) {}
    IPtr<IOTAProject> GetProject() override { return kx::projectOfFile(fileName_); }

private:
    QString fileName_;
};

} // namespace

namespace kx {

IPtr<IOTAProject> projectOfFile(const QString& FileName)
{
    const IPtr<IOTAModuleServices> services = hostModuleServices();
    const IPtr<IOTAProjectGroup> group = services ? services->MainProjectGroup() : nullptr;
    if (!group || FileName.isEmpty()) return nullptr;
    for (int i = 0; i < group->GetProjectCount(); ++i) {
        const IPtr<IOTAProject> project = group->GetProject(i);
        if (!project) continue;
        // A project file belongs to its own project. If several projects list a file, the first in
        // group order wins.
        if (samePath(project->GetFileName(), FileName)) return project;
        const IPtr<IOTAProjectModules> modules = Supports<IOTAProjectModules>(project);
        if (!modules) continue;
        for (int m = 0; m < modules->GetModuleCount(); ++m)
            if (samePath(modules->GetModuleInfo(m).FileName, FileName)) return project;
    }
    return nullptr;
}

RegistrationHandle installModuleProjects()
{
    return addModuleInterfaceProvider([](TDocumentModule* Module, const TGUID& Iid) -> IPtr<IInterface> {
        if (Iid != IModuleProjectDesigner::IID || !Module) return nullptr;
        return IPtr<IInterface>(static_cast<IModuleProjectDesigner*>(new TModuleProject(Module->FileName())));
    });
}

} // namespace kx
