// The inline style over the "style" attribute.
#include "webbrowser/HTMLStyle.h"

#include "webbrowser/HTMLDom.h"

#include <QRegularExpression>

#include <cmath>

// Reads and rewrites an element's "style" attribute as an ordered list of name and value pairs,
// and turns CSS lengths into numbers. No declarations are kept between calls: a getter parses the
// attribute text again, and a setter parses, edits and writes it back through setCssText. Names
// are lower case inside the list and are raised to upper case on output for the legacy dialect, or
// when the element has no document. Semicolons inside quotes or parentheses do not end a
// declaration.
THTMLStyle::Declarations THTMLStyle::parse(const QString& text)
{
    Declarations out;
    QString cur;
    QChar quote;
    int paren = 0;
    auto flush = [&] {
        // A declaration needs text on both sides of its first colon; later colons stay in the
        // value, as in "background:url(http:x)".
        int colon = cur.indexOf(QLatin1Char(':'));
        if (colon > 0) {
            QString name = cur.left(colon).trimmed().toLower();
            QString value = cur.mid(colon + 1).trimmed();
            if (!name.isEmpty() && !value.isEmpty()) {
                bool replaced = false;
                for (auto& d : out)
                    if (d.first == name) {
                        // A repeated name keeps its first place and takes the last value:
                        // "color:red;top:0;COLOR:blue" gives color blue, then top 0.
                        d.second = value;
                        replaced = true;
                    }
                if (!replaced) out.emplace_back(name, value);
            }
        }
        cur.clear();
    };
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++paren;
        } else if (c == QLatin1Char(')') && paren > 0) {
            --paren;
        } else if (c == QLatin1Char(';') && paren == 0) {
            flush();
            continue;
        }
        cur += c;
    }
    flush();
    return out;
}

QString THTMLStyle::write(const Declarations& d, bool upperNames)
{
    QStringList parts;
    for (const auto& [name, value] : d) parts << (upperNames ? name.toUpper() : name) + QLatin1String(": ") + value;
    return parts.join(QLatin1String("; "));
}

QString THTMLStyle::cssText() const
{
    auto doc = element_->ownerDocument();
    return write(parse(element_->attributeText(QStringLiteral("style"))), !doc || doc->dialect() == hdLegacy);
}

void THTMLStyle::setCssText(const QString& text)
{
    auto doc = element_->ownerDocument();
    QString css = write(parse(text), !doc || doc->dialect() == hdLegacy);
    // No valid declaration left means no attribute at all, rather than an empty one.
    if (css.isEmpty()) element_->removeAttribute(QStringLiteral("style"));
    else element_->setAttribute(QStringLiteral("style"), css);
}

QString THTMLStyle::getPropertyValue(const QString& name) const
{
    const QString key = name.trimmed().toLower();
    for (const auto& d : parse(element_->attributeText(QStringLiteral("style"))))
        if (d.first == key) return d.second;
    return QString();
}

// An empty value removes the declaration, and does nothing if the name is absent.
void THTMLStyle::setProperty(const QString& name, const QString& value)
{
    const QString key = name.trimmed().toLower();
    Declarations d = parse(element_->attributeText(QStringLiteral("style")));
    bool found = false;
    for (auto it = d.begin(); it != d.end(); ++it)
        if (it->first == key) {
            found = true;
            if (value.trimmed().isEmpty()) d.erase(it);
            else it->second = value.trimmed();
            // Leaving the loop here is required: erase has made the iterator invalid.
            break;
        }
    if (!found && !value.trimmed().isEmpty()) d.emplace_back(key, value.trimmed());
    setCssText(write(d, false));
}

int THTMLStyle::zIndex() const
{
    bool ok = false;
    // A missing or non-integer value, such as "auto", counts as 0.
    int z = getPropertyValue(QStringLiteral("z-index")).toInt(&ok);
    return ok ? z : 0;
}

double THTMLStyle::number(const QString& length)
{
    QString t = length.trimmed();
    int end = 0;
    while (
        end < t.size()
        && (t[end].isDigit() || t[end] == QLatin1Char('.') || t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    // The leading run must be a number as a whole: "12.5em" gives 12.5, "1-2" gives 0.
    bool ok = false;
    double v = t.left(end).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Takes plain numbers and "px" alone: "12.7px" gives 12, while "2em" and "50%" give 0.
int THTMLStyle::pixels(const QString& length)
{
    QString t = length.trimmed().toLower();
    if (t.isEmpty()) return 0;
    double v = number(t);
    QString unit = t.mid(t.indexOf(QRegularExpression(QStringLiteral("[^0-9.+-]"))) < 0
                             ? t.size()
                             : t.indexOf(QRegularExpression(QStringLiteral("[^0-9.+-]"))));
    if (!unit.isEmpty() && unit != QLatin1String("px")) return 0;
    // Clamped first, because converting a double outside the range of int is undefined.
    if (v > 1e9) v = 1e9;
    if (v < -1e9) v = -1e9;
    return int(v);
}
