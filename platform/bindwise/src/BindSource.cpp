// The binding source over a data set (BindSource.h).
#include "bindwise/BindSource.h"

#include "loom/SharedClasses.h"

#include "data/DataSet.h"
#include "loom/Classes.h"

// Keeps a pointer to a data set it does not own, cleared when the data set is destroyed, and
// describes the component to the class registry. The registered property reads and writes through
// DataSet and SetDataSet, so a value set that way is watched too. Each Register call needs its
// Unregister, as both work on one shared registration.
TBindSourceDB::~TBindSourceDB() { QObject::disconnect(gone_); }

void TBindSourceDB::SetDataSet(TDataSet* dataSet)
{
    // The old connection goes first, or the end of a former data set would clear the new pointer.
    QObject::disconnect(gone_);
    dataSet_ = dataSet;
    if (auto* component = dynamic_cast<TComponent*>(dataSet))
        gone_ = QObject::connect(component, &QObject::destroyed, this, [this] { dataSet_ = nullptr; });
}

namespace bindwise {

namespace {

TPersistentClassInfo& bindSourceClass()
{
    static TPersistentClassInfo c = [] {
        TPersistentClassInfo info;
        info.ClassName = "TBindSourceDB";
        TPropInfo dataSet;
        dataSet.Name = "DataSet";
        dataSet.Kind = pkComponent;
        dataSet.TypeName = "TDataSet";
        dataSet.Get = [](TPersistent& o) {
            return QVariant::fromValue<QObject*>(dynamic_cast<TComponent*>(static_cast<TBindSourceDB&>(o).DataSet()));
        };
        dataSet.Set = [](TPersistent& o, const QVariant& v) {
            // Null, or an object that is no TDataSet, casts to null and so clears the property.
            static_cast<TBindSourceDB&>(o).SetDataSet(dynamic_cast<TDataSet*>(v.value<QObject*>()));
        };
        info.Properties = {dataSet};
        info.Create = [](TComponent* owner) -> TComponent* { return new TBindSourceDB(owner); };
        return info;
    }();
    return c;
}

TSharedClassRegistration& registration()
{
    static TSharedClassRegistration r(
        [] { return std::vector{TSharedClassRegistration::Of<TBindSourceDB>(&bindSourceClass())}; });
    return r;
}
} // namespace

void RegisterBindSourceClasses() { registration().Acquire(); }

void UnregisterBindSourceClasses() { registration().Release(); }

} // namespace bindwise
