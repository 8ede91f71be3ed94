/*
 * Picks the table name out of a SELECT's outermost FROM clause without a full SQL parser. The text
 * is first cut into tokens; one forward pass then tracks parentheses, reads the dotted name, steps
 * over an alias and looks at what follows. The answer is an empty string when the text does not
 * start with SELECT, or when a comma or a join comes after the name.
 */
#include "vevizeriv/SqlExpr.h"

#include <QList>

namespace {

struct Token {
    QString text;
    // A run that starts with a digit counts as a word too.
    bool word = false; // an identifier, a keyword or a quoted name
};

// Words, quoted names, and single punctuation characters; blanks, comments
// and string literals leave nothing.
QList<Token> tokenize(const QString& sql)
{
    QList<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            ++i;
            while (i < n) {
                if (sql[i] == u'\'') {
                    if (i + 1 < n && sql[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            // A lone quote mark stands for the whole literal: FROM 'x' then finds no word and
            // yields no name, and keywords inside the string are not seen.
            tokens.append({QStringLiteral("'"), false});
        } else if (c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype start = i++;
            while (i < n) {
                if (sql[i] == close) {
                    // A doubled closing quote belongs to the name, as in "a""b"; a bracketed name
                    // ends at its first ].
                    if (close != u']' && i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            tokens.append({sql.mid(start, i - start), true});
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#') {
            const qsizetype start = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$' || sql[i] == u'#')) ++i;
            tokens.append({sql.mid(start, i - start), true});
        } else {
            tokens.append({QString(c), false});
            ++i;
        }
    }
    return tokens;
}

bool is(const Token& t, const char* keyword)
{
    // Quoted names keep their quotes in the text, so a column written "from" does not equal the
    // keyword.
    return t.word && t.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

} // namespace

QString GetTableNameFromQuery(const QString& sql)
{
    const QList<Token> tokens = tokenize(sql);
    if (tokens.isEmpty() || !is(tokens.first(), "select")) return {};
    int depth = 0;
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.text == u'(') ++depth;
        else if (t.text == u')') --depth;
        // Only a FROM outside all parentheses counts: SELECT (SELECT 1 FROM a) FROM b gives b.
        if (depth != 0 || !is(t, "from")) continue;
        // The name: word ( "." word )*, as written in the text.
        qsizetype j = i + 1;
        if (j >= tokens.size() || !tokens[j].word) return {};
        QStringList parts{tokens[j].text};
        ++j;
        while (j + 1 < tokens.size() && tokens[j].text == u'.' && tokens[j + 1].word) {
            parts.append(tokens[j + 1].text);
            j += 2;
        }
        // Skip an alias, with or without AS.
        if (j < tokens.size() && is(tokens[j], "as")) ++j;
        static const char* const kFollowers[] = {"where", "order",   "group", "having", "union", "limit",
                                                 "for",   "join",    "inner", "left",   "right", "full",
                                                 "cross", "natural", "plan",  "rows",   "fetch", "offset"};
        auto isFollower = [&](const Token& tk) {
            for (const char* k : kFollowers)
                if (is(tk, k)) return true;
            return false;
        };
        // Without the follower check, FROM a JOIN b would take JOIN for an alias, look at b next
        // and answer a.
        if (j < tokens.size() && tokens[j].word && !isFollower(tokens[j])) ++j;
        if (j < tokens.size()) {
            const Token& next = tokens[j];
            if (next.text == u',' || is(next, "join") || is(next, "inner") || is(next, "left") || is(next, "right")
                || is(next, "full") || is(next, "cross") || is(next, "natural"))
                return {};
        }
        // The parts are joined without blanks, so FROM a . b builds a.b, which that text does not
        // hold, and the result is empty.
        const QString name = parts.join(QLatin1Char('.'));
        // The name as written: only when the text holds it so.
        return sql.contains(name) ? name : QString();
    }
    return {};
}
