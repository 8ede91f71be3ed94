// To-do comments: the comment scanner, the parse of a to-do comment into
// byte ranges, its getters and the display form of its text (IDEToDoUtils.h).
#include "tasklist/IDEToDoUtils.h"

#include <algorithm>
#include <array>

namespace {

// The kind of token a byte begins; ccSkip bytes begin none, except right after a colon.
enum TCharClass : uint8_t { ccEnd, ccSkip, ccNumber, ccColon, ccDash, ccWord };

struct TCharTable {
    std::array<TCharClass, 256> Class{};
    std::array<uint8_t, 256> Fold{};
    constexpr TCharTable()
    {
        for (int b = 0; b < 256; ++b) {
            TCharClass cls = ccWord;
            uint8_t fold = 0;
            if (b == 0) cls = ccEnd;
            else if (b <= 32) cls = ccSkip;
            else if (b == '(' || b == ')' || b == '*' || b == '/' || b == '{' || b == '}') {
                // With a nonzero fold these start no token but stay inside one, so "UI/Net" is a
                // single word.
                cls = ccSkip;
                fold = uint8_t(b);
            } else if (b >= '0' && b <= '9') {
                cls = ccNumber;
                fold = uint8_t(b);
            } else if (b == ':') cls = ccColon;
            else if (b == '-') cls = ccDash;
            else if (b == '@') fold = 0;
            else if (b >= 'a' && b <= 'z') fold = uint8_t(b - 'a' + 'A');
            else if (b < 127) fold = uint8_t(b);
            Class[b] = cls;
            Fold[b] = fold;
        }
    }
};

constexpr TCharTable ctTable;

// The length of the UTF-8 character that the byte B starts.
int ctCharLength(uint8_t B)
{
    if (B >= 194 && B <= 223) return 2;
    if (B >= 224 && B <= 239) return 3;
    if (B >= 240 && B <= 253) return 4;
    return 1;
}

// Rotates left by 5 bits before mixing in the byte, so the order of letters counts: from 84 ('T'),
// 'O' (79) gives 2688 ^ 79 = 2767.
uint16_t ctHashStep(uint16_t Hash, uint8_t Fold)
{
    Hash = uint16_t((Hash << 5) | (Hash >> 11));
    return uint16_t(Hash ^ Fold);
}

QString ctCut(QByteArrayView Comment, int32_t From, int32_t To)
{
    // From and To are 1-based, To exclusive; anything outside the text is cut off.
    From = std::max(From, 1);
    To = std::min<int32_t>(To, int32_t(Comment.size()) + 1);
    if (To <= From) return {};
    return QString::fromUtf8(Comment.sliced(From - 1, To - From));
}

} // namespace

// The first step from 0 yields the bare fold, which is also where NextToken starts a word, so both
// give the same hash for a plain ASCII word.
uint16_t TCommentScanner::GetHashCode(QByteArrayView Word)
{
    uint16_t hash = 0;
    for (char c : Word) hash = ctHashStep(hash, ctTable.Fold[uint8_t(c)]);
    return hash;
}

void TCommentScanner::NextToken()
{
    const char* const e = TextEnd();
    // Right after a colon even a blank or a delimiter starts a word, so the item's text begins at
    // the very next byte.
    const bool afterColon = FTokenKind == tkColon;
    const char* p = FSourcePtr;
    for (;;) {
        const uint8_t b = uint8_t(*p);
        if (b == 0) {
            FSourcePtr = p;
            // A 0 byte may be the end or part of the text; Refill decides. The end token starts at
            // TextEnd, so its position is one past the last byte.
            if (!Refill()) {
                FTokenStart = e;
                FSourcePtr = e;
                FTokenKind = tkEnd;
                FWordHash = 0;
                return;
            }
        }
        const char* const start = p;
        // A lead byte takes the continuation bytes of its character with it;
        // a sequence cut short by another byte ends there, so a broken
        // character never swallows a dash or a colon after it.
        ++p;
        for (int more = ctCharLength(b) - 1; more > 0 && p < e && (uint8_t(*p) & 0xC0) == 0x80; --more) ++p;
        TCharClass cls = b == 0 ? ccSkip : ctTable.Class[b]; // a 0 byte inside the text is skipped
        if (cls == ccSkip) {
            if (!afterColon) continue;
            cls = ccWord;
        }
        FTokenStart = start;
        switch (cls) {
        case ccWord: {
            uint16_t hash = ctTable.Fold[b];
            while (p < e) {
                const uint8_t n = uint8_t(*p);
                // Continuation bytes extend the word, but a lead byte has fold 0 and ends it, so a
                // name with accented letters arrives as several word tokens.
                if (n >= 128 && n <= 191) hash = uint16_t(hash + 1);
                else if (ctTable.Fold[n] != 0) hash = ctHashStep(hash, ctTable.Fold[n]);
                else break;
                ++p;
            }
            FWordHash = hash;
            FTokenKind = tkWord;
            break;
        }
        case ccNumber:
            while (p < e && ctTable.Fold[uint8_t(*p)] != 0) ++p;
            FTokenKind = tkNumber;
            break;
        case ccColon: FTokenKind = tkColon; break;
        default: FTokenKind = tkDash; break;
        }
        FSourcePtr = p;
        return;
    }
}

std::optional<TToDoParts> ParseToDoComment(QByteArrayView Comment, int32_t Position)
{
    enum { kBrace, kLine, kParenStar, kSlashStar } kind;
    // Both opening characters are read below, so a shorter text has to be turned away first.
    if (Comment.size() < 2) return std::nullopt;
    if (Comment[0] == '{') kind = kBrace;
    else if (Comment[0] == '/' && Comment[1] == '/') kind = kLine;
    else if (Comment[0] == '(' && Comment[1] == '*') kind = kParenStar;
    else if (Comment[0] == '/' && Comment[1] == '*') kind = kSlashStar;
    else return std::nullopt;

    static const uint16_t todoHash = TCommentScanner::GetHashCode("TODO");
    static const uint16_t doneHash = TCommentScanner::GetHashCode("DONE");
    TCommentScanner s;
    s.StartScannerString(Comment);
    if (s.TokenKind() != TCommentScanner::tkWord) return std::nullopt;
    // The hash is a quick first test; TokenIdentEq settles words that merely share it.
    if (!((s.WordHash() == todoHash && s.TokenIdentEq("TODO")) || (s.WordHash() == doneHash && s.TokenIdentEq("DONE"))))
        return std::nullopt;

    TToDoParts parts;
    parts.CommentStartPos = Position;
    parts.ToDo = {s.GetTokenPos(), s.GetTokenPos() + s.GetTokenLength()};
    TToDoSymbol* option = nullptr;
    for (s.NextToken(); s.TokenKind() != TCommentScanner::tkColon; s.NextToken()) {
        const int32_t pos = s.GetTokenPos();
        switch (s.TokenKind()) {
        case TCommentScanner::tkEnd: return std::nullopt; // no colon: no item
        case TCommentScanner::tkWord:
            // Each further word stretches the open option, so an owner may hold blanks: "-oAnn
            // Lee" gives "Ann Lee".
            if (option) option->EndPos = pos + s.GetTokenLength();
            break;
        case TCommentScanner::tkNumber:
            // A number counts as the priority only while no option is open; in "-oAnn 2" it
            // belongs to the owner.
            if (option) option->EndPos = pos + s.GetTokenLength();
            else parts.Priority = {pos, pos + s.GetTokenLength()};
            break;
        case TCommentScanner::tkDash: {
            s.SkipToPos(pos + 1);
            // pos is 1-based, so as an index it names the byte after the dash. Any letter but c or
            // o closes the open option, and the words that follow are dropped.
            const char letter = pos < Comment.size() ? Comment[pos] : '\0';
            option = letter == 'c' || letter == 'C'   ? &parts.Category
                     : letter == 'o' || letter == 'O' ? &parts.Owner
                                                      : nullptr;
            if (option) *option = {pos, pos + 1};
            break;
        }
        }
    }
    s.NextToken();
    parts.Text = {s.GetTokenPos(), s.GetTokenPos()};
    while (s.TokenKind() != TCommentScanner::tkEnd) {
        s.NextToken();
        // The last pass reads the end token, so the range first reaches the end of the comment,
        // trailing blanks and closing delimiter included.
        parts.Text.EndPos = s.GetTokenPos() + s.GetTokenLength();
    }
    const int32_t endPos = s.GetTokenPos();
    if (kind == kBrace) parts.Text.EndPos -= 1;
    else if (kind != kLine) parts.Text.EndPos -= 2;
    // A comment cut short right after the colon has no closing delimiter to cut.
    parts.Text.EndPos = std::max(parts.Text.EndPos, parts.Text.StartPos);
    // Unlike the parts, this is a file position: 26 bytes at position 101 give 27 + 101 - 1 = 127,
    // just past the comment.
    parts.CommentEndPos = endPos + Position - 1;
    return parts;
}

QString ToDoText(QByteArrayView Comment, const TToDoParts& Parts)
{
    return ctCut(Comment, Parts.Text.StartPos, Parts.Text.EndPos);
}

QString ToDoOwner(QByteArrayView Comment, const TToDoParts& Parts)
{
    // StartPos 0 means the option is absent, since positions begin at 1. Adding 2 steps over the
    // dash and its letter.
    return Parts.Owner.StartPos == 0 ? QString() : ctCut(Comment, Parts.Owner.StartPos + 2, Parts.Owner.EndPos);
}

QString ToDoCategory(QByteArrayView Comment, const TToDoParts& Parts)
{
    return Parts.Category.StartPos == 0 ? QString()
                                        : ctCut(Comment, Parts.Category.StartPos + 2, Parts.Category.EndPos);
}

int ToDoPriority(QByteArrayView Comment, const TToDoParts& Parts)
{
    if (Parts.Priority.StartPos == 0) return 0;
    bool ok = false;
    const int value = ctCut(Comment, Parts.Priority.StartPos, Parts.Priority.EndPos).toInt(&ok, 10);
    // Anything that is not a whole number from 0 to 5 counts as no priority.
    return ok && value >= 0 && value <= 5 ? value : 0;
}

bool ToDoChecked(QByteArrayView Comment, const TToDoParts& Parts)
{
    return ctCut(Comment, Parts.ToDo.StartPos, Parts.ToDo.EndPos).compare(u"DONE", Qt::CaseInsensitive) == 0;
}

QString TrimText(const QString& Text)
{
    QString t = Text;
    // Only CR LF pairs become a blank; a lone CR or LF inside the text stays. Tabs are removed
    // below without a blank in their place.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    auto trim = [](QString& S) {
        qsizetype from = 0, to = S.size();
        while (from < to && S.at(from).unicode() <= ' ') ++from;
        while (to > from && S.at(to - 1).unicode() <= ' ') --to;
        S = S.mid(from, to - from);
    };
    trim(t);
    t.remove(u'\t');
    trim(t);
    return t;
}

QString MakePascalComment(const QString& Body)
{
    QString b = Body;
    // All breaks are first brought to LF; expanding at once would turn an existing CR LF into CR
    // CR LF.
    b.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    b.replace(u'\r', u'\n');
    b.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return u'{' + b + QStringLiteral("}\r\n");
}

// ---- filter tables -------------------------------------------------------------

void TToDoFilterList::CountUp(const QString& Name)
{
    // An entry is -1 when hidden, otherwise the number of items counted; a hidden name stays
    // hidden however often it turns up.
    auto it = FEntries.find(Name);
    if (it == FEntries.end()) FEntries.insert(Name, 1);
    else if (*it >= 0) ++*it;
}

// Hiding overwrites the count, so a name shown again starts at 0 until CountUp meets it. Showing
// an unknown name adds nothing.
void TToDoFilterList::SetHidden(const QString& Name, bool Hidden)
{
    auto it = FEntries.find(Name);
    if (Hidden) FEntries.insert(Name, -1);
    else if (it != FEntries.end() && *it < 0) *it = 0;
}

// Clears the counts for a new round but keeps the names and the hidden marks.
void TToDoFilterList::Reset()
{
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
        if (*it != -1) *it = 0;
}

QStringList TToDoFilterList::ListValues(bool Removed, bool Zero) const
{
    QStringList r;
    // Names with a count are listed whatever the flags; Removed adds the hidden ones, Zero those
    // without items.
    for (auto it = FEntries.cbegin(); it != FEntries.cend(); ++it)
        if ((Removed && *it == -1) || (Zero && *it == 0) || *it > 0) r << it.key();
    return r;
}
