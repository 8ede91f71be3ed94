/*
 * Models a database table with its columns and turns that model into create and alter calls on a
 * metadata provider. TRudTableInfo owns a metadata table and a list of column handles, and each
 * TRudColumnInfo in that list works on a column inside that metadata table. TRudTableAdmin starts
 * an empty model or fills one from an existing table, and later passes its metadata table to the
 * provider. Index membership sits on the columns as flags plus an index name, and GetIndices
 * regroups these into index objects when a table is created.
 */
#include "dbviewquilldriver/TableAdmin.h"

#include "dbviewquilldriver/RUDExplorerResStrs.h"
#include "dbviewquilldriver/VeVizerivObjects.h"
#include "vevizeriv/MetaData.h"
#include "vevizeriv/MetaDataTable.h"
#include "vevizeriv/SqlExpr.h"

#include <map>

namespace TableCreator {

// ---- columns ----

TRudColumnInfo::TRudColumnInfo(TRudTableInfo* ATable) : FTable(ATable), FColumn(ATable->MetaDataTable()->AddColumn()) {}

// Leaving the table's list does not remove the metadata column; that happens here, once the last
// reference to the handle is gone. A detached column skips it, since it no longer has a table.
TRudColumnInfo::~TRudColumnInfo()
{
    if (FTable) FTable->MetaDataTable()->RemoveColumn(FColumn);
}

// The table's destructor calls this for the columns in its list, so that a handle still held
// elsewhere stays usable. The copy has to be taken before FColumn is repointed, and clearing
// FTable keeps later calls away from the destroyed table.
void TRudColumnInfo::Detach()
{
    FOwnColumn = std::make_unique<TVEVizerivMetaDataColumn>(*FColumn);
    FColumn = FOwnColumn.get();
    FTable = nullptr;
}

QString TRudColumnInfo::GetTableName() { return FTable ? FTable->GetTableName() : QString(); }

void TRudColumnInfo::SetTableName(const QString& Value)
{
    // The comparison ends a mutual call: the table stores the new name before it calls its
    // columns, so each of them finds the names equal and stops. A detached column ignores the
    // name.
    if (FTable && FTable->MetaDataTable()->TableName != Value) FTable->SetTableName(Value);
}

QString TRudColumnInfo::GetColumnName() { return FColumn->ColumnName; }

void TRudColumnInfo::SetColumnName(const QString& Value) { FColumn->ColumnName = Value; }

void TRudColumnInfo::SetTypeName(const QString& Value)
{
    FTypeName = Value;
    TVEVizerivDataType type;
    // The name is kept even when no provider knows it, but the metadata column then keeps its
    // former type fields.
    if (!FTable || !FTable->Provider() || !FTable->Provider()->FindDataType(Value, type)) return;
    FColumn->TypeName = Value;
    FColumn->DataType = type.Code;
    FColumn->FixedLength = type.FixedLength;
    FColumn->Long = type.Long;
    FColumn->Unicode = type.Unicode;
    FColumn->Unsigned = type.Unsigned;
}

qint32 TRudColumnInfo::GetPrecision() { return FColumn->Precision; }

void TRudColumnInfo::SetPrecision(qint32 Value) { FColumn->Precision = Value; }

qint32 TRudColumnInfo::GetScale() { return FColumn->Scale; }

void TRudColumnInfo::SetScale(qint32 Value) { FColumn->Scale = Value; }

bool TRudColumnInfo::GetNullable() { return FColumn->Nullable; }

void TRudColumnInfo::SetNullable(bool Value) { FColumn->Nullable = Value; }

// ---- the table ----

TRudTableInfo::TRudTableInfo(TVEVizerivMetaDataProvider* AProvider)
    : FProvider(AProvider), FTable(std::make_unique<TVEVizerivMetaDataTable>())
{}

TRudTableInfo::~TRudTableInfo()
{
    // This body runs before the members are destroyed, so FTable still holds the columns that
    // Detach copies.
    for (const IPtr<IColumnInfo>& c : FList) static_cast<TRudColumnInfo*>(c.get())->Detach();
}

IPtr<IColumnInfo> TRudTableInfo::GetColumn(int AIndex)
{
    if (AIndex < 0 || AIndex >= FList.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return FList[AIndex];
}

// The match is exact, including case, and the first hit wins. A missing name throws instead of
// giving null, so callers can use the result unchecked.
IPtr<IColumnInfo> TRudTableInfo::FindColumn(const QString& AName)
{
    for (const IPtr<IColumnInfo>& c : FList) {
        if (c->GetColumnName() == AName) return c;
    }
    throw ERudTableException(QStringLiteral("Could not find column with column name %1").arg(AName));
}

IPtr<IColumnInfo> TRudTableInfo::AddColumn()
{
    IPtr<IColumnInfo> c(new TRudColumnInfo(this));
    FList.append(c);
    return c;
}

IPtr<IColumnInfo> TRudTableInfo::InsertColumn(int AIndex)
{
    // An index equal to the size is valid here and appends: with 3 columns, 0 to 3 pass and 4
    // throws.
    if (AIndex < 0 || AIndex > FList.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    IPtr<IColumnInfo> c(new TRudColumnInfo(this));
    FList.insert(AIndex, c);
    return c;
}

void TRudTableInfo::RemoveColumn(const IPtr<IColumnInfo>& AColumn)
{
    // A column that is not in the list is ignored, whereas DeleteColumn throws for an index
    // outside it.
    const qsizetype i = FList.indexOf(AColumn);
    if (i >= 0) FList.removeAt(i);
}

void TRudTableInfo::DeleteColumn(int AIndex)
{
    if (AIndex < 0 || AIndex >= FList.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    FList.removeAt(AIndex);
}

void TRudTableInfo::SetTableName(const QString& AName)
{
    FTable->TableName = AName;
    for (const IPtr<IColumnInfo>& c : FList) c->SetTableName(AName);
}

QString TRudTableInfo::GetTableName() { return FTable->TableName; }

// ---- the admin ----

TRudTableAdmin::TRudTableAdmin(TConnectionObject* AConnectionObject) : TRudDataAdmin(AConnectionObject) {}
TRudTableAdmin::~TRudTableAdmin() = default;

// FMetaDataProvider stays null when the base constructor found no SQL connection or chose not to
// open it. Going through this method turns that case into an exception before any statement is
// sent.
TVEVizerivMetaDataProvider& TRudTableAdmin::provider()
{
    if (!FMetaDataProvider)
        throw ERudTableException(QStringLiteral("The connection \"%1\" has no metadata provider: tables cannot be "
                                                "read or changed through it")
                                     .arg(FConnectionObject ? FConnectionObject->GetName() : QString()));
    return *FMetaDataProvider;
}

// A null pointer fails the cast too and ends in the same exception.
TRudTableInfo& TRudTableAdmin::info(const IPtr<ITableInfo>& Table)
{
    auto* t = dynamic_cast<TRudTableInfo*>(Table.get());
    if (!t) throw ERudTableException(QStringLiteral("The table model is not one of this admin's"));
    return *t;
}

// Builds one index per distinct index name, for either the primary or the other indices. If
// columns A and B are both flagged as index and primary key under the name PK, the result is one
// index over A and B when primary is true, and nothing when it is false. Columns keep the order of
// GetColumns, while the map puts the indices in name order. A primary key column without the index
// flag is left out.
std::vector<std::unique_ptr<TVEVizerivMetaDataIndex>> TRudTableAdmin::GetIndices(const IPtr<ITableInfo>& ATableInfo,
                                                                                 bool primary)
{
    std::map<QString, std::unique_ptr<TVEVizerivMetaDataIndex>> groups;
    for (const IPtr<IColumnInfo>& c : ATableInfo->GetColumns()) {
        if (!c->GetIsIndex() || c->GetIsPrimaryKey() != primary) continue;
        std::unique_ptr<TVEVizerivMetaDataIndex>& index = groups[c->GetIndexName()];
        if (!index) {
            index = std::make_unique<TVEVizerivMetaDataIndex>();
            index->IndexName = c->GetIndexName();
            index->TableName = c->GetTableName();
            index->Primary = index->Unique = c->GetIsPrimaryKey();
            index->Ascending = true;
        }
        index->AddColumn(c->GetColumnName());
    }
    std::vector<std::unique_ptr<TVEVizerivMetaDataIndex>> out;
    for (auto& [name, index] : groups) out.push_back(std::move(index));
    return out;
}

QString TRudTableAdmin::GetCreateTableDDL(const IPtr<ITableInfo>& Table)
{
    TVEVizerivMetaDataProvider& p = provider();
    QString text = p.GetCreateTableSQL(*info(Table).MetaDataTable());
    // Primary key indices come before the others, each after a line break. The text is only built,
    // not executed.
    for (bool primary : {true, false}) {
        for (const auto& index : GetIndices(Table, primary))
            text += QStringLiteral("\r\n") + p.GetCreateIndexSQL(*index);
    }
    return text;
}

void TRudTableAdmin::CreateTable(const IPtr<ITableInfo>& Table)
{
    TVEVizerivMetaDataProvider& p = provider();
    TRudTableInfo& t = info(Table);
    if (Table->GetColumns().isEmpty()) throw ERudTableException(RUDExplorerResStrs::sMinimumOneField);
    const auto primaries = GetIndices(Table, true);
    const auto others = GetIndices(Table, false);
    // A single primary key goes along with the table itself. With none, or with key columns spread
    // over several index names, the table is created first and the loop then adds each key, if
    // there is one.
    if (primaries.size() == 1) {
        p.CreateTable(*t.MetaDataTable(), *primaries.front());
    } else {
        p.CreateTable(*t.MetaDataTable());
        for (const auto& index : primaries) p.CreatePrimaryKey(*index);
    }
    for (const auto& index : others) p.CreateIndex(*index);
    // Reached only if no provider call threw, so a failed creation leaves the model's changes
    // unaccepted.
    t.MetaDataTable()->AcceptChanges();
}

QString TRudTableAdmin::GetAlterTableDDL(const IPtr<ITableInfo>& Table)
{
    return provider().GetAlterTableSQL(*info(Table).MetaDataTable());
}

// Unlike CreateTable, this does not call GetIndices, so no index objects are built from the column
// flags.
void TRudTableAdmin::AlterTable(const IPtr<ITableInfo>& Table)
{
    TRudTableInfo& t = info(Table);
    provider().AlterTable(*t.MetaDataTable());
    t.MetaDataTable()->AcceptChanges();
}

void TRudTableAdmin::RemoveTable(const QString& ASchemaName, const QString& ATableName)
{
    // The names as the explorer lists them (quoted where they need quotes)
    // are unquoted once; the provider quotes them for the statement.
    TVEVizerivMetaDataProvider& p = provider();
    p.DropTable(UnquoteIdentifier(p.MetaData(), ASchemaName), UnquoteIdentifier(p.MetaData(), ATableName));
}

QString TRudTableAdmin::GetDefaultTypeName()
{
    // Called only for its exception. The base constructor creates a provider only after
    // SQLConnection() gave a connection, which the next line dereferences.
    provider();
    std::unique_ptr<TDataSet> types = SQLConnection()->ExecuteMetaData(QStringLiteral("GetDataTypes"));
    QString result, fallback;
    for (types->First(); !types->Eof(); types->Next()) {
        const QString name = types->Fields(0)->AsString();
        // ANSI strings are preferred, then wide strings, then integers. The first ANSI type ends
        // the scan; for the others the first name seen is kept. An integer INT, a wide NVARCHAR
        // and an ANSI VARCHAR give VARCHAR; without the last, NVARCHAR. If nothing matches, the
        // result is empty.
        switch (types->Fields(1)->AsInteger()) {
        case vdtAnsiString: return name;
        case vdtWideString:
            if (result.isEmpty()) result = name;
            break;
        case vdtInt32:
        case vdtInt64:
            if (fallback.isEmpty()) fallback = name;
            break;
        default: break;
        }
    }
    return result.isEmpty() ? fallback : result;
}

// The provider may be null here, in which case SetTypeName stores just the name. The model does
// not own it, so types must not be set on the model after this admin is destroyed.
IPtr<ITableInfo> TRudTableAdmin::GetTableInfo() { return IPtr<ITableInfo>(new TRudTableInfo(FMetaDataProvider.get())); }

namespace {

// Text as a number, 0 when it has no digits.
int number(const QString& text)
{
    bool ok = false;
    // Blanks around the number are accepted, but mixed text such as "12a" or a value too large for
    // int also gives 0.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// Reads the columns first and the index membership second, because FindColumn needs the columns in
// place. A null table object gives an empty model, even without a provider.
IPtr<ITableInfo> TRudTableAdmin::GetTableInfo(TTableObject* ATableObject)
{
    auto* model = new TRudTableInfo(FMetaDataProvider.get());
    // Taking the reference at once means that a later exception frees the model.
    IPtr<ITableInfo> result(model);
    if (!ATableObject) return result;
    TVEVizerivMetaDataProvider& p = provider();
    TSQLConnection& c = *SQLConnection();
    c.Open();
    const QString qualified = ATableObject->GetName();
    const QString table = UnquoteIdentifier(p.MetaData(), ATableObject->TableName());
    try {
        std::unique_ptr<TDataSet> rows = c.ExecuteMetaData(QStringLiteral("GetColumns ") + qualified);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            IPtr<IColumnInfo> column = model->AddColumn();
            column->SetColumnName(rows->FieldByName(QStringLiteral("ColumnName"))->AsString());
            column->SetTypeName(rows->FieldByName(QStringLiteral("TypeName"))->AsString());
            TDataSetField* code = rows->FindField(QStringLiteral("RudDataType"));
            // Rows without RudDataType fall back on Ordinal, and with neither field the index is
            // -1.
            if (!code) code = rows->FindField(QStringLiteral("Ordinal"));
            column->SetTypeIndex(code ? code->AsInteger() : -1);
            column->SetPrecision(number(rows->FieldByName(QStringLiteral("Precision"))->AsString()));
            column->SetScale(number(rows->FieldByName(QStringLiteral("Scale"))->AsString()));
            column->SetNullable(rows->FieldByName(QStringLiteral("IsNullable"))->AsBoolean());
            // The first column's call names the whole table; the later ones find the name already
            // set and do nothing.
            column->SetTableName(table);
        }
        // The index names are collected before their columns are queried, because rows is reused
        // for each of those queries and would lose its place in the index list.
        QStringList primary, other;
        rows = c.ExecuteMetaData(QStringLiteral("GetIndexes ") + qualified);
        for (rows->First(); !rows->Eof(); rows->Next())
            (rows->Fields(5)->AsBoolean() ? primary : other) << rows->Fields(3)->AsString();
        for (bool isPrimary : {true, false}) {
            for (const QString& index : isPrimary ? primary : other) {
                // The two-argument arg() fills both places in one pass, so a "%2" inside the table
                // name is not replaced.
                rows =
                    c.ExecuteMetaData(QStringLiteral("GetIndexColumns %1 %2").arg(qualified, p.QuoteIdentifier(index)));
                for (rows->First(); !rows->Eof(); rows->Next()) {
                    // Throws if the index names a column that was not read above, which ends the
                    // whole load through the catch block.
                    IPtr<IColumnInfo> column = model->FindColumn(rows->Fields(4)->AsString());
                    if (isPrimary) column->SetIsPrimaryKey(true);
                    column->SetIsIndex(true);
                    column->SetIndexName(index);
                }
            }
        }
    } catch (...) {
        // Accepted on the failure path as well, so the columns read so far are not left as pending
        // changes in either case.
        model->MetaDataTable()->AcceptChanges();
        throw;
    }
    model->MetaDataTable()->AcceptChanges();
    return result;
}

} // namespace TableCreator
