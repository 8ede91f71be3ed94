// The script scanner and text routines (see ExplMisc.h).
#include "classicdbbrowser/ExplMisc.h"

#include "classicdbbrowser/DbExplIF.h"

namespace ExplMisc {

namespace {

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// Changes a to z only ('a' is 97, 'A' is 65); other bytes pass unchanged, whatever the locale.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// Strips control characters as well as spaces. The unsigned cast keeps bytes above 127 from
// counting as negative, and so as blanks, where char is signed.
QByteArray trimmed(const QByteArray& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s.at(b)) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s.at(e - 1)) <= ' ') --e;
    return s.mid(b, e - b);
}

} // namespace

TCharSet CharSet(const QByteArray& chars)
{
    TCharSet set;
    // The cast gives an index from 0 to 255 even where char is signed.
    for (char c : chars) set.set(static_cast<unsigned char>(c));
    return set;
}

void TScanner::SetText(const QByteArray& text)
{
    text_ = text;
    // Positions count from 1, so the character at location_ has index location_ - 1 in text_.
    location_ = 1;
}

void TScanner::SetComments(const QStringList& comments)
{
    if (comments == comments_) return;
    comments_ = comments;
    commentStarts_.clear();
    commentEnds_.clear();
    for (const QString& line : comments) {
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        commentStarts_ << (comma < 0 ? line : line.left(comma)).toLatin1();
        commentEnds_ << (comma < 0 ? QByteArray() : line.mid(comma + 1).toLatin1());
    }
}

bool TScanner::Within(int offset) const
{
    const int p = location_ + offset;
    // location_ is tested on its own because GetStmt leaves it at -1 when done; an offset of 2
    // would otherwise point at character 1 again.
    return location_ > 0 && p >= 1 && p <= text_.size();
}

bool TScanner::IsChars(int offset, const TCharSet& set) const
{
    return Within(offset) && set.test(static_cast<unsigned char>(at(offset)));
}

bool TScanner::IsChar(int offset, char c) const { return Within(offset) && at(offset) == c; }

bool TScanner::MatchChars(const TCharSet& set)
{
    if (!IsChars(0, set)) return false;
    Next();
    return true;
}

// Looks back one character only; an escape_ of 0 means that no escape is set.
bool TScanner::IsEscaped() const { return escape_ != 0 && IsChar(-1, escape_); }

bool TScanner::IsQuoted() const { return IsChar(0, '"') || IsChar(0, '\''); }

bool TScanner::IsLineEnd(int offset) const { return IsChar(offset, '\r') || IsChar(offset, '\n'); }

// Returns 0 at the end of the text, without moving.
char TScanner::GetChar(bool advance)
{
    if (!Within(0)) return 0;
    const char c = at(0);
    if (advance) Next();
    return c;
}

int TScanner::CommentType() const
{
    if (!Within(0)) return -1;
    for (int i = 0; i < commentStarts_.size(); ++i) {
        const QByteArray& s = commentStarts_.at(i);
        // The first entry that fits wins, so the order of the comment list counts. An empty start
        // is skipped, as it would match everywhere.
        if (!s.isEmpty() && QByteArrayView(text_).sliced(location_ - 1).startsWith(s)) return i;
    }
    return -1;
}

// Expects to stand on the opening quote and stops just past the closing one of the same kind. The
// start is kept for the error message.
void TScanner::ScanQuoted()
{
    const char quote = at(0);
    const int start = location_;
    Next();
    while (Within(0)) {
        if (at(0) == quote && !IsEscaped()) {
            // With escapeQuote_ on, a doubled quote is part of the string, and both characters are
            // passed at once.
            if (escapeQuote_ && IsChar(1, quote)) {
                location_ += 2;
                continue;
            }
            Next();
            return;
        }
        Next();
    }
    DbExplIF::RuDError(SErrorMissingStringAt.arg(QLatin1Char(quote)).arg(start));
}

void TScanner::ScanComment(int index)
{
    const int start = location_;
    const QByteArray& end = commentEnds_.at(index);
    if (end.isEmpty()) {
        while (Within(0) && !isLineBreak(at(0))) Next();
        while (Within(0) && isLineBreak(at(0))) Next();
        return;
    }
    // The end is sought from the character after the start's first one.
    const qsizetype found = text_.indexOf(end, location_);
    if (found < 0) DbExplIF::RuDError(SErrorMissingStringAt.arg(QString::fromLatin1(end)).arg(start));
    location_ = int(found) + 1 + int(end.size());
}

// Stops on the first unescaped character of the set without passing it. Escapes are removed from
// text_ itself, so the text shrinks and later positions move down.
void TScanner::ScanUntil(const TCharSet& set)
{
    while (Within(0)) {
        if (IsEscaped()) {
            // The escape goes; the escaped character is taken as it is.
            text_.remove(location_ - 2, 1);
            --location_;
            Next();
            continue;
        }
        if (IsChars(0, set)) return;
        Next();
    }
}

// A 0 in the set means that the end of the text is allowed, and an end character found stays
// unread. Without it, an end character must come and is passed over. With "ab;c" and a set of ';'
// alone, the result is "ab" and the scan goes on at c.
QByteArray TScanner::GetText(const TCharSet& endSet)
{
    const int start = location_;
    ScanUntil(endSet);
    const int stop = Within(0) ? location_ : int(text_.size()) + 1;
    const QByteArray result = text_.mid(start - 1, stop - start);
    if (!endSet.test(0)) {
        if (!Within(0))
            DbExplIF::RuDErrorCxt(DbExplIF::Res::SErrorMapping,
                                  QStringLiteral("Token not found: ") + QString::fromLatin1(text_));
        Next();
    }
    return result;
}

QByteArray TScanner::GetToken(const TCharSet& endSet)
{
    while (IsChar(0, ' ') || IsLineEnd(0)) Next();
    return GetText(endSet);
}

QByteArray TScanner::GetQuoted()
{
    const int start = location_;
    ScanQuoted();
    // start counts from 1, so as an index it already points behind the quote. 'ab' from position 1
    // ends at 5, and 5 - 1 - 2 leaves two characters. Doubled quotes stay doubled.
    return text_.mid(start, location_ - start - 2);
}

// Returns the text up to the next delimiter, trimmed and without the delimiter. Quoted strings and
// comments are passed as a whole, so a delimiter inside them does not end the statement.
QByteArray TScanner::GetStmt()
{
    const int start = location_;
    while (Within(0)) {
        if (IsEscaped()) {
            Next();
            continue;
        }
        const char c = at(0);
        if (stmtDelimit_ != 0 && c == stmtDelimit_) {
            const QByteArray stmt = trimmed(text_.mid(start - 1, location_ - start));
            Next();
            return stmt;
        }
        // The line delimiter counts only when it fills a line by itself; case is ignored. It is
        // passed together with one line break character.
        if (!lineDelimit_.isEmpty() && (location_ == 1 || IsLineEnd(-1)) && Match(lineDelimit_, text_, location_, true)
            && IsLineEnd(int(lineDelimit_.size()))) {
            const QByteArray stmt = trimmed(text_.mid(start - 1, location_ - start));
            location_ += int(lineDelimit_.size()) + 1;
            return stmt;
        }
        if (IsQuoted()) {
            ScanQuoted();
            continue;
        }
        const int comment = CommentType();
        if (comment >= 0) {
            ScanComment(comment);
            continue;
        }
        Next();
    }
    const QByteArray stmt = trimmed(start >= 1 ? text_.mid(start - 1) : QByteArray());
    // Marks the text as used up: a further call finds nothing in range and returns an empty
    // statement.
    location_ = -1;
    return stmt;
}

// ---- Text routines -----------------------------------------------------

QStringList DelimList(const QString& text, const QString& delimiters)
{
    QStringList list;
    if (text.isEmpty()) return list;
    QString piece;
    for (QChar c : text) {
        if (delimiters.contains(c)) {
            list << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    // A closing delimiter adds no empty entry: "a,b," gives a and b, while ",a" gives an empty
    // entry and a.
    if (!delimiters.contains(text.back())) list << piece;
    return list;
}

// Nothing is escaped, so an entry that contains the delimiter comes back from DelimList as
// several.
QString UnDelimList(const QStringList& list, QChar delimiter) { return list.join(delimiter); }

int FindString(const QString& text, const QStringList& entries)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (text.compare(entries.at(i), Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// For callers that need a match: unknown text is an error here, not -1.
int StringOrd(const QString& text, const QStringList& entries)
{
    const int i = FindString(text, entries);
    if (i < 0)
        DbExplIF::RuDErrorCxt(DbExplIF::Res::SErrorMapping, text + QStringLiteral(" not found in AnsiString list"));
    return i;
}

QChar StrToChar(const QString& text)
{
    // Accepts a single character, a code such as #13 or #$0D, or a quoted character. Anything
    // else, or a code outside 0 to FFFF, gives the null character. "#" alone is the character
    // itself.
    if (text.isEmpty()) return QChar(0);
    if (text.size() == 1) return text.at(0);
    if (text.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const int code = text.at(1) == QLatin1Char('$') ? text.mid(2).toInt(&ok, 16) : text.mid(1).toInt(&ok, 10);
        return ok && code >= 0 && code <= 0xFFFF ? QChar(char16_t(code)) : QChar(0);
    }
    if (text.startsWith(QLatin1Char('\'')) && text.size() >= 3) return text.at(1);
    return QChar(0);
}

QString CharToStr(QChar c)
{
    // Space and control characters become codes that StrToChar reads back; a space gives #32.
    if (c.unicode() <= 32) return QStringLiteral("#%1").arg(c.unicode());
    return QString(c);
}

QString DQuote(const QString& text)
{
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString DeDQuote(const QString& text)
{
    // Text without an opening quote is returned untouched, doubled quotes included.
    if (!text.startsWith(QLatin1Char('"'))) return text;
    QString inner = text.mid(1);
    if (inner.endsWith(QLatin1Char('"'))) inner.chop(1);
    return inner.replace(QLatin1String("\"\""), QLatin1String("\""));
}

QString LeftOfFirst(const QString& text, QChar c)
{
    const qsizetype i = text.indexOf(c);
    // Without the character this returns the whole text, whereas RightOfFirst, LeftOfLast and
    // RightOfLast return an empty string.
    return i < 0 ? text : text.left(i);
}

QString RightOfFirst(const QString& text, QChar c)
{
    const qsizetype i = text.indexOf(c);
    return i < 0 ? QString() : text.mid(i + 1);
}

QString LeftOfLast(const QString& text, QChar c)
{
    const qsizetype i = text.lastIndexOf(c);
    return i < 0 ? QString() : text.left(i);
}

QString RightOfLast(const QString& text, QChar c)
{
    const qsizetype i = text.lastIndexOf(c);
    return i < 0 ? QString() : text.mid(i + 1);
}

QString NextArgOf(QString& text)
{
    // The argument is read before text is cut behind its first colon. When no colon is left, text
    // becomes empty, which can end a caller's loop.
    const QString arg = ArgOf(text);
    text = RightOfFirst(text, QLatin1Char(':'));
    return arg;
}

bool Match(const QByteArray& pattern, const QByteArray& text, int position, bool ignoreCase)
{
    // position counts from 1, like location_. A pattern that would run past the end does not
    // match, so the loop stays inside the text.
    if (position < 1 || position - 1 + pattern.size() > text.size()) return false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        char a = pattern.at(i), b = text.at(position - 1 + i);
        if (ignoreCase) {
            a = upperAscii(a);
            b = upperAscii(b);
        }
        if (a != b) return false;
    }
    return true;
}

} // namespace ExplMisc
