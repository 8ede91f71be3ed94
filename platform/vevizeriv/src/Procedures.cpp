/*
 * Reads parameter lists of stored procedures from the MariaDB and Firebird catalogs and runs calls
 * whose output values end up in the caller's TParams. The catalog readers bring the procedure name
 * to its stored form, bind it to a query and map the type of each row to a field type. The call
 * functions expect a name already quoted for SQL and send everything through the Backend they are
 * given. The MySQL call sets session variables, calls and then selects them, so these steps have
 * to run in that order on one connection. The Firebird call needs a single statement.
 */
#include "Procedures.h"

#include <QSqlDriver>
#include <QSqlField>

namespace vevizeriv {

QVariant toQVariant(const TParam& p);

namespace {

// An in/out parameter counts both as output here and as input in isInput. A parameter of unknown
// direction counts as input only.
bool isOutput(const TParam& p)
{
    return p.ParamType == ptOutput || p.ParamType == ptInputOutput || p.ParamType == ptResult;
}

bool isInput(const TParam& p) { return p.ParamType != ptOutput && p.ParamType != ptResult; }

// The name as the catalog stores it: an already quoted name unquoted.
QString catalogName(TVEVizerivDialect d, const QString& name)
{
    // Firebird folds unquoted names to upper case, so orders is looked up as ORDERS. In a quoted
    // name the outer quotes go and a doubled closing quote becomes a single one: "my""proc" gives
    // my"proc, with its case kept.
    if (!IsQuotedIdentifier(d, name)) return d == TVEVizerivDialect::Firebird ? name.toUpper() : name;
    const TDatabaseMetaData m = DialectMetaData(d);
    QString body = name.mid(1, name.size() - 2);
    body.replace(QString(2, m.QuoteEnd), QString(m.QuoteEnd));
    return body;
}

QueryRows rowsOf(Backend& b, const QString& sql, const QStringList& binds)
{
    TParams params;
    for (const QString& v : binds) params.CreateParam(ftString, QString(), ptInput)->SetAsString(v);
    QueryRows rows;
    b.execute(sql, &params, &rows);
    return rows;
}

// Null and empty both read as 0, so a catalog column that does not apply to a type needs no test
// of its own.
int toInt(const Variant& v) { return v.isNull() || v.isEmpty() ? 0 : int(v.toInt64()); }

TFieldType mysqlType(const QString& dataType)
{
    static const QHash<QString, TFieldType> types = {
        {"tinyint", ftSmallint},  {"smallint", ftSmallint},   {"mediumint", ftInteger}, {"int", ftInteger},
        {"integer", ftInteger},   {"bigint", ftLargeint},     {"decimal", ftFMTBcd},    {"numeric", ftFMTBcd},
        {"float", ftSingle},      {"double", ftFloat},        {"real", ftFloat},        {"bit", ftBoolean},
        {"char", ftFixedChar},    {"varchar", ftString},      {"tinytext", ftMemo},     {"text", ftMemo},
        {"mediumtext", ftMemo},   {"longtext", ftMemo},       {"date", ftDate},         {"time", ftTime},
        {"datetime", ftDateTime}, {"timestamp", ftTimeStamp}, {"binary", ftBytes},      {"varbinary", ftVarBytes},
        {"blob", ftBlob},         {"tinyblob", ftBlob},       {"mediumblob", ftBlob},   {"longblob", ftBlob},
        {"json", ftJson},
    };
    // The lookup ignores case, and a type that is not in the table gives ftUnknown instead of an
    // error.
    return types.value(dataType.toLower(), ftUnknown);
}

TFieldType firebirdType(int type, int subType, int scale)
{
    // Firebird stores exact decimals as scaled integers and marks them by a negative scale. Type 8
    // with scale -2 is therefore a decimal, ftBCD, and with scale 0 a plain ftInteger.
    switch (type) {
    case 7: return scale < 0 ? ftBCD : ftSmallint;
    case 8: return scale < 0 ? ftBCD : ftInteger;
    case 16: return scale < 0 ? ftFMTBcd : ftLargeint;
    case 10: return ftSingle;
    case 27: return ftFloat;
    case 12: return ftDate;
    case 13: return ftTime;
    case 35: return ftTimeStamp;
    case 14: return ftFixedChar;
    case 37: return ftString;
    case 23: return ftBoolean;
    case 261: return subType == 1 ? ftMemo : ftBlob;
    default: return ftUnknown;
    }
}

} // namespace

std::vector<ProcedureParam> mysqlProcedureParams(Backend& b, const QString& name, const QString& schema)
{
    const QueryRows rows =
        rowsOf(b,
               QStringLiteral("SELECT PARAMETER_NAME, PARAMETER_MODE, DATA_TYPE, NUMERIC_PRECISION, "
                              "COALESCE(NUMERIC_SCALE, 0), CHARACTER_MAXIMUM_LENGTH FROM information_schema.PARAMETERS "
                              "WHERE SPECIFIC_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) AND SPECIFIC_NAME = ? "
                              "AND ROUTINE_TYPE = 'PROCEDURE' AND ORDINAL_POSITION > 0 ORDER BY ORDINAL_POSITION"),
               {catalogName(TVEVizerivDialect::MySQL, schema), catalogName(TVEVizerivDialect::MySQL, name)});
    std::vector<ProcedureParam> params;
    for (const auto& r : rows.rows) {
        ProcedureParam p;
        p.name = r[0].toString();
        const QString mode = r[1].toString().toUpper();
        p.type = mode == QLatin1String("OUT") ? ptOutput : mode == QLatin1String("INOUT") ? ptInputOutput : ptInput;
        p.dataType = mysqlType(r[2].toString());
        // Numeric types have a numeric precision, and the others fall back to their character
        // length. DECIMAL(10,2) gives 10, VARCHAR(40) gives 40, and a type with neither gives 0.
        p.precision = r[3].isNull() ? toInt(r[5]) : toInt(r[3]);
        p.scale = toInt(r[4]);
        params.push_back(p);
    }
    return params;
}

std::vector<ProcedureParam> firebirdProcedureParams(Backend& b, const QString& name)
{
    const QueryRows rows = rowsOf(
        b,
        QStringLiteral("SELECT p.RDB$PARAMETER_NAME, p.RDB$PARAMETER_TYPE, f.RDB$FIELD_TYPE, "
                       "COALESCE(f.RDB$FIELD_SUB_TYPE, 0), COALESCE(f.RDB$FIELD_PRECISION, 0), "
                       "COALESCE(f.RDB$FIELD_SCALE, 0), COALESCE(f.RDB$CHARACTER_LENGTH, 0) "
                       "FROM RDB$PROCEDURE_PARAMETERS p JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
                       "WHERE p.RDB$PROCEDURE_NAME = ? ORDER BY p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER"),
        {catalogName(TVEVizerivDialect::Firebird, name)});
    std::vector<ProcedureParam> params;
    for (const auto& r : rows.rows) {
        ProcedureParam p;
        p.name = r[0].toString().trimmed();
        p.type = toInt(r[1]) == 1 ? ptOutput : ptInput;
        // The catalog's scale is negative and the parameter's positive: -2 is kept as 2.
        // firebirdType tests the catalog's sign, so the value is turned back for it on the next
        // line.
        p.scale = -toInt(r[5]);
        p.dataType = firebirdType(toInt(r[2]), toInt(r[3]), -p.scale);
        p.precision = toInt(r[4]) ? toInt(r[4]) : toInt(r[6]);
        params.push_back(p);
    }
    return params;
}

int mysqlCall(Backend& b, QSqlDatabase db, const QString& qualified, TParams* params, QueryRows* rows)
{
    const int n = params ? params->Count() : 0;
    // The field takes the value's own type, from which the driver decides about quotes and
    // escapes. A null value is written as NULL.
    const auto literal = [&db](const TParam& p) {
        const QVariant v = toQVariant(p);
        QSqlField f(QString(), v.metaType());
        f.setValue(v);
        return db.driver()->formatValue(f);
    };
    // MariaDB's prepared CALL gives no rows through Qt's driver: the
    // arguments go in as literals the driver formats (and escapes).
    QStringList args;
    QStringList outs;
    for (int i = 0; i < n; ++i) {
        const TParam& p = *params->Items(i);
        if (p.ParamType == ptResult) continue;
        if (!isOutput(p)) {
            args << literal(p);
            continue;
        }
        // Each variable is numbered by the parameter's position, so an input followed by two
        // outputs gives CALL p('x',@kx_out1,@kx_out2). Session variables outlive a statement, and
        // setting a plain output to NULL clears what an earlier call left in it.
        const QString var = QStringLiteral("@kx_out%1").arg(i);
        b.execute(
            QStringLiteral("SET %1 = %2").arg(var, p.ParamType == ptInputOutput ? literal(p) : QStringLiteral("NULL")),
            nullptr, nullptr);
        args << var;
        outs << var;
    }
    const int touched = b.execute(QStringLiteral("CALL %1(%2)").arg(qualified, args.join(u',')), nullptr, rows);
    if (outs.isEmpty()) return touched;
    QueryRows values;
    b.execute(QStringLiteral("SELECT ") + outs.join(u','), nullptr, &values);
    int next = 0;
    // `next` counts outputs by the same test that filled `outs`, which keeps each selected column
    // with its parameter.
    for (int i = 0; i < n; ++i) {
        TParam& p = *params->Items(i);
        if (p.ParamType == ptResult || !isOutput(p)) continue;
        if (!values.rows.empty()) p.SetValue(values.rows.front()[std::size_t(next)]);
        ++next;
    }
    return touched;
}

int firebirdCall(Backend& b, const QString& qualified, TParams* params, QueryRows* rows)
{
    // Only the inputs are bound; the outputs come back as the row.
    TParams inputs;
    QStringList marks;
    for (int i = 0; params && i < params->Count(); ++i) {
        const TParam& p = *params->Items(i);
        if (!isInput(p)) continue;
        TParam* in = inputs.CreateParam(p.DataType, p.Name(), ptInput);
        in->SetValue(p.Value());
        marks << QStringLiteral("?");
    }
    // With rows wanted, the outputs are the columns of the result and the output parameters stay
    // untouched. A procedure without inputs is selected from without parentheses.
    if (rows)
        return b.execute(QStringLiteral("SELECT * FROM %1%2")
                             .arg(qualified, marks.isEmpty() ? QString() : u'(' + marks.join(u',') + u')'),
                         &inputs, rows);
    QueryRows out;
    const int touched =
        b.execute(QStringLiteral("EXECUTE PROCEDURE %1 %2").arg(qualified, marks.join(u',')), &inputs, &out);
    if (out.rows.empty() || !params) return touched;
    const std::vector<Variant>& row = out.rows.front();
    std::size_t next = 0;
    // Columns are dealt out to the output parameters in order. If the row is shorter than their
    // number, the remaining parameters keep their old values.
    for (int i = 0; i < params->Count() && next < row.size(); ++i) {
        TParam& p = *params->Items(i);
        if (isOutput(p)) p.SetValue(row[next++]);
    }
    return touched;
}

} // namespace vevizeriv
