// The application server's resource components on the palette page
// "Skyhold", with the field-list editor of a data-set resource's key and
// value fields.
#pragma once

#include "skyholdeditors/Export.h"

#include "hostdesign/PropertyEditors.h"

#include <QString>

namespace SkyholdResourceReg {

// The caption of DadoVAD's field-list dialog the editor opens.
inline const QString sSelectFieldNames = QStringLiteral("Select field names");

// "KeyFields" and "ValueFields": a dialog row (several resources at once)
// that, when the resource has a data set, opens DadoVAD's field-list
// dialog over it with the current value; OK makes the ticked names the
// value.  Without a data set it does nothing.
class SKYHOLDEDITORS_EXPORT TFieldsProp : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    static const TPropertyEditorClassInfo Class;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
};

SKYHOLDEDITORS_EXPORT void Register();
SKYHOLDEDITORS_EXPORT void finalization();

} // namespace SkyholdResourceReg
