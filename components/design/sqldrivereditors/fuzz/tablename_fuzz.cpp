// Fuzz harness of the text the SQL-driver design reads from a data set:
// any text as a query (the table name is empty or written in the text) and
// as a sort-field list (the names, quoted with the double quote or written
// as comma text, read back as the same names).
#include "sqldrivereditors/FldEdit.h"
#include "vevizeriv/SqlExpr.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

void roundTrip(const QString& text, const QString& quote)
{
    QStringList names;
    for (const QString& n : FldEdit::ParseFieldNames(text, quote))
        // A name that itself starts with the quote character is read with
        // its first and last character taken off: it cannot come back.
        if (quote.isEmpty() || !n.startsWith(quote)) names.append(n);
    const QString written = FldEdit::FormatFieldNames(names, quote);
    check(FldEdit::ParseFieldNames(written, quote) == names);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString table = GetTableNameFromQuery(text);
    check(table.isEmpty() || text.contains(table));
    roundTrip(text, QStringLiteral("\""));
    roundTrip(text, QString());
    return 0;
}
