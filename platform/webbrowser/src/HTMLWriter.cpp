// Writing markup in the legacy and HTML5 forms, and innerText.
#include "webbrowser/HTMLWriter.h"

#include "webbrowser/HTMLTags.h"

namespace {

// Such an element is written as "<x:y />" with no end tag. writeStartTag and closeElement both ask
// here, so the slash and the missing end tag stay in step. Once the element has a child it is
// written with a normal pair of tags.
bool isKeptSelfClosing(const THTMLElement* e)
{
    return e->selfClosing() && e->childNodes().empty()
           && (!e->prefix().isEmpty() || e->localName().startsWith(QLatin1String("kest_"), Qt::CaseInsensitive));
}

// Appends text to out with its special characters replaced. In text these are &, no-break space, <
// and >; in an attribute the double quote takes the place of the angle brackets.
void escapeText(QString& out, const QString& text, bool attribute)
{
    // Runs that need nothing are copied whole.
    const QStringView v(text);
    // Start of the part not yet copied. For "a<b" the "a" is copied at the "<", run becomes 2, and
    // the "b" follows after the loop.
    qsizetype run = 0;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t c = v[i].unicode();
        const char* entity = nullptr;
        switch (c) {
        case '&': entity = "&amp;"; break;
        case 0xA0: entity = "&nbsp;"; break;
        case '"': entity = attribute ? "&quot;" : nullptr; break;
        case '<': entity = attribute ? nullptr : "&lt;"; break;
        case '>': entity = attribute ? nullptr : "&gt;"; break;
        default: break;
        }
        if (!entity) continue;
        out += v.mid(run, i - run);
        out += QLatin1String(entity);
        run = i + 1;
    }
    out += v.mid(run);
}

// A value the legacy form writes bare: letters, digits, "-", "_", ".".
bool bareValue(const QString& v)
{
    // An empty value cannot be written bare, as nothing would follow the equals sign.
    if (v.isEmpty()) return false;
    for (QChar c : v) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_'
              || u == '.'))
            return false;
    }
    return true;
}

// Appends the tag name for a start or end tag. A prefixed name keeps its case in both dialects;
// other names are raised in the legacy one.
void appendWrittenName(QString& out, const THTMLElement* e, THTMLDialect dialect)
{
    if (!e->prefix().isEmpty()) {
        out += e->prefix();
        out += QLatin1Char(':');
        out += e->localName();
        return;
    }
    const QString& name = e->localName();
    if (dialect != hdLegacy) {
        out += name;
        return;
    }
    // The legacy form's upper case: an ASCII name is raised as it is
    // appended.
    const qsizetype at = out.size();
    // Room is made for exactly one output unit per input unit, which holds for ASCII only.
    out.resize(at + name.size());
    QChar* to = out.data() + at;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            // Upper case beyond ASCII can change the length, as with the German sharp s that
            // becomes "SS", so the partly filled room is dropped and the whole name converted.
            out.truncate(at);
            out += name.toUpper();
            return;
        }
        *to++ = QChar(u >= 'a' && u <= 'z' ? char16_t(u - 'a' + 'A') : u);
    }
}

bool isGeneratorMeta(const THTMLElement* e)
{
    return e->isTag("meta")
           && e->attributeText(QStringLiteral("name")).compare(QLatin1String("GENERATOR"), Qt::CaseInsensitive) == 0;
}

void writeStartTag(QString& out, const THTMLElement* e, THTMLDialect dialect)
{
    out += QLatin1Char('<');
    appendWrittenName(out, e, dialect);
    // The legacy form writes title without its attributes.
    const bool dropAttributes = dialect == hdLegacy && e->isTag("title");
    if (!dropAttributes)
        for (const auto& a : e->attributes()) {
            out += QLatin1Char(' ');
            out += a.name;
            if (dialect == hdLegacy) {
                // The legacy form writes an empty value as the name alone, while HTML5 writes
                // name="".
                if (a.value.isEmpty()) continue;
                out += QLatin1Char('=');
                // So width=100 stays bare, but "100%" needs quotes because of the percent sign.
                if (bareValue(a.value)) {
                    out += a.value;
                    continue;
                }
                // A value with double quotes and no single ones (server
                // script's strings) goes in single quotes, unchanged.
                if (a.value.contains(QLatin1Char('"')) && !a.value.contains(QLatin1Char('\''))
                    && !a.value.contains(QLatin1Char('&')) && !a.value.contains(QChar(0xA0))) {
                    out += QLatin1Char('\'');
                    out += a.value;
                    out += QLatin1Char('\'');
                    continue;
                }
            } else {
                out += QLatin1Char('=');
            }
            out += QLatin1Char('"');
            escapeText(out, a.value, true);
            out += QLatin1Char('"');
        }
    if (isKeptSelfClosing(e)) out += QLatin1String(" /");
    out += QLatin1Char('>');
}

// Looks at the parent in the tree, so the answer is the same when the walk starts at the text
// itself.
bool rawTextParent(const THTMLNode* n)
{
    const THTMLElement* p = n->parentElement();
    return p && p->prefix().isEmpty() && THTMLTags::isRawText(p->localName());
}

void writeLeaf(QString& out, const THTMLNode* n)
{
    switch (n->nodeType()) {
    case ntText:
        // The parser reads raw text without decoding entities, so escaping "a<b" in a script would
        // change the script.
        if (rawTextParent(n)) out += n->nodeValue();
        else escapeText(out, n->nodeValue(), false);
        break;
    case ntComment:
        out += QLatin1String("<!--");
        out += n->nodeValue();
        out += QLatin1String("-->");
        break;
    // Server script goes out unchanged, with no delimiters added.
    case ntServerScript: out += n->nodeValue(); break;
    case ntDocType:
        out += QLatin1String("<!DOCTYPE ");
        out += n->nodeValue();
        out += QLatin1Char('>');
        break;
    default: break;
    }
}

// Frames of the walk: a node to open, or an element to close.
struct Frame {
    // A plain pointer that does not own the node: the tree must stay unchanged while a walk runs.
    // When close is set, the node is an element.
    const THTMLNode* node;
    bool close;
};

} // namespace

// Must stay recognisable to isGeneratorMeta, or a document written and parsed again would gain a
// second one.
QString THTMLWriter::generatorMeta()
{
    return QStringLiteral("<META name=GENERATOR content=\"MSHTML 11.00.10570.1001\">");
}

// Walks the tree with its own stack instead of recursion, so deep nesting does not use up the call
// stack. With outer false only the children of top are written, without its own tags; for a
// document both settings give the same text. A null top gives an empty string.
QString THTMLWriter::write(const THTMLNode* top, THTMLDialect dialect, bool outer, qsizetype room)
{
    QString out;
    if (!top) return out;
    // Just a size hint to save reallocations; zero or less means none.
    if (room > 0) out.reserve(room);
    std::vector<Frame> stack;
    auto pushChildren = [&stack](const THTMLNode* n) {
        const auto& ch = n->childNodes();
        // Pushed last to first, so that the first child is popped first.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back({it->get(), false});
    };
    auto closeElement = [&](const THTMLElement* e) {
        // The generator line goes just before the end tag of head, into the output and not into
        // the tree. Writing the inside of a head does not pass here for that head, so it adds
        // none.
        if (dialect == hdLegacy && e->isTag("head")) {
            bool has = false;
            for (THTMLElement* c : e->children())
                if (isGeneratorMeta(c)) has = true;
            if (!has) out += generatorMeta();
        }
        if (isKeptSelfClosing(e)) return;
        if (e->prefix().isEmpty() && THTMLTags::isVoid(e->localName())) return;
        if (e->isCommentElement()) return;
        if (dialect == hdLegacy && THTMLTags::endTagOptional(e)) return;
        out += QLatin1String("</");
        appendWrittenName(out, e, dialect);
        out += QLatin1Char('>');
    };
    if (outer) stack.push_back({top, false});
    else pushChildren(top);
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        if (f.close) {
            closeElement(static_cast<const THTMLElement*>(f.node));
            continue;
        }
        const THTMLNode* n = f.node;
        if (n->nodeType() == ntDocument) {
            pushChildren(n);
            continue;
        }
        if (!n->isElement()) {
            writeLeaf(out, n);
            continue;
        }
        auto* e = static_cast<const THTMLElement*>(n);
        if (e->isCommentElement()) {
            out += QLatin1String("<!--");
            out += e->nodeValue();
            out += QLatin1String("-->");
            continue;
        }
        writeStartTag(out, e, dialect);
        // A leading line break of pre, textarea and listing would be eaten
        // by the parser: write one more.
        if (e->prefix().isEmpty() && (e->isTag("pre") || e->isTag("textarea") || e->isTag("listing")) && e->firstChild()
            && e->firstChild()->nodeType() == ntText && e->firstChild()->nodeValue().startsWith(QLatin1Char('\n')))
            out += QLatin1Char('\n');
        // The closing frame lies under the children and is reached after all of them: for
        // "<i><b>x</b>y</i>" the stack holds, from the top, b, y and the close of i.
        stack.push_back({e, true});
        pushChildren(e);
    }
    return out;
}

// Collects the text below top, with CRLF breaks around block elements. The element rules apply to
// what lies below top and not to top itself, so a script passed as top yields its text.
QString THTMLWriter::innerText(const THTMLNode* top)
{
    QString out;
    if (!top) return out;
    auto breakLine = [&out] {
        // Adjacent blocks share one break: two div elements holding "a" and "b" give "a", CRLF,
        // "b". Nothing is added at the very start.
        if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n'))) out += QLatin1String("\r\n");
    };
    std::vector<Frame> stack;
    auto pushChildren = [&stack](const THTMLNode* n) {
        const auto& ch = n->childNodes();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back({it->get(), false});
    };
    pushChildren(top);
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        const THTMLNode* n = f.node;
        if (f.close) {
            breakLine();
            continue;
        }
        if (n->nodeType() == ntText) {
            out += n->nodeValue();
            continue;
        }
        if (!n->isElement()) continue;
        auto* e = static_cast<const THTMLElement*>(n);
        if (!e->prefix().isEmpty()) {
            // A prefixed element is transparent: its content counts, but it makes no line break
            // even if its local name is that of a block.
            pushChildren(e);
            continue;
        }
        const QString& name = e->localName();
        if (name == QLatin1String("script") || name == QLatin1String("style") || name == QLatin1String("head")
            || e->isCommentElement())
            continue;
        if (name == QLatin1String("br")) {
            // Added without looking at what precedes it, so two br elements in a row leave an
            // empty line.
            out += QLatin1String("\r\n");
            continue;
        }
        if (THTMLTags::isBlock(name)) {
            breakLine();
            // Pushed before the children, so the closing break comes after their text.
            stack.push_back({e, true});
        }
        pushChildren(e);
    }
    while (out.endsWith(QLatin1String("\r\n"))) out.chop(2);
    return out;
}
