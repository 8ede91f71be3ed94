// The server-independent rules of the SQL dialects (see DbSqlRules.h).
#include "classicdbbrowser/DbSqlRules.h"

#include "classicdbbrowser/RegExp.h"

#include "data/SqlNames.h"
#include "rtl/CodePages.h"
#include "rtl/Exceptions.h"

namespace DbSql::rules {

// Splits a name at the dots outside double quotes and notes which parts were quoted, so that
// callers can fold the case of the others. A."b.c""d" gives A, unquoted, and b.c"d, quoted. An
// empty name gives one empty part.
QList<TNamePart> SplitParts(const QString& name)
{
    QList<TNamePart> parts;
    TNamePart part;
    bool inQuotes = false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (inQuotes) {
            // Within quotes a dot is ordinary text, and a doubled quote stands for one; the ++i
            // steps over its second half.
            if (c != QLatin1Char('"')) part.text += c;
            else if (i + 1 < name.size() && name.at(i + 1) == QLatin1Char('"')) part.text += name.at(++i);
            else inQuotes = false;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            part.quoted = true;
        } else if (c == QLatin1Char('.')) {
            parts << part;
            part = TNamePart();
        } else {
            part.text += c;
        }
    }
    // Raised only after the whole name is read, since a closing quote may come as late as the last
    // character.
    if (inQuotes) throw Exception(QStringLiteral("Unterminated quoted name: %1").arg(name));
    // No dot follows the last part, so it is added here: two separating dots give three parts.
    parts << part;
    return parts;
}

// Tells whether a part can be written without quotes on a server that folds names to identCase.
// Under Upper, A1_B passes, while Ab, 1A, _A and the empty text do not.
bool IsPlainIdentifier(const QString& part, TIdentCase identCase)
{
    const char first = identCase == TIdentCase::Upper ? 'A' : 'a';
    const char last = identCase == TIdentCase::Upper ? 'Z' : 'z';
    if (part.isEmpty()) return false;
    for (int i = 0; i < part.size(); ++i) {
        const char16_t c = part.at(i).unicode();
        const bool letter = c >= char16_t(first) && c <= char16_t(last);
        // Digits and the underscore are allowed from the second character on.
        if (!letter && (i == 0 || !((c >= u'0' && c <= u'9') || c == u'_'))) return false;
    }
    return true;
}

QString QuotePart(const QString& part) { return SqlQuotedName(part); }

QString QualifyPart(const QString& part, TIdentCase identCase)
{
    return IsPlainIdentifier(part, identCase) ? part : QuotePart(part);
}

QString QualifyParts(const QStringList& parts, TIdentCase identCase)
{
    QStringList written;
    for (const QString& part : parts) written << QualifyPart(part, identCase);
    return written.join(QLatin1Char('.'));
}

namespace {

// The converter also gets the part's index, which SplitInformix() needs to tell the last part from
// the others.
QStringList Texts(const QList<TNamePart>& parts, const std::function<QString(const TNamePart&, int)>& convert)
{
    QStringList texts;
    for (int i = 0; i < parts.size(); ++i) texts << convert(parts[i], i);
    return texts;
}

} // namespace

QStringList SplitQuillite(const QString& name)
{
    // Only unquoted parts are folded to upper case; quoted ones keep their spelling.
    return Texts(SplitParts(name), [](const TNamePart& p, int) { return p.quoted ? p.text : p.text.toUpper(); });
}

// Folds like SplitQuillite(), but only when typed is set; otherwise every part keeps its case.
QStringList SplitUpperTyped(const QString& name, bool typed)
{
    return Texts(SplitParts(name),
                 [typed](const TNamePart& p, int) { return typed && !p.quoted ? p.text.toUpper() : p.text; });
}

QStringList SplitInformix(const QString& name, bool typed, bool ansi)
{
    const QList<TNamePart> parts = SplitParts(name);
    const int lastIndex = int(parts.size()) - 1;
    return Texts(parts, [&](const TNamePart& p, int i) {
        // The last part is lowered even if it was quoted or not typed.
        if (i == lastIndex) return p.text.toLower();
        // Only the first part of a typed, unquoted two-part name is folded: Joe.Items gives JOE
        // and items with ansi, joe and items without. "Joe".Items keeps Joe.
        if (typed && parts.size() == 2 && !p.quoted) return ansi ? p.text.toUpper() : p.text.toLower();
        return p.text;
    });
}

QString QualifyInformix(const QStringList& parts, bool ansi)
{
    // Only a two-part name has its first part checked for quoting; the last part is written as it
    // is. With ansi, JOE stays bare while Joe goes through QuotePart().
    if (parts.size() != 2) return parts.join(QLatin1Char('.'));
    return QualifyPart(parts[0], ansi ? TIdentCase::Upper : TIdentCase::Lower) + QLatin1Char('.') + parts[1];
}

TQuillitePhysical QuillitePhysicalType(int code, std::optional<int> length, std::optional<int> scale,
                                       std::optional<QString> segmentSize, const std::function<QString(int)>& typeName)
{
    TQuillitePhysical result;
    result.code = code;
    bool written = false;
    // For these codes the scale decides the type. Code 8 with length 4 and scale 2 becomes code 27
    // with precision 9, written as "name(9, 2)"; with scale 0 it keeps its code and gets the bare
    // name.
    if (code == 7 || code == 8 || code == 10 || code == 11 || code == 27) {
        const int len = length.value_or(0);
        result.scale = scale.value_or(0);
        if (result.scale != 0) {
            result.code = 27;
            // This test comes before the fixed lengths, so the precision never falls below the
            // scale: length 2 with scale 5 gives 5, not 4.
            if (len < result.scale) result.precision = result.scale;
            else if (len == 2) result.precision = 4;
            else if (len == 4) result.precision = 9;
            else if (len == 8) result.precision = 15;
            else result.precision = len;
            result.text =
                QStringLiteral("%1(%2, %3)").arg(typeName(result.code)).arg(result.precision).arg(result.scale);
            written = true;
        } else if (len == 8) {
            result.code = 11;
        }
    }
    // The name is looked up only now, after the code may have changed to 11.
    if (!written) result.text = typeName(result.code);
    if (segmentSize && !segmentSize->isEmpty())
        result.text = QStringLiteral("%1 SEGMENT SIZE %2").arg(result.text, *segmentSize);
    return result;
}

QString OracleTypeText(const QString& type, const QString& precision, const QString& scale)
{
    // Only NUMBER, in any case, takes precision and scale; other types come back as given.
    if (type.compare(QLatin1String("NUMBER"), Qt::CaseInsensitive) != 0) return type;
    // A missing precision is written as "*", so a scale can still follow it: NUMBER with only a
    // scale of 0 becomes NUMBER(*, 0).
    const QString p = precision.isEmpty() ? QStringLiteral("*") : precision;
    if (scale.isEmpty()) return QStringLiteral("%1(%2)").arg(type, p);
    return QStringLiteral("%1(%2, %3)").arg(type, p, scale);
}

QString SqlServerTypeText(const QString& type, int code, std::optional<int> length, std::optional<int> precision,
                          std::optional<int> scale)
{
    switch (code) {
    case 37:
    case 39:
    case 45:
    // A length that is not known is written as 1.
    case 47: return QStringLiteral("%1(%2)").arg(type).arg(length.value_or(1));
    case 55:
    case 63:
    case 106:
    // Missing values default to 18 and 0, giving "(18, 0)".
    case 108: return QStringLiteral("%1(%2, %3)").arg(type).arg(precision.value_or(18)).arg(scale.value_or(0));
    default: return type;
    }
}

QString InformixQualifier(int code)
{
    switch (code) {
    case 0: return QStringLiteral("YEAR");
    case 2: return QStringLiteral("MONTH");
    case 4: return QStringLiteral("DAY");
    case 6: return QStringLiteral("HOUR");
    case 8: return QStringLiteral("MINUTE");
    case 10: return QStringLiteral("SECOND");
    default:
        // Codes 11 to 15 carry the number of fraction digits: 13 gives FRACTION(3).
        if (code >= 11 && code <= 15) return QStringLiteral("FRACTION(%1)").arg(code - 10);
        // An unknown code shows up in the text, such as "7?", instead of raising an error.
        return QStringLiteral("%1?").arg(code);
    }
}

QString InformixTypeText(const QString& type, int code, int length, bool colminIsMinusOne)
{
    switch (code) {
    case 5:
    // The length packs two numbers, precision in the high byte and scale in the low one: 2050 is 8
    // * 256 + 2 and gives (8,2).
    case 8: return QStringLiteral("%1(%2,%3)").arg(type).arg(length / 256).arg(length % 256);
    case 10:
    case 14:
        // The two lowest groups of four bits hold the first and last qualifier; what lies above
        // them is ignored. 2052 gives 0 and 4, so YEAR TO DAY.
        return QStringLiteral("%1  %2 TO %3")
            .arg(type, InformixQualifier((length / 16) % 16), InformixQualifier(length % 16));
    case 11:
    case 12: return colminIsMinusOne ? type : type + QStringLiteral(" IN TABLE");
    // Here the low byte comes first, the reverse of the case for 5 and 8: 2590 is 10 * 256 + 30
    // and gives (30,10).
    case 13: return QStringLiteral("%1(%2,%3)").arg(type).arg(length % 256).arg(length / 256);
    default: return type;
    }
}

QString Db2TypeText(const TDb2Type& type)
{
    QString text;
    switch (type.typeId) {
    case 16:
        text = type.scale.isEmpty() ? QStringLiteral("%1(%2)").arg(type.qualifiedName, type.length)
                                    : QStringLiteral("%1(%2, %3)").arg(type.qualifiedName, type.length, type.scale);
        break;
    case 44:
    case 56:
    case 60:
    case 124: text = QStringLiteral("%1(%2)").arg(type.qualifiedName, type.length); break;
    default: text = type.qualifiedName;
    }
    // The suffixes are added in a fixed order, FOR BIT DATA before WITH COMPARISONS.
    if ((type.typeId == 52 || type.typeId == 56 || type.typeId == 60) && type.codePage == 0)
        text += QStringLiteral(" FOR BIT DATA");
    if (type.isTypeObject && type.typeId != 44 && type.typeId != 124) text += QStringLiteral(" WITH COMPARISONS");
    // Everything up to the first dot is dropped from the finished text. S.CODE with type 56,
    // length 10 and code page 0 ends as "CODE(10) FOR BIT DATA".
    const int dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.mid(dot + 1);
}

QList<TKeyColumn> SqlServerKeyColumns(int keyCount, const std::function<int(int)>& keyProperty)
{
    QList<TKeyColumn> columns;
    // Key positions count from 1, and keyProperty is asked with that same number; the names stay
    // empty.
    for (int i = 1; i <= keyCount; ++i) columns << TKeyColumn{i, keyProperty(i), QString(), QString()};
    return columns;
}

QList<TKeyColumn> InformixIndexColumns(const QList<int>& parts)
{
    QList<TKeyColumn> columns;
    for (int k = 0; k < parts.size(); ++k) {
        const int value = parts[k];
        // The sign of a part gives the direction and its absolute value the column number. A -3 in
        // second place becomes position 2, column 3, direction "-1".
        columns << TKeyColumn{k + 1, value < 0 ? -value : value, QString(), QString::number((value > 0) - (value < 0))};
    }
    return columns;
}

// Reads a list in which each name follows its own sign. "+ID-NAME" with a count of 2 gives ID with
// "+" at position 0 and NAME with "-" at position 1; unlike the other key lists, positions start
// at 0.
QList<TKeyColumn> Db2IndexColumns(const QString& colNames, int count)
{
    QList<TKeyColumn> columns;
    int at = 0;
    for (int i = 0; i < count; ++i) {
        // Each of the count columns has to begin with a sign, so a text with too few columns ends
        // in this error.
        if (at >= colNames.size() || (colNames.at(at) != QLatin1Char('+') && colNames.at(at) != QLatin1Char('-')))
            throw Exception(QStringLiteral("Syntax error"));
        TKeyColumn column{i, 0, QString(), QString(colNames.at(at))};
        ++at;
        while (at < colNames.size() && colNames.at(at) != QLatin1Char('+') && colNames.at(at) != QLatin1Char('-'))
            column.name += colNames.at(at++);
        columns << column;
    }
    return columns;
}

// Returns what group 1 of the pattern matched, or the text unchanged when the pattern does not
// match.
QString StripClause(const QString& text, const char* pattern)
{
    RegExp::TRegularExpression expression(QByteArray(pattern), RegExp::reCaseInsensitive);
    const QByteArray bytes = kx::toAnsi(text);
    if (!expression.Match(bytes)) return text;
    // The group is cut from the text itself where every character took
    // one byte, so that none outside the code page is lost.
    const int at = expression.GetMatchPos(1);
    // The pattern matched but group 1 took no part in it, so nothing is left of the text.
    if (at < 0) return QString();
    if (bytes.size() == text.size()) return text.mid(at, expression.GetMatchLen(1));
    return kx::fromAnsi(expression.GetMatch(1));
}

} // namespace DbSql::rules
