// Any bytes as a table file of a standard database.  The first byte
// chooses: even, the rest is the file itself; odd, the rest is a script
// that the SQLite library runs on a new file to make it (attaching other
// files refused, every statement stopped after a step budget), so that
// the stored table definitions that the engine reads back (columns, their
// checks and defaults, indexes, references) vary freely.  The folder also
// holds a fixed parent table that the fuzzed one may refer to.
//
// Every list of the table answers or raises the engine's error; field
// numbers run from 1, checks, indexes and references name fields of the
// table, a bound or default read back is never an empty text, and listing
// never changes the file.
#include "FuzzEngine.h"

#include "vqe/DBTables.h"
#include "vqe/Errors.h"
#include "vqe/MetaLists.h"
#include "vqe/Session.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* folder = nullptr;

using vqefuzz::writeFile;

QByteArray readFile(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int denyAttach(void*, int action, const char*, const char*, const char*, const char*)
{
    return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

int stopLongStatements(void* steps) { return ++*static_cast<int*>(steps) > 2000 ? 1 : 0; }

// Runs the script on a new file, statement by statement; a failing
// statement is passed over.
void makeFile(const QString& file, const QByteArray& script)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        std::abort();
    sqlite3_set_authorizer(db, denyAttach, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    int steps = 0;
    sqlite3_progress_handler(db, 100, stopLongStatements, &steps);
    const QByteArray text = script + '\0';
    const char* tail = text.constData();
    while (tail && *tail) {
        sqlite3_stmt* stmt = nullptr;
        const char* next = nullptr;
        steps = 0;
        if (sqlite3_prepare_v2(db, tail, -1, &stmt, &next) == SQLITE_OK && stmt) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
            }
        }
        sqlite3_finalize(stmt);
        if (!next || next == tail) break;
        tail = next;
    }
    sqlite3_close_v2(db);
}

// The field numbers of a list's text column ("1;2"): each a field of the table.
void fieldsWithin(const Variant& numbers, qsizetype fields)
{
    if (numbers.isNull()) return;
    const QString text = numbers.toString();
    if (text.isEmpty()) return;
    for (const QString& n : text.split(QLatin1Char(';'))) {
        bool ok = false;
        const int v = n.toInt(&ok);
        // 0 marks a key without a column (an expression).
        if (!ok || v < 0 || v > fields) std::abort();
    }
}

void listTable(TDatabase& db, const QString& table)
{
    TVqeResult fields;
    try {
        fields = DbiOpenFieldList(&db, table, QStringLiteral("PARADOX"), true);
    } catch (const EDBEngineError&) {
        return;
    }
    const qsizetype n = qsizetype(fields.Rows.size());
    for (qsizetype i = 0; i < n; ++i)
        if (fields.Rows[size_t(i)][0].toInteger() != i + 1) std::abort();
    try {
        const TVqeResult checks = DbiOpenVchkList(&db, table, QStringLiteral("PARADOX"));
        for (const auto& row : checks.Rows) {
            const qint64 field = row[0].toInteger();
            if (field < 1 || field > n) std::abort();
            for (int bound = 2; bound <= 4; ++bound)
                if (!row[size_t(bound)].isNull() && row[size_t(bound)].toString().isEmpty()) std::abort();
        }
        const TVqeResult indexes = DbiOpenIndexList(&db, table, QStringLiteral("PARADOX"));
        for (const auto& row : indexes.Rows) fieldsWithin(row[6], n);
        const TVqeResult refs = DbiOpenRintList(&db, table, QStringLiteral("PARADOX"));
        for (const auto& row : refs.Rows) fieldsWithin(row[2], n);
        DbiOpenSecurityList(&db, table, QStringLiteral("PARADOX"));
        DbiOpenFamilyList(&db, table, QStringLiteral("PARADOX"));
        TTable t;
        t.SetDatabaseName(QStringLiteral("Fuzz"));
        t.SetTableName(table);
        t.Open();
        t.Close();
    } catch (const EDBEngineError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = vqefuzz::isolatedEngine();
    QDir(folder->path()).mkpath(QStringLiteral("tables"));
    makeFile(folder->filePath(QStringLiteral("tables/parent.DB")),
             "CREATE TABLE parent (code CHAR(2) PRIMARY KEY, name CHAR(20));"
             "INSERT INTO parent VALUES ('AA', 'a');");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString file = folder->filePath(QStringLiteral("tables/t.DB"));
    QFile::remove(file);
    for (const char* suffix : {"-journal", "-wal", "-shm"}) QFile::remove(file + QLatin1String(suffix));
    if (data[0] % 2 == 0) writeFile(file, rest);
    else makeFile(file, rest);
    const QByteArray before = readFile(file);

    ResetSession();
    Session().SetConfigMode(cfmSession);
    Session().AddStandardAlias(QStringLiteral("Fuzz"), folder->filePath(QStringLiteral("tables")),
                               QStringLiteral("PARADOX"));
    {
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("Fuzz"));
        try {
            db.Open();
            for (const QString& table : db.GetTableNames()) listTable(db, table);
            // A query over both files keeps the references between them.
            db.Execute(QStringLiteral("SELECT count(*) FROM parent"));
        } catch (const EDBEngineError&) {
        }
        db.Close();
    }
    ResetSession();
    if (readFile(file) != before) std::abort();
    return 0;
}
