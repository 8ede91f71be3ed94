// What the document builder's two source files share: name comparisons,
// the sorted name lists, the schema's child test and the encoded names.
#pragma once

#include "webpagedesigner/MLDOMBuilder.h"

#include "markupcompletion/MLSymbolManager.h"

#include <QSet>

#include <algorithm>

namespace kx::designer {

template <typename S>
bool sameText(const QString& A, const S& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// Names compared after their 8-bit hashes: anagrams share a hash.
inline bool sameName(const IPtr<IDOMNode>& Node, const QString& Name)
{
    return Node->Get_Hash() == LowerHash(Name) && sameText(Node->Name(), Name);
}

// Inserts into a list kept sorted without case; a name already there (in
// any case) is not added again.
inline void addSorted(QStringList& List, const QString& S)
{
    const auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    const auto at = std::lower_bound(List.begin(), List.end(), S, less);
    if (at != List.end() && sameText(*at, S)) return;
    List.insert(at, S);
}

inline bool containsText(const QStringList& List, const QString& S) { return List.contains(S, Qt::CaseInsensitive); }

inline bool isAscii(QStringView S)
{
    for (QChar c : S)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// Whether Text holds Part (ASCII, in lower case) in any case: an ASCII text
// by its letters, any other as Qt compares without case.
inline bool holdsText(QStringView Text, QLatin1StringView Part)
{
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    const qsizetype n = Part.size(), size = Text.size();
    if (n == 0) return true;
    const char16_t* const text = Text.utf16();
    // One pass: a match among ASCII letters is a match without case in any
    // text; a text that holds another character is compared as Qt does.
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] >= 0x80) return Text.contains(Part, Qt::CaseInsensitive);
        if (i + n > size) continue;
        qsizetype k = 0;
        while (k < n && lower(text[i + k]) == char16_t(Part[k].unicode())) ++k;
        if (k == n) return true;
    }
    return false;
}

// The length of S in UTF-8.
inline qsizetype utf8Length(QStringView S) { return isAscii(S) ? S.size() : S.toUtf8().size(); }

// S appended to To in UTF-8; an ASCII text without a converted copy.
inline void appendUtf8(QByteArray& To, QStringView S)
{
    if (!isAscii(S)) {
        To += S.toUtf8();
        return;
    }
    char chunk[64];
    for (qsizetype from = 0; from < S.size(); from += qsizetype(sizeof chunk)) {
        const qsizetype n = std::min<qsizetype>(sizeof chunk, S.size() - from);
        for (qsizetype k = 0; k < n; ++k) chunk[k] = char(S[from + k].unicode());
        To.append(chunk, n);
    }
}

// Whether the bytes at At are Part (false where they run past the end).
inline bool bytesAre(const QByteArray& Data, qsizetype At, QByteArrayView Part)
{
    return At >= 0 && At + Part.size() <= Data.size() && QByteArrayView(Data).sliced(At, Part.size()) == Part;
}

inline bool isWhiteSpace(QStringView S)
{
    for (QChar c : S)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
    return true;
}

// Whether the schema entry allows Name as a child: directly, or through
// children whose start tag may be left out (table, tbody, tr).
inline bool containsChild(const IPtr<IOTAMLTag>& Tag, const QString& Name)
{
    if (Tag->GetAny() || Tag->LookupTag(Name)) return true;
    QList<IPtr<IOTAMLTag>> pending{Tag};
    QSet<IOTAMLTag*> seen{Tag.get()};
    while (!pending.isEmpty()) {
        const IPtr<IOTAMLTag> t = pending.takeLast();
        if (t->LookupTag(Name)) return true;
        // The child list, whatever completion shows of the tag just now.
        const bool shown = t->GetShowAttributes();
        t->SetShowAttributes(false);
        for (int i = 0; i < t->GetTagCount(); ++i) {
            const IPtr<IOTAMLTag> c = t->GetTags(i);
            if (c && !c->GetRequiresOpeningTag() && !seen.contains(c.get())) {
                seen.insert(c.get());
                pending.append(c);
            }
        }
        t->SetShowAttributes(shown);
    }
    return false;
}

inline bool valueIs(const QByteArray& Value, std::initializer_list<const char*> Choices)
{
    const QString v = QString::fromUtf8(Value);
    for (const char* c : Choices) {
        const QString choice = QString::fromLatin1(c);
        if (sameText(v, choice) || sameText(v, u'"' + choice + u'"')) return true;
    }
    return false;
}

inline void replaceAll(QString& S, QStringView From, QStringView To, bool& Changed)
{
    if (!S.contains(From)) return;
    S.replace(From.toString(), To.toString());
    Changed = true;
}

// The markers' common values, shared by every node that holds them (made
// on the heap, so a node may outlive the package).
inline const QByteArray& dotValue()
{
    static const QByteArray value(".");
    return value;
}
inline const QByteArray& trueValue()
{
    static const QByteArray value("true");
    return value;
}

inline const QString kEncoded = QStringLiteral("KEST_ENCODED42");
inline const QString kEncodedName = QStringLiteral("KEST_ENCODEDNAME42");

} // namespace kx::designer
