// The host's personality services, identity images, splash screen, about
// box and command-search service.
#include "hostdesign/Personalities.h"

#include "hostcore/Registrations.h"
#include "hostdesign/CurrentPersonality.h"
#include "hostdesign/ProjectModel.h"
#include "hostdesign/ProjectModules.h"

#include <QHash>
#include <QMap>

#include <mutex>

namespace {

// reg is the record made in AddPersonalityTrait and has to be forgotten when the entry goes.
// editOptions stays empty unless the trait came through AddPersonalityTraitForEditOptions.
struct TraitEntry {
    TGUID id{};
    IPtr<IInterface> trait{};
    kx::RegistrationId reg = 0;
    QString editOptions{};
};

struct PersonalityEntry {
    QString name;
    kx::RegistrationId reg = 0;
    QList<TraitEntry> traits;
};

// The registry behind both personality interfaces. Names are matched without regard to case, and a
// personality holds at most one trait per id, because adding a trait first removes the one with
// the same id.
class TPersonalityServices : public TInterfacedObject,
                             public IOTAPersonalityServices,
                             public IOTACurrentPersonalityServices {
public:
    KX_INTERFACES(IOTAPersonalityServices, IOTACurrentPersonalityServices)

    QString GetCurrentPersonality() override
    {
        // Without module services an empty project pointer is passed on, so no services, no active
        // project and a project without ICustomProject all end in an empty string.
        const auto modules = kx::hostModuleServices();
        const auto project = Supports<ICustomProject>(modules ? modules->GetActiveProject() : IPtr<IOTAProject>());
        return project ? project->GetPersonality() : QString();
    }

    void AddPersonality(const QString& Personality) override
    {
        // The first spelling stays: after "Corvane", adding "corvane" changes nothing and records
        // no second registration.
        if (find(Personality)) return;
        PersonalityEntry e;
        e.name = Personality;
        e.reg = kx::recordRegistration(QStringLiteral("personality"), Personality,
                                       [this, Personality] { RemovePersonality(Personality); });
        list_.append(e);
    }
    bool PersonalityExists(const QString& Personality) override { return find(Personality) != nullptr; }
    QStringList Personalities() override
    {
        QStringList r;
        for (const auto& p : list_) r << p.name;
        return r;
    }
    // Adds or replaces a trait. A null trait means removal instead, and then an unknown
    // personality is not created.
    void AddPersonalityTrait(const QString& Personality, const TGUID& TraitId, const IPtr<IInterface>& Trait) override
    {
        if (!Trait) {
            if (PersonalityEntry* q = find(Personality)) removeTrait(*q, TraitId);
            return;
        }
        // Creates the personality if it is missing, so the find that follows cannot return null.
        // The pointer must be fetched after this call, since appending to the list can move its
        // entries.
        AddPersonality(Personality);
        PersonalityEntry* p = find(Personality);
        // The old trait's record is forgotten before the new one is made, so one record stands for
        // one stored trait.
        removeTrait(*p, TraitId);
        TraitEntry t{.id = TraitId, .trait = Trait};
        t.reg = kx::recordRegistration(QStringLiteral("personality trait"),
                                       QStringLiteral("%1 %2").arg(p->name, TraitId.toString()),
                                       [this, Personality, TraitId] {
                                           if (PersonalityEntry* q = find(Personality)) removeTrait(*q, TraitId);
                                       });
        p->traits.append(t);
    }
    void AddPersonalityTraitForEditOptions(const QString& Personality, const QString& EditOptions, const TGUID& TraitId,
                                           const IPtr<IInterface>& Trait) override
    {
        // This call drops the old entry along with its edit options, so the new ones are set
        // afterwards. With a null trait the loop finds nothing to mark.
        AddPersonalityTrait(Personality, TraitId, Trait);
        if (PersonalityEntry* p = find(Personality))
            for (auto& t : p->traits)
                if (t.id == TraitId) t.editOptions = EditOptions;
    }
    QString GetTraitEditOptions(const QString& Personality, const TGUID& TraitId) override
    {
        if (PersonalityEntry* p = find(Personality))
            for (const auto& t : p->traits)
                if (t.id == TraitId) return t.editOptions;
        return {};
    }
    // Searches across personalities in the order they were added, and the first match wins. An
    // empty EditOptions matches nothing; otherwise it would match the traits registered without
    // one.
    IPtr<IInterface> GetEditOptionsTrait(const QString& EditOptions, const TGUID& TraitId) override
    {
        for (const auto& p : list_)
            for (const auto& t : p.traits)
                if (t.id == TraitId && !EditOptions.isEmpty()
                    && t.editOptions.compare(EditOptions, Qt::CaseInsensitive) == 0)
                    return t.trait;
        return {};
    }
    IPtr<IInterface> GetTrait(const QString& Personality, const TGUID& TraitId) override
    {
        if (PersonalityEntry* p = find(Personality))
            for (const auto& t : p->traits)
                if (t.id == TraitId) return t.trait;
        return {};
    }
    QList<TGUID> TraitIds(const QString& Personality) override
    {
        QList<TGUID> r;
        if (PersonalityEntry* p = find(Personality))
            for (const auto& t : p->traits) r << t.id;
        return r;
    }
    // Takes the entry out of the list before forgetting its records, so code that runs during the
    // clean-up no longer finds the personality. An unknown name is ignored.
    void RemovePersonality(const QString& Personality) override
    {
        for (qsizetype i = 0; i < list_.size(); ++i) {
            if (list_[i].name.compare(Personality, Qt::CaseInsensitive) != 0) continue;
            PersonalityEntry gone = list_.takeAt(i);
            for (const auto& t : gone.traits) kx::forgetRegistration(t.reg);
            kx::forgetRegistration(gone.reg);
            return; // the trait objects are released here, after the list is consistent
        }
    }

private:
    // The pointer leads into list_ and holds only until the list is next changed. Returns null for
    // an unknown name.
    PersonalityEntry* find(const QString& name)
    {
        for (auto& p : list_)
            if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
        return nullptr;
    }
    // Ids are unique within a personality, so the search stops at the first match. The local copy
    // keeps the trait alive until the list has been shortened and its record forgotten.
    static void removeTrait(PersonalityEntry& p, const TGUID& id)
    {
        for (qsizetype i = 0; i < p.traits.size(); ++i)
            if (p.traits[i].id == id) {
                TraitEntry gone = p.traits.takeAt(i);
                kx::forgetRegistration(gone.reg);
                return;
            }
    }
    QList<PersonalityEntry> list_;
};

// Keeps the about box entries. Indexes count up from 0 and are not reused after a removal or a
// reset, so a stale index cannot hit a later entry.
class TAboutBox : public TInterfacedObject, public IOTAAboutBoxServices {
public:
    KX_INTERFACES(IOTAAboutBoxServices)
    int AddPluginInfo(const QString& Title, const QString& Description, const QImage& Image, bool, const QString&,
                      const QString&) override
    {
        kx::AboutEntry e{next_++, Title, Description, Image};
        entries_.append(e);
        return e.index;
    }
    void RemovePluginInfo(int Index) override
    {
        entries_.removeIf([&](const kx::AboutEntry& e) { return e.index == Index; });
    }
    QList<kx::AboutEntry> entries_;
    int next_ = 0;
};

class TCommandSearch : public TInterfacedObject, public IOTACommandSearchServices {
public:
    KX_INTERFACES(IOTACommandSearchServices)
    int AddOptionPages(const IPtr<IInterface>& PageManager) override
    {
        pages_.append({++next_, PageManager});
        return next_;
    }
    void RemoveOptionPages(int Handle) override
    {
        pages_.removeIf([&](const QPair<int, IPtr<IInterface>>& p) { return p.first == Handle; });
    }
    QList<QPair<int, IPtr<IInterface>>> pages_;
    int next_ = 0;
};

IPtr<TPersonalityServices>& personalityServicesObject()
{
    static IPtr<TPersonalityServices> p;
    return p;
}
TAboutBox* aboutBox()
{
    static IPtr<TAboutBox> p(new TAboutBox);
    return p.get();
}
TCommandSearch* commandSearch()
{
    static IPtr<TCommandSearch> p(new TCommandSearch);
    return p.get();
}

// Guards the image map, which is reached through Image, setIdentityImage and clearIdentityImages.
std::mutex gIdentityLock;
// Images by lower-case personality and then upper-case name: an image set for "Corvane" and "icon"
// lies under "corvane" and "ICON". Readers and writers must fold alike.
QHash<QString, QMap<QString, QImage>>& identityImages()
{
    static QHash<QString, QMap<QString, QImage>> m;
    return m;
}

} // namespace

TSplashScreen& SplashScreen()
{
    static TSplashScreen s;
    return s;
}

// A repeated call keeps the present object and its registrations.
void InitPersonalityServices()
{
    if (!personalityServicesObject())
        personalityServicesObject() = IPtr<TPersonalityServices>(new TPersonalityServices);
}

IPtr<IOTAPersonalityServices> PersonalityServices()
{
    return IPtr<IOTAPersonalityServices>(personalityServicesObject());
}

bool TIdentityResources::HasImage(const QString& Name) const { return !Image(Name).isNull(); }

QImage TIdentityResources::Image(const QString& Name) const
{
    std::lock_guard g(gIdentityLock);
    return identityImages().value(personality.toLower()).value(Name.toUpper());
}

TIdentityResources Identity(const QString& Personality) { return TIdentityResources{Personality}; }

namespace kx {

void setIdentityImage(const QString& Personality, const QString& Name, const QImage& Image)
{
    std::lock_guard g(gIdentityLock);
    auto& images = identityImages()[Personality.toLower()];
    if (Image.isNull()) images.remove(Name.toUpper());
    else images.insert(Name.toUpper(), Image);
}

void clearIdentityImages()
{
    std::lock_guard g(gIdentityLock);
    identityImages().clear();
}

QList<AboutEntry> aboutBoxEntries() { return aboutBox()->entries_; }

QList<QPair<int, IPtr<IInterface>>> commandSearchPages() { return commandSearch()->pages_; }

void resetPersonalityServices()
{
    // The local pointer keeps the object alive while its personalities go through
    // RemovePersonality, which forgets their records. The loop walks a copy of the names, as the
    // list shrinks meanwhile.
    IPtr<TPersonalityServices> gone = std::move(personalityServicesObject());
    if (gone)
        for (const QString& p : gone->Personalities()) gone->RemovePersonality(p);
    aboutBox()->entries_.clear();
    commandSearch()->pages_.clear();
    SplashScreen().Clear();
}

// The personality interfaces are offered while the services object exists; the about box and
// command search are created on first request.
HResult queryPersonalityHostServices(const TGUID& iid, void** obj)
{
    if (iid == IOTAAboutBoxServices::IID) return aboutBox()->QueryInterface(iid, obj);
    if (iid == IOTACommandSearchServices::IID) return commandSearch()->QueryInterface(iid, obj);
    if ((iid == IOTAPersonalityServices::IID || iid == IOTACurrentPersonalityServices::IID)
        && personalityServicesObject())
        return personalityServicesObject()->QueryInterface(iid, obj);
    *obj = nullptr;
    return E_NOINTERFACE;
}

// A registered trait comes first; failing that, the personality's own traits object is asked for
// the interface.
IPtr<IInterface> personalityTraitById(const QString& Personality, const TGUID& TraitId)
{
    if (auto ps = personalityServicesObject())
        if (auto t = ps->GetTrait(Personality, TraitId)) return t;
    void* out = nullptr;
    const IPtr<IInterface> object = personalityTraits(Personality);
    if (!object || object->QueryInterface(TraitId, &out) != S_OK || !out) return {};
    // QueryInterface already added a reference for the caller, so adopt takes it over without
    // adding another.
    return IPtr<IInterface>::adopt(static_cast<IInterface*>(out));
}

RegistrationHandle addPersonality(const QString& personality)
{
    InitPersonalityServices();
    PersonalityServices()->AddPersonality(personality);
    return RegistrationHandle([personality] {
        if (const auto services = PersonalityServices()) services->RemovePersonality(personality);
    });
}

RegistrationHandle addPersonalityTrait(const QString& personality, const TGUID& traitId, const IPtr<IInterface>& trait,
                                       const QString& editOptions)
{
    // A null trait would act as a removal in AddPersonalityTrait, so it is stopped here with an
    // empty handle.
    if (!trait) return {};
    InitPersonalityServices();
    if (editOptions.isEmpty()) PersonalityServices()->AddPersonalityTrait(personality, traitId, trait);
    else PersonalityServices()->AddPersonalityTraitForEditOptions(personality, editOptions, traitId, trait);
    return RegistrationHandle([personality, traitId] {
        if (const auto services = PersonalityServices()) services->AddPersonalityTrait(personality, traitId, nullptr);
    });
}

} // namespace kx
