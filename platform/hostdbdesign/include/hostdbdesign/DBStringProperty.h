// The host's string property editor of database components: a sorted
// value list drawn from GetValueList, which a subclass fills from its
// database.
#pragma once

#include "hostdbdesign/Export.h"

#include "hostdesign/PropertyEditors.h"

#include <QStringList>

class HOSTDBDESIGN_EXPORT TDBStringProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    // Value list, sorted, multi-select.
    TPropertyAttributes GetAttributes() override;
    // Hands on each entry of GetValueList in turn.
    void GetValues(const TGetStrProc& proc) override;
    // The drop-down's entries; none in the base.
    virtual void GetValueList(QStringList& list) { Q_UNUSED(list); }
};
