// The binding source over a data set (TBindSourceDB): the component that
// binding expressions of a form reach a data set through.  A stand-in with
// the one published property designers set, "DataSet".
#pragma once

#include "bindwise/Export.h"
#include "loom/Component.h"

class TDataSet;

class BINDWISE_EXPORT TBindSourceDB : public TComponent {
public:
    explicit TBindSourceDB(TComponent* owner = nullptr) : TComponent(owner) {}
    ~TBindSourceDB() override;
    // Not owned.  A data set that is also a component is forgotten when it
    // goes.
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);

private:
    TDataSet* dataSet_ = nullptr;
    QMetaObject::Connection gone_;
};

namespace bindwise {
// TBindSourceDB in the class registry ("DataSet" by the component's
// name).  Counted: the class goes with the last unregister.
BINDWISE_EXPORT void RegisterBindSourceClasses();
BINDWISE_EXPORT void UnregisterBindSourceClasses();
} // namespace bindwise
