// The RezaVeza driver: server methods over the remote-method client.
//
// Connection parameters: "HostName", "Port", "DSAuthenticationUser",
// "DSAuthenticationPassword" (sent in the greeting, which the server
// checks) and "ServerConnection": the name of a server method whose result
// is a connection to the server's database ("TVEVizerivConnection").  With
// it the tables, fields and indexes are the server database's, and
// statements run there (through the connection's methods
// "TVEVizerivConnection.GetTableNames", "GetFieldNames", "GetIndexNames"
// and "Execute").  Server methods are listed by "DSAdmin.GetServerMethods".
// A data set travels as the JSON object {"fields": [names], "rows": [[values]]}.
#include "Backend.h"

#include "data/ClientDataSet.h"
#include "rezaveza/Client.h"
#include "vevizeriv/Errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vevizeriv {
namespace {

using rezaveza::TRUDDataType;
using rezaveza::TRUDParameterDirection;

// A value that is not an array gives an empty list, and an element that is not a string gives an
// empty string.
QStringList stringList(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& e : v.toArray()) out << e.toString();
    return out;
}

// JSON has one number type, so whole numbers are turned back into integers: 3.0 becomes the
// integer 3, while 2.5 stays a double. The limit of 9e15 lies just under 2^53, up to which a
// double holds each integer exactly. Nested arrays and objects are kept as compact JSON text.
Variant fromJson(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool: return Variant(v.toBool());
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (d == double(qint64(d)) && d > -9e15 && d < 9e15) return Variant(static_cast<long long>(d));
        return Variant(d);
    }
    case QJsonValue::String: return Variant(v.toString());
    case QJsonValue::Null:
    case QJsonValue::Undefined: return Variant::null();
    default: {
        const QJsonDocument doc = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
        return Variant(QString::fromUtf8(doc.toJson(QJsonDocument::Compact)));
    }
    }
}

// A JSON data set as rows; false when the value is not one.
bool readDataSet(const QJsonValue& value, QueryRows& rows)
{
    // Both members are checked before anything is added, so a false result leaves the caller's
    // rows untouched. call relies on that when it tries a result as a data set and then falls back
    // to a plain value.
    const QJsonObject o = value.toObject();
    if (!o.value(QStringLiteral("fields")).isArray() || !o.value(QStringLiteral("rows")).isArray()) return false;
    const QJsonArray fields = o.value(QStringLiteral("fields")).toArray();
    const QJsonArray data = o.value(QStringLiteral("rows")).toArray();
    // The first value in a column that is not null decides its type. With the rows [null, "a"] and
    // [1, "b"], the first column becomes ftFloat and the second ftWideString. A column with
    // nothing but nulls ends up as ftWideString below.
    std::vector<TFieldType> types(std::size_t(fields.size()), ftUnknown);
    for (const QJsonValue& r : data) {
        const QJsonArray row = r.toArray();
        for (qsizetype i = 0; i < fields.size() && i < row.size(); ++i) {
            TFieldType& t = types[std::size_t(i)];
            if (t != ftUnknown || row[i].isNull()) continue;
            t = row[i].isBool() ? ftBoolean : row[i].isDouble() ? ftFloat : ftWideString;
        }
    }
    for (qsizetype i = 0; i < fields.size(); ++i)
        rows.fields.push_back(TFieldDef{fields[i].toString(),
                                        types[std::size_t(i)] == ftUnknown ? ftWideString : types[std::size_t(i)], 0});
    for (const QJsonValue& r : data) {
        const QJsonArray row = r.toArray();
        std::vector<Variant> values;
        // The field list sets the width: a short row is filled up with nulls, and surplus values
        // are ignored.
        for (qsizetype i = 0; i < fields.size(); ++i)
            values.push_back(i < row.size() ? fromJson(row[i]) : Variant::null());
        rows.rows.push_back(std::move(values));
    }
    return true;
}

// Works in two modes, chosen by serverConnection_. When it is empty, only server methods are of
// use: the table, field and index lists are empty and execute throws. Otherwise those requests
// become calls to methods on the server. Internal requests go through callMethod, which wraps call
// and picks up the JSON result from lastResult_.
class RezaVezaBackend : public Backend {
public:
    void open(const TStringList& params) override
    {
        // Ends a connection left from an earlier open before the new parameters are read.
        close();
        TRUDProperties props;
        for (int i = 0; i < params.Count(); ++i) {
            const QString name = params.Names(i).trimmed();
            // DriverName only selects this backend, so it is not passed on as a connection
            // property; entries without a name are skipped too.
            if (name.isEmpty() || name.compare(QLatin1String("DriverName"), Qt::CaseInsensitive) == 0) continue;
            props.Add(name, params.ValueFromIndex(i).trimmed());
        }
        serverConnection_ = paramValue(params, QStringLiteral("ServerConnection")).trimmed();
        // A method without parameters as the connection dialog lists it.
        if (serverConnection_.endsWith(QLatin1String("()"))) serverConnection_.chop(2);
        try {
            connection_ = TRUDConnectionFactory::GetConnectionFactory().GetConnection(props);
            // The method's result is not used here; the call itself sets up the database
            // connection on the server. It needs connection_ to be assigned already, because call
            // checks that the connection is open.
            if (!serverConnection_.isEmpty()) callMethod(serverConnection_, {});
        } catch (const Exception& e) {
            // Whatever fails while connecting (the server, its greeting, the
            // server connection's method) fails the open.
            connection_.reset();
            throw TVEVizerivError(TVEVizerivErrorCodes::ConnectionFailed, e.Message());
        }
    }

    // Can be called repeatedly, since a null connection_ is skipped. serverConnection_ keeps its
    // value until the next open, so dialect still answers for the last one.
    void close() override
    {
        if (connection_) connection_->Close();
        connection_.reset();
    }

    bool isOpen() const override { return connection_ && connection_->IsOpen(); }
    TVEVizerivDialect dialect() const override
    {
        // With a server connection, statements run in the server's database, so callers are told
        // the SQL dialect to write for it instead of the one for server methods.
        return serverConnection_.isEmpty() ? TVEVizerivDialect::RezaVeza : TVEVizerivDialect::Sqlite;
    }

    QStringList serverMethodNames() override
    {
        return stringList(callMethod(QStringLiteral("DSAdmin.GetServerMethods"), {}));
    }

    // The Boolean argument chooses the list: false asks for tables, true for views. Each list is
    // fetched only if its scope bit is set, and the sort merges the two into one order. The schema
    // and the system-table flag are ignored.
    QStringList tableNames(const QString&, TTableScopes scope, bool) override
    {
        if (serverConnection_.isEmpty()) return {};
        QStringList names;
        if (scope & tsTable)
            names += stringList(callMethod(QStringLiteral("TVEVizerivConnection.GetTableNames"), {false}));
        if (scope & tsView)
            names += stringList(callMethod(QStringLiteral("TVEVizerivConnection.GetTableNames"), {true}));
        std::sort(names.begin(), names.end());
        return names;
    }

    QStringList fieldNames(const QString& table, const QString&) override
    {
        if (serverConnection_.isEmpty()) return {};
        return stringList(callMethod(QStringLiteral("TVEVizerivConnection.GetFieldNames"), {table}));
    }

    QStringList indexNames(const QString& table, const QString&) override
    {
        if (serverConnection_.isEmpty()) return {};
        return stringList(callMethod(QStringLiteral("TVEVizerivConnection.GetIndexNames"), {table}));
    }

    QStringList procedureNames(const QString&) override { return {}; }

    int execute(const QString& sql, TParams* params, QueryRows* rows) override
    {
        if (serverConnection_.isEmpty())
            throw TVEVizerivError(
                TVEVizerivErrorCodes::Failed,
                QStringLiteral("A RezaVeza connection without \"ServerConnection\" runs no statements"));
        // The server method takes nothing but the SQL text, so parameters are refused rather than
        // silently dropped. An empty list is accepted.
        if (params && params->Count() > 0)
            throw TVEVizerivError(TVEVizerivErrorCodes::Failed,
                                  QStringLiteral("Statements through a server connection take no parameters"));
        // Traces the statement itself; call then traces the name of the server method that carries
        // it.
        traced(sql);
        const QJsonValue v = callMethod(QStringLiteral("TVEVizerivConnection.Execute"), {sql});
        if (rows) readDataSet(v, *rows);
        // No count of affected rows is read from the reply, so callers get -1 whatever the
        // statement did.
        return -1;
    }

    // Runs one server method: Prepare makes the parameter list known, the inputs are filled, the
    // method is executed, and the outputs are copied back. Parameters missing from the caller's
    // list are created there, so the list can grow. A JSON return value is also kept in
    // lastResult_ for callMethod. With rows given, a data set goes there and not into the
    // parameter list.
    int call(const QString& name, const QString&, TParams* params, QueryRows* rows) override
    {
        checkOpen();
        auto cmd = connection_->CreateCommand();
        cmd->CommandType = QStringLiteral("RezaVeza.ServerMethod");
        cmd->Text = name;
        traced(name);
        try {
            cmd->Prepare();
            // The caller's parameters go to the method's in and in/out
            // parameters in order, or by name where the names match.
            int next = 0;
            // next counts each input parameter, also one matched by name, so the position always
            // refers to the method's own input order. For inputs A and B and a caller list holding
            // B and then an unnamed one, A takes item 0 and B is found by name. An input with no
            // source is sent as null.
            for (int i = 0; i < cmd->ParameterCount(); ++i) {
                TRUDParameter& p = cmd->Parameter(i);
                if (p.Direction() != TRUDParameterDirection::In && p.Direction() != TRUDParameterDirection::InOut)
                    continue;
                TParam* source = params ? params->FindParam(p.Name()) : nullptr;
                if (!source && params && next < params->Count()) source = params->Items(next);
                ++next;
                if (!source || source->IsNull()) {
                    p.SetNull();
                    continue;
                }
                setValue(p, *source);
            }
            cmd->ExecuteUpdate();
            // Cleared once the method has run, so a method without a JSON return value leaves null
            // here and not the result of an earlier call.
            lastResult_ = QJsonValue();
            for (int i = 0; i < cmd->ParameterCount(); ++i) {
                TRUDParameter& p = cmd->Parameter(i);
                if (p.Direction() == TRUDParameterDirection::In) continue;
                // A data-set result opens as rows when they are asked for,
                // else it is the result parameter's data set.
                vevizeriv::QueryRows set;
                bool isSet = false;
                // Only a JSON return value is tried as a data set. If rows were asked for but the
                // value is not one, it falls through and is stored as an ordinary parameter value.
                if (p.Direction() == TRUDParameterDirection::Return && p.DataType() == TRUDDataType::JsonValue) {
                    lastResult_ = p.IsNull() ? QJsonValue() : p.GetJSONValue();
                    if (rows && readDataSet(lastResult_, *rows)) continue;
                    isSet = readDataSet(lastResult_, set);
                }
                if (!params) continue;
                TParam* target = params->FindParam(p.Name());
                if (!target)
                    target = params->CreateParam(ftUnknown, p.Name(),
                                                 p.Direction() == TRUDParameterDirection::Return ? ptResult
                                                 : p.Direction() == TRUDParameterDirection::Out  ? ptOutput
                                                                                                 : ptInputOutput);
                if (isSet) {
                    // The decoded rows are wrapped in an opened client data set, so the caller can
                    // read the result parameter like any other data set.
                    auto data = std::make_shared<TClientDataSet>();
                    data->SetProvider(std::make_unique<TRowsProvider>(std::move(set.fields), std::move(set.rows)));
                    data->PacketRecords = -1;
                    data->Open();
                    target->SetAsDataSet(std::move(data));
                    continue;
                }
                target->SetValue(getValue(p));
            }
        } catch (const TVEVizerivError&) {
            // Keeps the error code as it is; the next handler would replace it with one derived
            // from the connection state.
            throw;
        } catch (const Exception& e) {
            // An error after which the connection is still up counts as a failed call, otherwise
            // as a lost connection, so callers can tell whether reconnecting makes sense.
            throw TVEVizerivError(connection_->IsOpen() ? TVEVizerivErrorCodes::Failed
                                                        : TVEVizerivErrorCodes::ConnectionFailed,
                                  e.Message());
        }
        return -1;
    }

    // Prepares the method without executing it, which is enough to learn its parameters. The
    // return value is listed as well, as ptResult. Types without a match here are reported as
    // ftUnknown.
    std::vector<ProcedureParam> procedureParams(const QString& name, const QString&) override
    {
        checkOpen();
        auto cmd = connection_->CreateCommand();
        cmd->CommandType = QStringLiteral("RezaVeza.ServerMethod");
        cmd->Text = name;
        traced(name);
        std::vector<ProcedureParam> params;
        try {
            cmd->Prepare();
        } catch (const Exception& e) {
            throw TVEVizerivError(connection_->IsOpen() ? TVEVizerivErrorCodes::Failed
                                                        : TVEVizerivErrorCodes::ConnectionFailed,
                                  e.Message());
        }
        for (int i = 0; i < cmd->ParameterCount(); ++i) {
            const TRUDParameter& p = cmd->Parameter(i);
            ProcedureParam d;
            d.name = p.Name();
            switch (p.Direction()) {
            case TRUDParameterDirection::Out: d.type = ptOutput; break;
            case TRUDParameterDirection::InOut: d.type = ptInputOutput; break;
            case TRUDParameterDirection::Return: d.type = ptResult; break;
            default: d.type = ptInput; break;
            }
            switch (p.DataType()) {
            case TRUDDataType::WideString: d.dataType = ftWideString; break;
            case TRUDDataType::Int32: d.dataType = ftInteger; break;
            case TRUDDataType::Int64: d.dataType = ftLargeint; break;
            case TRUDDataType::Boolean: d.dataType = ftBoolean; break;
            case TRUDDataType::Stream: d.dataType = ftStream; break;
            case TRUDDataType::JsonValue: d.dataType = ftJson; break;
            default: d.dataType = ftUnknown; break;
            }
            params.push_back(d);
        }
        return params;
    }

    // All three throw rather than do nothing, so that a caller cannot take its changes for
    // protected by a transaction.
    void beginTransaction() override { noTransactions(); }
    void commit() override { noTransactions(); }
    void rollback() override { noTransactions(); }

private:
    [[noreturn]] static void noTransactions()
    {
        throw TVEVizerivError(TVEVizerivErrorCodes::Failed,
                              QStringLiteral("RezaVeza connections have no transactions"));
    }

    // Must come before connection_ is dereferenced, since the pointer is null before the first
    // open and after a close.
    void checkOpen() const
    {
        if (!isOpen())
            throw TVEVizerivError(TVEVizerivErrorCodes::ConnectionFailed,
                                  QStringLiteral("The RezaVeza connection is not open"));
    }

    // Converts to the type the method declares, not the type the caller used: a parameter holding
    // the text "12" reaches an Int32 parameter through AsInteger. Types without a case go as text.
    // Nulls are handled in call and don't get here.
    static void setValue(TRUDParameter& p, const TParam& v)
    {
        switch (p.DataType()) {
        case TRUDDataType::Int32: p.SetInt32(v.AsInteger()); break;
        case TRUDDataType::Int64: p.SetInt64(v.AsLargeInt()); break;
        case TRUDDataType::Boolean: p.SetBoolean(v.AsBoolean()); break;
        case TRUDDataType::JsonValue: p.SetJSONValue(QJsonValue(v.AsString())); break;
        default: p.SetWideString(v.AsString()); break;
        }
    }

    static Variant getValue(TRUDParameter& p)
    {
        // Tested first so that a null output stays null and does not turn into zero, false or an
        // empty string. Types without a case, such as streams, also come back as null.
        if (p.IsNull()) return Variant::null();
        switch (p.DataType()) {
        case TRUDDataType::Int32: return Variant(p.GetInt32());
        case TRUDDataType::Int64: return Variant(static_cast<long long>(p.GetInt64()));
        case TRUDDataType::Boolean: return Variant(p.GetBoolean());
        case TRUDDataType::JsonValue: return fromJson(p.GetJSONValue());
        case TRUDDataType::WideString: return Variant(p.GetWideString());
        default: return Variant::null();
        }
    }

    // Calls a method with positional arguments; its JSON result.
    QJsonValue callMethod(const QString& name, const QVariantList& args)
    {
        // The arguments get no names, so call assigns them by position. The list is local, and
        // output parameters that call adds to it vanish with it.
        TParams params;
        for (const QVariant& a : args) {
            TParam* p = params.CreateParam(ftUnknown, QString(), ptInput);
            // Booleans keep their type and other arguments travel as text; setValue then converts
            // them to what the method declares.
            if (a.typeId() == QMetaType::Bool) p->SetAsBoolean(a.toBool());
            else p->SetAsString(a.toString());
        }
        // No rows are passed, so a data set comes back undecoded in lastResult_, where execute
        // reads it. Copy the result before another call overwrites it.
        call(name, {}, &params, nullptr);
        return lastResult_;
    }

    std::unique_ptr<TRUDConnection> connection_;
    // Name of the server method that opens the database connection, without "()"; empty when the
    // connection is used for server methods only.
    QString serverConnection_;
    QJsonValue lastResult_; // the JSON result of the last call
};

} // namespace

std::unique_ptr<Backend> createRezaVezaBackend() { return std::make_unique<RezaVezaBackend>(); }

} // namespace vevizeriv
