// The application server's resource components (Resources.h).
#include "skyhold/Resources.h"

#include "data/DataSet.h"
#include "loom/SharedClasses.h"

// Describes two resource components to the property system and the class registry. One shared
// Infos table holds a description per class, with getters and setters that cast the generic object
// to the concrete class. Class() returns addresses inside that table, and the registration builds
// its entries from them. The data-set resource also watches the data set it points to, and its
// destructor ends that watch.
TSkyholdDataSetResource::~TSkyholdDataSetResource() { QObject::disconnect(gone_); }

void TSkyholdDataSetResource::SetDataSet(TDataSet* dataSet)
{
    // Must come first: a connection left on the previous data set would clear the new pointer when
    // the previous one is destroyed.
    QObject::disconnect(gone_);
    dataSet_ = dataSet;
    // The cast gives null for a null pointer and for a data set that is not a component; neither
    // is watched.
    if (auto* component = dynamic_cast<TComponent*>(dataSet))
        gone_ = QObject::connect(component, &QObject::destroyed, this, [this] { dataSet_ = nullptr; });
}

namespace {

// The member pointer lets one pair of accessors serve both KeyFields and ValueFields. The casts
// are unchecked, so the object passed in must be a TSkyholdDataSetResource.
TPropInfo stringProp(const char* name, QString TSkyholdDataSetResource::*field)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkString;
    p.Get = [field](TPersistent& o) { return QVariant(static_cast<TSkyholdDataSetResource&>(o).*field); };
    p.Set = [field](TPersistent& o, const QVariant& v) {
        static_cast<TSkyholdDataSetResource&>(o).*field = v.toString();
    };
    p.Default = QString();
    return p;
}

struct Infos {
    TPersistentClassInfo file, dataSet;
    Infos()
    {
        file.ClassName = "TSkyholdFileResource";
        TPropInfo path;
        path.Name = "PathTemplate";
        path.Kind = pkString;
        path.Get = [](TPersistent& o) { return QVariant(static_cast<TSkyholdFileResource&>(o).PathTemplate); };
        path.Set = [](TPersistent& o, const QVariant& v) {
            static_cast<TSkyholdFileResource&>(o).PathTemplate = v.toString();
        };
        path.Default = QString();
        file.Properties = {path};
        file.Create = [](TComponent* owner) -> TComponent* { return new TSkyholdFileResource(owner); };

        dataSet.ClassName = "TSkyholdDataSetResource";
        TPropInfo ds;
        ds.Name = "DataSet";
        ds.Kind = pkComponent;
        ds.TypeName = "TDataSet";
        // The value travels as a QObject pointer, so a data set that is not a component reads as
        // null.
        ds.Get = [](TPersistent& o) {
            return QVariant::fromValue<QObject*>(
                dynamic_cast<TComponent*>(static_cast<TSkyholdDataSetResource&>(o).DataSet()));
        };
        ds.Set = [](TPersistent& o, const QVariant& v) {
            // An object of another type, or no object, casts to null and so clears the reference.
            static_cast<TSkyholdDataSetResource&>(o).SetDataSet(dynamic_cast<TDataSet*>(v.value<QObject*>()));
        };
        dataSet.Properties = {ds, stringProp("KeyFields", &TSkyholdDataSetResource::KeyFields),
                              stringProp("ValueFields", &TSkyholdDataSetResource::ValueFields)};
        dataSet.Create = [](TComponent* owner) -> TComponent* { return new TSkyholdDataSetResource(owner); };
    }
};

Infos& infos()
{
    // Built on first use and never moved, so the addresses Class() returns stay the same.
    static Infos i;
    return i;
}

TSharedClassRegistration& registration()
{
    static TSharedClassRegistration r([] {
        return std::vector<TSharedClassRegistration::Entry>{
            TSharedClassRegistration::Of<TSkyholdFileResource>(TSkyholdFileResource::Class()),
            TSharedClassRegistration::Of<TSkyholdDataSetResource>(TSkyholdDataSetResource::Class()),
        };
    });
    return r;
}

} // namespace

TPersistentClass TSkyholdFileResource::Class() { return &infos().file; }
TPersistentClass TSkyholdDataSetResource::Class() { return &infos().dataSet; }

namespace skyhold {

void RegisterResourceClasses() { registration().Acquire(); }

void UnregisterResourceClasses() { registration().Release(); }

} // namespace skyhold
