// The host's hooks and helpers of the Pascal personality.
#include "ornithhostcore/PascalHostHooks.h"

#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/DesignRegistry.h"
#include "loom/Classes.h"

namespace {
QList<kx::TComponentClassInfo>& classes()
{
    // The list is built on the first call and then kept, so code that registers a class during
    // another file's static setup already finds it ready.
    static QList<kx::TComponentClassInfo> l;
    return l;
}
// Holds the groups of the latest search: both search functions below overwrite it, and
// lastComponentSearchGroups hands out a copy.
QStringList& lastGroups()
{
    static QStringList l;
    return l;
}
} // namespace

TFormCreatorHook& GetFormCreator()
{
    static TFormCreatorHook h;
    return h;
}

TProjectCreatorHook& GetProjectCreator()
{
    static TProjectCreatorHook h;
    return h;
}

namespace {

// The group a palette class belongs to, by name: its started class
// group's class; the base group is the Loom library's, "TControl".
QString groupNameOf(TPersistentClass cls)
{
    if (TPersistentClass group = ClassGroupOf(cls)) return QString::fromUtf8(group->ClassName);
    return QStringLiteral("TControl");
}

// The palette's classes (every page, in page order) and the classes the
// host recorded beside them, each with its group.
QList<kx::TComponentClassInfo> registeredClasses()
{
    // Palette entries without a class are passed over, and the others get an empty unit name;
    // GetUnitFromComponentUtil asks the designers for that unit instead.
    QList<kx::TComponentClassInfo> list;
    for (const QString& page : PalettePages())
        for (const TPaletteEntry& e : PaletteEntries(page))
            if (e.Class)
                list << kx::TComponentClassInfo{QString::fromUtf8(e.Class->ClassName), {}, groupNameOf(e.Class)};
    list << classes();
    return list;
}

// The unit the designer of the class's group names first for it.
QString unitFromDesigners(const QString& ClassName)
{
    // When cls is null the group test below is skipped, so the designers are asked in turn
    // whatever their group, until one answers.
    TPersistentClass cls = GetClass(ClassName);
    const IPtr<IDesignerList> designers = Designers();
    for (int i = 0; designers && i < designers->Count(); ++i) {
        const IPtr<IComponentDesigner> d = designers->Get(i);
        if (!d || (cls && d->GetActiveClassGroup({}) != ClassGroupOf(cls))) continue;
        QString unit;
        // The callback may run several times for one class; the first non-empty name is kept and
        // later ones are ignored.
        d->GetUnitNames(ClassName, [&](const QString& u) {
            if (unit.isEmpty()) unit = u;
        });
        if (!unit.isEmpty()) return unit;
    }
    return {};
}

} // namespace

// Adds to List without clearing it. The result follows the order of ClassGroups, then palette
// order, then the recorded classes; a name already in List, compared with case, is not added
// again.
void GetRegisteredComponentsUtil(QStringList& List, const QStringList& ClassGroups)
{
    lastGroups() = ClassGroups;
    const QList<kx::TComponentClassInfo> registered = registeredClasses();
    for (const QString& g : ClassGroups)
        for (const auto& c : registered)
            if (c.group == g && !List.contains(c.className)) List << c.className;
}

// Recorded classes are searched before the palette, so a record's unit name wins, even an empty
// one. Class names match in any case, group names must match exactly, and an unknown class gives
// an empty string.
QString GetUnitFromComponentUtil(const QString& ClassName, const QStringList& ClassGroups)
{
    lastGroups() = ClassGroups;
    for (const auto& c : classes())
        if (c.className.compare(ClassName, Qt::CaseInsensitive) == 0 && ClassGroups.contains(c.group))
            return c.unitName;
    for (const QString& page : PalettePages())
        for (const TPaletteEntry& e : PaletteEntries(page))
            if (e.Class && QString::fromUtf8(e.Class->ClassName).compare(ClassName, Qt::CaseInsensitive) == 0
                && ClassGroups.contains(groupNameOf(e.Class)))
                return unitFromDesigners(QString::fromUtf8(e.Class->ClassName));
    return {};
}

// True means the name has a character outside ASCII. A character stored as a surrogate pair is
// caught too, since both halves lie above 127; an empty name gives false.
bool PreventUnicodeProjectName(const QString& Name)
{
    for (const QChar c : Name)
        if (c.unicode() > 127) return true;
    return false;
}

const QList<TLangException>& DidUzaDefLangExceptions()
{
    static const QList<TLangException> table{
        {QStringLiteral("EAbort"), QStringLiteral("Silent exceptions"), 1, 0},
        {QStringLiteral("EAccessViolation"), QStringLiteral("Access violations"), 1, 1},
        {QStringLiteral("EExternalException"), QStringLiteral("External exceptions"), 1, 1},
        {QStringLiteral("EOSError"), QStringLiteral("Operating-system errors"), 1, 1},
        {QStringLiteral("Exception"), QStringLiteral("All other Ornith exceptions"), 1, 1},
    };
    return table;
}

QString GetCommonDebugFileFilter()
{
    return QStringLiteral("Programs (*.exe;*.so;*.dll)|*.exe;*.so;*.dll|Any file (*.*)|*.*");
}

// The result keeps its dot. The last dot counts only after the last separator of either style:
// "src/unit1.inc" gives ".inc", while in "a.b/unit" the dot (1) lies before the slash (3), so Kind
// 2 gives ".pas" and other kinds an empty string.
QString FileExtension(int Kind, const QString& FileName)
{
    const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = qMax(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
    if (dot > slash && dot >= 0) return FileName.mid(dot);
    return Kind == 2 ? QStringLiteral(".pas") : QString();
}

namespace kx {
// Duplicates are not checked here; unregisterComponentClass removes all records that match its
// name and group.
void registerComponentClass(const TComponentClassInfo& Info) { classes().append(Info); }

void unregisterComponentClass(const QString& ClassName, const QString& Group)
{
    classes().removeIf([&](const TComponentClassInfo& c) {
        return c.className.compare(ClassName, Qt::CaseInsensitive) == 0 && c.group == Group;
    });
}
QStringList lastComponentSearchGroups() { return lastGroups(); }

// Returns the stored function itself, so the host installs its dialog by assigning to the result.
// Until then it is empty, and calling an empty std::function throws, so test it first. The four
// accessors below work the same way.
std::function<bool(QString&, QString&)>& threadModuleDialog()
{
    static std::function<bool(QString&, QString&)> d;
    return d;
}
std::function<void(const QString&)>& newComponentWizard()
{
    static std::function<void(const QString&)> w;
    return w;
}
std::function<void()>& designPackagesDialog()
{
    static std::function<void()> d;
    return d;
}
std::function<bool()>& activeModuleHasForm()
{
    static std::function<bool()> f;
    return f;
}
std::function<void()>& toggleForm()
{
    static std::function<void()> f;
    return f;
}
// Empties the shared state in place, so references already taken from the accessors stay valid but
// now see empty lists and unset hooks.
void resetPascalHostHooks()
{
    classes().clear();
    lastGroups().clear();
    GetFormCreator() = {};
    GetProjectCreator() = {};
    threadModuleDialog() = {};
    newComponentWizard() = {};
    designPackagesDialog() = {};
    activeModuleHasForm() = {};
    toggleForm() = {};
}
} // namespace kx
