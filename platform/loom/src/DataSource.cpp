#include "loom/DataSource.h"

#include "data/DataSet.h"
#include "loom/Classes.h"

TDataSource::~TDataSource() = default;

namespace {

// The data source streams like any component: its DataSet by the data
// set's component name.  It is in the class registry while loom is loaded.
const TPersistentClassInfo& dataSourceClass()
{
    static const TPersistentClassInfo info = [] {
        TPersistentClassInfo c;
        c.ClassName = "TDataSource";
        TPropInfo p;
        p.Name = "DataSet";
        p.Kind = pkComponent;
        p.TypeName = "TDataSet";
        p.Get = [](TPersistent& o) {
            return QVariant::fromValue<QObject*>(dynamic_cast<QObject*>(dynamic_cast<TDataSource&>(o).DataSet));
        };
        p.Set = [](TPersistent& o, const QVariant& v) {
            dynamic_cast<TDataSource&>(o).DataSet = dynamic_cast<TDataSet*>(v.value<QObject*>());
        };
        c.Properties.push_back(std::move(p));
        c.Create = [](TComponent* owner) -> TComponent* { return new TDataSource(owner); };
        return c;
    }();
    return info;
}

const bool registered = [] {
    RegisterClass(&dataSourceClass(), typeid(TDataSource));
    return true;
}();

} // namespace
