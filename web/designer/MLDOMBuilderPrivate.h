// What the document builder's two source files share: name comparisons,
// the sorted name lists, the schema's child test and the encoded names.
#pragma once

#include "webpagedesigner/MLDOMBuilder.h"

#include "markupcompletion/MLSymbolManager.h"

#include <QSet>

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
    if (Tag->GetAny()) return true;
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

inline const QString kEncoded = QStringLiteral("KEST_ENCODED42");
inline const QString kEncodedName = QStringLiteral("KEST_ENCODEDNAME42");

} // namespace kx::designer
