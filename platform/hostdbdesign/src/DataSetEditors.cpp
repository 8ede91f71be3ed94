// The host's data-set editor (hostdbdesign/DataSetEditors.h).
#include "hostdbdesign/DataSetEditors.h"
#include "hostdbdesign/DBStringProperty.h"

// The factory returns a new editor per call, bound to the component and designer it is given.
const TComponentEditorClassInfo TDataSetEditor::Class{
    QStringLiteral("TDataSetEditor"),
    [](TComponent* c, const IPtr<IDesigner>& d) -> TBaseComponentEditor* { return new TDataSetEditor(c, d); }};

const TPropertyEditorClassInfo TDBStringProperty::Class{
    QStringLiteral("TDBStringProperty"), [](const IPtr<IDesigner>& designer, int count) -> TBasePropertyEditor* {
        return new TDBStringProperty(designer, count);
    }};

TPropertyAttributes TDBStringProperty::GetAttributes() { return {paValueList, paSortList, paMultiSelect}; }

void TDBStringProperty::GetValues(const TGetStrProc& proc)
{
    // GetValueList fills the whole list before proc sees an entry; with an empty list proc is not
    // called.
    QStringList list;
    GetValueList(list);
    for (const QString& entry : std::as_const(list)) proc(entry);
}
