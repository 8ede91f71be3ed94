// What the light element tree's tests and fuzz harness need beyond its public
// face: a document read by QXmlStreamReader alone, whether the scanner read
// it, and a tree's whole content as text to compare.
#pragma once

#include "rtl/Export.h"
#include "rtl/XmlTree.h"

#include <QStringList>

namespace kx::xtree::check {

// Tree::parse, or with `readerOnly` the reader's way alone; *scanned tells
// whether the scanner read the document.
RTL_EXPORT std::unique_ptr<Tree> parse(const QByteArray& data, int maxDepth, QString* error, bool* tooDeep,
                                       bool namespaceProcessing, bool readerOnly, bool* scanned);

// Everything the tree keeps, one line an element (names, prefix, namespace,
// attributes with their namespaces, declarations, text pieces with the
// child they stand before, line and column), after a line with the
// encoding and version.
RTL_EXPORT QStringList describe(const Tree& tree);

} // namespace kx::xtree::check
