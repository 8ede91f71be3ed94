// The light element tree's arrays, shared by its two ways of reading a
// document: the scanner for the plain UTF-8 documents it is sure of, and
// QXmlStreamReader for everything else.
#pragma once

#include "rtl/XmlTree.h"

#include <QHash>
#include <QStringView>

#include <vector>

namespace kx::xtree {

struct Tree::Data {
    // Names and values are numbers into `strings`, where equal texts are
    // one entry (0 is the empty text).
    struct Attr {
        int qname, local, ns, value;
    };
    struct Node {
        int qname = 0, local = 0, prefix = 0, ns = 0;
        int parent = -1;
        int firstChild = -1;
        int lastChild = -1;
        int next = -1;
        int firstAttr = 0;
        int attrCount = 0;
        int decls = -1;    // index into declarations, -1 when none
        int firstText = 0; // the text pieces from firstText to endText
        int endText = 0;   // lie below the element
        int line = 0;
        int column = 0;
    };
    std::vector<Node> nodes;
    std::vector<Attr> attrs;
    std::vector<QString> texts;
    std::vector<QList<QPair<QString, QString>>> declarations;
    QString encoding, version;
    std::vector<QString> strings{QString()};
    // The key views the entry's own text.
    QHash<QStringView, int> pool;

    int intern(QStringView v)
    {
        if (v.isEmpty()) return 0;
        const auto it = pool.constFind(v);
        if (it != pool.cend()) return *it;
        const int index = int(strings.size());
        strings.push_back(v.toString());
        pool.insert(QStringView(strings.back()), index);
        return index;
    }
    // For names that mostly repeat from one element to the next (a prefix,
    // a namespace): the entry given last is compared before the look-up.
    int internRepeated(QStringView v, int& last)
    {
        if (last != 0 && QStringView(str(last)) == v) return last;
        return last = intern(v);
    }
    int intern(const QString& s) { return intern(QStringView(s)); }
    const QString& str(int index) const { return strings[size_t(index)]; }
};

struct TreeInternals {
    static Tree::Data& data(Tree& tree) { return *tree.d_; }
    static const Tree::Data& data(const Tree& tree) { return *tree.d_; }
};

// Reads `data` into the empty arrays `d` when the document is one the
// scanner is sure of: well-formed UTF-8 without a document type declaration,
// nested no deeper than `maxDepth`, and nothing in it that the reader treats
// specially.  False otherwise, with `d` partly filled.
bool scanTree(const QByteArray& data, int maxDepth, bool namespaceProcessing, Tree::Data& d);

} // namespace kx::xtree
