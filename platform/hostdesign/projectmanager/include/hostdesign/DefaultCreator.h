// The host's default module creator and the modules made from it.  A
// creator derived from TDefaultCreator overrides only what differs: the
// file it makes (GetImplFileName), its source (GetSource: an in-memory file
// with the module's text), whether the file joins the owner project and
// whether the module is shown in an editor.  The owner is the active
// project's document module unless the creator names another.
//
//     class TNotesCreator : public TDefaultCreator {
//         QString GetImplFileName() override { return "/p/Proj1.notes"; }
//         bool GetShowSource() override { return false; }
//     };
//     auto m = kx::createSourceModule(IPtr<IOTAModuleCreator>(new TNotesCreator), nullptr);
#pragma once

#include "hostdesign/DocumentModules.h"
#include "hostdesign/ModuleCreation.h"

#include <QString>

// The host's source creator: a module made from a ready source.
struct IOTAModuleSourceCreator : IInterface {
    KX_INTERFACE(IOTAModuleSourceCreator, IInterface, "{8E2C5A17-0B64-4F3D-9A1E-6C7B3D2F4E85}");
    // The module's text; null: NewImplSource's.
    virtual IPtr<IOTAFile> GetSource() = 0;
    // The file joins the owner project.
    virtual bool GetIncludeInProject() = 0;
    // The module is shown in an editor.
    virtual bool GetShowSource() = 0;
};

class HOSTDESIGN_EXPORT TDefaultCreator : public TInterfacedObject,
                                          public IOTAModuleCreator,
                                          public IOTAModuleSourceCreator {
public:
    KX_INTERFACES(IOTAModuleCreator, IOTAModuleSourceCreator)
    // IOTACreator: a unit that is new, owned by the active project.
    QString GetCreatorType() override { return QStringLiteral("Unit"); }
    bool GetExisting() override { return false; }
    QString GetFileSystem() override { return {}; }
    IPtr<IInterface> GetOwner() override;
    bool GetUnnamed() override { return false; }
    // IOTAModuleCreator: no names, an empty source.
    QString GetAncestorName() override { return {}; }
    QString GetImplFileName() override { return {}; }
    QString GetIntfFileName() override { return {}; }
    QString GetFormName() override { return {}; }
    QString NewImplSource(const QString&, const QString&, const QString&) override { return {}; }
    // IOTAModuleSourceCreator: no source of its own, not in the project,
    // shown.
    IPtr<IOTAFile> GetSource() override { return {}; }
    bool GetIncludeInProject() override { return false; }
    bool GetShowSource() override { return true; }
};

namespace kx {
// Makes the module of a creator: the file GetImplFileName names, with the
// text of GetSource (else NewImplSource), owned by GetOwner; made by Make
// (null: a plain document module).  A shown module comes to the front; a
// module shown in no editor is written at once, since nobody sees it to
// save it.  When the creator includes it, the file joins the owner project.
// A module of that file open already is answered as it is.  Raises
// Exception for a creator without a file name, EFCreateError when a hidden
// module's file cannot be written (nothing is left open or added then).
HOSTDESIGN_EXPORT IPtr<TDocumentModule> createSourceModule(const IPtr<IOTAModuleCreator>& Creator,
                                                           const TDocumentModuleFactory& Make);
} // namespace kx
