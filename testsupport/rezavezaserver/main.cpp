// The RezaVeza test server.  Arguments: --user <name> --password-file
// <file> [--database <sqlite file>] [--http-port <port> [--http-root <path>]
// [--http-metadata-file <file>]].  Prints its TCP port on one line, then
// serves until it is stopped.
//
// With --http-port it also answers REST requests on that loopback port:
// GET <root><Class>/<Method>[/<argument>] (root "/rezaveza/rest/" unless
// given) with HTTP basic authentication, answering {"result": [...]} or
// {"error": text} with 401 (wrong credentials) or 404 (unknown path).  It
// serves "DSAdmin/GetServerMethods", "DSAdmin/GetServerMethodParameters"
// (the bytes of --http-metadata-file instead, when given, to feed clients a
// broken answer) and "TServerMethods/EchoString/<value>".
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
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <cstdio>
#include <memory>

using namespace rezaveza;

namespace {

using D = TRUDParameterDirection;
using T = TRUDDataType;

// Main fills these options from the command line, registers the methods with their handlers, and
// starts a TCP server plus, when a port is given, an HTTP listener. Both faces share one method
// registry and one set of credentials. The TCP face goes through the registered handlers, while
// the REST face picks its few answers by path and takes from the registry just the method and
// parameter lists. Registry and options are held by reference in callbacks, so they have to
// outlive the event loop.
struct Options {
    QString user;
    QString password;
    QString database;
    // Zero leaves the REST face off, which is also what a value that is not a number gives, since
    // toInt() then returns 0.
    int httpPort = 0;
    // The root has to end in a slash, because the rest of the path is split at slashes and its
    // first part is taken as the class name.
    QString httpRoot = QStringLiteral("/rezaveza/rest/");
    QString httpMetadataFile;
};

QJsonArray toJson(const QStringList& list)
{
    QJsonArray a;
    for (const QString& s : list) a.append(s);
    return a;
}

// Null and empty variants become JSON null, booleans and numbers keep their JSON kind, and the
// remaining types, dates among them, go out as text.
QJsonValue toJson(const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return QJsonValue();
    switch (v.varType()) {
    case varBoolean: return v.toBoolean();
    case varSmallint:
    case varInteger:
    case varInt64:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord: return qint64(v.toInt64());
    case varDouble:
    case varSingle:
    case varCurrency: return v.toDouble();
    default: return v.toString();
    }
}

// A data set as JSON: the field names and the rows of values.
QJsonObject dataSet(const QStringList& fields, const QList<QJsonArray>& rows)
{
    QJsonArray r;
    for (const QJsonArray& row : rows) r.append(row);
    return QJsonObject{{QStringLiteral("fields"), toJson(fields)}, {QStringLiteral("rows"), r}};
}

// Walks the set from its first row to Eof, so its cursor stands at the end afterwards. A null set
// gives {"fields": [], "rows": []}, which lets Execute answer in the same shape when it was handed
// no rows.
QJsonObject dataSet(TDataSet* ds)
{
    QList<QJsonArray> rows;
    if (ds) {
        for (ds->First(); !ds->Eof(); ds->Next()) {
            QJsonArray row;
            for (int i = 0; i < ds->FieldCount(); ++i) row.append(toJson(ds->Fields(i)->Value()));
            rows.append(row);
        }
    }
    return dataSet(ds ? ds->FieldNames() : QStringList(), rows);
}

// The registry knows both connection results as plain JSON values. Their declared type is put in
// here, for the return value alone; Name and ReadOnly of GetNamedConnection keep their ordinary
// type names.
QString typeName(const ParamInfo& p, const QString& method)
{
    if ((method == QLatin1String("TServerMethods.GetConnection")
         || method == QLatin1String("TServerMethods.GetNamedConnection"))
        && p.direction == D::Return)
        return QStringLiteral("TVEVizerivConnection");
    return dataTypeName(p.dataType);
}

// The prefix keeps the DSAdmin and TVEVizerivConnection methods out of the list, and sorting makes
// the answer independent of the registry's own order.
QStringList serverMethods(const TRUDMethodRegistry& reg)
{
    QStringList names;
    for (const QString& n : reg.Names()) {
        if (n.startsWith(QLatin1String("TServerMethods."))) names << n;
    }
    names.sort();
    return names;
}

// Follows the sorted method list, then the declared parameter order. Directions gives four rows
// (A, B, Text, Result), and the six listed methods give fourteen together.
QJsonObject serverMethodParameters(const TRUDMethodRegistry& reg)
{
    QList<QJsonArray> rows;
    for (const QString& n : serverMethods(reg)) {
        // Find() is dereferenced without a test because the names were just read from the same
        // registry.
        for (const ParamInfo& p : reg.Find(n)->params)
            rows.append(QJsonArray{n, p.name, int(p.direction), int(p.dataType), typeName(p, n)});
    }
    return dataSet({"MethodAlias", "Name", "ParameterDirection", "DBXType", "ParameterTypeName"}, rows);
}

// The number passed to a Get or Set call is the parameter's position in the list declared beside
// it, with the result last. Inserting a parameter therefore means renumbering the calls in that
// handler.
void addMethods(TRUDMethodRegistry& reg, const Options& options)
{
    reg.Add("TServerMethods.EchoString", {{"Value", D::In, T::WideString}, {"Result", D::Return, T::WideString}},
            [](TRUDServerCall& c) { c.SetString(1, c.GetString(0)); });
    reg.Add("TServerMethods.Directions",
            {{"A", D::In, T::Int32},
             {"B", D::InOut, T::Int32},
             {"Text", D::Out, T::WideString},
             {"Result", D::Return, T::Int64}},
            [](TRUDServerCall& c) {
                // With A = 3 and B = 4, B goes back as 7, Text as "A=3" and the result as 3 * 7 =
                // 21.
                const int a = c.GetInt32(0);
                const int b = a + c.GetInt32(1);
                c.SetInt32(1, b);
                c.SetString(2, QStringLiteral("A=%1").arg(a));
                // Widening one factor first makes the multiplication run in 64 bits; a product of
                // two ints would overflow before it was stored.
                c.SetInt64(3, std::int64_t(a) * b);
            });
    reg.Add("TServerMethods.GetOrders", {{"MinTotal", D::In, T::Int32}, {"Result", D::Return, T::JsonValue}},
            [](TRUDServerCall& c) {
                QList<QJsonArray> rows;
                const QList<QJsonArray> all = {{1, "Ann", 150}, {2, "Bob", 20}, {3, QStringLiteral("Zoë"), 300}};
                for (const QJsonArray& r : all) {
                    // The limit itself is excluded: 100 gives Ann (150) and Zoë (300), while 150
                    // leaves just Zoë.
                    if (r[2].toInt() > c.GetInt32(0)) rows.append(r);
                }
                c.SetJson(1, dataSet({"Id", "Customer", "Total"}, rows));
            });
    reg.Add("TServerMethods.GetJson", {{"Key", D::In, T::WideString}, {"Result", D::Return, T::JsonValue}},
            [](TRUDServerCall& c) {
                c.SetJson(1, QJsonObject{{"key", c.GetString(0)}, {"values", QJsonArray{1, 2, 3}}});
            });

    // The server's database, one connection per client session.
    const QString database = options.database;
    // Gives the calling session's connection, creating and configuring it on first use. Later
    // calls of that session get the same object, so what one call sets on it is still there in the
    // next. It is returned without being opened here.
    auto session = [database](TRUDServerCall& c) -> TSQLConnection& {
        struct State {
            std::unique_ptr<TSQLConnection> connection;
        };
        State& s = c.Session().State<State>();
        if (!s.connection) {
            // Thrown before the connection is made, so the state stays empty and the next call
            // without a database fails the same way.
            if (database.isEmpty()) throw Exception(QStringLiteral("The server has no database"));
            s.connection = std::make_unique<TSQLConnection>();
            s.connection->SetDriverName(QStringLiteral("Sqlite"));
            // This is a console process with nobody to answer a login dialog.
            s.connection->LoginPrompt = false;
            s.connection->Params.Add(QStringLiteral("Database=") + database);
        }
        return *s.connection;
    };
    reg.Add("TServerMethods.GetConnection", {{"Result", D::Return, T::JsonValue}}, [session](TRUDServerCall& c) {
        // Opening before the answer is set means that a database that cannot be opened fails this
        // call, not a later one.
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
                // Set on each call, since the session's connection would otherwise keep the scope
                // of the previous one.
                conn.TableScope = c.GetBool(0) ? tsView : tsTable;
                c.SetJson(1, toJson(conn.GetTableNames()));
            });
    reg.Add("TVEVizerivConnection.GetFieldNames",
            {{"Table", D::In, T::WideString}, {"Result", D::Return, T::JsonValue}},
            [session](TRUDServerCall& c) { c.SetJson(1, toJson(session(c).GetFieldNames(c.GetString(0)))); });
    reg.Add("TVEVizerivConnection.GetIndexNames",
            {{"Table", D::In, T::WideString}, {"Result", D::Return, T::JsonValue}},
            [session](TRUDServerCall& c) { c.SetJson(1, toJson(session(c).GetIndexNames(c.GetString(0)))); });
    reg.Add("TVEVizerivConnection.Execute", {{"SQL", D::In, T::WideString}, {"Result", D::Return, T::JsonValue}},
            [session](TRUDServerCall& c) {
                // Owns the set that Execute may hand back, and frees it once the rows have been
                // copied into JSON.
                std::unique_ptr<TDataSet> rows;
                session(c).Execute(c.GetString(0), nullptr, &rows);
                c.SetJson(1, dataSet(rows.get()));
            });

    // These two handlers hold the registry by reference and read it when called, so methods added
    // after this point are listed too.
    reg.Add("DSAdmin.GetServerMethods", {{"Result", D::Return, T::JsonValue}},
            [&reg](TRUDServerCall& c) { c.SetJson(0, toJson(serverMethods(reg))); });
    reg.Add("DSAdmin.GetServerMethodParameters", {{"Result", D::Return, T::JsonValue}},
            [&reg](TRUDServerCall& c) { c.SetJson(0, serverMethodParameters(reg)); });
}

// ---- the REST face ----------------------------------------------------------------------------------

void answer(QTcpSocket* s, int status, const QByteArray& body)
{
    const char* reason = status == 200   ? "OK"
                         : status == 401 ? "Unauthorized"
                         : status == 404 ? "Not Found"
                                         : "Bad Request";
    // Content-Length counts the bytes of the encoded body, not characters. disconnectFromHost()
    // still sends what is waiting to be written before it closes, so one connection carries one
    // answer.
    s->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
             + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
             + "\r\nConnection: close\r\n\r\n" + body);
    s->disconnectFromHost();
}

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Gets the request head without its closing blank line. Credentials are checked before the path,
// so a wrong password gives 401 even where the path is unknown.
void serveRequest(QTcpSocket* s, const QByteArray& head, const TRUDMethodRegistry& reg, const Options& options)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0] != "GET")
        return answer(s, 400, json({{"error", "Only GET requests are served"}}));
    QString user, password;
    for (const QByteArray& l : lines) {
        // Splitting at "\n" leaves a "\r" at the line's end, which trimming removes.
        const QByteArray line = l.trimmed();
        if (line.toLower().startsWith("authorization: basic ")) {
            // The prefix is 21 characters long. It is compared in lower case, but the value is cut
            // from the original line because Base64 is case-sensitive.
            const QString pair = QString::fromUtf8(QByteArray::fromBase64(line.mid(21).trimmed()));
            user = pair.section(QLatin1Char(':'), 0, 0);
            // Takes everything after the first colon, so "ann:a:b" gives the user "ann" and the
            // password "a:b".
            password = pair.section(QLatin1Char(':'), 1, -1);
        }
    }
    if (user != options.user || password != options.password)
        return answer(s, 401, json({{"error", QStringLiteral("Authentication failed for user \"%1\"").arg(user)}}));
    const QString path = QUrl::fromPercentEncoding(requestLine[1]);
    if (!path.startsWith(options.httpRoot))
        return answer(s, 404, json({{"error", QStringLiteral("Nothing at %1").arg(path)}}));
    const QStringList parts = path.mid(options.httpRoot.size()).split(QLatin1Char('/'));
    // value() gives an empty string for a missing part. The bare root thus becomes the method name
    // "." and ends in the 404 below.
    const QString method = parts.value(0) + QLatin1Char('.') + parts.value(1);
    if (method == QLatin1String("DSAdmin.GetServerMethods"))
        return answer(s, 200, json({{"result", QJsonArray{toJson(serverMethods(reg))}}}));
    if (method == QLatin1String("DSAdmin.GetServerMethodParameters")) {
        if (!options.httpMetadataFile.isEmpty()) {
            QFile f(options.httpMetadataFile);
            // The file is read anew for each request, so a test can change it while the server
            // runs. If it cannot be opened, the answer is 200 with an empty body.
            return answer(s, 200, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
        }
        return answer(s, 200, json({{"result", QJsonArray{serverMethodParameters(reg)}}}));
    }
    // Three parts mean exactly one argument. "EchoString/" still has three and echoes an empty
    // string, while "EchoString" has two and gives 404.
    if (method == QLatin1String("TServerMethods.EchoString") && parts.size() == 3)
        return answer(s, 200, json({{"result", QJsonArray{parts[2]}}}));
    answer(s, 404, json({{"error", QStringLiteral("Unknown method %1").arg(method)}}));
}

// Throws when the port cannot be taken, which main turns into exit code 2. The connections made
// here work once the event loop runs.
void listenHttp(QTcpServer& server, const TRUDMethodRegistry& reg, const Options& options)
{
    if (!server.listen(QHostAddress::LocalHost, quint16(options.httpPort)))
        throw Exception(
            QStringLiteral("cannot listen on HTTP port %1: %2").arg(options.httpPort).arg(server.errorString()));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, &reg, &options] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket* s = server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, &reg, &options] {
                // Bytes that arrive after the request was handled are read and dropped, so they
                // cannot start a second answer. An unset property reads as false.
                if (s->property("served").toBool()) {
                    s->readAll();
                    return;
                }
                // A head may arrive in pieces. What came so far is kept on the socket itself and
                // joined with the new bytes until the blank line shows up.
                QByteArray head = s->property("head").toByteArray() + s->readAll();
                if (head.size() > 65536) return answer(s, 400, json({{"error", "Request too long"}}));
                const qsizetype end = head.indexOf("\r\n\r\n");
                if (end < 0) {
                    s->setProperty("head", head);
                    return;
                }
                s->setProperty("served", true);
                // left(end) cuts off the blank line and whatever follows it, such as a request
                // body.
                serveRequest(s, head.left(end), reg, options);
            });
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    Options options;
    // Arguments are read in pairs of name and value. A last name without a value is ignored, and
    // an unknown name is skipped together with its value.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--user")) {
            options.user = args[i + 1];
        } else if (args[i] == QLatin1String("--password-file")) {
            QFile f(args[i + 1]);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "rezavezaserver: cannot read the password file\n");
                return 2;
            }
            // Trimming drops the line break an editor leaves at the end, and also blanks around
            // the password.
            options.password = QString::fromUtf8(f.readAll()).trimmed();
        } else if (args[i] == QLatin1String("--database")) {
            options.database = args[i + 1];
        } else if (args[i] == QLatin1String("--http-port")) {
            options.httpPort = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--http-root")) {
            options.httpRoot = args[i + 1];
        } else if (args[i] == QLatin1String("--http-metadata-file")) {
            options.httpMetadataFile = args[i + 1];
        }
    }
    try {
        // Declared before the servers and so destroyed after them, as their callbacks refer to it.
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
        // Port 0 lets the system choose a free port, which ServerPort() reports afterwards.
        server.Listen(0);
        QTcpServer http;
        if (options.httpPort > 0) listenHttp(http, reg, options);
        // Printed after both listeners are up, so a parent process that has read this line can
        // connect to either face at once.
        std::printf("%d\n", server.ServerPort());
        // Standard output is buffered when it goes to a pipe. Without the flush the waiting parent
        // would not see the port while the event loop runs.
        std::fflush(stdout);
        return app.exec();
    } catch (const Exception& e) {
        std::fprintf(stderr, "rezavezaserver: %s\n", e.Message().toLocal8Bit().constData());
        return 2;
    }
}
