// The host's New gallery: categories, New items, project-form templates and
// the names of new modules.
#include "hostdesign/Gallery.h"

#include "hostcore/Registrations.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// Keeps the New gallery's categories, New items and project-form templates, found without regard
// to case. Each registration also makes a record through kx::recordRegistration whose callback
// removes the entry, and each removal forgets that record, so lists and records must change
// together. The kx::add functions wrap registration in a handle meant to remove only what it
// added. Names for new modules are checked against the open modules and the disk. The lists have
// no lock, so calls from several threads must not overlap.
class TGalleryCategory : public TInterfacedObject, public IOTAGalleryCategory {
public:
    KX_INTERFACES(IOTAGalleryCategory)
    TGalleryCategory(IPtr<IOTAGalleryCategory> parent, QString id, QString name, int image)
        : parent_(std::move(parent)), id_(std::move(id)), name_(std::move(name)), image_(image)
    {}
    QString GetDisplayName() override { return name_; }
    QString GetIDString() override { return id_; }
    IPtr<IOTAGalleryCategory> GetParent() override { return parent_; }
    int GetImageIndex() override { return image_; }
    kx::RegistrationId reg = 0;

private:
    IPtr<IOTAGalleryCategory> parent_;
    QString id_, name_;
    int image_;
};

// Holds the categories in the order they were added. A category keeps a reference to its parent,
// so a parent deleted from the list lives on as long as a child refers to it.
class TCategoryManager : public TInterfacedObject, public IOTAGalleryCategoryManager {
public:
    KX_INTERFACES(IOTAGalleryCategoryManager)
    IPtr<IOTAGalleryCategory> AddCategory(const IPtr<IOTAGalleryCategory>& Parent, const QString& IDString,
                                          const QString& DisplayName, int ImageIndex) override
    {
        // A known id returns the category already there; the parent, name and image of this call
        // are then ignored.
        if (auto c = FindCategory(IDString)) return c;
        IPtr<TGalleryCategory> c(new TGalleryCategory(Parent, IDString, DisplayName, ImageIndex));
        IPtr<IOTAGalleryCategory> result(c);
        // The callback finds the category by id when it runs, so it does nothing once the category
        // is gone. It may capture this because categoryManager() never frees the manager.
        c->reg = kx::recordRegistration(QStringLiteral("gallery category"), IDString, [this, IDString] {
            if (auto f = FindCategory(IDString)) DeleteCategory(f);
        });
        list_.append(c);
        return result;
    }
    IPtr<IOTAGalleryCategory> FindCategory(const QString& IDString) override
    {
        for (const auto& c : list_)
            if (c->GetIDString().compare(IDString, Qt::CaseInsensitive) == 0) return IPtr<IOTAGalleryCategory>(c);
        return {};
    }
    QList<IPtr<IOTAGalleryCategory>> GetCategories() override
    {
        QList<IPtr<IOTAGalleryCategory>> r;
        for (const auto& c : list_) r << IPtr<IOTAGalleryCategory>(c);
        return r;
    }
    void DeleteCategory(const IPtr<IOTAGalleryCategory>& Category) override
    {
        // Matches by address, not by id. The cast makes both sides pointers to the same interface,
        // and a category that is not in the list is ignored.
        for (qsizetype i = 0; i < list_.size(); ++i)
            if (static_cast<IOTAGalleryCategory*>(list_[i].get()) == Category.get()) {
                // The local reference keeps the category alive after it leaves the list, so its
                // record number can still be read.
                IPtr<TGalleryCategory> gone = list_.takeAt(i);
                kx::forgetRegistration(gone->reg);
                return;
            }
    }
    void clear()
    {
        for (const auto& c : list_) kx::forgetRegistration(c->reg);
        list_.clear();
    }

private:
    QList<IPtr<TGalleryCategory>> list_;
};

TCategoryManager* categoryManager()
{
    static auto* m = new IPtr<TCategoryManager>(new TCategoryManager); // lives until exit, as the items
    return m->get();
}

struct ItemEntry {
    TNewItemInfo info;
    kx::RegistrationId reg = 0;
};
// Lives as long as the process: a package's handle may take its entry away
// while static objects are destroyed at exit.
QList<ItemEntry>& items()
{
    static auto* l = new QList<ItemEntry>;
    return *l;
}

struct TemplateEntry {
    QString personality, framework, className;
    TProjectFormTemplateFactory factory;
    kx::RegistrationId reg = 0;
};
// Lives as long as the process: a package's handle may take its entry away
// while static objects are destroyed at exit.
QList<TemplateEntry>& templates()
{
    static auto* l = new QList<TemplateEntry>;
    return *l;
}

QStringList& openModules()
{
    static QStringList l;
    return l;
}

// Receives the creator of an executed gallery item. While it is empty, TGalleryItem::Execute drops
// the creator.
std::function<void(const IPtr<IInterface>&)>& creatorSink()
{
    static std::function<void(const IPtr<IInterface>&)> s;
    return s;
}

// Refuses a null category or an id already taken, and leaves the list unchanged then. An existing
// item is not replaced, unlike a form template.
bool registerItem(TNewItemInfo info, const QList<IPtr<IOTAGalleryCategory>>& categories)
{
    for (const auto& c : categories) {
        if (!c) return false;
        info.categories << c->GetIDString();
    }
    for (const auto& e : items())
        if (e.info.id.compare(info.id, Qt::CaseInsensitive) == 0) return false;
    // The id is copied out because info is moved from on the next line, while the record's text
    // and callback still need it.
    const QString id = info.id;
    ItemEntry e{std::move(info), 0};
    e.reg = kx::recordRegistration(QStringLiteral("gallery item"),
                                   QStringLiteral("%1 (%2)").arg(id, e.info.categories.join(QStringLiteral(", "))),
                                   [id] { UnregisterNewHandler(id); });
    items().append(std::move(e));
    return true;
}

} // namespace

IPtr<IOTAGalleryCategoryManager> GalleryCategoryManager()
{
    return IPtr<IOTAGalleryCategoryManager>(categoryManager());
}

TGalleryItem::~TGalleryItem() = default;

bool TGalleryItem::IsVisible(const IPtr<IOTAProject>&) { return true; }

void TGalleryItem::Execute()
{
    IPtr<IInterface> creator;
    // A module creator takes precedence; the project creator is asked for only when there is none.
    if (auto m = GetModuleCreator()) creator = IPtr<IInterface>(m);
    else if (auto p = GetProjectCreator()) creator = IPtr<IInterface>(p);
    if (creator && creatorSink()) creatorSink()(creator);
}

QString TNewProjectItem::ProjectFileName()
{
    // A preset name is returned as it is, without the check for open modules or existing files.
    if (!PresetProjectFileName.isEmpty()) return PresetProjectFileName;
    return MakeUniqueModuleName(QStringLiteral("Project"), QStringLiteral(".oproj"));
}

bool RegisterNewHandler(const QString& Id, const QString& ClassName, TGalleryItemFactory Factory,
                        const QList<IPtr<IOTAGalleryCategory>>& Categories, const QString& Icon, const QString& Caption,
                        bool LastFlag, const QString& Description)
{
    TNewItemInfo info;
    info.id = Id;
    info.className = ClassName;
    info.icon = Icon;
    info.caption = Caption;
    info.description = Description;
    info.lastFlag = LastFlag;
    info.factory = std::move(Factory);
    return registerItem(std::move(info), Categories);
}

bool RegisterNewHandler(const QString& Id, const QString& ClassName, TGalleryItemFactory Factory,
                        const QList<IPtr<IOTAGalleryCategory>>& Categories, const QString& Icon, const QString& Caption,
                        TGalleryItemOperations Operations, const QString& Description)
{
    TNewItemInfo info;
    info.id = Id;
    info.className = ClassName;
    info.icon = Icon;
    info.caption = Caption;
    info.description = Description;
    // Tells readers of the entry to go by operations; this overload leaves lastFlag at its
    // default.
    info.usesOperations = true;
    info.operations = Operations;
    info.factory = std::move(Factory);
    return registerItem(std::move(info), Categories);
}

void UnregisterNewHandler(const QString& Id)
{
    for (qsizetype i = 0; i < items().size(); ++i)
        if (items()[i].info.id.compare(Id, Qt::CaseInsensitive) == 0) {
            // The entry leaves the list before its record is forgotten, so a nested call for the
            // same id would find nothing. The copy keeps the record number at hand.
            const ItemEntry gone = items().takeAt(i);
            kx::forgetRegistration(gone.reg);
            return;
        }
}

QList<TNewItemInfo> RegisteredNewItems()
{
    QList<TNewItemInfo> r;
    for (const auto& e : items()) r << e.info;
    return r;
}

std::unique_ptr<TGalleryItem> CreateNewItem(const QString& Id)
{
    // An entry without a factory is passed over, so the result is null for it just as for an
    // unknown id.
    for (const auto& e : items())
        if (e.info.id.compare(Id, Qt::CaseInsensitive) == 0 && e.info.factory) return e.info.factory();
    return {};
}

QStringList VisibleNewItems(const QString& CategoryId)
{
    const IPtr<IOTAProject> active = kx::hostModuleServices()->GetActiveProject();
    QStringList r;
    // Walks a copy of the entries, so a factory or IsVisible that registers or removes items does
    // not disturb the loop.
    for (const auto& e : RegisteredNewItems()) {
        if (!e.categories.contains(CategoryId, Qt::CaseInsensitive) || !e.factory) continue;
        // An item is made only to be asked and is destroyed at once, so factories run on every
        // call. The factory has to return an item here.
        if (e.factory()->IsVisible(active)) r << e.id;
    }
    return r;
}

void RegisterProjFormTemplateClass(const QString& Personality, const QString& Framework, const QString& ClassName,
                                   TProjectFormTemplateFactory Factory)
{
    // Keeps one template per personality and framework: a later registration replaces the earlier
    // one and goes to the end of the list.
    UnregisterProjFormTemplateClass(Personality, Framework);
    TemplateEntry e{Personality, Framework, ClassName, std::move(Factory), 0};
    e.reg = kx::recordRegistration(
        QStringLiteral("form template"), QStringLiteral("%1 %2 %3").arg(ClassName, Personality, Framework),
        [Personality, Framework] { UnregisterProjFormTemplateClass(Personality, Framework); });
    templates().append(std::move(e));
}

void UnregisterProjFormTemplateClass(const QString& Personality, const QString& Framework)
{
    for (qsizetype i = 0; i < templates().size(); ++i) {
        const auto& t = templates()[i];
        if (t.personality.compare(Personality, Qt::CaseInsensitive) == 0
            && t.framework.compare(Framework, Qt::CaseInsensitive) == 0) {
            // The reference t points into the list and must not be used after this line.
            const TemplateEntry gone = templates().takeAt(i);
            kx::forgetRegistration(gone.reg);
            return;
        }
    }
}

std::unique_ptr<TProjectFormTemplate> CreateProjFormTemplate(const QString& Personality, const QString& Framework)
{
    // A template without a factory is skipped and gives null, as an unregistered pair does.
    for (const auto& t : templates())
        if (t.personality.compare(Personality, Qt::CaseInsensitive) == 0
            && t.framework.compare(Framework, Qt::CaseInsensitive) == 0 && t.factory)
            return t.factory();
    return {};
}

QString StartupDirectory()
{
    const QString env = qEnvironmentVariable("KPX_STARTUP_DIR");
    return env.isEmpty() ? QDir::currentPath() : env;
}

bool FindDocModule(const QString& FileName)
{
    // Relative names are resolved against the current directory, not StartupDirectory(), and the
    // comparison respects case.
    const QString wanted = QFileInfo(FileName).absoluteFilePath();
    for (const QString& m : openModules())
        if (QFileInfo(m).absoluteFilePath() == wanted) return true;
    return false;
}

QString MakeUniqueModuleName(const QString& Base, const QString& Extension)
{
    const QDir dir(StartupDirectory());
    // Takes the first free number from 1 up: with Project1.oproj open and Project2.oproj on disk
    // the result is Project3.oproj. Nothing is reserved, so a second call returns the same name
    // until that file exists or is added to the open modules.
    for (int i = 1;; ++i) {
        const QString name = dir.filePath(QStringLiteral("%1%2%3").arg(Base).arg(i).arg(Extension));
        if (!FindDocModule(name) && !QFileInfo::exists(name)) return name;
    }
}

namespace kx {

void addOpenDocModule(const QString& FileName) { openModules().append(FileName); }

RegistrationHandle addGalleryCategory(const IPtr<IOTAGalleryCategory>& Parent, const QString& IDString,
                                      const QString& DisplayName, IPtr<IOTAGalleryCategory>* Category)
{
    const IPtr<IOTAGalleryCategoryManager> manager = GalleryCategoryManager();
    // Must be asked before AddCategory, which returns an existing category without saying so. A
    // caller that added nothing gets an empty handle, though Category is still filled.
    const bool existed = bool(manager->FindCategory(IDString));
    const IPtr<IOTAGalleryCategory> c = manager->AddCategory(Parent, IDString, DisplayName);
    if (Category) *Category = c;
    if (existed || !c) return {};
    // Serves only for comparison and holds no reference. When the handle is released, a category
    // at another address under the same id stays.
    IOTAGalleryCategory* added = c.get();
    return RegistrationHandle([IDString, added] {
        const IPtr<IOTAGalleryCategoryManager> m = GalleryCategoryManager();
        if (const IPtr<IOTAGalleryCategory> now = m->FindCategory(IDString); now && now.get() == added)
            m->DeleteCategory(now);
    });
}
QStringList openDocModules() { return openModules(); }
void clearOpenDocModules() { openModules().clear(); }
void setGalleryCreatorSink(std::function<void(const IPtr<IInterface>&)> Sink) { creatorSink() = std::move(Sink); }

// Empties every list and drops the sink. The records go along with their entries, since a leftover
// one could later remove a new entry registered under the same id.
void resetGallery()
{
    for (const auto& e : items()) kx::forgetRegistration(e.reg);
    items().clear();
    for (const auto& t : templates()) kx::forgetRegistration(t.reg);
    templates().clear();
    categoryManager()->clear();
    openModules().clear();
    creatorSink() = {};
}

namespace {
// The record of the gallery item of that id (0: none).
RegistrationId itemRecord(const QString& Id)
{
    for (const auto& e : items())
        if (e.info.id.compare(Id, Qt::CaseInsensitive) == 0) return e.reg;
    return 0;
}

// A handle that takes away the item only while it is the one registered.
RegistrationHandle itemHandle(bool added, const QString& Id)
{
    // A refused registration gets an empty handle; otherwise releasing it would take away the item
    // that already held the id.
    if (!added) return {};
    // The record is read now, right after registration, and compared on release. If the item is
    // gone by then, itemRecord gives 0 and nothing happens.
    return RegistrationHandle([Id, record = itemRecord(Id)] {
        if (itemRecord(Id) == record) UnregisterNewHandler(Id);
    });
}

// Gives 0 when no template is registered for the pair, as itemRecord does for items.
RegistrationId templateRecord(const QString& Personality, const QString& Framework)
{
    for (const auto& t : templates())
        if (t.personality.compare(Personality, Qt::CaseInsensitive) == 0
            && t.framework.compare(Framework, Qt::CaseInsensitive) == 0)
            return t.reg;
    return 0;
}
} // namespace

RegistrationHandle addNewHandler(const QString& Id, const QString& ClassName, TGalleryItemFactory Factory,
                                 const QList<IPtr<IOTAGalleryCategory>>& Categories, const QString& Icon,
                                 const QString& Caption, bool LastFlag, const QString& Description)
{
    return itemHandle(
        RegisterNewHandler(Id, ClassName, std::move(Factory), Categories, Icon, Caption, LastFlag, Description), Id);
}

RegistrationHandle addNewHandler(const QString& Id, const QString& ClassName, TGalleryItemFactory Factory,
                                 const QList<IPtr<IOTAGalleryCategory>>& Categories, const QString& Icon,
                                 const QString& Caption, TGalleryItemOperations Operations, const QString& Description)
{
    return itemHandle(
        RegisterNewHandler(Id, ClassName, std::move(Factory), Categories, Icon, Caption, Operations, Description), Id);
}

RegistrationHandle addProjFormTemplateClass(const QString& Personality, const QString& Framework,
                                            const QString& ClassName, TProjectFormTemplateFactory Factory)
{
    RegisterProjFormTemplateClass(Personality, Framework, ClassName, std::move(Factory));
    // Registering a template replaces rather than refuses, so this handle is filled without a
    // check. The record captured here lets an older handle notice that its template has been
    // replaced.
    return RegistrationHandle([Personality, Framework, record = templateRecord(Personality, Framework)] {
        if (templateRecord(Personality, Framework) == record) UnregisterProjFormTemplateClass(Personality, Framework);
    });
}

} // namespace kx
