// The scan over libxml2's SAX2 parser with the options and refusals of the
// document model's load, reporting what its tree would hold.
#include "rtl/XmlScan.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace kx::xml {

namespace {

// Streams a document through libxml2 with its SAX callbacks replaced, so tags, text and other
// nodes go to a ScanHandler as events. The callbacks share one ScanState, reached through the
// parser context's _private. Character data is gathered there until a tag or other node flushes it
// as one text event. When a document needs the full load, or the handler fails, the leave flag
// silences later callbacks and scan returns false, though earlier events have already been
// delivered. Fragment records such events as one byte string. The enabled switch at the end also
// governs the plain scanner.
struct ScanState {
    ScanHandler* handler = nullptr;
    // The text node being collected.
    std::string text;
    bool hasText = false;
    // xml:space="preserve" in force, one entry per open element.
    std::vector<char> preserve{0};
    // Something the document model handles on its own: the caller loads.
    bool leave = false;
    std::vector<ScanHandler::Attribute> attributes;
    // Grows but does not shrink, so the strings keep their capacity from one element to the next.
    std::vector<std::string> decoded;
};

ScanState* state(void* ctx) { return static_cast<ScanState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

void leave(void* ctx)
{
    state(ctx)->leave = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

// Called after handler events, so a failed handler stops the parse at once instead of receiving
// the rest of the document.
void check(void* ctx)
{
    ScanState* s = state(ctx);
    if (!s->leave && s->handler->failed()) leave(ctx);
}

bool blank(const std::string& s)
{
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// Uses the innermost preserve entry, so it must run before a start tag pushes its own entry and
// before an end tag pops one. For "<a> <b/></a>" the space is judged by a's setting and dropped
// unless that is "preserve". The handler's pointer refers to the buffer, which is cleared right
// after the call.
void flush(ScanState* s)
{
    if (!s->hasText) return;
    s->hasText = false;
    if (s->preserve.back() || !blank(s->text)) s->handler->text(s->text.data(), static_cast<int>(s->text.size()));
    s->text.clear();
}

// Attribute values holding a reference come as the parser leaves them for
// the tree builder: "&" as "&#38;", any other reference names an entity.
bool decode(const xmlChar* begin, const xmlChar* end, std::string& out)
{
    out.clear();
    for (const xmlChar* p = begin; p < end; ++p) {
        if (*p != '&') {
            out += static_cast<char>(*p);
            continue;
        }
        if (end - p < 5 || std::memcmp(p, "&#38;", 5) != 0) return false;
        out += '&';
        // The loop's own increment takes the fifth byte: "a&#38;b" becomes "a&b".
        p += 4;
    }
    return true;
}

void onStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int namespaces,
                    const xmlChar**, int count, int defaulted, const xmlChar** attrs)
{
    ScanState* s = state(ctx);
    if (s->leave) return;
    flush(s);
    // Counts attributes that were not written in the tag but supplied by declared defaults.
    if (defaulted > 0) return leave(ctx);
    if (uri || namespaces > 0) s->handler->namespaced();
    s->attributes.resize(static_cast<std::size_t>(count));
    // Sized before the loop because out.value may point into these strings; growing the vector
    // later could move them and leave earlier attributes dangling.
    if (s->decoded.size() < static_cast<std::size_t>(count)) s->decoded.resize(static_cast<std::size_t>(count));
    char preserve = s->preserve.back();
    for (int i = 0; i < count; ++i) {
        // libxml2 passes five pointers per attribute: local name, prefix, namespace URI, value
        // start and value end. The value is not NUL-terminated, so its length comes from the last
        // two.
        const xmlChar* const* a = attrs + 5 * i;
        const auto* begin = a[3];
        const auto* end = a[4];
        ScanHandler::Attribute& out = s->attributes[static_cast<std::size_t>(i)];
        out.prefix = reinterpret_cast<const char*>(a[1]);
        out.name = reinterpret_cast<const char*>(a[0]);
        if (std::memchr(begin, '&', static_cast<std::size_t>(end - begin))) {
            std::string& d = s->decoded[static_cast<std::size_t>(i)];
            if (!decode(begin, end, d)) return leave(ctx);
            out.value = d.data();
            out.size = static_cast<int>(d.size());
        } else {
            out.value = reinterpret_cast<const char*>(begin);
            out.size = static_cast<int>(end - begin);
        }
        // Any other value of xml:space keeps the setting inherited from the parent.
        if (out.prefix && std::strcmp(out.prefix, "xml") == 0 && std::strcmp(out.name, "space") == 0) {
            const std::string v(out.value, static_cast<std::size_t>(out.size));
            if (v == "preserve") preserve = 1;
            else if (v == "default") preserve = 0;
        }
    }
    s->preserve.push_back(preserve);
    s->handler->startElement(reinterpret_cast<const char*>(prefix), reinterpret_cast<const char*>(localname),
                             s->attributes.data(), count);
    check(ctx);
}

void onEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
{
    ScanState* s = state(ctx);
    if (s->leave) return;
    flush(s);
    // The bottom entry stays, so preserve.back() is valid outside the root too.
    if (s->preserve.size() > 1) s->preserve.pop_back();
    s->handler->endElement();
    check(ctx);
}

// The parser may deliver one run of text in several calls, so pieces are appended and nothing is
// reported until flush.
void onCharacters(void* ctx, const xmlChar* ch, int len)
{
    ScanState* s = state(ctx);
    if (s->leave) return;
    s->text.append(reinterpret_cast<const char*>(ch), static_cast<std::size_t>(len));
    s->hasText = true;
}

// Reports only that a node stands here, without its content. It also splits text:
// "a<![CDATA[b]]>c" gives text "a", otherNode, text "c".
void onOther(void* ctx)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    ScanState* s = state(ctx);
    // Comments and processing instructions of the internal subset go with
    // it.
    if (s->leave || ctxt->inSubset) return;
    flush(s);
    s->handler->otherNode();
    check(ctx);
}

void onCData(void* ctx, const xmlChar*, int) { onOther(ctx); }
void onComment(void* ctx, const xmlChar*) { onOther(ctx); }
void onPI(void* ctx, const xmlChar*, const xmlChar*) { onOther(ctx); }
void onReference(void* ctx, const xmlChar*) { leave(ctx); }
void onEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) { leave(ctx); }
void onUnparsedEntityDecl(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) { leave(ctx); }
void onAttributeDecl(void* ctx, const xmlChar*, const xmlChar*, int, int, const xmlChar*, xmlEnumerationPtr tree)
{
    // The callback owns the enumeration libxml2 hands it, so it is freed here even though the
    // declaration is not used.
    xmlFreeEnumeration(tree);
    leave(ctx);
}
void onElementDecl(void* ctx, const xmlChar*, int, xmlElementContentPtr) { leave(ctx); }
void onNotationDecl(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { leave(ctx); }
// Doing nothing lets a plain document type declaration pass without a subset being stored or
// loaded.
void onSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void onDocument(void*) {}

} // namespace

// The operations: 'S' name NUL count (name NUL size value)..., 'E', 'T' size text;
// sizes as four bytes.
namespace {
// Written in the machine's own byte order, so a reader must copy the bytes back into an int on a
// like machine.
void putSize(std::string& ops, int size) { ops.append(reinterpret_cast<const char*>(&size), sizeof size); }
void putName(std::string& ops, const char* prefix, const char* name)
{
    if (prefix) {
        ops += prefix;
        ops += ':';
    }
    ops += name;
    ops += '\0';
}
} // namespace

// Copies names and values, so the caller's pointers need to last only for the call. An element a
// with attribute b="c" takes 14 bytes: 'S', "a" NUL, count 1, "b" NUL, size 1, "c".
void Fragment::startElement(const char* prefix, const char* name, const ScanHandler::Attribute* attributes, int count)
{
    // Pieces are small: one allocation for most.
    if (ops_.empty()) ops_.reserve(160);
    ops_ += 'S';
    putName(ops_, prefix, name);
    putSize(ops_, count);
    for (int i = 0; i < count; ++i) {
        putName(ops_, attributes[i].prefix, attributes[i].name);
        putSize(ops_, attributes[i].size);
        ops_.append(attributes[i].value, static_cast<std::size_t>(attributes[i].size));
    }
}

void Fragment::endElement() { ops_ += 'E'; }

void Fragment::text(const char* s, int size)
{
    ops_ += 'T';
    putSize(ops_, size);
    ops_.append(s, static_cast<std::size_t>(size));
}

namespace {
// Atomic because it may be switched while other threads scan; a scan tests it on entry, so one
// already running goes on.
std::atomic<bool> gScanEnabled{true};
} // namespace

void setScanEnabled(bool enabled) { gScanEnabled = enabled; }
bool scanEnabled() { return gScanEnabled; }

bool scan(const QByteArray& data, ScanHandler& handler)
{
    if (!gScanEnabled) return false;
    // The parser takes the length as an int, hence the upper bound.
    if (data.isEmpty() || data.size() > INT_MAX) return false;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return false;
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    // Fills in libxml2's defaults, so it must precede the assignments below; callbacks not
    // assigned there keep the default.
    xmlSAXVersion(&sax, 2);
    sax.startDocument = onDocument;
    sax.endDocument = onDocument;
    sax.internalSubset = onSubset;
    sax.externalSubset = onSubset;
    sax.startElementNs = onStartElement;
    sax.endElementNs = onEndElement;
    sax.startElement = nullptr;
    sax.endElement = nullptr;
    sax.characters = onCharacters;
    // White space goes the same way as other text, leaving flush to decide whether it counts.
    sax.ignorableWhitespace = onCharacters;
    sax.cdataBlock = onCData;
    sax.comment = onComment;
    sax.processingInstruction = onPI;
    sax.reference = onReference;
    sax.entityDecl = onEntityDecl;
    sax.unparsedEntityDecl = onUnparsedEntityDecl;
    sax.attributeDecl = onAttributeDecl;
    sax.elementDecl = onElementDecl;
    sax.notationDecl = onNotationDecl;
    *ctxt->sax = sax;
    ScanState s;
    s.handler = &handler;
    // Must be set before parsing starts, since the callbacks dereference it; the state lives on
    // this stack frame and outlasts the parse.
    ctxt->_private = &s;
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, data.constData(), static_cast<int>(data.size()), nullptr, nullptr, options);
    // Read before the context is freed. The handler is asked again here, as its failure also voids
    // a well-formed document.
    const bool ok = ctxt->wellFormed && !s.leave && !handler.failed();
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    return ok;
}

} // namespace kx::xml
