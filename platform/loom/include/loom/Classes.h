// The class registry: persistent classes found by name, with their published
// properties, and components read from and written to the binary object
// stream through them.  String lists and collections are the two
// sub-objects that stream themselves (a "Strings" list, a collection value).
#pragma once

#include "loom/Component.h"

#include "rtl/Exceptions.h"
#include "rtl/Export.h"
#include "rtl/Filer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

// The kinds of published property.  Values pass as QVariant: pkInteger
// qint64, pkFloat double, pkString QString, pkBoolean bool, pkEnumeration
// the index into Names, pkSet a bit mask over Names (bit i for Names[i]);
// a pkClass property is a sub-object whose properties stream under the
// property's name ("Font.Name").  A pkComponent property refers to another
// component (a QObject* that is a TComponent, null for none): it is written as that
// component's name and, when read, set once the whole stream is read, from
// the components the root owns (or the root itself); a name that is not
// found leaves it unset.
enum TPropKind { pkInteger, pkFloat, pkString, pkBoolean, pkEnumeration, pkSet, pkClass, pkComponent };

struct TPropInfo {
    QByteArray Name;
    TPropKind Kind = pkInteger;
    QStringList Names;
    std::function<QVariant(TPersistent&)> Get;
    std::function<void(TPersistent&, const QVariant&)> Set;
    // pkClass: the sub-object (null when there is none) and its class name.
    std::function<TPersistent*(TPersistent&)> Object;
    QByteArray TypeName;
    // A value equal to Default is not written; without one it always is.
    QVariant Default;
    // When set, the value is written only where it answers true (for
    // defaults that differ between instances of the class).
    std::function<bool(TPersistent&)> Stored;
    // pkInteger: identifiers that stand for numbers (colour names); a value
    // with an identifier is written as that identifier.
    std::function<bool(QByteArrayView ident, qint64& value)> IdentToInt;
    std::function<bool(qint64 value, QByteArray& ident)> IntToIdent;
    // pkString: an event property, whose value names the handler method.
    bool IsEvent = false;
};

class TPersistentClassInfo;
using TPersistentClass = const TPersistentClassInfo*;

class LOOM_EXPORT TPersistentClassInfo {
public:
    QByteArray ClassName;
    TPersistentClass Parent = nullptr;
    // The class's own published properties, in declaration order.
    std::vector<TPropInfo> Properties;
    // Creates a component of the class; empty for an abstract class and for
    // classes that are not components.
    std::function<TComponent*(TComponent* owner)> Create;

    // A published property of the class or its ancestors (case-insensitive).
    const TPropInfo* FindProperty(QByteArrayView name) const;
    // Every published property, the ancestors' first.
    std::vector<const TPropInfo*> PropList() const;
    bool InheritsFrom(TPersistentClass cls) const;
};

class LOOM_EXPORT EClassNotFound : public EFilerError {
public:
    explicit EClassNotFound(QString message) : EFilerError(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EClassNotFound"); }
};
// Creating a component of an abstract class.
class LOOM_EXPORT EAbstractError : public Exception {
public:
    explicit EAbstractError(QString message = QStringLiteral("Abstract Error")) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EAbstractError"); }
};

// Registers the class for objects whose dynamic type is `type`, in its
// class group (below); a second class of the same name in that group
// replaces the first.
LOOM_EXPORT void RegisterClass(TPersistentClass cls, const std::type_info& type);
template <class T>
void RegisterClass(TPersistentClass cls)
{
    RegisterClass(cls, typeid(T));
}
// Unregistering a group's class ends the group: the classes still in it
// are unregistered too.
LOOM_EXPORT void UnRegisterClass(TPersistentClass cls);
// The registered class of that name (case-insensitive) among the active
// class groups: the started groups first, then the base group; null when
// none.
LOOM_EXPORT TPersistentClass GetClass(const QString& className);
// The same; EClassNotFound ("Class %s not found") when none.
LOOM_EXPORT TPersistentClass FindClass(const QString& className);
// The registered class of the object's dynamic type; null when none.
LOOM_EXPORT TPersistentClass ClassOf(const TPersistent& object);

// Class groups: classes of two libraries may share a name when they live in
// different groups, and a stream is read with one library's group active.
// The base group holds every class that belongs to no started group and is
// always active.  A class belongs to the started group whose group class
// (or a class grouped with it) is its nearest ancestor.
//
// Starts a group for the class and its descendants; classes of the base
// group that descend from it move into it.  Starting a group twice does
// nothing.
LOOM_EXPORT void StartClassGroup(TPersistentClass groupClass);
// Descendants of `cls` registered from now on belong to the group of
// `groupClass` (started when it is not).
LOOM_EXPORT void GroupDescendentsWith(TPersistentClass cls, TPersistentClass groupClass);
// Makes the group of `cls` the active one beside the base group (null: only
// the base group); answers the class activated before.
LOOM_EXPORT TPersistentClass ActivateClassGroup(TPersistentClass cls);
LOOM_EXPORT TPersistentClass ActiveClassGroup();
// The group class of the group the class belongs to; null for the base
// group.
LOOM_EXPORT TPersistentClass ClassGroupOf(TPersistentClass cls);
LOOM_EXPORT TPersistentClass ClassGroupOf(const TPersistent& instance);

// A string list as a published sub-object: streams its lines as the defined
// property "Strings".
class LOOM_EXPORT TStrings : public TPersistent {
public:
    QStringList Lines;
    void DefineProperties(TFiler& filer) override;
};

class TCollection;

// One item of a collection; its class gives its published properties.
class LOOM_EXPORT TCollectionItem : public TPersistent {
public:
    explicit TCollectionItem(TCollection* collection) : collection_(collection) {}
    TCollection* Collection() const { return collection_; }
    int Index() const;

private:
    TCollection* collection_;
};

// A collection: items of one item class, streamed as a collection value.
class LOOM_EXPORT TCollection : public TPersistent {
public:
    using ItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection*)>;
    explicit TCollection(ItemFactory factory) : factory_(std::move(factory)) {}
    TCollectionItem* Add();
    void Clear() { items_.clear(); }
    // Out of range does nothing.
    void Delete(int index);
    void Move(int from, int to);
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int index) const { return items_.at(static_cast<std::size_t>(index)).get(); }

private:
    ItemFactory factory_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
};

// What a component reader asks its caller: the class of a name that the
// registry does not know (null: not found), and whether a reading error is
// handled (the property is then skipped).
using TFindComponentClassEvent = std::function<TPersistentClass(const QString& className)>;
using TReaderErrorEvent = std::function<void(const QString& message, bool& handled)>;

// The handler an event property names, bound while reading: the name
// kept (empty: no handler).
using TFindMethodInstanceEvent = std::function<QString(TComponent* root, const QString& methodName)>;
struct TComponentReadEvents {
    TFindComponentClassEvent OnFindComponentClass;
    TReaderErrorEvent OnError;
    // Asked for the value of every event property (IsEvent); unset: the
    // name as written.
    TFindMethodInstanceEvent OnFindMethodInstance;
};

// Reads the binary object stream at `pos` (its "TPF0") into `root`, or into
// a new root component of the stream's class when root is null (the caller
// owns it).  Properties are set by name through the registry, child
// components are created owned by the root (an inherited child is the root's
// component of that name).  A property the class lacks and a value of the
// wrong kind raise EReadError unless OnError handles them; an abstract class
// raises EAbstractError, an unknown one EClassNotFound.
LOOM_EXPORT TComponent* ReadRootComponent(const QByteArray& binary, qsizetype pos, TComponent* root,
                                          const TComponentReadEvents& events = {});
// The same, for streams that follow one another: `pos` moves past the
// stream read.
LOOM_EXPORT TComponent* ReadComponentAt(const QByteArray& binary, qsizetype& pos, TComponent* root,
                                        const TComponentReadEvents& events = {});

// Sets a published property from text, as a property inspector does: the
// name may be a dotted path through sub-objects; integers take digits or an
// identifier of the property, enumerations and booleans their names, sets
// "[a,b]".  False, changing nothing, when there is no such property or the
// text does not fit it.
LOOM_EXPORT bool SetPropertyText(TPersistent& object, const QString& path, const QString& value);
// The published property a dotted path leads to, with the object that holds
// it; null when there is none.
LOOM_EXPORT const TPropInfo* FindPropertyPath(TPersistent& object, const QString& path, TPersistent** holder);

// Writes the published properties of the object (those whose value differs
// from their default), sub-objects under their property path, then its
// defined properties.
LOOM_EXPORT void WriteProperties(TWriter& writer, TPersistent& object);
// Writes a collection value: each item's published properties as a list.
LOOM_EXPORT void WriteCollection(TWriter& writer, TCollection& collection);
// Writes one component of a binary object stream: its registered class
// name and name, its properties up to their end marker, then the
// components it hands GetChildren (for `root`) up to theirs.  EFilerError
// for a component of an unregistered class or a name longer than 255 bytes.
LOOM_EXPORT void WriteComponent(QByteArray& out, TComponent& component, TComponent* root);
// "TPF0" and the component written as the stream's root.
LOOM_EXPORT QByteArray WriteRootComponent(TComponent& root);
