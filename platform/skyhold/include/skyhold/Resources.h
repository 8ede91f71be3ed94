// The application server's resource components: a file resource (serves
// files) and a data-set resource (serves a data set's rows; KeyFields
// names the fields that identify a row, ValueFields those it publishes,
// each ";"-separated).  Stand-ins with the published properties designers
// read.
#pragma once

#include "skyhold/Export.h"

#include "loom/Classes.h"
#include "loom/Component.h"

#include <QMetaObject>
#include <QString>

class TDataSet;

class SKYHOLD_EXPORT TSkyholdFileResource : public TComponent {
public:
    using TComponent::TComponent;
    static TPersistentClass Class();
    QString PathTemplate;
};

class SKYHOLD_EXPORT TSkyholdDataSetResource : public TComponent {
public:
    using TComponent::TComponent;
    ~TSkyholdDataSetResource() override;
    static TPersistentClass Class();
    // Not owned; a data set that is a component is forgotten when it goes.
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    QString KeyFields;
    QString ValueFields;

private:
    TDataSet* dataSet_ = nullptr;
    QMetaObject::Connection gone_;
};

namespace skyhold {
// Both classes in the class registry.  Counted: they go with the last
// unregister.
SKYHOLD_EXPORT void RegisterResourceClasses();
SKYHOLD_EXPORT void UnregisterResourceClasses();
} // namespace skyhold
