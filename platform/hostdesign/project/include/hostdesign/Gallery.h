// The host's New gallery and creators: gallery categories (the category
// manager), New items registered per id with their categories, icon,
// captions and either the "last" flag or a set of item operations, the
// item objects the gallery makes of them (with their visibility for the
// active project), project-form templates per personality and framework,
// and the creator interfaces that items and personalities hand the host.
//
//     auto root = GalleryCategoryManager()->AddCategory(nullptr, "Kestrix.Ornith.New", "New", 0);
//     RegisterNewHandler("NewUnit", "TNewUnit", makeItem, {root}, "NEWUNIT", "Unit", "A unit", ops);
//
// Registrations are credited to the registering package ("gallery
// category", "gallery item") and taken away with it.
#pragma once

#include "hostcore/Registrations.h"
#include "hostdesign/ProjectAPI.h"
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

HOSTDESIGN_EXPORT IPtr<IOTAGalleryCategoryManager> GalleryCategoryManager();

// ---- New items ------------------------------------------------------------------

// What a New item of the gallery does when chosen.  The bases below are the
// host's; a personality's items override what they need.
class HOSTDESIGN_EXPORT TGalleryItem {
public:
    virtual ~TGalleryItem();
    // Whether the item is offered while `ActiveProject` is the active project
    // (null: none).  Shown by default.
    virtual bool IsVisible(const IPtr<IOTAProject>& ActiveProject);
    // Runs the item (the default asks for a module creator, then a project
    // creator, and hands what it gets to the host's creation, see
    // kx::setGalleryCreatorSink).
    virtual void Execute();
    virtual IPtr<IOTAModuleCreator> GetModuleCreator() { return {}; }
    virtual IPtr<IOTAProjectCreator> GetProjectCreator() { return {}; }
};

// An item that makes one module.
class HOSTDESIGN_EXPORT TCreatorTemplate : public TGalleryItem {
public:
    // A preset file name (the gallery's "file name" of the item).
    QString FileName;
};

// An item that makes a project.
class HOSTDESIGN_EXPORT TNewProjectItem : public TGalleryItem {
public:
    // The preset project file name; when empty, ProjectFileName() makes one.
    QString PresetProjectFileName;
    virtual QString ProjectFileName();
    virtual QString Personality() = 0;
    virtual QString ProjectType() = 0;
};

using TGalleryItemFactory = std::function<std::unique_ptr<TGalleryItem>()>;

// The host's operations of an item (the set's elements 0 to 2).
enum TGalleryItemOperation { gioCreate = 0, gioOpen = 1, gioRunWizard = 2 };
using TGalleryItemOperations = unsigned; // bit n: element n

struct TNewItemInfo {
    QString id;
    QString className;
    QStringList categories; // category ids, in the order given
    QString icon;
    QString caption;
    QString description;
    bool usesOperations = false;
    bool lastFlag = false;                 // the Boolean overloads
    TGalleryItemOperations operations = 0; // the operation-set overloads
    TGalleryItemFactory factory;
};

// The overloads: the Boolean ones and the operation-set ones, each with
// one category or several.  Answers false (and registers nothing) when a
// category is null or the id is registered already.
HOSTDESIGN_EXPORT bool RegisterNewHandler(const QString& Id, const QString& ClassName, TGalleryItemFactory Factory,
                                          const QList<IPtr<IOTAGalleryCategory>>& Categories, const QString& Icon,
                                          const QString& Caption, bool LastFlag, const QString& Description);
HOSTDESIGN_EXPORT bool RegisterNewHandler(const QString& Id, const QString& ClassName, TGalleryItemFactory Factory,
                                          const QList<IPtr<IOTAGalleryCategory>>& Categories, const QString& Icon,
                                          const QString& Caption, TGalleryItemOperations Operations,
                                          const QString& Description);
HOSTDESIGN_EXPORT void UnregisterNewHandler(const QString& Id);
HOSTDESIGN_EXPORT QList<TNewItemInfo> RegisteredNewItems();
// A new object of the item (null for an unknown id).
HOSTDESIGN_EXPORT std::unique_ptr<TGalleryItem> CreateNewItem(const QString& Id);
// The ids of the items of a category that are visible for the active
// project of the module services, in the order registered.
HOSTDESIGN_EXPORT QStringList VisibleNewItems(const QString& CategoryId);

// Project-form templates: per personality and framework, the item class
// that makes a form inheriting from a project's form.
class HOSTDESIGN_EXPORT TProjectFormTemplate : public TGalleryItem {
public:
    QString FormName;
};
using TProjectFormTemplateFactory = std::function<std::unique_ptr<TProjectFormTemplate>()>;
HOSTDESIGN_EXPORT void RegisterProjFormTemplateClass(const QString& Personality, const QString& Framework,
                                                     const QString& ClassName, TProjectFormTemplateFactory Factory);
HOSTDESIGN_EXPORT void UnregisterProjFormTemplateClass(const QString& Personality, const QString& Framework);
// Null when none is registered.
HOSTDESIGN_EXPORT std::unique_ptr<TProjectFormTemplate> CreateProjFormTemplate(const QString& Personality,
                                                                               const QString& Framework);

// ---- module names ---------------------------------------------------------------

// The folder new unnamed files go to (the host's start-up directory):
// $KPX_STARTUP_DIR, else the process's working directory.
HOSTDESIGN_EXPORT QString StartupDirectory();
// The open document modules (the host's editor keeps them; tests add).
HOSTDESIGN_EXPORT bool FindDocModule(const QString& FileName);
HOSTDESIGN_EXPORT QString MakeUniqueModuleName(const QString& Base, const QString& Extension);

namespace kx {
HOSTDESIGN_EXPORT void addOpenDocModule(const QString& FileName);
// The open document modules' file names, in the order opened.
HOSTDESIGN_EXPORT QStringList openDocModules();
HOSTDESIGN_EXPORT void clearOpenDocModules();
// What TGalleryItem::Execute hands on (the host's module and project
// creation); tests see what an item asked for.
HOSTDESIGN_EXPORT void setGalleryCreatorSink(std::function<void(const IPtr<IInterface>& Creator)> Sink);
// Drops every category, item and template (tests).
HOSTDESIGN_EXPORT void resetGallery();

// RegisterNewHandler (either overload) and RegisterProjFormTemplateClass,
// each held by a handle that takes away only its own registration, not one
// made since under the same id or personality and framework.  An item the
// gallery refuses gives an empty handle.
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addNewHandler(const QString& Id, const QString& ClassName,
                                                                 TGalleryItemFactory Factory,
                                                                 const QList<IPtr<IOTAGalleryCategory>>& Categories,
                                                                 const QString& Icon, const QString& Caption,
                                                                 bool LastFlag, const QString& Description);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addNewHandler(const QString& Id, const QString& ClassName,
                                                                 TGalleryItemFactory Factory,
                                                                 const QList<IPtr<IOTAGalleryCategory>>& Categories,
                                                                 const QString& Icon, const QString& Caption,
                                                                 TGalleryItemOperations Operations,
                                                                 const QString& Description);
// Makes sure the category exists under Parent (AddCategory) and answers it
// in *Category; the handle deletes it again only when this call added it
// (a category that was there already stays).
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addGalleryCategory(const IPtr<IOTAGalleryCategory>& Parent,
                                                                      const QString& IDString,
                                                                      const QString& DisplayName,
                                                                      IPtr<IOTAGalleryCategory>* Category = nullptr);
[[nodiscard]] HOSTDESIGN_EXPORT RegistrationHandle addProjFormTemplateClass(const QString& Personality,
                                                                            const QString& Framework,
                                                                            const QString& ClassName,
                                                                            TProjectFormTemplateFactory Factory);
} // namespace kx
