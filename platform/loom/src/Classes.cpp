// The class registry, string lists and collections, and the writing of
// published properties.  The component reader is in ComponentReader.cpp.
#include "loom/Classes.h"

#include "DesignInfoStreaming.h"
#include "loom/DesignInfo.h"
#include "loom/InstanceClass.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <typeindex>
#include <unordered_map>

namespace {

// One class group: its group class (null for the base group), the classes
// grouped with it and the classes registered in it by upper-cased name.
struct ClassGroup {
    // Null marks the base group, which sits at index 0 of the registry and is where classes go
    // that no started group claims.
    TPersistentClass groupClass = nullptr;
    std::vector<TPersistentClass> groupWith;
    QHash<QString, TPersistentClass> byName;
    // Tells GetClass whether to search this group. The base group's flag is set at construction
    // and activate() leaves it alone.
    bool active = false;

    // How near the group's classes are to cls: the depth of the nearest
    // one along cls's ancestors; -1 when none is.
    int nearness(TPersistentClass cls) const
    {
        // The answer is 1000 less the distance, so a larger number means nearer: the group class
        // itself gives 1000, a class two levels below it 998. Classes in groupWith count the same
        // as the group class.
        int depth = 0;
        for (TPersistentClass c = cls; c; c = c->Parent, ++depth) {
            if (c == groupClass) return 1000 - depth;
            for (TPersistentClass w : groupWith)
                if (c == w) return 1000 - depth;
        }
        return -1;
    }
};

// Everything the registry knows, under one lock. The member functions do not lock; the free
// functions below take the lock once and then call them, since QMutex is not recursive.
struct ClassRegistry {
    QMutex lock;
    // The base group first, then the started groups in the order started.
    std::vector<ClassGroup> groups{ClassGroup{nullptr, {}, {}, true}};
    // The class last passed to activate(), not its group. It is kept so that the active flags can
    // be worked out again whenever groups change.
    TPersistentClass activeClass = nullptr;
    // Maps the C++ type of an object to its class record, which is how ClassOf gets from an
    // instance to its published properties.
    std::unordered_map<std::type_index, TPersistentClass> byType;
    // Instances that answer to a class of their own (SetInstanceClass).
    std::unordered_map<const TPersistent*, TPersistentClass> byInstance;

    // The group a class belongs to: the started group nearest to it, else
    // the base group.
    ClassGroup& groupFor(TPersistentClass cls)
    {
        // Starts at the base group, so a class for which all started groups answer -1 stays there.
        // The strict comparison lets the group started first win a tie.
        std::size_t best = 0;
        int bestNearness = -1;
        for (std::size_t i = 1; i < groups.size(); ++i) {
            const int n = groups[i].nearness(cls);
            if (n > bestNearness) {
                best = i;
                bestNearness = n;
            }
        }
        return groups[best];
    }

    ClassGroup* groupOf(TPersistentClass groupClass)
    {
        for (std::size_t i = 1; i < groups.size(); ++i)
            if (groups[i].groupClass == groupClass) return &groups[i];
        return nullptr;
    }

    // Moves registered classes into the groups they now belong to.
    void regroup()
    {
        for (ClassGroup& g : groups)
            for (auto it = g.byName.begin(); it != g.byName.end();) {
                // Inserting into another group's hash leaves the iterator of this one valid. A
                // class moved to a later group is met again there and found to be at home.
                ClassGroup& home = groupFor(it.value());
                if (&home == &g) {
                    ++it;
                    continue;
                }
                home.byName.insert(it.key(), it.value());
                it = g.byName.erase(it);
            }
    }

    void activate(TPersistentClass cls)
    {
        activeClass = cls;
        // More than one group can become active, for instance when one group class descends from
        // another. A null class leaves only the base group active.
        for (std::size_t i = 1; i < groups.size(); ++i) groups[i].active = cls && groups[i].nearness(cls) >= 0;
    }

    void start(TPersistentClass groupClass)
    {
        // Starting a group twice is harmless. A new group first draws in classes registered before
        // it existed, then gets its active flag from the class already activated.
        if (!groupClass || groupOf(groupClass)) return;
        groups.push_back(ClassGroup{groupClass, {}, {}, false});
        regroup();
        activate(activeClass);
    }
};

// Never freed: packages and libraries take their classes out again from
// their own finalization, which may run after this unit's statics at exit.
ClassRegistry& classRegistry()
{
    static auto* r = new ClassRegistry;
    return *r;
}

// Class names are compared without case: the registry stores and looks them up in upper case.
QString classKey(TPersistentClass cls) { return QString::fromUtf8(cls->ClassName).toUpper(); }

} // namespace

const TPropInfo* TPersistentClassInfo::FindProperty(QByteArrayView name) const
{
    // Searches from the class up to its ancestors, so a property redeclared in a descendant is
    // found before the inherited one.
    for (TPersistentClass c = this; c; c = c->Parent)
        for (const TPropInfo& p : c->Properties)
            if (p.Name.size() == name.size() && QByteArrayView(p.Name).compare(name, Qt::CaseInsensitive) == 0)
                return &p;
    return nullptr;
}

std::vector<const TPropInfo*> TPersistentClassInfo::PropList() const
{
    std::vector<const TPropInfo*> r;
    // Ancestors' properties come first, each class's own in declared order. WriteProperties writes
    // them in this order.
    if (Parent) r = Parent->PropList();
    for (const TPropInfo& p : Properties) r.push_back(&p);
    return r;
}

bool TPersistentClassInfo::InheritsFrom(TPersistentClass cls) const
{
    for (TPersistentClass c = this; c; c = c->Parent)
        if (c == cls) return true;
    return false;
}

void RegisterClass(TPersistentClass cls, const std::type_info& type)
{
    if (!cls) return;
    ClassRegistry& r = classRegistry();
    QMutexLocker guard(&r.lock);
    // The class is entered twice: by name in its group, for GetClass, and by C++ type, for
    // ClassOf. A second class of the same name in the same group replaces the first one under that
    // name.
    r.groupFor(cls).byName.insert(classKey(cls), cls);
    r.byType[std::type_index(type)] = cls;
}

void UnRegisterClass(TPersistentClass cls)
{
    if (!cls) return;
    ClassRegistry& r = classRegistry();
    QMutexLocker guard(&r.lock);
    const QString key = classKey(cls);
    // The name goes only where it still leads to this very class, so another class registered
    // since under the same name keeps its entry.
    for (ClassGroup& g : r.groups)
        if (g.byName.value(key) == cls) g.byName.remove(key);
    // Erases every type entry whose class satisfies the test; erase() gives the next iterator, so
    // the walk goes on without touching a removed node.
    auto dropType = [&r](const auto& gone) {
        for (auto it = r.byType.begin(); it != r.byType.end();)
            it = gone(it->second) ? r.byType.erase(it) : std::next(it);
    };
    dropType([cls](TPersistentClass c) { return c == cls; });
    // The group of the class ends with it, and the classes still in it go
    // too: the library that made them is going.
    for (std::size_t i = 1; i < r.groups.size(); ++i) {
        // Applies only when the class is itself the group class of a started group; other classes
        // just leave the tables.
        if (r.groups[i].groupClass != cls) continue;
        const QHash<QString, TPersistentClass> left = r.groups[i].byName;
        dropType([&left](TPersistentClass c) { return std::find(left.begin(), left.end(), c) != left.end(); });
        // The active class is forgotten if it belonged under the ending group, judged while the
        // group still exists.
        if (r.activeClass && r.groups[i].nearness(r.activeClass) >= 0) r.activeClass = nullptr;
        r.groups.erase(r.groups.begin() + std::ptrdiff_t(i));
        break;
    }
    for (ClassGroup& g : r.groups) std::erase(g.groupWith, cls);
    if (r.activeClass == cls) r.activeClass = nullptr;
    // Flags are set anew for the remaining groups, because the group and the groupWith entries
    // that decided them may be gone.
    r.activate(r.activeClass);
}

TPersistentClass GetClass(const QString& className)
{
    ClassRegistry& r = classRegistry();
    QMutexLocker guard(&r.lock);
    const QString key = className.toUpper();
    // Active groups are asked in the order they were started, and the base group last, so an
    // active group's class hides a base class of the same name. Classes in inactive groups are not
    // found.
    for (std::size_t i = 1; i < r.groups.size(); ++i)
        if (r.groups[i].active)
            if (TPersistentClass cls = r.groups[i].byName.value(key, nullptr)) return cls;
    return r.groups[0].byName.value(key, nullptr);
}

TPersistentClass FindClass(const QString& className)
{
    // Same lookup as GetClass, for callers that cannot go on without the class: it raises
    // EClassNotFound instead of answering null.
    TPersistentClass cls = GetClass(className);
    if (!cls) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
    return cls;
}

TPersistentClass ClassOf(const TPersistent& object)
{
    ClassRegistry& r = classRegistry();
    QMutexLocker guard(&r.lock);
    // A class given to the single instance goes before the one of its type. The empty test spares
    // the lookup when no instance has one.
    if (!r.byInstance.empty())
        if (const auto own = r.byInstance.find(&object); own != r.byInstance.end()) return own->second;
    // The match is on the object's exact dynamic type. An object of an unregistered descendant
    // gives null, not its ancestor's record.
    const auto it = r.byType.find(std::type_index(typeid(object)));
    return it == r.byType.end() ? nullptr : it->second;
}

void SetInstanceClass(TComponent& Instance, TPersistentClass Cls)
{
    ClassRegistry& r = classRegistry();
    const TPersistent* key = &Instance;
    bool watch = false;
    {
        QMutexLocker guard(&r.lock);
        if (!Cls) {
            r.byInstance.erase(key);
            return;
        }
        // True only when the instance had no entry before, so giving it a different class does not
        // connect a second handler.
        watch = r.byInstance.insert_or_assign(key, Cls).second;
    }
    // The entry goes with the component, before its address can be reused.
    if (watch)
        QObject::connect(&Instance, &QObject::destroyed, [key] {
            ClassRegistry& registry = classRegistry();
            QMutexLocker guard(&registry.lock);
            registry.byInstance.erase(key);
        });
}

void StartClassGroup(TPersistentClass groupClass)
{
    ClassRegistry& r = classRegistry();
    QMutexLocker guard(&r.lock);
    r.start(groupClass);
}

void GroupDescendentsWith(TPersistentClass cls, TPersistentClass groupClass)
{
    if (!cls || !groupClass) return;
    ClassRegistry& r = classRegistry();
    QMutexLocker guard(&r.lock);
    // Starts the group when needed, so groupOf() below cannot answer null. The pointer is taken
    // only afterwards, because starting a group may move the vector's elements.
    r.start(groupClass);
    ClassGroup* g = r.groupOf(groupClass);
    if (std::find(g->groupWith.begin(), g->groupWith.end(), cls) == g->groupWith.end()) g->groupWith.push_back(cls);
    // The added class may bring the active class under this group, so the flags are worked out
    // again.
    r.activate(r.activeClass);
}

TPersistentClass ActivateClassGroup(TPersistentClass cls)
{
    ClassRegistry& r = classRegistry();
    QMutexLocker guard(&r.lock);
    // The answer is the class passed last time, not its group class, so a caller can pass it back
    // to restore the earlier state.
    const TPersistentClass previous = r.activeClass;
    r.activate(cls);
    return previous;
}

TPersistentClass ActiveClassGroup()
{
    ClassRegistry& r = classRegistry();
    QMutexLocker guard(&r.lock);
    // Null means either that nothing was activated or that the active class falls in the base
    // group.
    return r.activeClass ? r.groupFor(r.activeClass).groupClass : nullptr;
}

TPersistentClass ClassGroupOf(TPersistentClass cls)
{
    if (!cls) return nullptr;
    ClassRegistry& r = classRegistry();
    QMutexLocker guard(&r.lock);
    return r.groupFor(cls).groupClass;
}

// An instance whose class is not registered gives null, the same answer as for the base group.
TPersistentClass ClassGroupOf(const TPersistent& instance) { return ClassGroupOf(ClassOf(instance)); }

void TStrings::DefineProperties(TFiler& filer)
{
    // The lines are not a published property, so they are streamed as a list named "Strings".
    // Reading replaces the present lines, and an empty list is not written at all.
    filer.DefineProperty(
        "Strings",
        [this](TReader& reader) {
            Lines.clear();
            reader.ReadListBegin();
            while (!reader.EndOfList()) Lines << reader.ReadString();
            reader.ReadListEnd();
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (const QString& line : std::as_const(Lines)) writer.WriteString(line);
            writer.WriteListEnd();
        },
        !Lines.isEmpty());
}

int TCollectionItem::Index() const
{
    // The position is searched for on each call rather than stored, so it stays right after Delete
    // and Move.
    for (int i = 0; i < collection_->Count(); ++i)
        if (collection_->Items(i) == this) return i;
    return -1;
}

TCollectionItem* TCollection::Add()
{
    // Most collections hold a few items: room for them at once.
    if (items_.capacity() == 0) items_.reserve(4);
    // The factory lets a collection hold its own item type; without one, plain items are made. The
    // collection owns the item, and the pointer answered is valid until the item is deleted.
    items_.push_back(factory_ ? factory_(this) : std::make_unique<TCollectionItem>(this));
    return items_.back().get();
}

void TCollection::Delete(int index)
{
    if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

void TCollection::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
    auto item = std::move(items_[std::size_t(from)]);
    items_.erase(items_.begin() + from);
    // `to` is the final position, counted after the removal: moving 0 to 2 in A B C D leaves B C
    // D, then gives B C A D.
    items_.insert(items_.begin() + to, std::move(item));
}

namespace {

// Writes one property, or nothing when it has no value worth storing. The name must be written
// directly before its value, so each test that leaves the property out comes first.
void writePublished(TWriter& writer, TPersistent& object, const TPropInfo& p)
{
    if (p.Kind == pkClass) {
        TPersistent* sub = p.Object ? p.Object(object) : nullptr;
        if (!sub) return;
        if (auto* collection = dynamic_cast<TCollection*>(sub)) {
            // A collection may leave itself out (an empty one, say).
            if (p.Stored && !p.Stored(object)) return;
            writer.WritePropName(p.Name);
            WriteCollection(writer, *collection);
            return;
        }
        // A sub-object has no record of its own: its properties are written in line under a dotted
        // path, such as "Font." before "Size". The old path is put back for the properties that
        // follow.
        const QByteArray path = writer.PropPath();
        writer.SetPropPath(path + p.Name + '.');
        WriteProperties(writer, *sub);
        writer.SetPropPath(path);
        return;
    }
    if (!p.Get) return;
    if (p.Stored && !p.Stored(object)) return;
    const QVariant v = p.Get(object);
    if (p.Kind == pkComponent) {
        const auto* ref = dynamic_cast<const TComponent*>(v.value<QObject*>());
        // References are stored by component name, so one to an unnamed component cannot be
        // written and is left out.
        if (!ref || ref->Name().isEmpty()) return;
        writer.WritePropName(p.Name);
        writer.WriteIdent(ref->Name().toUtf8());
        return;
    }
    // A value equal to the declared default is skipped; without a valid default the value is
    // written.
    if (p.Default.isValid() && v == p.Default) return;
    writer.WritePropName(p.Name);
    switch (p.Kind) {
    case pkInteger: {
        QByteArray ident;
        // An integer with a symbolic name is written as that name, otherwise as the number.
        if (p.IntToIdent && p.IntToIdent(v.toLongLong(), ident)) writer.WriteIdent(ident);
        else writer.WriteInteger(v.toLongLong());
        break;
    }
    case pkFloat: writer.WriteFloat(v.toDouble()); break;
    case pkString: writer.WriteString(v.toString()); break;
    case pkBoolean: writer.WriteBoolean(v.toBool()); break;
    case pkEnumeration: {
        const int i = v.toInt();
        // Enumerations are stored by name, so an ordinal without a name raises an error.
        if (i < 0 || i >= p.Names.size())
            throw EFilerError(QStringLiteral("Invalid value for %1").arg(QString::fromUtf8(p.Name)));
        writer.WriteIdent(p.Names[i].toUtf8());
        break;
    }
    case pkSet: {
        const qulonglong mask = v.toULongLong();
        QStringList names;
        // Bit i stands for Names[i]: mask 5 writes the first and third names. The limit of 64
        // keeps the shift within the mask's width.
        for (int i = 0; i < p.Names.size() && i < 64; ++i)
            if (mask & (qulonglong(1) << i)) names << p.Names[i];
        writer.WriteSet(names);
        break;
    }
    case pkClass:
    case pkComponent: break;
    }
}

} // namespace

void WriteProperties(TWriter& writer, TPersistent& object)
{
    // An unregistered class writes no published properties, but DefineProperties still runs, so
    // data such as the lines of TStrings is written either way.
    if (TPersistentClass cls = ClassOf(object))
        for (const TPropInfo* p : cls->PropList()) writePublished(writer, object, *p);
    object.DefineProperties(writer);
}

void WriteCollection(TWriter& writer, TCollection& collection)
{
    // The items' properties carry no path.
    const QByteArray path = writer.PropPath();
    // The path is emptied for the items and restored at the end, so the owner's later properties
    // keep their prefix.
    writer.SetPropPath(QByteArray());
    writer.WriteCollectionBegin();
    for (int i = 0; i < collection.Count(); ++i) {
        writer.WriteListBegin();
        WriteProperties(writer, *collection.Items(i));
        writer.WriteListEnd();
    }
    writer.WriteListEnd();
    writer.SetPropPath(path);
}

namespace {

void appendShortName(QByteArray& out, const QByteArray& name)
{
    // The length takes a single byte, so 255 bytes of UTF-8 is the limit; the message quotes only
    // the first 64.
    if (name.size() > 255) throw EFilerError(QStringLiteral("Name too long: %1").arg(QString::fromUtf8(name.left(64))));
    out += static_cast<char>(name.size());
    out += name;
}

} // namespace

void WriteComponent(QByteArray& out, TComponent& component, TComponent* root)
{
    TPersistentClass cls = ClassOf(component);
    if (!cls) throw EFilerError(QStringLiteral("Class of %1 is not registered").arg(component.Name()));
    // Only the root may be written under a different class name; an empty answer falls back to the
    // name in its class record.
    const QString streamClass = &component == root ? StreamClassName(&component) : QString();
    appendShortName(out, streamClass.isEmpty() ? cls->ClassName : streamClass.toUtf8());
    appendShortName(out, component.Name().toUtf8());
    // Each component gets a writer of its own, so its property paths start out empty.
    TWriter writer;
    WriteProperties(writer, component);
    writeDesignInfo(writer, component, cls);
    writer.WriteListEnd();
    out += writer.Data();
    // Children follow their parent's property list, each written by the same steps. The closing
    // vaNull ends the list of children and is written even when there are none.
    component.GetChildren([&](TComponent* child) { WriteComponent(out, *child, root); }, root);
    out += static_cast<char>(vaNull);
}

QByteArray WriteRootComponent(TComponent& root)
{
    QByteArray out(kFilerSignature, 4);
    WriteComponent(out, root, &root);
    return out;
}

const TPropInfo* FindPropertyPath(TPersistent& object, const QString& path, TPersistent** holder)
{
    TPersistent* target = &object;
    const QStringList parts = path.split(QLatin1Char('.'));
    // Each part but the last must name an object property, whose object is searched for the next
    // part: "Font.Size" finds Font on the object, then Size on the font. Any missing step gives
    // null.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        TPersistentClass cls = ClassOf(*target);
        const TPropInfo* p = cls ? cls->FindProperty(parts[i].toUtf8()) : nullptr;
        if (!p) return nullptr;
        if (i + 1 == parts.size()) {
            // Set only on success: the object that directly has the property, which is the one to
            // pass to its Get or Set.
            if (holder) *holder = target;
            return p;
        }
        if (p->Kind != pkClass || !p->Object) return nullptr;
        target = p->Object(*target);
        if (!target) return nullptr;
    }
    return nullptr;
}

namespace {

qsizetype nameIndex(const QStringList& names, const QString& name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace

bool SetPropertyText(TPersistent& object, const QString& path, const QString& value)
{
    TPersistent* holder = nullptr;
    const TPropInfo* p = FindPropertyPath(object, path, &holder);
    // Answers false for an unknown path or a property without a setter. Text that does not fit the
    // kind is refused below before anything is set, so the old value stays.
    if (!p || !p->Set) return false;
    const QString t = value.trimmed();
    QVariant v;
    switch (p->Kind) {
    case pkInteger: {
        bool ok = false;
        // Tried in turn: decimal, hexadecimal after '$' ("$1F" gives 31), then the property's own
        // identifiers.
        qint64 n = t.toLongLong(&ok);
        if (!ok && t.startsWith(QLatin1Char('$'))) n = t.mid(1).toLongLong(&ok, 16);
        if (!ok && p->IdentToInt) ok = p->IdentToInt(t.toUtf8(), n);
        if (!ok) return false;
        v = QVariant::fromValue(n);
        break;
    }
    case pkFloat: {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok) return false;
        v = d;
        break;
    }
    // Strings take the text as given, with its outer spaces; the other kinds use the trimmed text.
    case pkString: v = value; break;
    case pkBoolean:
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) v = true;
        else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) v = false;
        else return false;
        break;
    case pkEnumeration: {
        const qsizetype i = nameIndex(p->Names, t);
        if (i < 0) return false;
        v = static_cast<int>(i);
        break;
    }
    case pkSet: {
        if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return false;
        qulonglong mask = 0;
        // "[A, C]" with names A, B, C sets bits 0 and 2, giving 5, and "[]" gives the empty set.
        // One unknown name refuses the whole text.
        for (const QString& part : t.mid(1, t.size() - 2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qsizetype i = nameIndex(p->Names, part.trimmed());
            if (i < 0 || i >= 64) return false;
            mask |= qulonglong(1) << i;
        }
        v = QVariant::fromValue(mask);
        break;
    }
    case pkClass:
    case pkComponent: return false;
    }
    // The setter gets the holder, not `object`, because a dotted path ends at a property of a
    // sub-object.
    p->Set(*holder, v);
    return true;
}
