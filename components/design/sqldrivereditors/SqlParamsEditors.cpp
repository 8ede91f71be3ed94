// Parameter lists in the collection editor (SqlParamsEditors.h).
#include "sqldrivereditors/SqlParamsEditors.h"
#include "SqlDriverEditorsLog.h"
#include "rtl/Exceptions.h"

#include "data/Params.h"
#include "vevizeriv/Classes.h"

const TPropertyEditorClassInfo TQueryParamsProperty::Class{
    QStringLiteral("TQueryParamsProperty"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TQueryParamsProperty(d, n); }};
const TPropertyEditorClassInfo TParamsProperty::Class{
    QStringLiteral("TParamsProperty"),
    [](const IPtr<IDesigner>& d, int n) -> TBasePropertyEditor* { return new TParamsProperty(d, n); }};

// Lets the collection editor work on a parameter list through plain functions. They hold a bare
// pointer to the holder's list, so the holder has to outlive the returned access.
TCollectionAccess TQueryParamsProperty::Access(TPersistent& object)
{
    auto* holder = dynamic_cast<TParamsObject*>(&object);
    if (!holder) return TCollectionProperty::Access(object);
    TParams* params = &holder->Params();
    TCollectionAccess a;
    a.Count = [params] { return params->Count(); };
    // Index and name tell the entries apart: a first parameter named ID reads 0 - ID.
    a.Caption = [params](int i) { return QStringLiteral("%1 - %2").arg(i).arg(params->Items(i)->Name()); };
    // A new entry starts without a name or a known type, for the user to fill in.
    a.Add = [params] { params->CreateParam(ftUnknown, QString(), ptUnknown); };
    a.Delete = [params](int i) { params->Delete(i); };
    a.Move = [](int, int) {}; // parameter lists keep their order
    return a;
}

void TParamsProperty::Edit()
{
    try {
        // The result is dropped; the call is made for the reading itself.
        GetValue();
    } catch (...) {
        // The editor opens on the parameters as they are.
        qCWarning(lcSqlDriverEditors) << "reading the parameters failed:" << currentExceptionText();
    }
    TQueryParamsProperty::Edit();
}
