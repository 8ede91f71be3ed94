// Any bytes through the light element tree and, beside it, Qt's document
// model over the same reader: both accept or both refuse (the depth limit
// aside), and an accepted document gives the same names, namespaces,
// attributes and text in both, with and without namespace processing (the
// first byte chooses).  An element written back with toXml reads back as the
// same tree.  Every input is read twice, as callers read it and by the
// reader alone: when the scanner read it, the reader accepts it too and both
// trees hold the same; otherwise both give the same error.
#include "rtl/XmlTree.h"
#include "rtl/XmlTreeCheck.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using kx::xtree::Element;
using kx::xtree::Tree;

namespace {

constexpr int kMaxDepth = 64;

void check(bool condition)
{
    if (!condition) std::abort();
}

void sameAsDom(const Element& mine, const QDomElement& dom, bool namespaces)
{
    check(mine.isNull() == dom.isNull());
    if (mine.isNull()) return;
    check(mine.nodeName() == dom.nodeName());
    check(mine.namespaceURI() == dom.namespaceURI());
    if (namespaces) check(mine.localName() == dom.localName());
    check(mine.text() == dom.text());
    check(mine.attributes().size() == dom.attributes().count());
    Element c = mine.firstChildElement();
    QDomElement d = dom.firstChildElement();
    for (; !c.isNull() && !d.isNull(); c = c.nextSiblingElement(), d = d.nextSiblingElement())
        sameAsDom(c, d, namespaces);
    check(c.isNull() && d.isNull());
}

void sameTree(const Element& a, const Element& b)
{
    check(a.isNull() == b.isNull());
    if (a.isNull()) return;
    check(a.nodeName() == b.nodeName());
    check(a.namespaceURI() == b.namespaceURI());
    check(a.attributes() == b.attributes());
    check(a.text() == b.text());
    Element x = a.firstChildElement();
    Element y = b.firstChildElement();
    for (; !x.isNull() && !y.isNull(); x = x.nextSiblingElement(), y = y.nextSiblingElement()) sameTree(x, y);
    check(x.isNull() && y.isNull());
}

int depthOf(const QDomElement& e)
{
    int deepest = 0;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        deepest = std::max(deepest, depthOf(c));
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 64 * 1024) return 0;
    const bool namespaces = (data[0] & 1) != 0;
    const QByteArray text(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString error;
    bool tooDeep = false;
    bool scanned = false;
    const std::unique_ptr<Tree> tree =
        kx::xtree::check::parse(text, kMaxDepth, &error, &tooDeep, namespaces, false, &scanned);
    check(tree || !error.isEmpty());
    QString readerError;
    bool readerTooDeep = false;
    const std::unique_ptr<Tree> read =
        kx::xtree::check::parse(text, kMaxDepth, &readerError, &readerTooDeep, namespaces, true, nullptr);
    check(bool(tree) == bool(read));
    check(tree || (error == readerError && tooDeep == readerTooDeep));
    if (scanned) check(read && kx::xtree::check::describe(*tree) == kx::xtree::check::describe(*read));
    if (tooDeep) return 0;
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(namespaces);
    QDomDocument dom;
    const bool domOk = bool(dom.setContent(&reader, namespaces));
    check(bool(tree) == domOk);
    if (!tree) return 0;
    const QDomElement root = dom.documentElement();
    check(depthOf(root) <= kMaxDepth);
    sameAsDom(tree->documentElement(), root, namespaces);
    if (namespaces) {
        // Written back (with its declarations), the tree reads the same.
        const std::unique_ptr<Tree> again = Tree::parse(tree->documentElement().toXml(), kMaxDepth, &error);
        check(bool(again));
        sameTree(tree->documentElement(), again->documentElement());
    }
    return 0;
}
