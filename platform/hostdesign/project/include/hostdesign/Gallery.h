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
#include "hostdesign/GalleryIntf.h"
#include "hostdesign/ProjectAPI.h"
#include "rtl/Interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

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
