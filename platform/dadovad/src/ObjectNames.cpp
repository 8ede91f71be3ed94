/*
 * Turns dotted object names into their parts and back, by the rules of each dialect. Decoding
 * splits the text at dots outside quotes, strips the quotes, and then hands the parts out from the
 * right, object first, to the levels DialectNameParts allows. Encoding goes the other way and
 * quotes only the parts that need it. Both take the quote character from quoteOf, so they must
 * agree on it for names to survive a round trip. A name that cannot be split ends in an
 * EDVException that quotes it.
 */
#include "dadovad/ObjectNames.h"

#include "vevizeriv/MetaData.h"

#include "data/SqlNames.h"

EDVException::~EDVException() = default;

namespace {

// The veVizeriv dialect whose identifier rules a DadoVAD dialect shares.
TVEVizerivDialect rulesOf(TDVDialect dialect)
{
    switch (dialect) {
    case TDVDialect::MySQL: return TVEVizerivDialect::MySQL;
    case TDVDialect::FB: return TVEVizerivDialect::Firebird;
    // PG, ODBC and Other share the SQLite rules; for PG, DVNameNeedsQuotes adds its own check on
    // capitals before it asks for them.
    default: return TVEVizerivDialect::Sqlite;
    }
}

QChar quoteOf(TDVDialect dialect) { return dialect == TDVDialect::MySQL ? u'`' : u'"'; }

[[noreturn]] void badName(const QString& name, const QString& why)
{
    throw EDVException(QStringLiteral("Invalid object name \"%1\": %2").arg(name, why));
}

} // namespace

TDVNameParts DialectNameParts(TDVDialect dialect)
{
    switch (dialect) {
    case TDVDialect::SQLite: return npSchema | npObject;
    case TDVDialect::MySQL: return npCatalog | npObject;
    case TDVDialect::FB: return npObject;
    case TDVDialect::PG:
    case TDVDialect::ODBC:
    case TDVDialect::Other: break;
    }
    return npCatalog | npSchema | npObject;
}

bool DVNameNeedsQuotes(TDVDialect dialect, const QString& part)
{
    if (dialect == TDVDialect::PG) {
        // Plain names fold to lower case: any capital needs the quotes.
        for (QChar c : part) {
            if (c >= u'A' && c <= u'Z') return true;
        }
    }
    return IdentifierNeedsQuotes(rulesOf(dialect), part);
}

QString DVQuoteName(TDVDialect dialect, const QString& part)
{
    return SqlQuotedName(part, {quoteOf(dialect), quoteOf(dialect)});
}

QString DVEncodeObjectName(TDVDialect dialect, const TDVParsedName& name)
{
    QStringList parts;
    // The order of this list is the order in the text. Empty parts are skipped, so a name without
    // a schema gets no stray dot.
    for (const QString* p : {&name.Catalog, &name.Schema, &name.BaseObject, &name.Object}) {
        if (p->isEmpty()) continue;
        parts << (DVNameNeedsQuotes(dialect, *p) ? DVQuoteName(dialect, *p) : *p);
    }
    return parts.join(u'.');
}

// For SQLite, main."My ""T""" gives the schema main and the object My "T": the dot ends the first
// part, each doubled quote becomes one, and the last quote closes the second part.
TDVParsedName DVDecodeObjectName(TDVDialect dialect, const QString& name)
{
    if (name.isEmpty()) badName(name, QStringLiteral("the name is empty"));
    const QChar q = quoteOf(dialect);
    QStringList parts;
    QString current;
    bool quoted = false;  // the current part began with a quote
    bool closed = false;  // and its closing quote came
    bool started = false; // the current part has text
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (quoted && !closed) {
            if (c == q) {
                // Looks one character ahead: a doubled quote is one literal quote, and the extra
                // step skips its second half. A single one closes the part.
                if (i + 1 < name.size() && name[i + 1] == q) {
                    current += q;
                    ++i;
                } else {
                    closed = true;
                }
            } else {
                current += c;
            }
            // Inside quotes every character is text, dots included.
            continue;
        }
        if (c == u'.') {
            // Refuses ".a" and "a..b", and also a quoted part with nothing between its quotes.
            if (current.isEmpty()) badName(name, QStringLiteral("a part is empty"));
            parts << current;
            current.clear();
            quoted = closed = started = false;
            continue;
        }
        if (closed) badName(name, QStringLiteral("text follows a closing quote"));
        // A quote opens a quoted part only at its start; in ab"c it is an ordinary character.
        if (c == q && !started) {
            quoted = true;
            started = true;
            continue;
        }
        current += c;
        started = true;
    }
    if (quoted && !closed) badName(name, QStringLiteral("a quote is not closed"));
    // The last part has no dot after it to check it, so a name ending in a dot is caught here.
    if (current.isEmpty()) badName(name, QStringLiteral("a part is empty"));
    parts << current;

    TDVParsedName result;
    result.Object = parts.takeLast();
    const TDVNameParts allowed = DialectNameParts(dialect);
    // Levels the dialect lacks are passed over: in MySQL, shop.Orders puts shop in Catalog.
    // Whatever is left is an error, as is the a of a.b.c in SQLite, or any qualifier in FB.
    if (!parts.isEmpty() && (allowed & npSchema)) result.Schema = parts.takeLast();
    if (!parts.isEmpty() && (allowed & npCatalog)) result.Catalog = parts.takeLast();
    if (!parts.isEmpty()) badName(name, QStringLiteral("it has more parts than the dialect's names"));
    return result;
}
