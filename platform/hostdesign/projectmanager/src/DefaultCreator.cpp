// The host's default module creator (DefaultCreator.h).
#include "hostdesign/DefaultCreator.h"

#include "hostdesign/ProjectAPI.h"
#include "hostdesign/ProjectManagerNodes.h"
#include "hostdesign/ProjectModel.h"
#include "rtl/Exceptions.h"

#include <QFileInfo>

// Turns a module creator into an open document module, with the active project as the default
// creator's owner. createSourceModule asks the creator for a file name and returns the module
// already open under it, if any. Otherwise it gets the text, makes the module, gives it its owner
// and adds it to the open modules. Then the file may join the owner project, and a shown module
// comes to the front.
IPtr<IInterface> TDefaultCreator::GetOwner()
{
    const IPtr<IOTAModuleServices> services = kx::hostModuleServices();
    return services ? IPtr<IInterface>(services->GetActiveProject()) : IPtr<IInterface>();
}

namespace kx {

IPtr<TDocumentModule> createSourceModule(const IPtr<IOTAModuleCreator>& Creator, const TDocumentModuleFactory& Make)
{
    if (!Creator) return {};
    const QString fileName = Creator->GetImplFileName();
    if (fileName.isEmpty()) throw Exception(QStringLiteral("The creator names no file for the new module"));
    // Returns before the creator is asked for owner or text, so an open module keeps its content
    // and is not activated here.
    if (IPtr<TDocumentModule> open = findModule(fileName)) return open;
    const IPtr<IInterface> owner = Creator->GetOwner();
    const auto source = Supports<IOTAModuleSourceCreator>(Creator);
    const bool shown = source ? source->GetShowSource() : true;
    // A creator without the source interface gets a shown module that is not added to the project.
    const bool include = source && source->GetIncludeInProject();
    const IPtr<IOTAFile> file = source ? source->GetSource() : IPtr<IOTAFile>();
    // For "Main.test.pas" the creator is handed "Main.test": only the last extension goes.
    const QString text = file ? file->GetSource()
                              : Creator->NewImplSource(QFileInfo(fileName).completeBaseName(), Creator->GetFormName(),
                                                       Creator->GetAncestorName());
    const IPtr<TDocumentModule> made =
        Make ? Make(fileName, text, QDateTime(), shown)
             : IPtr<TDocumentModule>(new TDocumentModule(fileName, text, QDateTime(), shown));
    if (!made) return {};
    made->AddOwnerModule(owner);
    if (!made->Shown()) {
        made->Save(false, true); // raises before anything is open or added
    }
    const IPtr<TDocumentModule> module = addModule(made);
    if (include)
        if (auto* project = dynamic_cast<TConfigurableProject*>(Supports<IOTAProject>(owner).get()))
            // Through the container creators (the file's entry kind), else
            // as a plain file.
            if (projectAddFiles(project, {fileName}).isEmpty()) project->AddFile(fileName);
    // Comes after the project step, so listeners to the activation find the file already included.
    if (module->Shown()) {
        bringEditorToFront(module->Buffer());
        moduleActivatedEvent().Send();
    }
    return module;
}

} // namespace kx
