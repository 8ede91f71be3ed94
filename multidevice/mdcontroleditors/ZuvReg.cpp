/*
 * Base for synthetic property editors: marks them read-only and not nestable, and answers
 * GetEditValue through GetValue, reporting success.
 */
#include "mdcontroleditors/ZuvReg.h"

TCustomSyntheticProperty::TCustomSyntheticProperty(const IPtr<IDesigner>& designer, int propCount)
    : TBasePropertyEditor(designer, propCount)
{}

TPropertyAttributes TCustomSyntheticProperty::GetAttributes() { return {paReadOnly, paNotNestable}; }

bool TCustomSyntheticProperty::GetEditValue(QString& value)
{
    value = GetValue();
    return true;
}
