/*
 * Quotes and unquotes SQL names, and finds the column names of a query's result. Quoting doubles
 * the closing character inside a name, and the unquoting side accepts only text formed that way.
 * For SQLite and Firebird results the names are asked of the client library the Qt driver already
 * uses, through the driver's raw statement handle. Whenever that gives no complete list, the names
 * in Qt's record are used instead.
 */
#include "data/SqlNames.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <dlfcn.h>

#include <cstdint>

QString SqlQuotedName(const QString& name, TSqlQuotes quotes)
{
    QString body = name;
    // Only the closing character is doubled, and before the outer quotes are added. With brackets,
    // a]b becomes [a]]b].
    body.replace(quotes.Close, QString(2, quotes.Close));
    return quotes.Open + body + quotes.Close;
}

// True only if the whole text is one quoted name. Two quoted names joined by a dot begin and end
// with quotes as well, but fail at the first inner quote, which has no twin.
bool SqlIsQuotedName(const QString& text, TSqlQuotes quotes)
{
    if (text.size() < 2 || text.front() != quotes.Open || text.back() != quotes.Close) return false;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != quotes.Close) continue;
        // The twin must lie before the final character, which is the closing quote itself. The
        // four characters "a"" are therefore refused.
        if (i + 2 >= text.size() || text[i + 1] != quotes.Close) return false;
        ++i;
    }
    return true;
}

QString SqlUnquotedName(const QString& text, TSqlQuotes quotes)
{
    // Text that is not one well-formed quoted name comes back unchanged, so plain names can be
    // passed too.
    if (!SqlIsQuotedName(text, quotes)) return text;
    return text.mid(1, text.size() - 2).replace(QString(2, quotes.Close), QString(quotes.Close));
}

TSqlQuotes SqlDriverQuotes(const QSqlDriver* driver)
{
    if (!driver) return {};
    // The driver is made to quote a one-letter name and the characters around it are taken. A
    // driver that returns the letter alone, or uses quotes of more than one character, yields
    // default quotes.
    const QString probe = driver->escapeIdentifier(QStringLiteral("a"), QSqlDriver::TableName);
    if (probe.size() == 3 && probe[1] == u'a' && !probe[0].isLetterOrNumber() && !probe[2].isLetterOrNumber())
        return {probe[0], probe[2]};
    return {};
}

namespace {

// The items of Firebird's statement information (ibase.h's isc_info_*).
enum : char {
    fbInfoEnd = 1,
    fbInfoTruncated = 2,
    fbSqlSelect = 4,
    fbSqlDescribeVars = 7,
    fbSqlDescribeEnd = 8,
    fbSqlSqldaSeq = 9,
    fbSqlAlias = 19,
};

} // namespace

// Walks a buffer of items, each an item byte, a two-byte length and that many bytes of data. The
// bytes 9, 4 0, 1 0 0 0 select column 1, and 19, 2 0, I D then name it ID. The result is all or
// nothing: an unknown item, a cut buffer or a differing column count gives an empty list.
QStringList SqlFirebirdDescribedNames(const QByteArray& info, int count)
{
    if (count < 0) return {};
    QList<QByteArray> aliases(count);
    QList<bool> seen(count, false);
    qsizetype at = 0;
    int seq = 0;
    const auto number = [&info](qsizetype pos, int len) {
        qint64 value = 0;
        // Numbers are stored low byte first, so 2C 01 reads as 300. The unsigned cast keeps bytes
        // above 7F from extending their sign over the higher bits.
        for (int i = len - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(info[pos + i]);
        return value;
    };
    bool ended = false;
    while (at < info.size()) {
        const char item = info[at++];
        if (item == fbInfoEnd) {
            ended = true;
            break;
        }
        if (item == fbInfoTruncated) return {};
        // These two are bare markers with no length behind them; reading one would put every later
        // item out of step.
        if (item == fbSqlSelect || item == fbSqlDescribeEnd) continue;
        if (at + 2 > info.size()) return {};
        const int len = int(number(at, 2));
        at += 2;
        // Compared with what is left in the buffer, so neither the number nor the alias below can
        // reach past its end.
        if (len > info.size() - at) return {};
        if (item == fbSqlSqldaSeq || item == fbSqlDescribeVars) {
            if (len > 4) return {};
            const qint64 value = number(at, len);
            // A position outside 1..count becomes 0, and an alias that follows it is refused,
            // which keeps seq - 1 a valid index.
            if (item == fbSqlSqldaSeq) seq = value < 1 || value > count ? 0 : int(value);
            else if (value != count) return {};
        } else if (item == fbSqlAlias) {
            if (seq == 0) return {};
            aliases[seq - 1] = info.mid(at, len);
            seen[seq - 1] = true;
        } else {
            return {};
        }
        at += len;
    }
    // The end marker shows that the answer was complete. An empty alias still counts as seen,
    // while a column never mentioned voids the list.
    if (!ended || seen.contains(false)) return {};
    QStringList names;
    for (const QByteArray& a : std::as_const(aliases)) names << QString::fromUtf8(a);
    return names;
}

namespace {

// A function of a client library the driver has loaded already (never
// loads one of its own).
void* loadedSymbol(const char* library, const char* symbol)
{
    void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return nullptr;
    void* found = dlsym(handle, symbol);
    // Gives back only the reference taken by dlopen above. The symbol stays usable because the
    // driver's own reference keeps the library loaded.
    dlclose(handle);
    return found;
}

// The pointer a driver's result handle holds (SQLite's sqlite3_stmt*).
void* pointerOf(const QVariant& handle)
{
    // The size is checked first, since the bytes are read as a pointer whatever type the variant
    // holds.
    if (!handle.isValid() || handle.metaType().sizeOf() != int(sizeof(void*)) || !handle.constData()) return nullptr;
    return *static_cast<void* const*>(handle.constData());
}

// Needs both library functions and a handle whose type name is exactly that of an SQLite
// statement. The column count must agree with Qt's record, so the names line up with its fields.
// Each name is copied at once, because SQLite owns the returned text.
QStringList sqliteNames(const QVariant& handle, int count)
{
    using ColumnName = const char* (*)(void*, int);
    using ColumnCount = int (*)(void*);
    auto name = reinterpret_cast<ColumnName>(loadedSymbol("libsqlite3.so.0", "sqlite3_column_name"));
    auto columns = reinterpret_cast<ColumnCount>(loadedSymbol("libsqlite3.so.0", "sqlite3_column_count"));
    if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return {};
    void* stmt = pointerOf(handle);
    if (!name || !columns || !stmt || columns(stmt) != count) return {};
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const char* n = name(stmt, i);
        if (!n) return {};
        names << QString::fromUtf8(n);
    }
    return names;
}

// Firebird's description of a statement's output columns (isc_dsql_sql_info
// with the items SqlFirebirdDescribedNames reads).
QStringList firebirdNames(const QVariant& handle, int count)
{
    using SqlInfo = std::intptr_t (*)(std::intptr_t*, unsigned int*, short, const char*, short, char*);
    auto info = reinterpret_cast<SqlInfo>(loadedSymbol("libfbclient.so.2", "isc_dsql_sql_info"));
    if (!info || !handle.isValid() || handle.metaType().sizeOf() != int(sizeof(unsigned int)) || !handle.constData())
        return {};
    // A local copy, because the library call takes the handle by address.
    unsigned int stmt = *static_cast<const unsigned int*>(handle.constData());
    if (stmt == 0) return {};
    static const char items[] = {fbSqlSelect, fbSqlDescribeVars, fbSqlSqldaSeq, fbSqlAlias, fbSqlDescribeEnd};
    std::intptr_t status[20] = {};
    // The length travels as a short, whose largest value is 32767, so the buffer cannot simply be
    // made much bigger. A description that does not fit ends in the truncation item and gives no
    // names.
    QByteArray buffer(32000, '\0');
    if (info(status, &stmt, short(sizeof items), items, short(buffer.size()), buffer.data()) != 0 || status[1] != 0)
        return {};
    return SqlFirebirdDescribedNames(buffer, count);
}

} // namespace

// Gives one name per column in result order, from the client library where possible and else from
// Qt's record.
QStringList SqlResultColumnNames(const QSqlQuery& query)
{
    const QSqlRecord rec = query.record();
    QStringList names;
    if (const QSqlResult* result = query.result(); result && query.driver()) {
        const int count = int(rec.count());
        if (query.driver()->dbmsType() == QSqlDriver::SQLite) names = sqliteNames(result->handle(), count);
        else if (query.driver()->dbmsType() == QSqlDriver::Interbase) names = firebirdNames(result->handle(), count);
    }
    // An empty list from a failed lookup or another kind of database fails this test, unless the
    // result has no columns, when empty is the right answer.
    if (names.size() == rec.count()) return names;
    names.clear();
    for (int i = 0; i < rec.count(); ++i) names << rec.fieldName(i);
    return names;
}
