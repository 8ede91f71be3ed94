/*
 * Writes a document tree back as markup, using marker attributes named kest_... to bring back the
 * source's whitespace, tag case, attribute order and left-out end tags. HandleNode sorts nodes by
 * tag type; the handlers either replay recorded whitespace and let the base writer print the tag,
 * or hand the node to an owned THTMLFormatter that lays it out. Both share one output, which is
 * swapped into the formatter for the length of a call. FDecodeWhiteSpace turns the replay on; with
 * it off, WriteAttribute keeps the proprietary attributes in the output. The tag editor's writer
 * at the end differs in how it treats end tags.
 */
#include "webpagedesigner/MLDOMUtils.h"

#include "rtl/UrlEncoding.h"

namespace {

bool isCalled(const IPtr<IDOMNode>& Node, QStringView Name)
{
    return Node && Node->Name().compare(Name, Qt::CaseInsensitive) == 0;
}

// Elements whose content is raw text up to their own end tag: without that
// tag, whatever is written after them becomes their text.
bool endsAtItsEndTagOnly(const IPtr<IDOMNode>& Node)
{
    return isCalled(Node, u"textarea") || isCalled(Node, u"script") || isCalled(Node, u"style");
}

// Found tells a missing marker from an empty one, since both return an empty string; a null node
// counts as missing. The value comes back with the quotes it is stored with, so callers pass it
// through unquoted.
QString markerValue(const IPtr<IDOMNode>& Node, const QString& Name, bool& Found)
{
    IPtr<IDOMNode> a;
    Found = Node && Node->FindAttribute(Name, a) >= 0;
    return Found ? QString::fromUtf8(a->Get_NodeValue()) : QString();
}

void deleteAttribute(const IPtr<IDOMNode>& Node, const QString& Name)
{
    IPtr<IDOMNode> a;
    const int at = Node->FindAttribute(Name, a);
    if (at < 0) return;
    TDOMNodeList* attrs = Node->Get_Attributes();
    attrs->removeAt(at);
    // The attributes behind the gap move down one place and their stored index has to follow: with
    // index 1 of four removed, the old 2 and 3 become 1 and 2.
    for (qsizetype i = at; i < attrs->size(); ++i) attrs->at(i)->Set_ChildIndex(int(i));
    TMLDOM::FreeNode(a);
}

QString unquoted(const QString& S) { return QString::fromUtf8(StripQuotes(S.toUtf8())); }

// URL decoding of a marker value that must hold whitespace only: false for
// a damaged escape or anything else than blanks, tabs and line breaks.
bool decodeWhiteSpace(const QString& Encoded, QString& Text)
{
    const QByteArray bytes = Encoded.toUtf8();
    // Both digits must lie inside the value: for "%0" the test i + 2 >= size is 2 >= 2, so it is
    // refused before Text is touched.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '%'
            && (i + 2 >= bytes.size() || !isxdigit(uchar(bytes[i + 1])) || !isxdigit(uchar(bytes[i + 2]))))
            return false;
    // Text is set before its characters are checked, so callers may use it after a true result
    // only. "%0D%0A%20%20" gives a line break and two blanks.
    Text = QString::fromUtf8(kx::urlFormDecode(bytes));
    for (QChar c : Text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
    return true;
}

} // namespace

THTMLWriterEx::THTMLWriterEx(TMLDOM* ADOM) : THTMLWriter(ADOM), FHTMLFormatter(std::make_unique<THTMLFormatter>(ADOM)) {}

THTMLWriterEx::~THTMLWriterEx() = default;

int THTMLWriterEx::IndentSize() const { return FHTMLFormatter->IndentSize(); }
void THTMLWriterEx::SetIndentSize(int Value) { FHTMLFormatter->SetIndentSize(Value); }

// The settings are copied to the formatter at the start of a run, because they may have changed on
// this writer since the last one.
QByteArray THTMLWriterEx::GetOutput()
{
    FHTMLFormatter->SetTagCase(FTagCase);
    FHTMLFormatter->SetAttrCase(FAttrCase);
    FHTMLFormatter->SetWrapCol(FWrapCol);
    FHTMLFormatter->ClearSchemaAnswers();
    return THTMLWriter::GetOutput();
}

void THTMLWriterEx::FixupDOM()
{
    TDOMCloseTagFixup fixup(FDOM);
    fixup.WalkDOM();
}

int THTMLWriterEx::FormatterHandleNode(const IPtr<IDOMNode>& Node)
{
    // The formatter writes into this writer's output.
    std::swap(FHTMLFormatter->OutputBytes(), FOutput);
    FHTMLFormatter->SetCurrentNode(Node);
    FHTMLFormatter->SetWriteProprietaryAttrs(!FDecodeWhiteSpace);
    // The formatter's stop request ends in this local; the caller's Stop is not changed by it.
    bool stop = false;
    int n = 0;
    try {
        n = FHTMLFormatter->HandleNode(Node, stop);
    } catch (...) {
        std::swap(FHTMLFormatter->OutputBytes(), FOutput);
        throw;
    }
    std::swap(FHTMLFormatter->OutputBytes(), FOutput);
    FLastWrittenNode = Node;
    return n;
}

// True tells the caller that the spacing before the tag is settled and the tag itself can be
// printed; false leaves the layout to the formatter. A marker that cannot be decoded is deleted
// from the node.
bool THTMLWriterEx::WriteFormatting(const IPtr<IDOMNode>& Node, const QString& MarkerName)
{
    if (!FDecodeWhiteSpace || !Node) return false;
    bool found = false;
    const QString value = markerValue(Node, MarkerName, found);
    if (!found) return false;
    // A lone dot records that nothing stood before the tag. Nothing is written, yet the answer is
    // true, so the formatter adds no break of its own.
    if (value == u"." || value == u"\".\"") {
        deleteAttribute(Node, MarkerName);
        return true;
    }
    QString text;
    if (!decodeWhiteSpace(unquoted(value), text)) {
        deleteAttribute(Node, MarkerName);
        return false;
    }
    // The column is what follows the last break: "\r\n" and four blanks have size 6 and their last
    // break at 1, so 6 - 1 - 1 = 4. Without a break lastIndexOf gives -1 and the column is the
    // text's whole length.
    const qsizetype lastBreak = qMax(text.lastIndexOf(u'\r'), text.lastIndexOf(u'\n'));
    FCurrentCol = int(text.size() - lastBreak - 1);
    return Write(text) > 0;
}

int THTMLWriterEx::HandleNode(const IPtr<IDOMNode>& Node, bool& Stop)
{
    Stop = false;
    switch (Node->Get_TagType()) {
    case ttOpen: return handleElement(Node, Stop);
    case ttClose: return handleClose(Node, Stop);
    case ttSingleLine: return handleSingleLine(Node, Stop);
    case ttDocType:
        WriteFormatting(Node, QStringLiteral("kest_wsp"));
        return THTMLWriter::HandleNode(Node, Stop);
    case ttDirective: {
        if (WriteFormatting(Node, QStringLiteral("kest_wsp"))) return THTMLWriter::HandleNode(Node, Stop);
        bool found = false;
        const QString name = markerValue(Node, QStringLiteral("kest_dirattr"), found);
        if (isCalled(Node, u"kest_directive") && found) {
            // The real name goes back into the node itself, so the tree is changed and not just
            // the output. FLastWrittenNode is set by hand because this path passes neither the
            // base HandleNode nor FormatterHandleNode.
            Node->Set_Name(unquoted(name));
            FLastWrittenNode = Node;
            return WriteDirectiveTag(Node);
        }
        // The formatter is kept for the nodes that follow, so its line break setting is put back
        // on both ways out.
        const bool breaks = FHTMLFormatter->WriteLineBreaks();
        FHTMLFormatter->SetWriteLineBreaks(false);
        try {
            const int n = FormatterHandleNode(Node);
            FHTMLFormatter->SetWriteLineBreaks(breaks);
            return n;
        } catch (...) {
            FHTMLFormatter->SetWriteLineBreaks(breaks);
            throw;
        }
    }
    default: return THTMLWriter::HandleNode(Node, Stop);
    }
}

int THTMLWriterEx::handleElement(const IPtr<IDOMNode>& Node, bool& Stop)
{
    if (IsMSHTMLMetaTag(Node)) return 0;
    if (Node->Get_NodeType() == ntNode && IsSingleLineNode(Node)) {
        // The new type stays on the node: handleClose later finds ttSingleLine on the opening node
        // and writes no end tag.
        Node->Set_TagType(ttSingleLine);
        return handleSingleLine(Node, Stop);
    }
    if (isCalled(Node, u"tbody")) {
        if (Node->FindAttribute(QStringLiteral("kest_preservetbody")) < 0) return 0;
        deleteAttribute(Node, QStringLiteral("kest_preservetbody"));
    }
    if (isCalled(Node, u"kest_caretpos")) {
        // The caret marker leaves no text. Its place is remembered as the size of the output so
        // far, which is the offset of whatever is written next.
        FCaretPos = int(FOutput.size());
        return 0;
    }
    if (!FDecodeWhiteSpace || WriteFormatting(Node, QStringLiteral("kest_wsp"))) return THTMLWriter::HandleNode(Node, Stop);
    return FormatterHandleNode(Node);
}

// Decides first whether the end tag is written at all, then how it is placed. The markers are read
// from the opening node, which carries them for both tags.
int THTMLWriterEx::handleClose(const IPtr<IDOMNode>& Node, bool& Stop)
{
    if (isCalled(Node, u"kest_caretpos")) return 0;
    const IPtr<IDOMNode> opening = Node->Get_OpeningNode();
    if (!opening) return THTMLWriter::HandleNode(Node, Stop);
    // The child count matters: an element recorded as single-line that has content now still needs
    // its end tag.
    if (opening->FindAttribute(QStringLiteral("kest_singleline")) >= 0 && opening->ChildCount() == 0) return 0;
    if (opening->Get_TagType() == ttSingleLine) return 0;
    if (isCalled(Node, u"tbody") && opening->AttributeCount() == 0) return 0;
    if (!WriteFormatting(opening, QStringLiteral("kest_closetagfmt"))) {
        // An end tag the source left out stays out, unless the element's
        // text would run on into what follows.
        if (opening->FindAttribute(QStringLiteral("kest_tagcase")) >= 0 && !endsAtItsEndTagOnly(opening)) return 0;
        return FormatterHandleNode(Node);
    }
    bool found = false;
    // The marker holds a count: "2" puts two line breaks between the replayed whitespace and the
    // end tag. A missing or unreadable value converts to 0.
    const int breaks = unquoted(markerValue(opening, QStringLiteral("kest_linebreak"), found)).trimmed().toInt();
    int n = 0;
    for (int i = 0; i < breaks; ++i) n += Write(QStringLiteral("\r\n"));
    return n + THTMLWriter::HandleNode(Node, Stop);
}

int THTMLWriterEx::handleSingleLine(const IPtr<IDOMNode>& Node, bool& Stop)
{
    if (!FDecodeWhiteSpace) return THTMLWriter::HandleNode(Node, Stop);
    // This element stands for whitespace alone, so no tag is written: first a line break, unless
    // kest_nowrap is present, then the decoded text. A damaged value leaves just the break.
    if (isCalled(Node, u"kest_whitespace")) {
        int n = 0;
        if (Node->FindAttribute(QStringLiteral("kest_nowrap")) < 0) n += Write(QStringLiteral("\r\n"));
        bool found = false;
        const QString wsp = markerValue(Node, QStringLiteral("kest_wsp"), found);
        QString text;
        if (found && decodeWhiteSpace(unquoted(wsp), text)) n += Write(text);
        return n;
    }
    WriteFormatting(Node, QStringLiteral("kest_wsp"));
    return THTMLWriter::HandleNode(Node, Stop);
}

void THTMLWriterEx::AfterWalkNode(const IPtr<IDOMNode>& Node)
{
    // The close tag the browser dropped.
    if (Node->Get_NodeType() == ntNode && Node->Get_TagType() == ttOpen && !Node->Get_Closed()
        && Node->FindAttribute(QStringLiteral("kest_closetagfmt")) >= 0)
        WriteCloseTag(Node);
}

QString THTMLWriterEx::GetAttributeString(const IPtr<IDOMNode>& Attr, bool NoWrap)
{
    const QString s = FHTMLFormatter->GetAttributeString(Attr, NoWrap);
    // The formatter did the wrapping, so its column is taken over; the writer's own count would be
    // out of date.
    FCurrentCol = FHTMLFormatter->CurrentCol();
    return s;
}

int THTMLWriterEx::WriteAttribute(const IPtr<IDOMNode>& Attr, bool)
{
    if (FDecodeWhiteSpace && IsProprietaryAttr(Attr->Name())) return 0;
    const QString name = QString::fromUtf8(kx::urlFormDecode(FormatAttrName(Attr).toUtf8()));
    const QString value = FormatAttrValue(Attr);
    // An attribute without a value is written as its name alone.
    const QString text = value.isEmpty() ? name : QStringLiteral("%1=%2").arg(name, value);
    // While a record is being replayed, WriteAttributes has already written the blank, and a
    // second one would double it.
    return Write(FHasAttrInfo ? text : u' ' + text);
}

// Replays the attributes in the order, spelling and spacing of the kest_attrinfo record. Items
// "%20HREF", "%0D%0Aclass" and "%20" give a blank and HREF with its value, a line break and class
// with its value, then a blank before the end of the tag. Attributes the record does not name
// follow.
int THTMLWriterEx::WriteAttributes(const IPtr<IDOMNode>& Node, bool NoWrap)
{
    IPtr<IDOMNode> info;
    FHasAttrInfo = Node && Node->FindAttribute(QStringLiteral("kest_attrinfo"), info) >= 0;
    if (!FHasAttrInfo) return THTMLWriter::WriteAttributes(Node, NoWrap);
    int n = 0;
    QSet<QString> written;
    // The record's items, split on its bytes: a node value is UTF-8 made
    // from text, so the commas and quotes are the text's own.
    const QByteArray record = StripQuotes(info->Get_NodeValue());
    for (qsizetype from = 0; from <= record.size();) {
        qsizetype to = record.indexOf(',', from);
        if (to < 0) to = record.size();
        const QByteArray item = StripQuotes(QByteArray::fromRawData(record.constData() + from, to - from));
        from = to + 1;
        const QString text = QString::fromUtf8(kx::urlFormDecode(item));
        qsizetype lead = 0;
        while (lead < text.size() && text[lead].isSpace()) ++lead;
        const QString name = text.mid(lead);
        if (name.isEmpty() && !text.isEmpty()) {
            // The whitespace before the end of the tag.
            n += Write(text);
            continue;
        }
        IPtr<IDOMNode> attr;
        // A recorded name the node no longer has is dropped together with its whitespace. Empty
        // items, such as one after a last comma, end here too.
        if (name.isEmpty() || Node->FindAttribute(name, attr) < 0) continue;
        const QString lower = name.toLower();
        // The set keeps an attribute named twice from being written twice, and later tells which
        // ones the record left out.
        if (written.contains(lower)) continue;
        written.insert(lower);
        if (text.isEmpty() || (text[0] != u'\t' && text[0] != u'\r' && text[0] != u' ' && text[0] != u'\n'))
            n += Write(QStringLiteral(" "));
        n += Write(text);
        const bool bare = (isCalled(Node, u"td") && isCalled(attr, u"nowrap"))
            || (isCalled(Node, u"option") && isCalled(attr, u"selected"));
        const QByteArray value = attr->Get_NodeValue();
        if (value.isEmpty() || (bare && value.compare("\"true\"", Qt::CaseInsensitive) == 0)) continue;
        n += Write(u'=' + FormatAttrValue(attr));
    }
    if (const TDOMNodeList* attrs = Node->Get_Attributes())
        for (qsizetype i = 0; i < attrs->size(); ++i) {
            const IPtr<IDOMNode> a = attrs->at(i);
            if (IsProprietaryAttr(a->Name()) || written.contains(a->Name().toLower())) continue;
            n += Write(QStringLiteral(" "));
            n += WriteAttribute(a, NoWrap);
        }
    FHasAttrInfo = false;
    return n;
}

int THTMLWriterEx::WriteDocTypeAttributes(const IPtr<IDOMNode>& Node)
{
    if (!FDecodeWhiteSpace) return 0;
    int n = 0;
    if (const TDOMNodeList* attrs = Node->Get_Attributes())
        for (const IPtr<IDOMNode>& a : *attrs)
            if (!IsProprietaryAttr(a->Name())) n += Write(u' ' + a->Name());
    return n;
}

int THTMLWriterEx::WriteEntity(const IPtr<IDOMNode>& Node)
{
    if (FDecodeWhiteSpace) return Write(Node->Name());
    return Write(QStringLiteral("<kest_entity>%1</kest_entity>").arg(Node->Name()));
}

QString THTMLWriterEx::FormatTagName(const IPtr<IDOMNode>& Node)
{
    const IPtr<IDOMNode> marked = Node->Get_TagType() == ttClose ? Node->Get_OpeningNode() : Node;
    bool found = false;
    const QString tagCase = unquoted(markerValue(marked, QStringLiteral("kest_tagcase"), found));
    // The recorded spelling counts while it still names this element: for DIV, "Div" is used, but
    // "span" falls back to the writer's own tag case. A close node reads its opening node's
    // marker, so both tags are spelled alike.
    if (found && tagCase.compare(Node->Name(), Qt::CaseInsensitive) == 0) return tagCase;
    return THTMLWriter::FormatTagName(Node);
}

// ---- the tag editor's writer ---------------------------------------------------------

int THTMLTagEditorWriter::HandleNode(const IPtr<IDOMNode>& Node, bool& Stop)
{
    Stop = false;
    // This has to be noted before the base call, because handleElement deletes the marker. The set
    // then decides whether the tbody's end tag may be written.
    if (Node->Get_TagType() == ttOpen && isCalled(Node, u"tbody")
        && Node->FindAttribute(QStringLiteral("kest_preservetbody")) >= 0)
        FAuthorTBodies.insert(Node.get());
    if (Node->Get_TagType() != ttClose) return THTMLWriterEx::HandleNode(Node, Stop);
    const IPtr<IDOMNode> opening = Node->Get_OpeningNode();
    if (!opening) return 0;
    if (isCalled(Node, u"tbody") && !FAuthorTBodies.contains(opening.get())) return 0;
    if (!WriteFormatting(opening, QStringLiteral("kest_closetagfmt"))) return FormatterHandleNode(Node);
    return 0;
}
