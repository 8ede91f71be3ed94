// The RezaVeza test server.  Arguments: --user <name> --password-file
// <file> [--database <sqlite file>].  Prints its port on one line, then
// serves until it is stopped.
//
// Methods (class "TServerMethods"):
//   EchoString(Value: in string): string
//   Directions(A: in int32, B: in/out int32, Text: out string): int64
//       B becomes A + B, Text "A=<a>", the result A * B (the new B)
//   GetOrders(MinTotal: in int32): JSON data set {"fields": [...], "rows": [[...]]}
//   GetJson(Key: in string): JSON {"key": Key, "values": [1, 2, 3]}
//   GetConnection(): a connection to the server's database (its declared
//       type "TVEVizerivConnection"; the value is the JSON {"driver": ...})
//   GetNamedConnection(Name: in string, ReadOnly: in boolean): the same
//       connection, declared the same way
// The connection's own methods (class "TVEVizerivConnection"), used by
// clients with "ServerConnection" set:
//   GetTableNames(Views: in boolean): JSON array, GetFieldNames(Table: in
//   string): JSON array, GetIndexNames(Table: in string): JSON array,
//   Execute(SQL: in string): JSON data set
// And "DSAdmin.GetServerMethods" (a JSON array of the method names) and
// "DSAdmin.GetServerMethodParameters" (a JSON data set, one row per
// parameter: MethodAlias, Name, ParameterDirection (1 in, 2 out, 3 in/out,
// 4 the result), DBXType, ParameterTypeName).
#include "rezaveza/Server.h"
#include "vevizeriv/Errors.h"
#include "vevizeriv/SqlExpr.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <memory>

using namespace rezaveza;

namespace {

using D = TRUDParameterDirection;
using T = TRUDDataType;

struct Options {
    QString user;
    QString password;
    QString database;
};

QJsonArray toJson(const QStringList& list)
{
    QJsonArray a;
    for (const QString& s : list)
        a.append(s);
    return a;
}

QJsonValue toJson(const Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return QJsonValue();
    switch (v.varType()) {
    case varBoolean:
        return v.toBoolean();
    case varSmallint:
    case varInteger:
    case varInt64:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
        return qint64(v.toInt64());
    case varDouble:
    case varSingle:
    case varCurrency:
        return v.toDouble();
    default:
        return v.toString();
    }
}

// A data set as JSON: the field names and the rows of values.
QJsonObject dataSet(const QStringList& fields, const QList<QJsonArray>& rows)
{
    QJsonArray r;
    for (const QJsonArray& row : rows)
        r.append(row);
    return QJsonObject{{QStringLiteral("fields"), toJson(fields)}, {QStringLiteral("rows"), r}};
}

QJsonObject dataSet(TDataSet* ds)
{
    QList<QJsonArray> rows;
    if (ds) {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QJsonArray row;
            for (int i = 0; i < ds->FieldCount(); ++i)
                row.append(toJson(ds->Fields(i)->Value()));
            rows.append(row);
        }
    }
    return dataSet(ds ? ds->FieldNames() : QStringList(), rows);
}

QString typeName(const ParamInfo& p, const QString& method)
{
    if ((method == QLatin1String("TServerMethods.GetConnection")
         || method == QLatin1String("TServerMethods.GetNamedConnection"))
        && p.direction == D::Return)
        return QStringLiteral("TVEVizerivConnection");
    return dataTypeName(p.dataType);
}

void addMethods(TRUDMethodRegistry& reg, const Options& options)
{
    reg.Add("TServerMethods.EchoString", {{"Value", D::In, T::WideString}, {"Result", D::Return, T::WideString}},
            [](TRUDServerCall& c) { c.SetString(1, c.GetString(0)); });
    reg.Add("TServerMethods.Directions",
            {{"A", D::In, T::Int32}, {"B", D::InOut, T::Int32}, {"Text", D::Out, T::WideString}, {"Result", D::Return, T::Int64}},
            [](TRUDServerCall& c) {
                const int a = c.GetInt32(0);
                const int b = a + c.GetInt32(1);
                c.SetInt32(1, b);
                c.SetString(2, QStringLiteral("A=%1").arg(a));
                c.SetInt64(3, std::int64_t(a) * b);
            });
    reg.Add("TServerMethods.GetOrders", {{"MinTotal", D::In, T::Int32}, {"Result", D::Return, T::JsonValue}},
            [](TRUDServerCall& c) {
                QList<QJsonArray> rows;
                const QList<QJsonArray> all = {{1, "Ann", 150}, {2, "Bob", 20}, {3, QStringLiteral("Zoë"), 300}};
                for (const QJsonArray& r : all) {
                    if (r[2].toInt() > c.GetInt32(0))
                        rows.append(r);
                }
                c.SetJson(1, dataSet({"Id", "Customer", "Total"}, rows));
            });
    reg.Add("TServerMethods.GetJson", {{"Key", D::In, T::WideString}, {"Result", D::Return, T::JsonValue}},
            [](TRUDServerCall& c) {
                c.SetJson(1, QJsonObject{{"key", c.GetString(0)}, {"values", QJsonArray{1, 2, 3}}});
            });

    // The server's database, one connection per client session.
    const QString database = options.database;
    auto session = [database](TRUDServerCall& c) -> TSQLConnection& {
        struct State {
            std::unique_ptr<TSQLConnection> connection;
        };
        State& s = c.Session().State<State>();
        if (!s.connection) {
            if (database.isEmpty())
                throw Exception(QStringLiteral("The server has no database"));
            s.connection = std::make_unique<TSQLConnection>();
            s.connection->SetDriverName(QStringLiteral("Sqlite"));
            s.connection->LoginPrompt = false;
            s.connection->Params.Add(QStringLiteral("Database=") + database);
        }
        return *s.connection;
    };
    reg.Add("TServerMethods.GetConnection", {{"Result", D::Return, T::JsonValue}}, [session](TRUDServerCall& c) {
        session(c).Open();
        c.SetJson(0, QJsonObject{{"driver", "Sqlite"}});
    });
    reg.Add("TServerMethods.GetNamedConnection",
            {{"Name", D::In, T::WideString}, {"ReadOnly", D::In, T::Boolean}, {"Result", D::Return, T::JsonValue}},
            [session](TRUDServerCall& c) {
                session(c).Open();
                c.SetJson(2, QJsonObject{{"driver", "Sqlite"}, {"name", c.GetString(0)}});
            });
    reg.Add("TVEVizerivConnection.GetTableNames", {{"Views", D::In, T::Boolean}, {"Result", D::Return, T::JsonValue}},
            [session](TRUDServerCall& c) {
                TSQLConnection& conn = session(c);
                conn.TableScope = c.GetBool(0) ? tsView : tsTable;
                c.SetJson(1, toJson(conn.GetTableNames()));
            });
    reg.Add("TVEVizerivConnection.GetFieldNames", {{"Table", D::In, T::WideString}, {"Result", D::Return, T::JsonValue}},
            [session](TRUDServerCall& c) { c.SetJson(1, toJson(session(c).GetFieldNames(c.GetString(0)))); });
    reg.Add("TVEVizerivConnection.GetIndexNames", {{"Table", D::In, T::WideString}, {"Result", D::Return, T::JsonValue}},
            [session](TRUDServerCall& c) { c.SetJson(1, toJson(session(c).GetIndexNames(c.GetString(0)))); });
    reg.Add("TVEVizerivConnection.Execute", {{"SQL", D::In, T::WideString}, {"Result", D::Return, T::JsonValue}},
            [session](TRUDServerCall& c) {
                std::unique_ptr<TDataSet> rows;
                session(c).Execute(c.GetString(0), nullptr, &rows);
                c.SetJson(1, dataSet(rows.get()));
            });

    reg.Add("DSAdmin.GetServerMethods", {{"Result", D::Return, T::JsonValue}}, [&reg](TRUDServerCall& c) {
        QStringList names;
        for (const QString& n : reg.Names()) {
            if (n.startsWith(QLatin1String("TServerMethods.")))
                names << n;
        }
        names.sort();
        c.SetJson(0, toJson(names));
    });
    reg.Add("DSAdmin.GetServerMethodParameters", {{"Result", D::Return, T::JsonValue}}, [&reg](TRUDServerCall& c) {
        QStringList names = reg.Names();
        names.sort();
        QList<QJsonArray> rows;
        for (const QString& n : names) {
            if (!n.startsWith(QLatin1String("TServerMethods.")))
                continue;
            for (const ParamInfo& p : reg.Find(n)->params)
                rows.append(QJsonArray{n, p.name, int(p.direction), int(p.dataType), typeName(p, n)});
        }
        c.SetJson(0, dataSet({"MethodAlias", "Name", "ParameterDirection", "DBXType", "ParameterTypeName"}, rows));
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    Options options;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--user")) {
            options.user = args[i + 1];
        } else if (args[i] == QLatin1String("--password-file")) {
            QFile f(args[i + 1]);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "rezavezaserver: cannot read the password file\n");
                return 2;
            }
            options.password = QString::fromUtf8(f.readAll()).trimmed();
        } else if (args[i] == QLatin1String("--database")) {
            options.database = args[i + 1];
        }
    }
    try {
        TRUDMethodRegistry reg;
        addMethods(reg, options);
        TRUDServerOptions serverOptions;
        serverOptions.onConnect = [options](TRUDServerSession& s) {
            if (s.Property(QStringLiteral("DSAuthenticationUser")) != options.user
                || s.Property(QStringLiteral("DSAuthenticationPassword")) != options.password)
                throw Exception(QStringLiteral("Authentication failed for user \"%1\"")
                                    .arg(s.Property(QStringLiteral("DSAuthenticationUser"))));
        };
        TRUDServer server(reg, serverOptions);
        server.Listen(0);
        std::printf("%d\n", server.ServerPort());
        std::fflush(stdout);
        return app.exec();
    } catch (const Exception& e) {
        std::fprintf(stderr, "rezavezaserver: %s\n", e.Message().toLocal8Bit().constData());
        return 2;
    }
}
