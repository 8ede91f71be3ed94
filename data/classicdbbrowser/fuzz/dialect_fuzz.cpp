// Any bytes through the SQL dialects' name rules: the first byte picks one
// of the six dialects (Quillite, Oracle, MSSQL, Sybase, Informix, DB2), the
// rest is a name as typed.  A name splits into as many parts as the common
// split gives, or fails for an unclosed quote only; the parts written into
// text by either identifier rule split back into the same parts.  The text
// is also read as DB2 index column names and stripped as a clause: every
// stripped value is a piece of the text.
#include "classicdbbrowser/DbSqlRules.h"

#include "rtl/Exceptions.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace DbSql::rules;

namespace {

QStringList Texts(const QList<TNamePart>& parts)
{
    QStringList texts;
    for (const TNamePart& part : parts) texts << part.text;
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const int dialect = data[0] % 6;
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QList<TNamePart> common;
    try {
        common = SplitParts(name);
    } catch (const Exception&) {
        if (!name.contains(QLatin1Char('"'))) std::abort();
        return 0;
    }
    QStringList parts;
    switch (dialect) {
    case 0: parts = SplitQuillite(name); break;
    case 1:
    case 5: parts = SplitUpperTyped(name, (data[0] & 0x80) != 0); break;
    case 4: parts = SplitInformix(name, (data[0] & 0x80) != 0, (data[0] & 0x40) != 0); break;
    default: parts = Texts(common); break;
    }
    if (parts.size() != common.size()) std::abort();
    for (TIdentCase identCase : {TIdentCase::Upper, TIdentCase::Lower}) {
        const QString written = QualifyParts(parts, identCase);
        if (Texts(SplitParts(written)) != parts) std::abort();
    }
    if (dialect == 4 && parts.size() == 2) {
        // Only the owner is quoted: a name part with a quote of its own
        // cannot be read back.
        try {
            const QList<TNamePart> back = SplitParts(QualifyInformix(parts, (data[0] & 0x40) != 0));
            if (back.isEmpty() || back.first().text != parts.first()) std::abort();
        } catch (const Exception&) {
            if (!parts.last().contains(QLatin1Char('"'))) std::abort();
        }
    }
    try {
        for (const TKeyColumn& column : Db2IndexColumns(name, data[0] % 8))
            if (!name.contains(column.name)) std::abort();
    } catch (const Exception&) {
    }
    for (const char* pattern : {StripCheckPattern, StripWhenPattern, StripDefaultPattern}) {
        try {
            if (!name.contains(StripClause(name, pattern))) std::abort();
        } catch (const Exception&) {
            // The pattern matcher's own limits.
        }
    }
    return 0;
}
