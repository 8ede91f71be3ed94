// The string-table scanner: a byte scanner over a resource script that
// knows C comments, preprocessor lines, string and character literals and
// the lead bytes of double-byte code pages.  Entries are read as
// PolyxGetStringTable describes; the first fault a resource compiler would
// reject is recorded with its line.
#include "RCStringTables.h"

#include "translationkernel/PolyxIntlUtils.h"

#include "rtl/CodePages.h"

namespace rcscan {

namespace {

// Walks a script from front to back and collects the id and literal of each string-table entry it
// can read. run repeats findStringTable, findBegin and readTable; they take tokens from next,
// while readEntry continues in raw bytes from an id to its literal. All share the read position i_
// and the last token in tokStart_ and tok_, which the following next overwrites. Faults do not
// throw: the first is kept in the result, and scanning resumes where it can. Callers turn the
// collected literals into text with literalText.
bool isIdentByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

bool isBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// BadLiteral is a quote that is not closed on its line, kept apart so that callers can record it.
// On End, tok_ still holds the previous token.
enum class Tok { End, Ident, Literal, BadLiteral, Punct };

class Scanner {
public:
    Scanner(const QByteArray& text, const TPolyxLeadBytes& lead, int codePage)
        : t_(text), n_(text.size()), lead_(lead), cp_(codePage)
    {}

    Result run(bool join)
    {
        while (findStringTable()) {
            // Taken now because findBegin moves tokStart_ on.
            const int tableLine = line(tokStart_);
            if (!findBegin()) {
                fault(QStringLiteral("STRINGTABLE without BEGIN at line %1").arg(tableLine));
                break;
            }
            if (!readTable(join, tableLine)) break;
        }
        // The result is moved out, so a Scanner serves for one run.
        return std::move(r_);
    }

private:
    bool lead(qsizetype i) const { return lead_.test(static_cast<unsigned char>(t_[i])); }

    int line(qsizetype at) const
    {
        // Counted from the last place asked, which only moves forward.
        if (at < lineAt_) lineAt_ = 0, lineNo_ = 1;
        for (; lineAt_ < at && lineAt_ < n_; ++lineAt_)
            if (t_[lineAt_] == '\n') ++lineNo_;
        return lineNo_;
    }

    void fault(const QString& text)
    {
        if (r_.problem.isEmpty()) r_.problem = text;
    }

    void skipToLineEnd()
    {
        while (i_ < n_ && t_[i_] != '\n') ++i_;
    }

    // Blanks and comments.
    void skipBlanks()
    {
        while (i_ < n_) {
            const char c = t_[i_];
            if (isBlankByte(c)) {
                ++i_;
            } else if (c == '/' && i_ + 1 < n_ && t_[i_ + 1] == '*') {
                const qsizetype end = t_.indexOf("*/", i_ + 2);
                // An unclosed comment swallows the rest of the text.
                i_ = end < 0 ? n_ : end + 2;
            } else if (c == '/' && i_ + 1 < n_ && t_[i_ + 1] == '/') {
                skipToLineEnd();
            } else {
                break;
            }
        }
    }

    // The closing quote of the literal opened at `open`; -1 when the line
    // or the text ends first.
    qsizetype literalEnd(qsizetype open) const
    {
        const char q = t_[open];
        for (qsizetype j = open + 1; j < n_; ++j) {
            const char c = t_[j];
            if (c == '\n' || c == '\r') return -1;
            // Tested before the backslash and the quote, because a trail byte can have the same
            // value as either. In code page 932 the pair 0x95 0x5C is one character, and its
            // second byte must not start an escape.
            if (lead(j)) {
                ++j;
            } else if (c == '\\') {
                ++j;
            } else if (c == q) {
                // A doubled quote is part of the text. In "a""b" the quotes at offsets 2 and 3 are
                // passed over and offset 5 is returned; in an empty literal the second quote has
                // no quote after it and closes it.
                if (q == '"' && j + 1 < n_ && t_[j + 1] == '"') {
                    ++j;
                    continue;
                }
                return j;
            }
        }
        return -1;
    }

    // The next token; `tok_` holds its bytes.
    Tok next()
    {
        skipBlanks();
        tokStart_ = i_;
        if (i_ >= n_) return Tok::End;
        const char c = t_[i_];
        if (isIdentByte(c)) {
            while (i_ < n_ && isIdentByte(t_[i_])) ++i_;
        } else if (c == '"' || c == '\'') {
            const qsizetype end = literalEnd(i_);
            if (end < 0) {
                // Resuming at the line's end keeps the damage to one line; otherwise a later quote
                // could be paired wrongly.
                skipToLineEnd();
                tok_ = t_.mid(tokStart_, i_ - tokStart_);
                return Tok::BadLiteral;
            }
            i_ = end + 1;
            tok_ = t_.mid(tokStart_, i_ - tokStart_);
            return Tok::Literal;
        } else {
            // A double-byte character is taken whole, so that its trail byte is not read as a
            // brace or quote. At least one byte is always consumed, which lets the token loops
            // reach the end.
            i_ += lead(i_) && i_ + 1 < n_ ? 2 : 1;
        }
        tok_ = t_.mid(tokStart_, i_ - tokStart_);
        return isIdentByte(c) ? Tok::Ident : Tok::Punct;
    }

    bool isWord(Tok k, const char* word) const
    {
        return k == Tok::Ident && tok_.compare(word, Qt::CaseInsensitive) == 0;
    }

    bool findStringTable()
    {
        for (;;) {
            const Tok k = next();
            if (k == Tok::End) return false;
            // Words on a preprocessor line are ignored, so a #define that mentions STRINGTABLE
            // opens no table.
            if (k == Tok::Punct && tok_ == "#") skipToLineEnd();
            if (k == Tok::BadLiteral) fault(QStringLiteral("Unterminated literal at line %1").arg(line(tokStart_)));
            if (isWord(k, "STRINGTABLE")) return true;
        }
    }

    bool findBegin()
    {
        for (;;) {
            const Tok k = next();
            if (k == Tok::End) return false;
            // Other tokens between STRINGTABLE and BEGIN, such as memory options, are passed over.
            if (isWord(k, "BEGIN") || (k == Tok::Punct && tok_ == "{")) return true;
            if (isWord(k, "END") || (k == Tok::Punct && tok_ == "}") || isWord(k, "STRINGTABLE")) {
                fault(QStringLiteral("Stray token \"%1\" at line %2")
                          .arg(QString::fromLatin1(tok_), QString::number(line(tokStart_))));
            }
        }
    }

    // Reads entries up to the table's END; false when the text ended first.
    bool readTable(bool join, int tableLine)
    {
        for (;;) {
            const Tok k = next();
            if (k == Tok::End) {
                fault(QStringLiteral("STRINGTABLE at line %1 has no END").arg(tableLine));
                return false;
            }
            if (isWord(k, "END") || (k == Tok::Punct && tok_ == "}")) return true;
            if (k == Tok::Punct && tok_ == "#") {
                skipToLineEnd();
                continue;
            }
            if (k == Tok::Punct && tok_ == ")") continue;
            if (k == Tok::Literal || k == Tok::BadLiteral || isWord(k, "STRINGTABLE")) {
                fault(QStringLiteral("Stray token %1 at line %2")
                          .arg(QString::fromLatin1(tok_.left(40)), QString::number(line(tokStart_))));
                // The rest of this table is given up, but run continues with the next one if an
                // END is found.
                if (k == Tok::BadLiteral) return skipTable();
                continue;
            }
            if (!readEntry(join)) return skipTable();
        }
    }

    // After a fault: everything up to the table's END is skipped.
    bool skipTable()
    {
        for (;;) {
            const Tok k = next();
            if (k == Tok::End) return false;
            // Literals arrive here as single tokens, so the word END inside quotes does not close
            // the table.
            if (isWord(k, "END") || (k == Tok::Punct && tok_ == "}")) return true;
            if (k == Tok::Punct && tok_ == "#") skipToLineEnd();
        }
    }

    // The entry whose id token was just read; false after an unterminated
    // literal.
    bool readEntry(bool join)
    {
        const QByteArray idToken = tok_;
        const qsizetype idStart = tokStart_;
        // Searches raw bytes on the id's own line, so a comma or an L prefix before the quote is
        // ignored. For 5, "Hi" at offset 0 the id is 5, j is 3, the closing quote is at 6 and the
        // size is 6 - 3 + 1 = 4.
        qsizetype j = i_;
        while (j < n_ && t_[j] != '"' && t_[j] != '\r' && t_[j] != '\n') j += lead(j) && j + 1 < n_ ? 2 : 1;
        if (j >= n_ || t_[j] != '"') {
            fault(QStringLiteral("Stray token \"%1\" without a string at line %2")
                      .arg(QString::fromLatin1(idToken.left(40)), QString::number(line(idStart))));
            // The entry is dropped, but i_ still stands just after the id, so the table goes on
            // with the following token.
            return true;
        }
        const qsizetype end = literalEnd(j);
        if (end < 0) {
            fault(QStringLiteral("Unterminated string at line %1").arg(line(j)));
            i_ = j;
            skipToLineEnd();
            return false;
        }
        Entry e;
        QByteArray id = idToken.trimmed();
        if (id.endsWith(',')) id.chop(1);
        e.id = id.trimmed();
        e.start = j;
        e.size = end - j + 1;
        e.literal = t_.mid(j, e.size);
        i_ = end + 1;
        if (join) {
            for (;;) {
                const qsizetype save = i_;
                skipBlanks();
                if (i_ >= n_ || t_[i_] != '"') {
                    i_ = save;
                    break;
                }
                const qsizetype more = literalEnd(i_);
                if (more < 0) {
                    // Going back leaves the unclosed literal for readTable, which records it as a
                    // fault.
                    i_ = save;
                    break;
                }
                // The closing quote goes, and the next piece is added without its opening quote:
                // "ab" "cd" becomes "abcd". start and size still describe the first piece only.
                e.literal.chop(1);
                e.literal += t_.mid(i_ + 1, more - i_);
                i_ = more + 1;
            }
        }
        checkBytes(e.literal, j);
        r_.entries.push_back(std::move(e));
        return true;
    }

    void checkBytes(const QByteArray& literal, qsizetype at)
    {
        if (!r_.problem.isEmpty() || cp_ <= 0) return;
        bool plain = true;
        for (char c : literal) plain = plain && static_cast<unsigned char>(c) < 0x80;
        if (plain) return;
        // Bytes that the code page cannot represent do not survive decoding and encoding again, so
        // any difference shows them. Pure ASCII literals have returned before this.
        if (kx::encodeCodePage(kx::decodeCodePage(literal, cp_), cp_) != literal)
            fault(QStringLiteral("Bytes not valid in code page %1 at line %2").arg(cp_).arg(line(at)));
    }

    // Text and lead bytes are held by reference and must outlive the Scanner; the entries hold
    // their own bytes.
    const QByteArray& t_;
    const qsizetype n_;
    const TPolyxLeadBytes& lead_;
    const int cp_;
    qsizetype i_ = 0;
    qsizetype tokStart_ = 0;
    QByteArray tok_;
    mutable qsizetype lineAt_ = 0;
    mutable int lineNo_ = 1;
    Result r_;
};

} // namespace

Result scan(const QByteArray& text, const TPolyxLeadBytes& leadBytes, int codePage, bool joinLiterals)
{
    return Scanner(text, leadBytes, codePage).run(joinLiterals);
}

QString literalText(const QByteArray& literal, int codePage)
{
    // Without a code page each byte becomes the character of the same value.
    return EscapedTextToWideString(codePage > 0 ? kx::decodeCodePage(literal, codePage) : QString::fromLatin1(literal));
}

} // namespace rcscan
