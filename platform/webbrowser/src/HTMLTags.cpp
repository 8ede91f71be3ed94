// Tag names: ids, void, raw-text and block elements, optional end tags.
#include "webbrowser/HTMLTags.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

#include "webbrowser/HTMLDom.h"

#include <QHash>

namespace {
// Indexed by TElementTagId, so the order must match the enumeration exactly. An empty string marks
// an id without a name of its own. An entry may be empty but must not be missing: idsByName
// dereferences each pointer from index 2 on, and a short list would leave null pointers at the
// end.
const char* const kTagNames[TAGID_COUNT] = {
    "",         "",       "a",       "acronym",   "address", "applet",     "area",     "b",      "base",
    "basefont", "bdo",    "bgsound", "big",       "blink",   "blockquote", "body",     "br",     "button",
    "caption",  "center", "cite",    "code",      "col",     "colgroup",   "comment",  "!",      "dd",
    "del",      "dfn",    "dir",     "div",       "dl",      "dt",         "em",       "embed",  "fieldset",
    "font",     "form",   "frame",   "frameset",  "",        "h1",         "h2",       "h3",     "h4",
    "h5",       "h6",     "head",    "hr",        "html",    "i",          "iframe",   "img",    "input",
    "ins",      "kbd",    "label",   "legend",    "li",      "link",       "listing",  "map",    "marquee",
    "menu",     "meta",   "nextid",  "nobr",      "noembed", "noframes",   "noscript", "object", "ol",
    "option",   "p",      "param",   "plaintext", "pre",     "q",          "rp",       "rt",     "ruby",
    "s",        "samp",   "script",  "select",    "small",   "span",       "strike",   "strong", "style",
    "sub",      "sup",    "table",   "tbody",     "tc",      "td",         "textarea", "tfoot",  "th",
    "thead",    "title",  "tr",      "tt",        "u",       "ul",         "var",      "wbr",    "xmp",
};

// The reverse of kTagNames, built once on first use and shared afterwards. Its keys are lower
// case, so a lookup needs a lower-case name.
const QHash<QString, int>& idsByName()
{
    static const QHash<QString, int> ids = [] {
        QHash<QString, int> h;
        // The first two entries are the null and unknown ids, which no name may find; empty names
        // further on are skipped below for the same reason.
        for (int i = 2; i < TAGID_COUNT; ++i)
            if (*kTagNames[i]) h.insert(QLatin1String(kTagNames[i]), i);
        return h;
    }();
    return ids;
}

// A name's first letter is compared before the name is measured and
// compared: most names differ there.
bool oneOf(const QString& n, std::initializer_list<const char*> names)
{
    // front() may not be called on an empty string.
    if (n.isEmpty()) return false;
    const char16_t first = n.front().unicode();
    // The cast through unsigned char keeps a byte above 127 from turning negative before it is
    // widened. The comparison is case-sensitive, so callers pass lower-case names.
    for (const char* s : names)
        if (char16_t(static_cast<unsigned char>(*s)) == first && n == QLatin1String(s)) return true;
    return false;
}

// Gives null for a missing node, a text or other non-element node, and an element with a prefix,
// so that "x:li" is not taken for "li".
const THTMLElement* asHtmlElement(const THTMLNode* n)
{
    if (!n || !n->isElement()) return nullptr;
    auto* e = static_cast<const THTMLElement*>(n);
    return e->prefix().isEmpty() ? e : nullptr;
}

// A null next sibling gives false. Rules that also let the end tag go at the end of the parent
// must therefore test for null themselves.
bool nextIs(const THTMLNode* next, std::initializer_list<const char*> names)
{
    const THTMLElement* e = asHtmlElement(next);
    return e && oneOf(e->localName(), names);
}
} // namespace

// Any name with a colon is generic, whatever follows the colon; other names are matched without
// regard to case.
TElementTagId THTMLTags::tagId(const QString& name)
{
    if (name.contains(QLatin1Char(':'))) return TAGID_GENERIC;
    return TElementTagId(idsByName().value(name.toLower(), TAGID_UNKNOWN));
}

QString THTMLTags::tagName(TElementTagId id)
{
    // The range check keeps the table access in bounds and turns the null and unknown ids into a
    // null string.
    return id > TAGID_UNKNOWN && id < TAGID_COUNT ? QLatin1String(kTagNames[id]) : QString();
}

// Like tagId, but the prefix is already separate and the local name is looked up as it stands,
// without lowering it.
TElementTagId THTMLTags::tagIdOf(const THTMLElement* e)
{
    if (!e) return TAGID_NULL;
    if (!e->prefix().isEmpty()) return TAGID_GENERIC;
    return TElementTagId(idsByName().value(e->localName(), TAGID_UNKNOWN));
}

// The writer gives these no end tag, so a name added here loses its end tag in both dialects.
bool THTMLTags::isVoid(const QString& n)
{
    return oneOf(n, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input",
                     "keygen", "link", "meta", "param", "source", "track", "wbr", "image"});
}

bool THTMLTags::isRawText(const QString& n)
{
    // No script runs here: noscript content is markup, as the parser reads it.
    return oneOf(n, {"script", "style", "xmp", "iframe", "noembed", "noframes", "plaintext"});
}

// innerText starts and ends a line around these elements.
bool THTMLTags::isBlock(const QString& n)
{
    return oneOf(n,
                 {"address", "article", "aside",    "blockquote", "center", "dd",     "details", "dir",      "div",
                  "dl",      "dt",      "fieldset", "figcaption", "figure", "footer", "form",    "frameset", "h1",
                  "h2",      "h3",      "h4",       "h5",         "h6",     "header", "hr",      "li",       "listing",
                  "main",    "menu",    "nav",      "ol",         "p",      "pre",    "section", "table",    "tr",
                  "ul",      "xmp",     "caption",  "body",       "html"});
}

// Tells whether the end tag can be left out, judged by the very next sibling. White space between
// elements counts as a text node: in "<li>a</li><li>b</li>" the first end tag can go, but with a
// line break between the two items it stays. The writer asks this for the legacy dialect.
bool THTMLTags::endTagOptional(const THTMLElement* e)
{
    if (!e || !e->prefix().isEmpty()) return false;
    const QString& n = e->localName();
    static const QSet<QString> optional = {u"li"_s,     u"dt"_s,       u"dd"_s,    u"rt"_s, u"rp"_s,
                                           u"option"_s, u"optgroup"_s, u"tr"_s,    u"td"_s, u"th"_s,
                                           u"thead"_s,  u"tbody"_s,    u"tfoot"_s, u"p"_s};
    if (!optional.contains(n)) return false;
    const THTMLNode* next = e->nextSibling();
    if (n == QLatin1String("li")) return !next || nextIs(next, {"li"});
    // Unlike dd, a dt at the end of its parent keeps its end tag, as nextIs is false for null;
    // thead below behaves the same way.
    if (n == QLatin1String("dt")) return nextIs(next, {"dt", "dd"});
    if (n == QLatin1String("dd")) return !next || nextIs(next, {"dt", "dd"});
    if (n == QLatin1String("rt") || n == QLatin1String("rp")) return !next || nextIs(next, {"rt", "rp"});
    if (n == QLatin1String("option")) return !next || nextIs(next, {"option", "optgroup"});
    if (n == QLatin1String("optgroup")) return !next || nextIs(next, {"optgroup"});
    if (n == QLatin1String("tr")) return !next || nextIs(next, {"tr"});
    if (n == QLatin1String("td") || n == QLatin1String("th")) return !next || nextIs(next, {"td", "th"});
    if (n == QLatin1String("thead")) return nextIs(next, {"tbody", "tfoot"});
    if (n == QLatin1String("tbody")) return !next || nextIs(next, {"tbody", "tfoot"});
    // No following sibling lets the end tag of tfoot go, only the end of the parent does.
    if (n == QLatin1String("tfoot")) return !next;
    // A paragraph's end tag goes only before a block that closes it: at
    // the end of its parent it stays.
    if (n == QLatin1String("p"))
        return nextIs(next, {"address",    "article", "aside",  "blockquote", "details", "div",  "dl",   "fieldset",
                             "figcaption", "figure",  "footer", "form",       "h1",      "h2",   "h3",   "h4",
                             "h5",         "h6",      "header", "hgroup",     "hr",      "main", "menu", "nav",
                             "ol",         "p",       "pre",    "section",    "table",   "ul"});
    return false;
}
