// A page's element tree as libxml2 reads it and as the Structure view's
// explorer shows it, one "depth name" per element in document order, so
// the two can be compared line by line.  The package's tests and the
// journeys share them.
#pragma once

#include "webpagedesigner/MLDOM.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <utility>
#include <vector>

namespace structure_tree {

// libxml2's element tree.  The elements libxml2 implies (html, head, body
// or p without a start tag of their own in the text) are left out; their
// children count from the nearest element that has one.
inline QStringList libxml2Tree(const QByteArray& Text)
{
    QStringList out;
    htmlParserCtxtPtr ctxt = htmlCreateMemoryParserCtxt(Text.constData(), int(Text.size()));
    if (!ctxt) return out;
    ctxt->record_info = 1;
    htmlCtxtUseOptions(ctxt, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    htmlParseDocument(ctxt);
    std::vector<std::pair<xmlNodePtr, int>> stack;
    if (ctxt->myDoc) stack.emplace_back(xmlDocGetRootElement(ctxt->myDoc), 0);
    static const QStringList impliable{QStringLiteral("html"), QStringLiteral("head"), QStringLiteral("body"),
                                       QStringLiteral("p")};
    while (!stack.empty()) {
        auto [n, depth] = stack.back();
        stack.pop_back();
        if (!n) continue;
        const QByteArray name(reinterpret_cast<const char*>(n->name));
        const xmlParserNodeInfo* info = xmlParserFindNodeInfo(ctxt, n);
        const bool written = info && Text.mid(qsizetype(info->begin_pos), name.size() + 1).toLower() == '<' + name;
        const bool implied = impliable.contains(QString::fromUtf8(name)) && !written;
        if (!implied) out << QStringLiteral("%1 %2").arg(depth).arg(QString::fromUtf8(name));
        for (xmlNodePtr c = n->last; c; c = c->prev)
            if (c->type == XML_ELEMENT_NODE) stack.emplace_back(c, implied ? depth : depth + 1);
    }
    if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
    xmlClearNodeInfoSeq(&ctxt->node_seq);
    htmlFreeParserCtxt(ctxt);
    return out;
}

inline IPtr<IDOMNode> childOf(const IPtr<IDOMNode>& Node, int Index)
{
    IPtr<IDOMNode> c;
    Node->Get_Child(Index, c);
    return c;
}

// The Structure view's tree: its elements (start tags and single tags)
// below the root.
inline QStringList structureTree(const IPtr<IDOMNode>& Root)
{
    QStringList out;
    std::vector<std::pair<IPtr<IDOMNode>, int>> stack;
    for (int i = Root->ChildCount() - 1; i >= 0; --i) stack.emplace_back(childOf(Root, i), 0);
    while (!stack.empty()) {
        auto [n, depth] = stack.back();
        stack.pop_back();
        const bool element =
            (n->Get_TagType() == ttOpen || n->Get_TagType() == ttSingleLine) && n->Get_NodeType() != ntAttribute;
        if (element) out << QStringLiteral("%1 %2").arg(depth).arg(n->Name().toLower());
        for (int i = n->ChildCount() - 1; i >= 0; --i) stack.emplace_back(childOf(n, i), element ? depth + 1 : depth);
    }
    return out;
}

} // namespace structure_tree
