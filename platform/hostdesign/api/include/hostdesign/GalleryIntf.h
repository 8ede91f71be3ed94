// The interfaces of the gallery and its creators: gallery categories and
// their manager, module and project creators.  Header-only; the gallery's
// items, its category manager and the registration of new-item handlers
// are in hostdesign/Gallery.h (hostdesignproject).
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/ProjectIntf.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// ---- creators -----------------------------------------------------------------

struct IOTACreator : IInterface {
    KX_INTERFACE(IOTACreator, IInterface, "{125F2315-CE9C-4531-A81A-3EBB00E5A641}");
    // "Unit", "Form", "Text", "Library", "Console", "Package", "Application", ...
    virtual QString GetCreatorType() = 0;
    virtual bool GetExisting() = 0;
    virtual QString GetFileSystem() = 0;
    virtual IPtr<IInterface> GetOwner() = 0;
    virtual bool GetUnnamed() = 0;
};

struct IOTAProjectCreator : IOTACreator {
    KX_INTERFACE(IOTAProjectCreator, IOTACreator, "{6EDB9B9D-F57A-11D1-AB23-00C04FB16FB3}");
    // The project file name.
    virtual QString GetFileName() = 0;
    // The text of the project's main source.
    virtual QString NewProjectSource(const QString& ProjectName) = 0;
};

// What the host asks of a project creator of a personality beside
// IOTAProjectCreator: once the new project exists (named, its main source
// written) and before it is first saved, CreateDefaultModule is called
// with the project's module.
struct IOTAPersonalityProjectCreator : IInterface {
    KX_INTERFACE(IOTAPersonalityProjectCreator, IInterface, "{2F8C4A61-7B3E-4D95-A0C7-5E1B9D3F6A24}");
    virtual QString GetPersonality() = 0;
    virtual bool GetShowSource() = 0;
    virtual void CreateDefaultModule(const IPtr<IInterface>& Module) = 0;
};

// The host's optional C++ project-creator service (offered by the IDE
// services object when the C++ tool chain is there): wraps a project
// creator into one that also sets up a C++ project (a console or a GUI
// application, the search folder) and answers the wrapper.
struct IOTACppProjectCreatorService : IInterface {
    KX_INTERFACE(IOTACppProjectCreatorService, IInterface, "{BB24B512-8BFB-4106-B527-3A8BF9FA10FC}");
    virtual IPtr<IOTAProjectCreator> WrapProjectCreator(const IPtr<IOTAProjectCreator>& Creator, bool Console,
                                                        const QString& Reserved1, const QString& Reserved2,
                                                        const QString& SearchFolder) = 0;
};

struct IOTAModuleCreator : IOTACreator {
    KX_INTERFACE(IOTAModuleCreator, IOTACreator, "{D545E1C3-CFB2-4D96-BB02-B3E65630DA2A}");
    virtual QString GetAncestorName() = 0;
    virtual QString GetImplFileName() = 0;
    virtual QString GetIntfFileName() = 0;
    virtual QString GetFormName() = 0;
    // The text of the new module's source.
    virtual QString NewImplSource(const QString& ModuleIdent, const QString& FormIdent,
                                  const QString& AncestorIdent) = 0;
};

// ---- categories -----------------------------------------------------------------

struct IOTAGalleryCategory : IInterface {
    KX_INTERFACE(IOTAGalleryCategory, IInterface, "{5F3B7D21-9A4C-4E86-B0D2-1C6E8A3F5B71}");
    virtual QString GetDisplayName() = 0;
    virtual QString GetIDString() = 0;
    virtual IPtr<IOTAGalleryCategory> GetParent() = 0;
    virtual int GetImageIndex() = 0;
};

struct IOTAGalleryCategoryManager : IInterface {
    KX_INTERFACE(IOTAGalleryCategoryManager, IInterface, "{5F3B7D22-9A4C-4E86-B0D2-1C6E8A3F5B71}");
    // Adds a category under Parent (null: a root); a category of that id
    // that is already there is answered instead (ids compared without
    // regard to case).
    virtual IPtr<IOTAGalleryCategory> AddCategory(const IPtr<IOTAGalleryCategory>& Parent, const QString& IDString,
                                                  const QString& DisplayName, int ImageIndex = -1) = 0;
    // Null when there is none.
    virtual IPtr<IOTAGalleryCategory> FindCategory(const QString& IDString) = 0;
    // Every category in the order added.
    virtual QList<IPtr<IOTAGalleryCategory>> GetCategories() = 0;
    virtual void DeleteCategory(const IPtr<IOTAGalleryCategory>& Category) = 0;
};

// The host's operations of an item (the set's elements 0 to 2).
enum TGalleryItemOperation { gioCreate = 0, gioOpen = 1, gioRunWizard = 2 };
using TGalleryItemOperations = unsigned; // bit n: element n
