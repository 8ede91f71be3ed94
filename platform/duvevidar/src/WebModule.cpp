// The Duv Evidar web module (WebModule.h).
#include "duvevidar/WebModule.h"

#include "loom/FieldProps.h"
#include "loom/SharedClasses.h"

// Describes the web module, its actions and the dispatch settings to the class registry, so that
// forms can be read into them and written back. Each property is a pair of functions working on a
// TPersistent, cast to the class the description belongs to. The names here stand in the order of
// TMethodType, because methodTypeProp pairs them with the enumerator's number. The descriptions
// are built once and shared by Class() and the counted registration.
QStringList MethodTypeNames()
{
    return {QStringLiteral("mtAny"), QStringLiteral("mtGet"), QStringLiteral("mtPut"), QStringLiteral("mtPost"),
            QStringLiteral("mtHead")};
}

// Items() and Add() cast without a check, which holds because this factory makes every item a
// TWebActionItem.
TWebActionItems::TWebActionItems() : TCollection([](TCollection* c) { return std::make_unique<TWebActionItem>(c); }) {}

// The root is ignored: the module reports its components whichever root is being written.
void TWebModule::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*)
{
    for (TComponent* c : ComponentList()) proc(c);
}

namespace {

// An action leaves out the method when it answers any; a dispatcher's
// settings always name it.
template <class T>
TPropInfo methodTypeProp(TMethodType T::*field, bool anyIsDefault)
{
    TPropInfo p;
    p.Name = "MethodType";
    p.Kind = pkEnumeration;
    p.Names = MethodTypeNames();
    // Stored as an int because Get returns an int too, so the two compare as like values.
    if (anyIsDefault) p.Default = int(mtAny);
    p.Get = [field](TPersistent& o) { return QVariant(int(static_cast<T&>(o).*field)); };
    p.Set = [field](TPersistent& o, const QVariant& v) {
        const int i = v.toInt();
        // A number outside 0 to 4 leaves the field as it was: 3 sets mtPost, 5 is ignored. Text
        // that is no number converts to 0 and so sets mtAny.
        if (i >= mtAny && i <= mtHead) static_cast<T&>(o).*field = TMethodType(i);
    };
    return p;
}

struct WebInfos {
    TPersistentClassInfo item, dispatch, module;
    WebInfos()
    {
        using A = TWebActionItem;
        item.ClassName = "TWebActionItem";
        TPropInfo producer;
        producer.Name = "Producer";
        producer.Kind = pkComponent;
        producer.TypeName = "TComponent";
        // The action does not own its producer; the QPointer turns null when the producer is
        // destroyed, and the property then reads as null.
        producer.Get = [](TPersistent& o) { return QVariant::fromValue<QObject*>(static_cast<A&>(o).Producer.data()); };
        producer.Set = [](TPersistent& o, const QVariant& v) {
            static_cast<A&>(o).Producer = dynamic_cast<TComponent*>(v.value<QObject*>());
        };
        TPropInfo onAction = stringFieldProp("OnAction", &A::OnAction);
        // Marks the text as the name of a handler method. The name is only stored here, not bound
        // to a method.
        onAction.IsEvent = true;
        // The defaults repeat the initial values in TWebActionItem, so an item that leaves out a
        // property reads back with the value it had. Change both together.
        item.Properties = {fieldProp("Default", pkBoolean, &A::Default, false),
                           fieldProp("Enabled", pkBoolean, &A::Enabled, true),
                           methodTypeProp(&A::MethodType, true),
                           stringFieldProp("Name", &A::Name),
                           stringFieldProp("PathInfo", &A::PathInfo),
                           producer,
                           onAction};

        using D = TWebDispatch;
        dispatch.ClassName = "TWebDispatch";
        dispatch.Properties = {fieldProp("Enabled", pkBoolean, &D::Enabled, true),
                               methodTypeProp(&D::MethodType, false), stringFieldProp("PathInfo", &D::PathInfo)};

        using M = TWebModule;
        module.ClassName = "TWebModule";
        module.Create = [](TComponent* owner) -> TComponent* { return new TWebModule(owner); };
        TPropInfo actions;
        actions.Name = "Actions";
        actions.Kind = pkClass;
        actions.TypeName = "TWebActionItems";
        actions.Object = [](TPersistent& o) -> TPersistent* { return &static_cast<M&>(o).Actions(); };
        // An empty list of actions is left out of the form altogether.
        actions.Stored = [](TPersistent& o) { return static_cast<M&>(o).Actions().Count() > 0; };
        // OldCreateOrder is given no default, so False is written too; Height and Width have the
        // default 0.
        module.Properties = {fieldProp("OldCreateOrder", pkBoolean, &M::OldCreateOrder), actions,
                             fieldProp("Height", pkInteger, &M::Height, 0),
                             fieldProp("Width", pkInteger, &M::Width, 0)};
    }
};

// The one instance lives for the whole run, which keeps the pointers returned by Class() valid.
WebInfos& webInfos()
{
    static WebInfos i;
    return i;
}

TSharedClassRegistration& webRegistration()
{
    static TSharedClassRegistration r([] {
        return std::vector<TSharedClassRegistration::Entry>{
            TSharedClassRegistration::Of<TWebActionItem>(TWebActionItem::Class()),
            TSharedClassRegistration::Of<TWebDispatch>(TWebDispatch::Class()),
            TSharedClassRegistration::Of<TWebModule>(TWebModule::Class()),
        };
    });
    return r;
}

} // namespace

TPersistentClass TWebActionItem::Class() { return &webInfos().item; }
TPersistentClass TWebDispatch::Class() { return &webInfos().dispatch; }
TPersistentClass TWebModule::Class() { return &webInfos().module; }

namespace duvevidar {

// Each call needs its own UnregisterWebModuleClasses, or the classes stay registered.
void RegisterWebModuleClasses() { webRegistration().Acquire(); }

void UnregisterWebModuleClasses() { webRegistration().Release(); }

} // namespace duvevidar
