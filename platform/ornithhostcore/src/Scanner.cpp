// The host's code scanner base and the Pascal and C comment walkers (Scanner.h).
#include "ornithhostcore/Scanner.h"

#include <algorithm>
#include <cstring>

namespace {

// Just past the first two-byte closer First Second at or after P; the end
// when there is none.
const char* scnPastCloser(const char* P, const char* E, char First, char Second)
{
    for (;;) {
        const void* hit = std::memchr(P, First, size_t(E - P));
        if (!hit) return E;
        P = static_cast<const char*>(hit) + 1;
        if (P < E && *P == Second) return P + 1;
    }
}

} // namespace

TScanner::~TScanner() = default;

void TScanner::StartScannerString(const QByteArray& Text)
{
    FText = Text;
    // constData() of a QByteArray is followed by a 0 byte, also when empty.
    FSourcePtr = FText.constData();
    FTokenStart = FSourcePtr;
    FTokenKind = 0;
    FWordHash = 0;
    ScannerStarted();
}

void TScanner::StopScanner()
{
    FText = QByteArray();
    FSourcePtr = FText.constData();
    FTokenStart = FSourcePtr;
    FTokenKind = 0;
    FWordHash = 0;
}

bool TScanner::TokenIdentEq(QByteArrayView Word) const
{
    const QByteArrayView ident = GetTokenIdent();
    if (ident.size() != Word.size()) return false;
    for (qsizetype i = 0; i < ident.size(); ++i) {
        auto fold = [](char C) { return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C; };
        if (fold(ident[i]) != fold(Word[i])) return false;
    }
    return true;
}

void TScanner::SkipToPos(int Pos)
{
    const int clamped = std::clamp(Pos, 1, int(FText.size()) + 1);
    FSourcePtr = FText.constData() + (clamped - 1);
    FTokenStart = FSourcePtr;
}

void TPascalCommentWalker::NextToken()
{
    const char* p = FSourcePtr;
    const char* const e = TextEnd();
    while (p < e) {
        const char c = *p;
        const char* const start = p;
        if (c == '{') {
            const bool directive = p + 1 < e && p[1] == '$';
            const void* close = std::memchr(p + 1, '}', size_t(e - p - 1));
            p = close ? static_cast<const char*>(close) + 1 : e;
            if (directive) continue;
        } else if (c == '(' && p + 1 < e && p[1] == '*') {
            p += 2;
            const bool directive = p < e && *p == '$';
            p = scnPastCloser(p, e, '*', ')');
            if (directive) continue;
        } else if (c == '/' && p + 1 < e && p[1] == '/') {
            p += 2;
            while (p < e && *p != '\n' && *p != '\r') ++p;
        } else if (c == '\'') {
            // A literal ends at its closing quote or, cut short, before the
            // line break; a doubled quote reads as two literals side by side.
            ++p;
            while (p < e && *p != '\'' && *p != '\n' && *p != '\r') ++p;
            if (p < e && *p == '\'') ++p;
            continue;
        } else {
            ++p;
            continue;
        }
        return SetToken(start, p, tkComment);
    }
    SetToken(e, e, tkEnd);
}

void TCCommentWalker::NextToken()
{
    const char* p = FSourcePtr;
    const char* const e = TextEnd();
    while (p < e) {
        const char c = *p;
        const char* const start = p;
        if (c == '/' && p + 1 < e && p[1] == '*') {
            p = scnPastCloser(p + 2, e, '*', '/');
        } else if (c == '/' && p + 1 < e && p[1] == '/') {
            p += 2;
            while (p < e && *p != '\n' && *p != '\r') ++p;
        } else if (c == '"' || c == '\'') {
            ++p;
            while (p < e && *p != c && *p != '\n' && *p != '\r') {
                if (*p == '\\' && p + 1 < e && p[1] != '\n' && p[1] != '\r') ++p;
                ++p;
            }
            if (p < e && *p == c) ++p;
            continue;
        } else {
            ++p;
            continue;
        }
        return SetToken(start, p, tkComment);
    }
    SetToken(e, e, tkEnd);
}
