// The registration-info attribute: pairs of key and value written as
// "[Key=\"value\", ...]" and read back.
#include "webserviceeditors/WSDLModelIntf.h"

#include <algorithm>

namespace {

bool isQuote(QChar c) { return c == u'"' || c == u'\'' || c == u'`'; }

// Reads a quoted value starting at the opening quote text[pos]; a doubled
// quote inside stands for one.  Answers the position after the closing
// quote, or -1 when the value is not closed.
qsizetype readQuoted(const QString& text, qsizetype pos, QString* value)
{
    const QChar quote = text[pos];
    QString v;
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        if (text[i] != quote) {
            v += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == quote) {
            v += quote;
            ++i;
            continue;
        }
        if (value) *value = v;
        return i + 1;
    }
    return -1;
}

} // namespace

void TRegInfoAttribute::Reset()
{
    Attrs.clear();
    Values.clear();
}

void TRegInfoAttribute::SetAttr(InfoAttribute attr, const QString& value)
{
    const auto it = std::find(Attrs.begin(), Attrs.end(), attr);
    if (it != Attrs.end()) {
        Values[it - Attrs.begin()] = value;
        return;
    }
    Attrs.push_back(attr);
    Values << value;
}

QString TRegInfoAttribute::AsString(bool weakAliases) const
{
    const QChar chosen = weakAliases ? u'\'' : u'"';
    const QChar backQuote = u'`';
    QString s(INFOATTR_BEG_CHAR);
    for (std::size_t i = 0; i < Attrs.size(); ++i) {
        if (i) s += QStringLiteral(", ");
        QString value = Values.value(qsizetype(i));
        QChar quote = chosen;
        if (value.contains(chosen)) {
            if (!value.contains(backQuote)) quote = backQuote;
            else value.replace(chosen, QString(2, chosen)); // both: double the chosen quote
        }
        s += InfoAttributeStr(Attrs[i]) + u'=' + quote + value + quote;
    }
    return s + INFOATTR_END_CHAR;
}

int TRegInfoAttribute::Load(const QString& text)
{
    if (text.size() <= 2 || !text.startsWith(INFOATTR_BEG_CHAR) || !text.endsWith(INFOATTR_END_CHAR)) return 0;
    // Scan once: outside quoted values, a key text followed by blanks, "=",
    // blanks and a quoted value is a pair; the first pair of each key counts.
    QString found[InfoAttributeCount];
    bool has[InfoAttributeCount] = {};
    qsizetype i = 1;
    while (i < text.size() - 1) {
        bool matched = false;
        for (int k = 0; k < InfoAttributeCount && !matched; ++k) {
            const QString key = InfoAttributeStr(InfoAttribute(k));
            if (!QStringView(text).mid(i).startsWith(key)) continue;
            qsizetype j = i + key.size();
            while (j < text.size() && text[j] == u' ') ++j;
            if (j >= text.size() || text[j] != u'=') continue;
            ++j;
            while (j < text.size() && text[j] == u' ') ++j;
            if (j >= text.size() || !isQuote(text[j])) continue;
            QString value;
            const qsizetype end = readQuoted(text, j, &value);
            if (end < 0) continue;
            if (!has[k]) {
                has[k] = true;
                found[k] = value;
            }
            i = end;
            matched = true;
        }
        if (matched) continue;
        if (isQuote(text[i])) {
            const qsizetype end = readQuoted(text, i, nullptr);
            i = end < 0 ? text.size() : end;
            continue;
        }
        ++i;
    }
    int count = 0;
    for (int k = 0; k < InfoAttributeCount; ++k)
        if (has[k]) {
            SetAttr(InfoAttribute(k), found[k]);
            ++count;
        }
    return count;
}
