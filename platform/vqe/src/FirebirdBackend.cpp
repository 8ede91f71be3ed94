// The Firebird backend (see FirebirdBackend.h): statements through Qt's
// Firebird driver, lists from the RDB$ system tables.
#include "FirebirdBackend.h"

#include "QtSqlBackend.h"

#include "vevizeriv/Firebird.h"
#include "vqe/Errors.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// A catalog name of a CHAR column without the blanks that pad it (a name's
// leading blanks are its own).
QString trailingBlanksRemoved(QString s)
{
    while (!s.isEmpty() && s.back() == u' ') s.chop(1);
    // A value of nothing but blanks ends up empty.
    return s;
}

// Adds opening and the catalog lists to what QtSqlBackend provides. The list methods run their SQL
// through rows(), which returns plain strings, and pick the values by position, so a change to a
// SELECT list must be matched in the r.at() indexes below it.
class FirebirdBackend : public QtSqlBackend {
public:
    // Tests what can be tested without a connection first, then prepares the environment, sets up
    // the connection and logs in. Only the database name is trimmed; user name and password are
    // passed on as given.
    void Open(const QMap<QString, QString>& params) override
    {
        // Without the plugin Qt would still hand out a connection object, but an invalid one that
        // fails later with a less helpful message.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
            throw EDBEngineError(VqeErr::NoClient,
                                 QStringLiteral("Qt's Firebird driver (libqt6sql6-ibase) is not installed"));
        const QString database = params.value(QStringLiteral("DATABASE NAME")).trimmed();
        if (database.isEmpty())
            throw EDBEngineError(VqeErr::CannotOpen, QStringLiteral("The alias names no Firebird database"));
        // The embedded engine's lock and temporary files stay private.
        PrepareFirebirdEnvironment();
        // Copies of a QSqlDatabase refer to the same connection, so what is set on this one also
        // holds for the connection used later. The name and the options have to be set before
        // open(), as options set afterwards have no effect.
        QSqlDatabase db = AddConnection(QStringLiteral("QIBASE"), QStringLiteral("firebird"));
        // A plain path opens the file with the embedded engine; the
        // "host/port:file" form reaches a server.
        db.setDatabaseName(database);
        // Names and text travel as UTF-8 both ways.
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        // An alias without a user name logs in as SYSDBA.
        QString user = params.value(QStringLiteral("USER NAME"));
        if (user.isEmpty()) user = QStringLiteral("SYSDBA");
        if (!db.open(user, params.value(QStringLiteral("PASSWORD")))) {
            // The exception carries two entries: a general one naming the database, then the
            // driver's own text with its native code. A native code that is not a number becomes
            // 0.
            const QSqlError e = db.lastError();
            throw EDBEngineError(
                QList<TDBError>{TDBError{VqeErr::CannotOpen, 0,
                                         QStringLiteral("Cannot open the Firebird database \"%1\"").arg(database)},
                                TDBError{VqeErr::CannotOpen, e.nativeErrorCode().toInt(), e.text()}});
        }
    }

    // The rows of a catalog query whose one parameter is bound (never
    // written into the text).
    QList<QStringList> rows(const QString& sql, const QString& value = QString())
    {
        QSqlQuery q(db());
        // Tells Qt that the rows are read once from front to back, so it need not keep them; it
        // has to be set before the statement runs.
        q.setForwardOnly(true);
        if (!q.prepare(sql)) fail(q.lastError(), QStringLiteral("Invalid statement: %1").arg(sql.left(200)));
        // The text itself decides whether a value is bound: the query of Tables() has no
        // placeholder, and a value bound there would not match the statement. A question mark
        // inside a literal would count as a placeholder too, so the queries must not contain one.
        if (sql.contains(QLatin1Char('?'))) q.addBindValue(value);
        if (!q.exec()) fail(q.lastError(), QStringLiteral("The statement failed: %1").arg(sql.left(200)));
        QList<QStringList> out;
        while (q.next()) {
            QStringList row;
            // A NULL arrives as an empty string, which is neither "0" nor "1". That is why the
            // queries wrap nullable flags in COALESCE: an empty system flag would compare unequal
            // to "0" and turn a user table into a system table.
            for (int c = 0; c < q.record().count(); ++c) row << trailingBlanksRemoved(q.value(c).toString());
            out << row;
        }
        return out;
    }

    // System relations are dropped unless asked for. For a system view the type text says SYSTEM
    // TABLE, while the view flag stays true. A relation counts as a view when it has a stored view
    // definition (RDB$VIEW_BLR).
    QList<TVqeTableInfo> Tables(bool systemTables) override
    {
        QList<TVqeTableInfo> tables;
        const QList<QStringList> found =
            rows(QStringLiteral("SELECT RDB$RELATION_NAME, CASE WHEN RDB$VIEW_BLR IS NULL THEN 0 ELSE 1 END, "
                                "COALESCE(RDB$SYSTEM_FLAG, 0) FROM RDB$RELATIONS ORDER BY RDB$RELATION_NAME"));
        for (const QStringList& r : found) {
            const bool view = r.at(1) == QLatin1String("1");
            const bool system = r.at(2) != QLatin1String("0");
            if (system && !systemTables) continue;
            const QString type = system ? QStringLiteral("SYSTEM TABLE")
                                 : view ? QStringLiteral("VIEW")
                                        : QStringLiteral("TABLE");
            tables.append(TVqeTableInfo{r.at(0), QString(), type, view, system});
        }
        return tables;
    }

    // A column's type lies in RDB$FIELDS, reached through the column's RDB$FIELD_SOURCE. NOT NULL
    // can be set on the column or on that field, so the query takes the column's flag first, then
    // the field's, then 0.
    QList<TVqeColumn> Columns(const QString& table) override
    {
        QList<TVqeColumn> columns;
        const QList<QStringList> found =
            rows(QStringLiteral(
                     "SELECT rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$FIELD_LENGTH, COALESCE(f.RDB$FIELD_SCALE, 0), "
                     "COALESCE(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) FROM RDB$RELATION_FIELDS rf "
                     "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                     "WHERE rf.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION"),
                 table);
        for (const QStringList& r : found) {
            TVqeColumn c;
            c.Name = r.at(0);
            const int code = r.at(1).toInt();
            c.Size = r.at(2).toInt();
            // Firebird stores the scale as a negative power of ten: -2 means two decimal places
            // and becomes 2.
            c.Scale = -r.at(3).toInt();
            c.Required = r.at(4) != QLatin1String("0");
            switch (code) {
            case 7:
                c.TypeName = QStringLiteral("SMALLINT");
                c.Type = ftSmallint;
                break;
            case 8:
                c.TypeName = QStringLiteral("INTEGER");
                c.Type = ftInteger;
                break;
            case 16:
                c.TypeName = QStringLiteral("BIGINT");
                c.Type = ftLargeint;
                break;
            case 10:
            case 27:
                c.TypeName = QStringLiteral("DOUBLE PRECISION");
                c.Type = ftFloat;
                break;
            case 12:
                c.TypeName = QStringLiteral("DATE");
                c.Type = ftDate;
                break;
            case 13:
                c.TypeName = QStringLiteral("TIME");
                c.Type = ftTime;
                break;
            case 35:
                c.TypeName = QStringLiteral("TIMESTAMP");
                c.Type = ftDateTime;
                break;
            case 14:
                c.TypeName = QStringLiteral("CHAR");
                c.Type = ftFixedChar;
                break;
            case 37:
                c.TypeName = QStringLiteral("VARCHAR");
                c.Type = ftString;
                break;
            case 261:
                c.TypeName = QStringLiteral("BLOB");
                c.Type = ftBlob;
                break;
            default:
                // A type code not listed above shows its number as the type name, so the column
                // still appears in the list.
                c.TypeName = QString::number(code);
                c.Type = ftUnknown;
                break;
            }
            // Exact decimals are stored as scaled integers, so an integer code with a scale is
            // really a NUMERIC. This has to follow the switch, whose choice it overrides: code 8
            // with scale -2 is first INTEGER, then NUMERIC with ftBCD. Other codes keep their type
            // whatever the scale.
            if (c.Scale != 0 && (code == 7 || code == 8 || code == 16)) {
                c.TypeName = QStringLiteral("NUMERIC");
                c.Type = ftBCD;
            }
            columns.append(c);
        }
        return columns;
    }

    // The query gives one row for each column of an index. The LEFT JOIN keeps indexes that belong
    // to no constraint, with 0 for the primary key flag, while an index without segment rows does
    // not appear.
    QList<TVqeIndex> Indexes(const QString& table) override
    {
        QList<TVqeIndex> indexes;
        const QList<QStringList> found = rows(
            QStringLiteral("SELECT i.RDB$INDEX_NAME, COALESCE(i.RDB$UNIQUE_FLAG, 0), COALESCE(i.RDB$INDEX_TYPE, 0), "
                           "s.RDB$FIELD_NAME, CASE WHEN c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' THEN 1 ELSE 0 END "
                           "FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                           "LEFT JOIN RDB$RELATION_CONSTRAINTS c ON c.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                           "WHERE i.RDB$RELATION_NAME = ? ORDER BY i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION"),
            table);
        for (const QStringList& r : found) {
            // A new name starts a new index, which works only because the rows are sorted by index
            // name. An index on A and B gives two rows: the first appends the entry with A, the
            // second only adds B. The order by field position keeps the columns in key order.
            if (indexes.isEmpty() || indexes.last().Name != r.at(0))
                indexes.append(
                    TVqeIndex{r.at(0), {}, {}, r.at(4) == QLatin1String("1"), r.at(1) == QLatin1String("1")});
            indexes.last().Columns << r.at(3);
            // The direction belongs to the whole index, but it is repeated for each column so that
            // Descending stays as long as Columns.
            indexes.last().Descending << (r.at(2) == QLatin1String("1"));
        }
        return indexes;
    }
};

} // namespace

// The class is local to this source file, so this function is how CreateBackend gets one for
// QUILLITE. The object is not connected until Open is called.
std::unique_ptr<TVqeBackend> CreateFirebirdBackend() { return std::make_unique<FirebirdBackend>(); }
