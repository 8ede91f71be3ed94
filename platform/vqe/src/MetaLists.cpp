/*
 * Answers catalogue questions about a database as small result sets, and changes tables and
 * indexes, both through the TVqeBackend that an open TDatabase holds. A list function gets an
 * empty result from make, whose columns come from VqeListLayout, and pushes rows whose values must
 * stand in that layout's order. The lists of table, index and field types need no database and are
 * filled from fixed data, part of it the two PhysType tables. Those tables also serve the field
 * list, which turns a column back into a physical type name, and DbiCreateTable, which checks a
 * description against them before the backend sees it. Errors leave as EDBEngineError.
 */
#include "vqe/MetaLists.h"

#include "vqe/DBTables.h"
#include "vqe/Errors.h"
#include "vqe/Session.h"

#include <QRegularExpression>

namespace {

// One physical field type and its limits. Units1 bounds a column's Size and Units2 its Scale; a
// range whose maximum is not above its minimum leaves no choice, and DbiCreateTable then takes the
// maximum whatever was asked. MinMax covers default values as well as bounds.
struct PhysType {
    const char* Name;
    TFieldType Logical;
    int MinUnits1, MaxUnits1, MinUnits2, MaxUnits2;
    bool OnePerTable;
    bool CanIndex;
    bool MinMax;
};

// The physical field types of the standard database's two table types.
const QList<PhysType>& paradoxTypes()
{
    // The order counts: physicalName takes the first entry whose name or logical type fits, and
    // falls back to the first entry for a column with no type name. The list is static because
    // DbiCreateTable keeps pointers to its entries.
    static const QList<PhysType> t = {
        {"ALPHA", ftString, 1, 255, 0, 0, false, true, true},
        {"NUMBER", ftFloat, 1, 1, 0, 0, false, true, true},
        {"MONEY", ftCurrency, 1, 1, 0, 0, false, true, true},
        {"SHORT", ftSmallint, 1, 1, 0, 0, false, true, true},
        {"LONG", ftInteger, 1, 1, 0, 0, false, true, true},
        {"AUTOINC", ftAutoInc, 1, 1, 0, 0, true, true, false},
        {"BCD", ftBCD, 1, 32, 0, 32, false, true, true},
        {"DATE", ftDate, 1, 1, 0, 0, false, true, true},
        {"TIME", ftTime, 1, 1, 0, 0, false, true, true},
        {"TIMESTAMP", ftDateTime, 1, 1, 0, 0, false, true, true},
        {"LOGICAL", ftBoolean, 1, 1, 0, 0, false, true, false},
        {"MEMO", ftMemo, 1, 240, 0, 0, false, false, false},
        {"BLOB", ftBlob, 1, 240, 0, 0, false, false, false},
        {"GRAPHIC", ftGraphic, 1, 240, 0, 0, false, false, false},
        {"BYTES", ftBytes, 1, 255, 0, 0, false, false, false},
    };
    return t;
}

// This table has no small or long integer type, so physicalName reports an integer column that has
// no matching declared name as NUMERIC, the ftBCD entry.
const QList<PhysType>& dbaseTypes()
{
    // NUMERIC and FLOAT have a real second range, 0 to 15, so a scale of 0 is a valid choice for
    // them and is kept as it is.
    static const QList<PhysType> t = {
        {"CHARACTER", ftString, 1, 254, 0, 0, false, true, true}, {"NUMERIC", ftBCD, 1, 20, 0, 15, false, true, true},
        {"FLOAT", ftFloat, 1, 20, 0, 15, false, true, true},      {"DATE", ftDate, 1, 1, 0, 0, false, true, true},
        {"LOGICAL", ftBoolean, 1, 1, 0, 0, false, false, false},  {"MEMO", ftMemo, 1, 1, 0, 0, false, false, false},
        {"BINARY", ftBlob, 1, 1, 0, 0, false, false, false},      {"AUTOINC", ftAutoInc, 1, 1, 0, 0, true, true, false},
    };
    return t;
}

// DBASE counts as standard too, so a caller that treats dBASE differently has to ask isDbase as
// well.
bool isStandard(const QString& driver)
{
    return driver.compare(u"STANDARD", Qt::CaseInsensitive) == 0 || driver.compare(u"PARADOX", Qt::CaseInsensitive) == 0
           || driver.compare(u"DBASE", Qt::CaseInsensitive) == 0;
}

// Takes a driver name or a table type, since both use the same word for dBASE.
bool isDbase(const QString& driverOrType) { return driverOrType.compare(u"DBASE", Qt::CaseInsensitive) == 0; }

// Starts a result with the list's columns and no rows. HasRows is set even so, which lets a list
// that finds nothing still come back as a row set with its fields.
TVqeResult make(TVqeList list)
{
    TVqeResult r;
    r.HasRows = true;
    for (const TVqeListField& f : VqeListLayout(list)) r.Fields.emplace_back(f.Name, f.Type, f.Size);
    return r;
}

// The common entry check of the functions that need a database: a null pointer and a database
// without a handle both end in CannotOpen. The backend returned still belongs to the database, so
// callers must not delete it.
TVqeBackend* open(TDatabase* db)
{
    if (!db || !db->Handle()) throw EDBEngineError(VqeErr::CannotOpen, QStringLiteral("The database is not open"));
    return db->Handle();
}

// Compares without regard to case, and an empty wildcard accepts every name.
bool matches(const QString& name, const QString& wildcard)
{
    if (wildcard.isEmpty()) return true;
    // The pattern is built unanchored, so a hit inside the name is possible and the length test
    // below has to demand the whole name. "cust*" captures all 8 characters of "CUSTOMER" and
    // matches; "cust" captures 4 of 8 and does not.
    const QRegularExpression re(
        QRegularExpression::wildcardToRegularExpression(wildcard, QRegularExpression::UnanchoredWildcardConversion),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch() && re.match(name).capturedLength() == name.size();
}

// The physical type name of a column as the table's type calls it.
QString physicalName(const TVqeColumn& c, const QString& tableType)
{
    // A type other than dBASE, including an empty one, is read against the Paradox names.
    const QList<PhysType>& types = isDbase(tableType) ? dbaseTypes() : paradoxTypes();
    // A declared type with units ("CHARACTER(20)") is its name.
    const QString declared = c.TypeName.section(QLatin1Char('('), 0, 0).trimmed();
    // The declared name goes first because it is more exact than the logical type. "NUMERIC(10,2)"
    // is cut to "NUMERIC" and found in the dBASE list directly.
    for (const PhysType& t : types)
        if (declared.compare(QLatin1String(t.Name), Qt::CaseInsensitive) == 0) return QLatin1String(t.Name);
    // Reached when the declared name is not in the list. "CHAR(20)" with logical type ftString
    // becomes ALPHA for a Paradox table and CHARACTER for a dBASE one.
    for (const PhysType& t : types)
        if (t.Logical == c.Type) return QLatin1String(t.Name);
    // Whole numbers a table type has no integer type for are its numbers
    // with a fixed number of places (dBASE's NUMERIC).
    if (c.Type == ftSmallint || c.Type == ftInteger || c.Type == ftLargeint || c.Type == ftWord)
        for (const PhysType& t : types)
            if (t.Logical == ftBCD) return QLatin1String(t.Name);
    // Nothing fitted, so the column's own type name is shown in capitals, with its units if it has
    // them.
    return c.TypeName.isEmpty() ? QString::fromLatin1(types.first().Name) : c.TypeName.toUpper();
}

// Turns column names into field numbers counted from 1, joined by semicolons in the order of the
// first list. For a table with A, B and C, the columns C and A give "3;1". A name that the table
// lacks adds nothing.
QString numbers(const QStringList& columns, const QList<TVqeColumn>& all)
{
    QStringList out;
    for (const QString& c : columns)
        for (int i = 0; i < all.size(); ++i)
            if (all[i].Name.compare(c, Qt::CaseInsensitive) == 0) out << QString::number(i + 1);
    return out.join(QLatin1Char(';'));
}

} // namespace

// The column layout of one list. The functions that fill rows rely on it by position, so a column
// inserted or moved here needs the same change in the matching push_back.
const QList<TVqeListField>& VqeListLayout(TVqeList list)
{
    // The list's numeric value is the index into this array, so the entries must stay in the order
    // of TVqeList's values.
    static const QList<TVqeListField> layouts[] = {
        // Databases
        {{"NAME", ftString, 32}, {"PHYNAME", ftString, 260}, {"DBTYPE", ftString, 32}, {"DESCRIPTION", ftString, 128}},
        // Tables
        {{"NAME", ftString, 260},
         {"FILENAME", ftString, 260},
         {"EXTENSION", ftString, 4},
         {"TYPE", ftString, 32},
         {"VIEW", ftBoolean, 0},
         {"SYSTEM", ftBoolean, 0},
         {"FIELDS", ftInteger, 0},
         {"INDEXES", ftInteger, 0}},
        // StoredProcs
        {{"NAME", ftString, 260}, {"OVERLOADS", ftInteger, 0}},
        // TableTypes
        {{"NAME", ftString, 32},
         {"DESCRIPTION", ftString, 128},
         {"FILEEXT", ftString, 4},
         {"CANCREATE", ftBoolean, 0},
         {"CANRESTRUCTURE", ftBoolean, 0},
         {"VALCHECKS", ftBoolean, 0},
         {"SECURITY", ftBoolean, 0},
         {"REFINTEGRITY", ftBoolean, 0},
         {"PRIMARYKEY", ftBoolean, 0},
         {"INDEXING", ftBoolean, 0},
         {"MAXFIELDS", ftInteger, 0}},
        // IndexTypes
        {{"NAME", ftString, 32},
         {"DESCRIPTION", ftString, 128},
         {"PRIMARY", ftBoolean, 0},
         {"UNIQUE", ftBoolean, 0},
         {"DESCENDING", ftBoolean, 0},
         {"FLDDESCENDING", ftBoolean, 0},
         {"CASEINSENSITIVE", ftBoolean, 0},
         {"MAINTAINED", ftBoolean, 0},
         {"SUBSET", ftBoolean, 0},
         {"EXPRESSION", ftBoolean, 0},
         {"COMPOSITE", ftBoolean, 0}},
        // FieldTypes
        {{"NAME", ftString, 32},
         {"PHYSICALTYPE", ftString, 32},
         {"LOGICALTYPE", ftInteger, 0},
         {"MINUNITS1", ftInteger, 0},
         {"MAXUNITS1", ftInteger, 0},
         {"MINUNITS2", ftInteger, 0},
         {"MAXUNITS2", ftInteger, 0},
         {"CANCREATE", ftBoolean, 0},
         {"ONEPERTABLE", ftBoolean, 0},
         {"CANINDEX", ftBoolean, 0},
         {"REQUIRED", ftBoolean, 0},
         {"MINMAX", ftBoolean, 0},
         {"DEFAULT", ftBoolean, 0}},
        // Fields
        {{"FIELDNUM", ftInteger, 0},
         {"NAME", ftString, 32},
         {"TYPE", ftString, 32},
         {"LOGICALTYPE", ftInteger, 0},
         {"UNITS1", ftInteger, 0},
         {"UNITS2", ftInteger, 0},
         {"REQUIRED", ftBoolean, 0}},
        // Indexes
        {{"NAME", ftString, 32},
         {"TAGNAME", ftString, 32},
         {"PRIMARY", ftBoolean, 0},
         {"UNIQUE", ftBoolean, 0},
         {"DESCENDING", ftBoolean, 0},
         {"CASEINSENSITIVE", ftBoolean, 0},
         {"FIELDS", ftString, 128},
         {"FLDDESC", ftString, 128},
         {"EXPRESSION", ftString, 220},
         {"CONDITION", ftString, 220}},
        // ValChecks
        {{"FIELDNUM", ftInteger, 0},
         {"REQUIRED", ftBoolean, 0},
         {"MINVALUE", ftString, 128},
         {"MAXVALUE", ftString, 128},
         {"DEFAULT", ftString, 128}},
        // RefIntegrity
        {{"NAME", ftString, 32},
         {"OTHERTABLE", ftString, 260},
         {"FIELDS", ftString, 128},
         {"OTHERFIELDS", ftString, 260}},
        // Security (no password is listed)
        {{"NUMBER", ftInteger, 0}, {"TABLEPRIV", ftInteger, 0}, {"FAMILYPRIV", ftInteger, 0}},
        // Families
        {{"NAME", ftString, 260}, {"ID", ftInteger, 0}, {"TYPE", ftString, 32}, {"FILENAME", ftString, 260}},
        // StoredProcParams
        {{"NUMBER", ftInteger, 0},
         {"NAME", ftString, 32},
         {"PARAMTYPE", ftInteger, 0},
         {"TYPE", ftString, 32},
         {"UNITS1", ftInteger, 0},
         {"UNITS2", ftInteger, 0}},
    };
    // The reference stays valid for the life of the program because the array is static.
    return layouts[int(list)];
}

// One row for each alias name of the session; the description column stays empty.
TVqeResult DbiOpenDatabaseList(TSession& session)
{
    TVqeResult r = make(TVqeList::Databases);
    for (const QString& name : session.GetAliasNames()) {
        QString driver;
        QStringList params;
        session.FindAlias(name, &driver, &params);
        QString phy;
        // The physical name comes from whichever of the three parameters is present, and the last
        // one found wins. The cut is at the first equals sign, so "PATH=/data/a=b" gives
        // "/data/a=b". With none of them the name stays empty.
        for (const QString& p : std::as_const(params))
            if (p.startsWith(u"PATH=") || p.startsWith(u"DATABASE NAME=") || p.startsWith(u"ODBC DSN="))
                phy = p.mid(p.indexOf(QLatin1Char('=')) + 1);
        r.Rows.push_back({name, phy, driver, QString()});
    }
    return r;
}

// The field and index counts cost two more backend calls for each listed table, so they are
// fetched only when extended is set and are null otherwise.
TVqeResult DbiOpenTableList(TDatabase* db, bool extended, bool systemTables, const QString& wildcard)
{
    TVqeBackend* b = open(db);
    TVqeResult r = make(TVqeList::Tables);
    for (const TVqeTableInfo& t : b->Tables(systemTables)) {
        // The extension is joined on for the file name, which is also the name the backend is
        // asked for when counting fields and indexes.
        const QString file = t.Extension.isEmpty() ? t.Name : t.Name + QLatin1Char('.') + t.Extension;
        // Either form may match: for CUSTOMER.DBF both "*.DBF" and "CUSTOMER" select the table.
        // Testing here, before the counts, spares the extra calls for tables that are left out.
        if (!matches(file, wildcard) && !matches(t.Name, wildcard)) continue;
        Variant fields = Variant::null();
        Variant indexes = Variant::null();
        if (extended) {
            fields = Variant(int(b->Columns(file).size()));
            indexes = Variant(int(b->Indexes(file).size()));
        }
        r.Rows.push_back({t.Name, file, t.Extension, t.Type, Variant(t.View), Variant(t.System), fields, indexes});
    }
    return r;
}

// The backend's procedure names are filtered by the wildcard, and each is reported with an
// overload count of 1. The unnamed flag has no effect.
TVqeResult DbiOpenSPList(TDatabase* db, bool, bool systemProcs, const QString& wildcard)
{
    TVqeBackend* b = open(db);
    TVqeResult r = make(TVqeList::StoredProcs);
    for (const QString& p : b->Procedures(systemProcs))
        if (matches(p, wildcard)) r.Rows.push_back({p, Variant(1)});
    return r;
}

// STANDARD gives two rows, PARADOX and DBASE one each, and another driver a single row named after
// itself in capitals with no file extension.
TVqeResult DbiOpenTableTypesList(const QString& driver)
{
    TVqeResult r = make(TVqeList::TableTypes);
    if (isStandard(driver)) {
        // The standard driver offers both; the Paradox and dBASE drivers
        // their own.
        if (!isDbase(driver))
            r.Rows.push_back({QStringLiteral("PARADOX"), QStringLiteral("Paradox"), QStringLiteral("DB"), Variant(true),
                              Variant(false), Variant(true), Variant(true), Variant(true), Variant(true), Variant(true),
                              Variant(255)});
        // Tested apart from the row above, not as its alternative, so that STANDARD passes both
        // tests.
        if (driver.compare(u"PARADOX", Qt::CaseInsensitive) != 0)
            r.Rows.push_back({QStringLiteral("DBASE"), QStringLiteral("dBASE"), QStringLiteral("DBF"), Variant(true),
                              Variant(false), Variant(false), Variant(false), Variant(false), Variant(false),
                              Variant(true), Variant(1024)});
    } else {
        r.Rows.push_back({driver.toUpper(), driver, QString(), Variant(true), Variant(false), Variant(true),
                          Variant(false), Variant(true), Variant(true), Variant(true), Variant(2000)});
    }
    return r;
}

// The rows describe kinds of index a driver offers, not indexes that exist.
TVqeResult DbiOpenIndexTypesList(const QString& driver)
{
    TVqeResult r = make(TVqeList::IndexTypes);
    // Keeps the eleven values of a row in layout order. The parameter desc is the description
    // text, while desc1 is the flag for a descending index.
    auto row = [&](const char* name, const char* desc, bool primary, bool unique, bool desc1, bool fldDesc, bool ci,
                   bool maintained, bool subset, bool expr, bool composite) {
        r.Rows.push_back({QString::fromLatin1(name), QString::fromLatin1(desc), Variant(primary), Variant(unique),
                          Variant(desc1), Variant(fldDesc), Variant(ci), Variant(maintained), Variant(subset),
                          Variant(expr), Variant(composite)});
    };
    // dBASE has to be asked first, because isStandard is true for it as well and would give it the
    // Paradox kinds. STANDARD itself goes to the second branch.
    if (isDbase(driver)) {
        row("DBASE", "Tag of a production index", false, true, true, false, false, true, true, true, true);
    } else if (isStandard(driver)) {
        row("PRIMARY", "Primary index", true, true, false, false, false, true, false, false, true);
        row("SECONDARY", "Secondary index on one column, case-sensitive", false, false, false, false, false, true,
            false, false, false);
        row("COMPOSITE", "Secondary index on several columns", false, true, true, true, true, true, false, false, true);
    } else {
        row("INDEX", "Index", true, true, true, true, false, true, false, false, true);
    }
    return r;
}

// Either argument naming dBASE selects its types; all other combinations get the Paradox ones,
// other drivers included.
TVqeResult DbiOpenFieldTypesList(const QString& driver, const QString& tableType)
{
    TVqeResult r = make(TVqeList::FieldTypes);
    const QList<PhysType>& types = isDbase(tableType) || isDbase(driver) ? dbaseTypes() : paradoxTypes();
    // The type name fills both NAME and PHYSICALTYPE. CANCREATE and REQUIRED are true for all
    // types, and MinMax is given twice because it answers for both MINMAX and DEFAULT.
    for (const PhysType& t : types)
        r.Rows.push_back({QString::fromLatin1(t.Name), QString::fromLatin1(t.Name), Variant(int(t.Logical)),
                          Variant(t.MinUnits1), Variant(t.MaxUnits1), Variant(t.MinUnits2), Variant(t.MaxUnits2),
                          Variant(true), Variant(t.OnePerTable), Variant(t.CanIndex), Variant(true), Variant(t.MinMax),
                          Variant(t.MinMax)});
    return r;
}

// The columns are numbered from 1 in the order the backend gives them, the same numbering that the
// index, check and reference lists use.
TVqeResult DbiOpenFieldList(TDatabase* db, const QString& table, const QString& driver, bool)
{
    TVqeBackend* b = open(db);
    TVqeResult r = make(TVqeList::Fields);
    const QList<TVqeColumn> columns = b->Columns(table);
    // An empty column list is taken to mean that the table does not exist.
    if (columns.isEmpty()) throw EDBEngineError(VqeErr::NoTable, QStringLiteral("Table does not exist: %1").arg(table));
    // A .DBF ending overrides the driver argument, so such a table gets dBASE type names even when
    // the caller passed another driver.
    const QString type = table.endsWith(u".DBF", Qt::CaseInsensitive) ? QStringLiteral("DBASE") : driver;
    for (int i = 0; i < columns.size(); ++i) {
        const TVqeColumn& c = columns[i];
        r.Rows.push_back({Variant(i + 1), c.Name, physicalName(c, type), Variant(int(c.Type)), Variant(c.Size),
                          Variant(c.Scale), Variant(c.Required)});
    }
    return r;
}

// The columns are fetched as well because the FIELDS value holds field numbers, while the
// backend's indexes name their columns.
TVqeResult DbiOpenIndexList(TDatabase* db, const QString& table, const QString&)
{
    TVqeBackend* b = open(db);
    TVqeResult r = make(TVqeList::Indexes);
    const QList<TVqeColumn> columns = b->Columns(table);
    for (const TVqeIndex& i : b->Indexes(table)) {
        QStringList desc;
        bool anyDesc = false;
        // Builds the flag for each column and the one for the whole index together. Flags of false
        // and true give "0;1" in FLDDESC, and DESCENDING is true because one column is descending.
        for (bool d : i.Descending) {
            desc << (d ? QStringLiteral("1") : QStringLiteral("0"));
            anyDesc = anyDesc || d;
        }
        // The primary index is listed with an empty name, whatever the backend calls it. The tag,
        // the expression and the condition stay empty too, and CASEINSENSITIVE is false.
        r.Rows.push_back({i.Primary ? QString() : i.Name, QString(), Variant(i.Primary), Variant(i.Unique),
                          Variant(anyDesc), Variant(false), numbers(i.Columns, columns), desc.join(QLatin1Char(';')),
                          QString(), QString()});
    }
    return r;
}

// Gathers the checks from the column descriptions, so there is at most one row for a column.
TVqeResult DbiOpenVchkList(TDatabase* db, const QString& table, const QString&)
{
    TVqeBackend* b = open(db);
    TVqeResult r = make(TVqeList::ValChecks);
    const QList<TVqeColumn> columns = b->Columns(table);
    for (int i = 0; i < columns.size(); ++i) {
        const TVqeColumn& c = columns[i];
        // A column with no check of any kind is left out. The field number still comes from the
        // column's position, so the numbers can have gaps: checks on the first and third columns
        // give 1 and 3.
        if (!c.Required && c.Default.isEmpty() && c.MinValue.isEmpty() && c.MaxValue.isEmpty()) continue;
        // An absent bound is shown as null instead of empty text.
        const auto text = [](const QString& v) { return v.isEmpty() ? Variant::null() : Variant(v); };
        r.Rows.push_back({Variant(i + 1), Variant(c.Required), text(c.MinValue), text(c.MaxValue),
                          c.Default.isEmpty() ? Variant::null() : Variant(c.Default)});
    }
    return r;
}

// This table's fields are listed by number and the other table's by name, since only this table's
// columns are read. A key from the second column to ID gives "2" and "ID".
TVqeResult DbiOpenRintList(TDatabase* db, const QString& table, const QString&)
{
    TVqeBackend* b = open(db);
    TVqeResult r = make(TVqeList::RefIntegrity);
    const QList<TVqeColumn> columns = b->Columns(table);
    for (const TVqeForeignKey& k : b->ForeignKeys(table))
        r.Rows.push_back({k.Name, k.OtherTable, numbers(k.Columns, columns), k.OtherColumns.join(QLatin1Char(';'))});
    return r;
}

// Returns the layout with no rows; a database that is not open is still refused first.
TVqeResult DbiOpenSecurityList(TDatabase* db, const QString& table, const QString&)
{
    open(db)->Columns(table);
    return make(TVqeList::Security);
}

// A table's family consists of one row, the table itself with the number 0.
TVqeResult DbiOpenFamilyList(TDatabase* db, const QString& table, const QString&)
{
    TVqeBackend* b = open(db);
    if (b->Columns(table).isEmpty())
        throw EDBEngineError(VqeErr::NoTable, QStringLiteral("Table does not exist: %1").arg(table));
    TVqeResult r = make(TVqeList::Families);
    r.Rows.push_back({table, Variant(0), QStringLiteral("TABLE"), table});
    return r;
}

// System procedures are included in the check, so a name that the plain procedure list omits is
// still accepted, in any case. An unknown name raises NoTable; a known one gives the layout
// without rows.
TVqeResult DbiOpenSPParamList(TDatabase* db, const QString& procedure, bool, int)
{
    TVqeBackend* b = open(db);
    if (!b->Procedures(true).contains(procedure, Qt::CaseInsensitive))
        throw EDBEngineError(VqeErr::NoTable, QStringLiteral("Procedure does not exist: %1").arg(procedure));
    return make(TVqeList::StoredProcParams);
}

// The unnamed argument is not used; the index description goes to the backend as it is.
void DbiAddIndex(TDatabase* db, const QString& table, const QString&, const TVqeIndexDesc& index)
{
    open(db)->AddIndex(table, index);
}

void DbiDeleteIndex(TDatabase* db, const QString& table, const QString& name, const QString& tagName)
{
    // A dBASE index's tag names it; its name is the table's.
    open(db)->DeleteIndex(table, tagName.isEmpty() ? name : tagName);
}

// Checks the whole description and works on a copy, so the caller's table stays unchanged and a
// description that fails a check here never reaches the backend. Columns go first, because the
// validity checks and references that follow refer to them by number.
void DbiCreateTable(TDatabase* db, const TVqeTableDesc& table)
{
    TVqeBackend* b = open(db);
    if (!isStandard(table.Type))
        throw EDBEngineError(VqeErr::NotSupported, QStringLiteral("Cannot create a table of type %1").arg(table.Type));
    if (table.Columns.isEmpty())
        throw EDBEngineError(VqeErr::InvalidParam, QStringLiteral("The table %1 has no fields").arg(table.Name));
    const bool dbase = isDbase(table.Type);
    const QList<PhysType>& types = dbase ? dbaseTypes() : paradoxTypes();
    TVqeTableDesc out = table;
    // STANDARD is accepted as a type and becomes PARADOX, so the backend is given one of two exact
    // spellings.
    out.Type = dbase ? QStringLiteral("DBASE") : QStringLiteral("PARADOX");
    QStringList onePerTable;
    // Runs parallel to out.Columns, so that a field number less 1 finds both the column and its
    // type. The checks below need it because TypeName has been rewritten by then.
    QList<const PhysType*> physical;
    for (TVqeColumn& c : out.Columns) {
        // The name must be a bare physical type name in any case, such as "alpha"; "ALPHA(20)" is
        // refused, as units belong in Size and Scale.
        const PhysType* type = nullptr;
        for (const PhysType& t : types)
            if (c.TypeName.compare(QLatin1String(t.Name), Qt::CaseInsensitive) == 0) type = &t;
        if (!type)
            throw EDBEngineError(
                VqeErr::InvalidParam,
                QStringLiteral("%1 is not a field type of %2 tables (field %3)").arg(c.TypeName, out.Type, c.Name));
        physical << type;
        const QString name = QLatin1String(type->Name);
        // Of the types in the two tables this concerns AUTOINC: a second such field is an error.
        if (type->OnePerTable) {
            if (onePerTable.contains(name))
                throw EDBEngineError(VqeErr::InvalidParam,
                                     QStringLiteral("There may only be 1 %1 field in %2").arg(name, table.Name));
            onePerTable << name;
        }
        // Settles one unit against its range. A DATE has the range 1 to 1 and gets 1 whatever was
        // asked; an ALPHA size of 0 becomes 255 and a size of 300 throws.
        const auto units = [&](int value, int min, int max, const char* which) {
            if (max <= min) return max;
            // 0 asks for the largest where the range has no 0.
            if (value == 0 && min > 0) return max;
            if (value < min || value > max)
                throw EDBEngineError(VqeErr::InvalidParam, QStringLiteral("The %1 of field %2 must be from %3 to %4")
                                                               .arg(QLatin1String(which), c.Name)
                                                               .arg(min)
                                                               .arg(max));
            return value;
        };
        // Both units must be settled before the type text is built from them. ALPHA with 20 gives
        // CHAR(20), NUMERIC with 10 and 2 gives NUMERIC(10,2), and a type without ranges, such as
        // DATE, keeps its bare name.
        c.Size = units(c.Size, type->MinUnits1, type->MaxUnits1, "size");
        c.Scale = units(c.Scale, type->MinUnits2, type->MaxUnits2, "scale");
        // The declared type: one whose column affinity keeps the values as
        // they are written (text stays text) and that the field list reads
        // back as the same physical type.
        if (name == u"ALPHA") c.TypeName = QStringLiteral("CHAR(%1)").arg(c.Size);
        else if (name == u"MEMO") c.TypeName = QStringLiteral("TEXT");
        else if (type->MaxUnits2 > type->MinUnits2)
            c.TypeName = QStringLiteral("%1(%2,%3)").arg(name).arg(c.Size).arg(c.Scale);
        else if (type->MaxUnits1 > type->MinUnits1) c.TypeName = QStringLiteral("%1(%2)").arg(name).arg(c.Size);
        else c.TypeName = name;
    }
    // Validity checks: one per field, bounds and defaults only where the
    // field's type takes them, numeric fields with numbers.
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d+(\\.\\d+)?$"));
    QList<int> checked;
    for (const TVqeValCheckDesc& v : table.ValChecks) {
        // Field numbers count from 1 and are tested before they are used as an index.
        if (v.FieldNum < 1 || v.FieldNum > out.Columns.size())
            throw EDBEngineError(VqeErr::InvalidParam,
                                 QStringLiteral("A validity check of %1 names field %2, which it lacks")
                                     .arg(table.Name)
                                     .arg(v.FieldNum));
        TVqeColumn& c = out.Columns[v.FieldNum - 1];
        if (checked.contains(v.FieldNum))
            throw EDBEngineError(
                VqeErr::InvalidParam,
                QStringLiteral("There may only be 1 validity check for field %1 in %2").arg(c.Name, table.Name));
        checked << v.FieldNum;
        const PhysType* type = physical[v.FieldNum - 1];
        // A check can make a field required but cannot lift a requirement the column already has.
        c.Required = c.Required || v.Required;
        const bool numeric = (type->Logical == ftFloat || type->Logical == ftCurrency || type->Logical == ftSmallint
                              || type->Logical == ftInteger || type->Logical == ftBCD);
        // Returns empty text for a value not given, otherwise the text unchanged once it is
        // accepted. For numeric fields "-12.50" passes, while "1e3" and ".5" do not; other types
        // that take bounds need only some text.
        const auto value = [&](bool given, const QString& text, const char* which) {
            if (!given) return QString();
            if (!type->MinMax)
                throw EDBEngineError(VqeErr::InvalidParam,
                                     QStringLiteral("Field %1 of type %2 cannot have a %3")
                                         .arg(c.Name, QLatin1String(type->Name), QLatin1String(which)));
            if (text.isEmpty() || (numeric && !number.match(text).hasMatch()))
                throw EDBEngineError(
                    VqeErr::InvalidParam,
                    QStringLiteral("\"%1\" is not a %2 for field %3").arg(text, QLatin1String(which), c.Name));
            return text;
        };
        c.MinValue = value(v.HasMinValue, v.MinValue, "minimum");
        c.MaxValue = value(v.HasMaxValue, v.MaxValue, "maximum");
        // Bounds are assigned either way, so one that is not given becomes empty, whereas a
        // default already on the column survives unless the check brings its own.
        if (v.HasDefault) c.Default = value(true, v.Default, "default");
        // Compared as numbers, since as text "9" would stand above "10". Equal bounds are allowed.
        if (numeric && !c.MinValue.isEmpty() && !c.MaxValue.isEmpty() && c.MinValue.toDouble() > c.MaxValue.toDouble())
            throw EDBEngineError(VqeErr::InvalidParam,
                                 QStringLiteral("The minimum of field %1 is above its maximum").arg(c.Name));
    }
    // References: fields of the table, each once, as many as the other
    // table's fields they name; the backend checks the other table.
    for (const TVqeRefDesc& r : table.References) {
        // The two lists are paired by position, so they must be of equal length and not empty.
        if (r.Fields.isEmpty() || r.Fields.size() != r.OtherFields.size())
            throw EDBEngineError(VqeErr::InvalidParam,
                                 QStringLiteral("The reference %1 of %2 needs as many fields as it names of %3")
                                     .arg(r.Name, table.Name, r.OtherTable));
        // indexOf finds the first place of a number, so a repeat shows itself at its later place:
        // in 2, 3, 2 the last one has i at 2 and indexOf at 0.
        for (int i = 0; i < r.Fields.size(); ++i)
            if (r.Fields[i] < 1 || r.Fields[i] > out.Columns.size() || r.Fields.indexOf(r.Fields[i]) != i)
                throw EDBEngineError(
                    VqeErr::InvalidParam,
                    QStringLiteral("The reference %1 of %2 names field %3, which it lacks or names twice")
                        .arg(r.Name, table.Name)
                        .arg(r.Fields[i]));
    }
    // The copy goes to the backend, with resolved types, units and checks; its references are
    // those of the caller's description.
    b->CreateTable(out);
}

void DbiRenameTable(TDatabase* db, const QString& table, const QString&, const QString& newName)
{
    open(db)->RenameTable(table, newName);
}

void DbiDeleteTable(TDatabase* db, const QString& table, const QString&) { open(db)->DeleteTable(table); }
