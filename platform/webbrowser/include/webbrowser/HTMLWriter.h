// Markup out of the document tree in the two dialects, and innerText.
// The writer walks on an explicit stack, whatever the depth.
#pragma once

#include "webbrowser/HTMLDom.h"

namespace THTMLWriter {
// The node's markup: with outer, the node itself; otherwise its children.
// The legacy form writes HTML tag names in capitals, leaves out the end
// tags the rules let go (li, td, tr, p before a block, ...), quotes values
// only when they need it, drops the title element's attributes and adds
// the generator meta element to a head that has none.
// Room is the length to make room for at once (0: grown as written).
WEBBROWSER_EXPORT QString write(const THTMLNode* node, THTMLDialect dialect, bool outer, qsizetype room = 0);
// The text of the node as a reader sees it: line breaks for br and
// around blocks, nothing of scripts and styles.
WEBBROWSER_EXPORT QString innerText(const THTMLNode* node);
// The generator meta element the legacy form adds.
WEBBROWSER_EXPORT QString generatorMeta();
} // namespace THTMLWriter
