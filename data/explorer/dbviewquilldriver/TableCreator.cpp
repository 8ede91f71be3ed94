/*
 * Holds the common base of the database admins, which opens a metadata provider and maps type
 * names to codes, and the admins that describe and run stored procedures or server methods.
 * TMethodDataAdmin keeps one dataset whose Params are the state its calls share. GetParamInfoArray
 * has the subclass's describe() fetch them, GetParamObj hands them out, and ExecuteMethod runs
 * with what they hold, so fetching comes first. The two subclasses differ in the dataset they
 * supply and in how they describe and execute.
 */
#include "dbviewquilldriver/TableCreator.h"

#include "dbviewquilldriver/VeVizerivObjects.h"
#include "vevizeriv/MetaData.h"
#include "vevizeriv/SqlExpr.h"

#include <QMetaProperty>

#include <algorithm>

namespace TableCreator {

int TParamsObject::Count() const { return FParams->Count(); }

QObject* TParamsObject::Items(int AIndex) const
{
    // The bounds are checked here, so an index such as -1 gives null and never reaches the list.
    return AIndex >= 0 && AIndex < FParams->Count() ? FParams->Items(AIndex) : nullptr;
}

// ---- the base ----

TRudDataAdmin::TRudDataAdmin(TConnectionObject* AConnectionObject) : TDataAdmin(AConnectionObject)
{
    TSQLConnection* c = SQLConnection();
    if (!c) return;
    // A parameter clears this flag only if its name matches in any letter case and its value is
    // not blank; an empty ServerConnection entry leaves it true.
    bool noServerConnection = true;
    for (int i = 0; i < c->Params.Count(); ++i)
        if (c->Params.Names(i).trimmed().compare(QLatin1String("ServerConnection"), Qt::CaseInsensitive) == 0
            && !c->Params.ValueFromIndex(i).trimmed().isEmpty())
            noServerConnection = false;
    // In this case the connection is not opened and there is no provider, so GetTypes returns an
    // empty list and TRudTableAdmin::provider() throws. Other drivers go on whatever the flag
    // says.
    if (c->DriverName().compare(QLatin1String("RezaVeza"), Qt::CaseInsensitive) == 0 && noServerConnection) return;
    c->Open();
    FMetaDataProvider = std::make_unique<TVEVizerivMetaDataProvider>(c);
    FMetaDataProvider->Open();
}

TRudDataAdmin::~TRudDataAdmin() = default;

TSQLConnection* TRudDataAdmin::SQLConnection() const
{
    // Null without a connection object, and also when the object it holds is of another class.
    return FConnectionObject ? dynamic_cast<TSQLConnection*>(FConnectionObject->GetObject()) : nullptr;
}

// Refills FTypesDict along with the returned list. GetTypeIndex and GetTypeName read only that
// dictionary, so they find nothing until this has run.
QStringList TRudDataAdmin::GetTypes()
{
    FTypesDict.clear();
    QStringList names;
    if (FMetaDataProvider) {
        for (const TVEVizerivDataType& t : FMetaDataProvider->GetDataTypes()) {
            FTypesDict[t.Name] = t.Code;
            names << t.Name;
        }
    }
    // Ignoring case puts "int" before "VARCHAR"; a plain comparison would place all capitals
    // first.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

qint32 TRudDataAdmin::GetTypeIndex(const QString& ATypeName)
{
    const auto it = FTypesDict.find(ATypeName);
    return it == FTypesDict.end() ? -1 : it->second;
}

QString TRudDataAdmin::GetTypeName(qint32 ATypeIndex)
{
    QString name;
    // There is no early exit, so when several names share a code, the last one in dictionary order
    // wins. An unknown code gives an empty string.
    for (const auto& [n, code] : FTypesDict)
        if (code == ATypeIndex) name = n;
    return name;
}

// ---- the method admins ----

TMethodDataAdmin::TMethodDataAdmin(TConnectionObject* AConnectionObject, TSQLDataSet* ADataSet)
    : TRudDataAdmin(AConnectionObject), FConnection(AConnectionObject), FDataSet(ADataSet),
      FParamsObject(std::make_unique<TParamsObject>(&ADataSet->Params))
{}

TMethodDataAdmin::~TMethodDataAdmin() = default;

TParamInfoArray TMethodDataAdmin::GetParamInfoArray(TMethodObject* AMethodObject)
{
    TParamInfoArray infos;
    if (!AMethodObject) return infos;
    // The dataset follows the method's own connection, so the parameters are fetched from where
    // the method lives. If that is not an SQL connection, the dataset keeps the one it had.
    if (auto* c = dynamic_cast<TSQLConnection*>(AMethodObject->Connection()->GetObject())) FDataSet->SQLConnection = c;
    describe(AMethodObject);
    for (int i = 0; i < FDataSet->Params.Count(); ++i) {
        const TParam& p = *FDataSet->Params[i];
        TParamInfo info;
        info.MethodName = AMethodObject->GetName();
        info.ParamName = p.Name();
        info.ParamIndex = i;
        info.TypeName = FieldTypeName(p.DataType);
        // This is the TFieldType number, not the provider code that GetTypes stores.
        info.TypeIndex = qint32(p.DataType);
        info.Precision = p.Precision;
        info.Scale = p.NumericScale;
        info.IsNullable = p.IsNull();
        info.Direction = ParamTypeName(p.ParamType);
        infos << info;
    }
    return infos;
}

// A name takes precedence over an index. An empty name with index -1 asks for the whole parameter
// list, while any other index outside the list gives null. The objects stay owned by this admin,
// so callers must not delete them.
QObject* TMethodDataAdmin::GetParamObj(const QString&, const QString&, const TParamInfo& AParamInfo)
{
    if (AParamInfo.ParamName.isEmpty() && AParamInfo.ParamIndex == -1) return FParamsObject.get();
    if (!AParamInfo.ParamName.isEmpty()) return FDataSet->Params.ParamByName(AParamInfo.ParamName);
    return FParamsObject->Items(AParamInfo.ParamIndex);
}

QStringList TMethodDataAdmin::accessors(bool writable, bool scalarOnly)
{
    QStringList names;
    const QMetaObject& mo = TParam::staticMetaObject;
    // Starting at propertyOffset() leaves out the properties TParam inherits. The names come from
    // the meta-object, so a new property beginning with "As" is picked up without a change here.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        if (!QByteArray(p.name()).startsWith("As")) continue;
        if (writable ? !p.isWritable() : !p.isReadable()) continue;
        // Byte arrays are dynamic arrays, not scalar values.
        if (scalarOnly && p.metaType().id() == QMetaType::QByteArray) continue;
        names << QString::fromLatin1(p.name());
    }
    return names;
}

TRudMethodAdmin::TRudMethodAdmin(TConnectionObject* AConnectionObject)
    : TMethodDataAdmin(AConnectionObject, new TSQLStoredProc())
{}

void TRudMethodAdmin::describe(TMethodObject* AMethodObject)
{
    FDataSet->CommandText.clear();
    FDataSet->CommandType = TSQLCommandType::ctStoredProc;
    if (!AMethodObject->SchemaName().isEmpty()) FDataSet->SchemaName = AMethodObject->SchemaName();
    // The procedure has to be named before FetchParams, which fills Params for it.
    FDataSet->CommandText = AMethodObject->DbMethodName();
    FDataSet->FetchParams();
}

// Works directly on the connection and leaves the dataset alone. Without an SQL connection it
// returns without doing anything.
void TRudMethodAdmin::RemoveMethod(const QString& ASchemaName, const QString& AMethodName)
{
    if (!FConnection) return;
    auto* c = dynamic_cast<TSQLConnection*>(FConnection->GetObject());
    if (!c) return;
    // Each part as the lists offer it (quoted where the dialect needs it):
    // unquoted once and quoted, so no name changes the statement.
    const TDatabaseMetaData d = c->MetaData();
    const QString name = QuoteTypedName(d, AMethodName);
    // With an empty schema the procedure name stands alone, without a leading dot.
    c->ExecuteDirect(QStringLiteral("drop procedure ")
                     + (ASchemaName.isEmpty() ? name : QuoteTypedName(d, ASchemaName) + u'.' + name));
}

// The array is not used: the values are those in the dataset's own Params, which callers reach
// through GetParamObj.
void TRudMethodAdmin::ExecuteMethod(const QString& ASchemaName, const QString& AMethodName, TParamInfoArray&)
{
    if (FDataSet->SchemaName != ASchemaName) FDataSet->SchemaName = ASchemaName;
    if (FDataSet->CommandText != AMethodName) FDataSet->CommandText = AMethodName;
    FDataSet->ExecSQL();
}

TDSMethodAdmin::TDSMethodAdmin(TConnectionObject* AConnectionObject)
    : TMethodDataAdmin(AConnectionObject, new TSqlServerMethod())
{}

void TDSMethodAdmin::describe(TMethodObject* AMethodObject)
{
    FDataSet->CommandText.clear();
    FDataSet->CommandText = AMethodObject->DbMethodName();
    FDataSet->FetchParams();
}

// Only type, precision and scale are taken from the array. The values must already be in the
// dataset's Params, and the schema name plays no part.
void TDSMethodAdmin::ExecuteMethod(const QString&, const QString& AMethodName, TParamInfoArray& Params)
{
    if (FDataSet->CommandText != AMethodName) FDataSet->CommandText = AMethodName;
    for (const TParamInfo& info : std::as_const(Params)) {
        TParam* p = nullptr;
        // The index counts only when the name is empty: with two parameters, an unnamed entry with
        // index 1 sets the second and one with index 2 is skipped.
        if (!info.ParamName.isEmpty()) p = FDataSet->Params.FindParam(info.ParamName);
        else if (info.ParamIndex >= 0 && info.ParamIndex < FDataSet->Params.Count())
            p = FDataSet->Params[info.ParamIndex];
        if (!p) continue;
        TFieldType type = ftUnknown;
        // A type name that is not recognised leaves the parameter's present type in place.
        if (FieldTypeFromName(info.TypeName, type)) p->DataType = type;
        p->Precision = info.Precision;
        p->NumericScale = info.Scale;
    }
    // The cast is valid because the constructor supplied a TSqlServerMethod as the dataset.
    static_cast<TSqlServerMethod*>(FDataSet.get())->ExecuteMethod();
}

} // namespace TableCreator
