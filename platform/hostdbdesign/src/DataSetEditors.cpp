// The host's data-set editor (hostdbdesign/DataSetEditors.h).
#include "hostdbdesign/DataSetEditors.h"

const TComponentEditorClassInfo TDataSetEditor::Class{
    QStringLiteral("TDataSetEditor"),
    [](TComponent* c, const IPtr<IDesigner>& d) -> TBaseComponentEditor* { return new TDataSetEditor(c, d); }};
