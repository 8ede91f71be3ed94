// Parameter lists in the host's collection editor: items are added and
// deleted, never moved.  TParamsProperty first reads the row's value so
// that the component may fetch its parameters (an error there is ignored).
#pragma once

#include "sqldrivereditors/Export.h"

#include "hostdesign/ListEditors.h"

class SQLDRIVEREDITORS_EXPORT TQueryParamsProperty : public TCollectionProperty {
public:
    using TCollectionProperty::TCollectionProperty;
    static const TPropertyEditorClassInfo Class;
    TColOptions GetColOptions() override { return coAdd | coDelete; }

protected:
    // The parameters of a data set's "Params" (captions "<index> - <name>").
    TCollectionAccess Access(TPersistent& object) override;
};

class SQLDRIVEREDITORS_EXPORT TParamsProperty : public TQueryParamsProperty {
public:
    using TQueryParamsProperty::TQueryParamsProperty;
    static const TPropertyEditorClassInfo Class;
    void Edit() override;
};
