// Reading a binary object stream into live components: classes by name from
// the registry, properties by name (dotted paths through sub-objects,
// defined properties, collections), child components owned by the root.
#include "loom/Classes.h"
#include "loom/UnresolvedReferences.h"

#include "DesignInfoStreaming.h"

#include "rtl/BinaryFormReader.h"

#include <QList>
#include <QPointer>
#include <QStringDecoder>

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using kx::objstream::BinaryFormReader;

class ComponentReader {
public:
    ComponentReader(const QByteArray& binary, qsizetype pos, const TComponentReadEvents& events)
        : reader_(binary, pos), in_(reader_.Input()), events_(events)
    {}

    TComponent* readRoot(TComponent* root)
    {
        in_.signature();
        qint64 childPos = 0;
        in_.prefix(&childPos);
        const QByteArrayView className = in_.shortStrView();
        const QString name = componentName();
        std::unique_ptr<TComponent> created;
        if (!root) {
            created.reset(create(className, nullptr));
            root = created.get();
        }
        root->SetName(name);
        root_ = root;
        readBody(*root, 0);
        resolveReferences();
        created.release();
        // Loaded runs once everything is read, the root last.
        for (const QPointer<TComponent>& c : std::as_const(read_))
            if (c) c->Loaded();
        root->Loaded();
        return root;
    }

    qsizetype pos() const { return in_.pos(); }

private:
    // A component's name as the writer writes it: UTF-8.  Bytes that are not
    // UTF-8 would come back as a different, longer name that could not be
    // written again, so they are refused here.
    QString componentName()
    {
        const QByteArrayView raw = in_.shortStrView();
        // Names are nearly always plain ASCII, which needs no decoder.
        if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<signed char>(c) >= 0; }))
            return QString::fromLatin1(raw);
        QStringDecoder decode(QStringDecoder::Utf8,
                              QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString name = decode(raw);
        if (decode.hasError()) kx::objstream::readError("Invalid component name: not UTF-8");
        return name;
    }

    TPersistentClass lookup(QByteArrayView classNameBytes)
    {
        // A stream names few classes: each is looked up once (by its bytes,
        // so that a known one costs no string).
        for (const auto& [name, known] : named_)
            if (QByteArrayView(name) == classNameBytes) return known;
        const QString className = QString::fromUtf8(classNameBytes);
        TPersistentClass cls = GetClass(className);
        if (!cls && events_.OnFindComponentClass) cls = events_.OnFindComponentClass(className);
        if (!cls) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
        if (named_.size() < 32) named_.emplace_back(classNameBytes.toByteArray(), cls);
        return cls;
    }

    TComponent* create(QByteArrayView className, TComponent* owner)
    {
        TPersistentClass cls = lookup(className);
        if (!cls->Create) throw EAbstractError();
        return cls->Create(owner);
    }

    // Properties, then child components, each list up to its end marker.
    void readBody(TComponent& component, int depth)
    {
        current_ = &component;
        while (in_.peek() != vaNull) readProperty(component, depth);
        in_.listEnd();
        while (in_.peek() != vaNull) readChild(component, depth + 1);
        in_.listEnd();
    }

    void readChild(TComponent& parent, int depth)
    {
        if (depth > kMaxObjectNesting) kx::objstream::readError("Form nesting too deep");
        qint64 childPos = 0;
        const int flags = in_.prefix(&childPos);
        const QByteArrayView className = in_.shortStrView();
        const QString name = componentName();
        TComponent* component = nullptr;
        if (flags & (ffInherited | ffInline)) component = root_->FindComponent(name);
        if (!component) {
            component = create(className, root_);
            component->SetName(name);
        }
        read_.append(component);
        component->SetParentComponent(&parent);
        readBody(*component, depth);
        current_ = &parent;
    }

    // Component references name components that may come later in the
    // stream: they are set once everything is read.
    void resolveReferences()
    {
        for (const Reference& r : std::as_const(references_)) {
            if (!r.component) continue;
            TComponent* target = root_->FindComponent(r.name);
            if (!target && root_->Name().compare(r.name, Qt::CaseInsensitive) == 0) target = root_;
            if (target) r.property->Set(*r.holder, QVariant::fromValue<QObject*>(target));
            else if (TUnresolvedReferenceScope* scope = TUnresolvedReferenceScope::Current())
                scope->Tell(*r.holder, *r.property, r.name);
        }
    }

    // Reports a reading error; false when the caller handles it.
    bool handled(const QString& message) const
    {
        bool h = false;
        if (events_.OnError) events_.OnError(message, h);
        return h;
    }

    void readProperty(TPersistent& object, int depth)
    {
        if (depth > kMaxObjectNesting) kx::objstream::readError("Form nesting too deep");
        const QByteArrayView name = in_.shortStrView();
        const qsizetype valuePos = in_.pos();
        QString error;
        try {
            if (setProperty(object, name, depth)) return;
            error = QStringLiteral("Property %1 does not exist").arg(QString::fromUtf8(name));
        } catch (const EAbstractError&) {
            throw;
        } catch (const EClassNotFound&) {
            throw;
        } catch (const Exception& e) {
            error = QStringLiteral("Error reading %1: %2").arg(QString::fromUtf8(name), e.Message());
        }
        if (!handled(error)) throw EReadError(error);
        in_.seek(valuePos);
        in_.skipValue();
    }

    // Reads the value into the property the dotted name leads to; false when
    // there is no such property.
    bool setProperty(TPersistent& object, QByteArrayView name, int depth)
    {
        // A stream sets the same few names on objects of the same few
        // classes: the way to each is found once and kept for the read,
        // with the class of every object on it, so that a sub-object of
        // another class takes the long way.
        TPersistentClass cls = classOf(object);
        Route* route = nullptr;
        // Objects of a class come with their properties in the same order:
        // the route after the last one taken for the class is tried first.
        const std::size_t hint = hintOf(cls);
        const std::size_t next = nextRoutes_[hint].second;
        auto matches = [&](const Route& r) { return r.cls == cls && QByteArrayView(r.name) == name; };
        if (next < routes_.size() && matches(routes_[next])) route = &routes_[next];
        else
            for (Route& r : routes_)
                if (matches(r)) {
                    route = &r;
                    break;
                }
        if (route) nextRoutes_[hint].second = std::size_t(route - routes_.data()) + 1;
        if (route) {
            TPersistent* target = &object;
            bool same = true;
            for (const Route::Step& step : route->steps) {
                target = step.property->Object(*target);
                // The sub-object's own type, else its registered class, is
                // the one the route was made through.
                if (!target || (&typeid(*target) != step.type && classOf(*target) != step.holder)) {
                    same = false;
                    break;
                }
            }
            if (same) {
                if (route->last) {
                    readValue(*target, *route->last, depth);
                    return true;
                }
                return readDefined(route->lastName, *target, target == &object);
            }
        }
        Route made;
        made.cls = cls;
        made.name = name.toByteArray();
        TPersistent* target = &object;
        QByteArrayView last(name);
        for (qsizetype dot = last.indexOf('.'); dot >= 0; dot = last.indexOf('.')) {
            TPersistentClass holder = classOf(*target);
            const TPropInfo* p = holder ? holder->FindProperty(last.first(dot)) : nullptr;
            if (!p || p->Kind != pkClass || !p->Object) return false;
            target = p->Object(*target);
            if (!target) return false;
            made.steps.push_back({p, classOf(*target), &typeid(*target)});
            last = last.sliced(dot + 1);
        }
        TPersistentClass holder = classOf(*target);
        made.last = holder ? holder->FindProperty(last) : nullptr;
        made.lastName = last.toByteArray();
        const TPropInfo* property = made.last;
        const QByteArray propertyName = made.lastName;
        if (!route && routes_.size() < 64) {
            routes_.push_back(std::move(made));
            nextRoutes_[hint].second = routes_.size();
        }
        if (property) {
            readValue(*target, *property, depth);
            return true;
        }
        return readDefined(propertyName, *target, target == &object);
    }

    // A property the object defines itself; else, for the component being
    // read, its place on the designer.
    bool readDefined(const QByteArray& name, TPersistent& target, bool own)
    {
        if (reader_.ReadDefinedProperty(name, target)) return true;
        auto* component = own ? dynamic_cast<TComponent*>(&target) : nullptr;
        return component && readDesignInfo(name, *component, reader_);
    }

    // The entry of nextRoutes_ for a class.
    std::size_t hintOf(TPersistentClass cls)
    {
        if (lastHint_ < nextRoutes_.size() && nextRoutes_[lastHint_].first == cls) return lastHint_;
        for (std::size_t i = 0; i < nextRoutes_.size(); ++i)
            if (nextRoutes_[i].first == cls) return lastHint_ = i;
        nextRoutes_.emplace_back(cls, 0);
        return lastHint_ = nextRoutes_.size() - 1;
    }

    // The registered class of an object.  A stream names few classes, so
    // the answers are kept for the read (the registry does not change
    // while it runs).
    TPersistentClass classOf(const TPersistent& object)
    {
        const std::type_info* type = &typeid(object);
        // An object's properties come one after another: its class is
        // most often the one asked for last.
        if (type == lastType_) return lastClass_;
        for (const auto& [known, cls] : classes_)
            if (known == type) {
                lastType_ = type;
                lastClass_ = cls;
                return cls;
            }
        TPersistentClass cls = ClassOf(object);
        if (classes_.size() < 32) classes_.emplace_back(type, cls);
        return cls;
    }

    void readValue(TPersistent& object, const TPropInfo& p, int depth)
    {
        switch (p.Kind) {
        case pkInteger: {
            if (in_.peek() == vaIdent && p.IdentToInt) {
                qint64 v = 0;
                if (!p.IdentToInt(reader_.ReadIdent(), v)) kx::objstream::readError("Invalid property value");
                p.Set(object, QVariant::fromValue(v));
                break;
            }
            p.Set(object, QVariant::fromValue(reader_.ReadInteger()));
            break;
        }
        case pkFloat: p.Set(object, reader_.ReadFloat()); break;
        case pkString: {
            // An event's handler is an identifier in form files ("OnClick =
            // Button1Click"); a string names it as well.
            QString value =
                p.IsEvent && in_.peek() == vaIdent ? QString::fromUtf8(reader_.ReadIdent()) : reader_.ReadString();
            if (p.IsEvent && events_.OnFindMethodInstance) value = events_.OnFindMethodInstance(root_, value);
            p.Set(object, value);
            break;
        }
        case pkBoolean: p.Set(object, reader_.ReadBoolean()); break;
        case pkEnumeration: {
            const QString ident = QString::fromUtf8(reader_.ReadIdent());
            const qsizetype i = indexOf(p.Names, ident);
            if (i < 0) kx::objstream::readError("Invalid property value");
            p.Set(object, static_cast<int>(i));
            break;
        }
        case pkSet: {
            qulonglong mask = 0;
            for (const QString& n : reader_.ReadSet()) {
                const qsizetype i = indexOf(p.Names, n);
                if (i < 0 || i >= 64) kx::objstream::readError("Invalid property value");
                mask |= qulonglong(1) << i;
            }
            p.Set(object, QVariant::fromValue(mask));
            break;
        }
        case pkComponent: {
            const QByteArray ident = reader_.ReadIdent();
            if (ident.compare("nil", Qt::CaseInsensitive) == 0) {
                p.Set(object, QVariant::fromValue<QObject*>(nullptr));
                break;
            }
            references_.append({QPointer<TComponent>(current_), &object, &p, QString::fromUtf8(ident)});
            break;
        }
        case pkClass: {
            auto* collection = dynamic_cast<TCollection*>(p.Object ? p.Object(object) : nullptr);
            if (!collection || in_.peek() != vaCollection) kx::objstream::readError("Invalid property value");
            readCollection(*collection, depth);
            break;
        }
        }
    }

    static qsizetype indexOf(const QStringList& names, const QString& name)
    {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    void readCollection(TCollection& collection, int depth)
    {
        in_.byte(); // vaCollection
        collection.Clear();
        while (in_.peek() != vaNull) {
            if (BinaryFormReader::isInteger(in_.peek())) in_.intValue(); // the item's order
            if (in_.byte() != vaList) kx::objstream::readError("Invalid collection item");
            TCollectionItem* item = collection.Add();
            while (in_.peek() != vaNull) readProperty(*item, depth + 1);
            in_.listEnd();
        }
        in_.listEnd();
    }

    TReader reader_;
    BinaryFormReader& in_;
    const TComponentReadEvents& events_;
    TComponent* root_ = nullptr;
    QList<QPointer<TComponent>> read_;
    // The component whose properties are being read, and the references
    // met so far (the holder is the component or an object inside it).
    TComponent* current_ = nullptr;
    struct Reference {
        QPointer<TComponent> component;
        TPersistent* holder;
        const TPropInfo* property;
        QString name;
    };
    QList<Reference> references_;
    std::vector<std::pair<const std::type_info*, TPersistentClass>> classes_;
    const std::type_info* lastType_ = nullptr;
    TPersistentClass lastClass_ = nullptr;
    // The ways from an object of a class to the property a name sets.
    struct Route {
        struct Step {
            const TPropInfo* property;  // a class property leading to a sub-object
            TPersistentClass holder;    // the class of that sub-object
            const std::type_info* type; // and its own type
        };
        TPersistentClass cls = nullptr;
        QByteArray name;
        std::vector<Step> steps;
        const TPropInfo* last = nullptr; // null: a property the object defines
        QByteArray lastName;
    };
    std::vector<Route> routes_;
    // For each class met, where to look first for the route of the next
    // property (the one after the last route taken for the class).
    std::vector<std::pair<TPersistentClass, std::size_t>> nextRoutes_;
    std::size_t lastHint_ = 0;
    std::vector<std::pair<QByteArray, TPersistentClass>> named_;
};

} // namespace

TComponent* ReadRootComponent(const QByteArray& binary, qsizetype pos, TComponent* root,
                              const TComponentReadEvents& events)
{
    return ComponentReader(binary, pos, events).readRoot(root);
}

TComponent* ReadComponentAt(const QByteArray& binary, qsizetype& pos, TComponent* root,
                            const TComponentReadEvents& events)
{
    ComponentReader reader(binary, pos, events);
    TComponent* read = reader.readRoot(root);
    pos = reader.pos();
    return read;
}

namespace {
thread_local TUnresolvedReferenceScope* gUnresolvedScope = nullptr;
} // namespace

TUnresolvedReferenceScope::TUnresolvedReferenceScope(THandler handler)
    : handler_(std::move(handler)), outer_(gUnresolvedScope)
{
    gUnresolvedScope = this;
}

TUnresolvedReferenceScope::~TUnresolvedReferenceScope() { gUnresolvedScope = outer_; }

TUnresolvedReferenceScope* TUnresolvedReferenceScope::Current() { return gUnresolvedScope; }
