// Source templates of new modules: resource splitting, formatting, string
// files, identifier checks and Pascal string literals.
#include "ornithhostcore/ModuleSources.h"
#include "ornithhostcore/PascalScanner.h"

// Turns template text into the sources of new modules and checks the names and strings that go
// into Pascal code. InitModuleSources cuts a resource into templates, Format fills in the
// arguments, and a TStringFile carries the text as an IOTAFile. A missing resource or a bad name
// is reported by exception from InitModuleSources and ValidateIdent, while IsValidIdent only
// answers.
IPtr<IOTAFile> StringFileAge(const QString& Source)
{
    return IPtr<IOTAFile>(new TStringFile(Source, QString(), QDateTime::currentDateTime()));
}

QStringList InitModuleSources(std::span<const TTextResource> Resources, const QString& Name, int Count)
{
    for (const TTextResource& r : Resources) {
        if (QString::fromUtf8(r.Name).compare(Name, Qt::CaseInsensitive) != 0) continue;
        // Every bar separates, so a template cannot contain one itself. With Count 2, "a|b|c"
        // gives a and b and drops c; with Count 4 it throws.
        QStringList pieces = QString::fromUtf8(r.Text).split(QLatin1Char('|'));
        if (pieces.size() < Count)
            throw EResNotFound(
                QStringLiteral("Resource %1 holds %2 of %3 templates").arg(Name).arg(pieces.size()).arg(Count));
        return pieces.mid(0, Count);
    }
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(Name));
}

QString FormatSource(const QString& Template, std::span<const TVarRec> Args) { return Format(Template, Args); }

IPtr<IOTAFile> FormatFile(const QString& FileName, const QString& Template, std::span<const TVarRec> Args)
{
    return IPtr<IOTAFile>(new TStringFile(Format(Template, Args), FileName));
}

// Only ASCII letters, digits and the underscore pass, with no digit in front, and reserved words
// are refused.
static bool ohcIdentPart(QStringView s)
{
    if (s.isEmpty()) return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!(letter || (i > 0 && digit))) return false;
    }
    return !TPascalScanner::IsReservedWord(s);
}

bool IsValidIdent(const QString& Name, bool Dotted)
{
    if (!Dotted) return ohcIdentPart(Name);
    // Splitting keeps empty parts, so "A..B" and a trailing dot fail in ohcIdentPart.
    const QStringList parts = Name.split(QLatin1Char('.'));
    for (const QString& p : parts)
        if (!ohcIdentPart(p)) return false;
    return true;
}

void ValidateIdent(const QString& Name)
{
    if (!IsValidIdent(Name)) throw EInvalidIdent(QStringLiteral("'%1' is not a valid identifier").arg(Name));
}

QString PascalStringContent(const QString& Text)
{
    // The caller supplies the outer quotes. Quotes are doubled first, since the line break
    // replacement adds quotes that must stay single, and CR LF is folded before a lone CR so that
    // one break does not become two. For example, it's, a line break and ok give it''s'#13#10'ok.
    QString s = Text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\n'), QLatin1String("'#13#10'"));
    return s;
}
