// The host's updaters registry, designers and helpers (see Updaters.h).
#include "ornithhostcore/Updaters.h"

#include "ornithhostcore/BaseOrnithProject.h"
#include "ornithhostcore/PascalScanner.h"

#include "hostcore/Registrations.h"
#include "hostdesign/MSProjectFile.h"

#include <mutex>

namespace Updaters {

namespace {

// Made when the library loads, before the packages that use it, so it
// outlives their handles; it goes when the library is unloaded after them.
std::mutex gUpdLock;
std::mutex& updLock() { return gUpdLock; }

// Id is the number of the entry's registration record, needed to forget that record when the entry
// goes.
struct UpdEntry {
    IPtr<ICreateUpdaters> Updaters;
    kx::RegistrationId Id = 0;
};

QList<UpdEntry> gUpdRegistered; // made and gone with the library, as the lock
QList<UpdEntry>& updRegistered() { return gUpdRegistered; }

// Built on first use. The functions that touch the list hold updLock while they do.
QList<TComponentDesigner>& updDesigners()
{
    static QList<TComponentDesigner> list;
    return list;
}

} // namespace

// A null object or one already listed is ignored, so an object appears once, under its first name.
void RegisterCreateUpdaters(const IPtr<ICreateUpdaters>& Updaters, const QString& Name)
{
    if (!Updaters) return;
    {
        std::lock_guard g(updLock());
        for (const UpdEntry& e : updRegistered())
            if (e.Updaters == Updaters) return;
    }
    // Recorded with the lock released: the undo function takes the same lock, and a std::mutex
    // must not be locked twice by one thread.
    const kx::RegistrationId id = kx::recordRegistration(QStringLiteral("source updaters"), Name,
                                                         [Updaters] { UnRegisterCreateUpdaters(Updaters); });
    std::lock_guard g(updLock());
    updRegistered().append({Updaters, id});
}

void UnRegisterCreateUpdaters(const IPtr<ICreateUpdaters>& Updaters)
{
    // Entries are moved here so that they outlive the lock; the records are forgotten and the
    // references dropped after it is released.
    QList<UpdEntry> gone;
    {
        std::lock_guard g(updLock());
        // Runs backwards, because takeAt shifts the entries behind the one removed.
        for (qsizetype i = updRegistered().size() - 1; i >= 0; --i)
            if (updRegistered()[i].Updaters == Updaters) gone << updRegistered().takeAt(i);
    }
    for (const UpdEntry& e : gone) kx::forgetRegistration(e.Id);
}

kx::RegistrationHandle addCreateUpdaters(const IPtr<ICreateUpdaters>& Updaters, const QString& Name)
{
    // An object already registered gives an empty handle, so a second caller cannot end the first
    // one's registration.
    if (!Updaters || RegisteredCreateUpdaters().contains(Updaters)) return {};
    RegisterCreateUpdaters(Updaters, Name);
    // The object is its own key: only its own registration goes.
    return kx::RegistrationHandle([Updaters] { UnRegisterCreateUpdaters(Updaters); });
}

// Returns a copy, so callers can walk the list without holding the lock.
QList<IPtr<ICreateUpdaters>> RegisteredCreateUpdaters()
{
    std::lock_guard g(updLock());
    QList<IPtr<ICreateUpdaters>> out;
    for (const UpdEntry& e : updRegistered()) out << e.Updaters;
    return out;
}

IPtr<ICreateUpdaters> CreateUpdatersFor(const QString& FileName)
{
    // The earliest registered match wins. CanHandleFile is called without the lock, so it may
    // itself use the registry.
    for (const IPtr<ICreateUpdaters>& u : RegisteredCreateUpdaters())
        if (u->CanHandleFile(FileName)) return u;
    return {};
}

void RegisterDesigner(const TComponentDesigner& Designer)
{
    std::lock_guard g(updLock());
    for (TComponentDesigner& d : updDesigners())
        if (d.Name == Designer.Name) {
            // Replaced in place, so the designer keeps its position in the list. Names are
            // compared with case here.
            d = Designer;
            return;
        }
    updDesigners().append(Designer);
}

void UnRegisterDesigner(const QString& Name)
{
    std::lock_guard g(updLock());
    updDesigners().removeIf([&](const TComponentDesigner& d) { return d.Name == Name; });
}

QList<TComponentDesigner> Designers()
{
    std::lock_guard g(updLock());
    return updDesigners();
}

// "_Count1" passes; "1st" fails on its first character and "begin" as a reserved word. Letters
// outside ASCII are accepted.
bool IsValidIdent(const QString& Name)
{
    if (Name.isEmpty() || !(Name[0].isLetter() || Name[0] == u'_')) return false;
    for (QChar c : Name)
        if (!(c.isLetterOrNumber() || c == u'_')) return false;
    return !TPascalScanner::IsReservedWord(Name);
}

// Info is written only when the entry is found. The cast gives null for a null project as well as
// for one of another class, and both return false.
bool FindProjectFileEntry(const IPtr<IOTAProject>& Project, const QString& FileName, TProjectFileEntryInfo& Info)
{
    auto* project = dynamic_cast<TBaseOrnithProject*>(Project.get());
    if (!project) return false;
    const IPtr<TFileEntry> entry = project->FindFileEntry(FileName);
    if (!entry) return false;
    Info.Kind = entry->Kind();
    Info.FormName = MetadataValue(entry->Metadata, QStringLiteral("Form"));
    Info.ClassName = MetadataValue(entry->Metadata, QStringLiteral("DesignClass"));
    return true;
}

} // namespace Updaters
