#include "webpagedesigner/MLDOMUtils.h"

#include "rtl/UrlEncoding.h"

#include <algorithm>

namespace {

bool isCalled(const IPtr<IDOMNode>& Node, QStringView Name)
{
    return Node && Node->NameRef().compare(Name, Qt::CaseInsensitive) == 0;
}

bool isAsciiText(QStringView S)
{
    for (const QChar c : S)
        if (c.unicode() >= 0x80) return false;
    return true;
}

char16_t lowerAscii(char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C; }

// Whether two names are the same in lower case (as QString::toLower makes
// them); ASCII names are compared by their letters without a lowered copy.
bool sameLowered(const QString& A, const QString& B)
{
    if (isAsciiText(A) && isAsciiText(B)) {
        if (A.size() != B.size()) return false;
        for (qsizetype i = 0; i < A.size(); ++i)
            if (lowerAscii(A[i].unicode()) != lowerAscii(B[i].unicode())) return false;
        return true;
    }
    return A.toLower() == B.toLower();
}

bool listed(const QList<QString>& Names, const QString& Name)
{
    return std::any_of(Names.cbegin(), Names.cend(), [&Name](const QString& n) { return sameLowered(n, Name); });
}

// Whether something other than white space and another table's start
// comes next after Node (the end of a table).
bool contentFollowsTable(const IPtr<IDOMNode>& Node)
{
    for (IPtr<IDOMNode> next = TMLDOM::NextSibling(Node); next; next = TMLDOM::NextSibling(next)) {
        const TTagType kind = next->Get_TagType();
        if (kind == ttText && next->Name().trimmed().isEmpty()) continue;
        if (kind == ttSingleLine && isCalled(next, u"kest_whitespace")) continue;
        return !(kind == ttOpen && isCalled(next, u"table"));
    }
    return false;
}

// A marker's value as the node holds it (UTF-8 made from text); empty and
// Found false without the marker.
QByteArray markerBytes(const IPtr<IDOMNode>& Node, const QString& Name, bool& Found)
{
    IPtr<IDOMNode> a;
    Found = Node && Node->FindAttribute(Name, a) >= 0;
    return Found ? a->Get_NodeValue() : QByteArray();
}

QString markerValue(const IPtr<IDOMNode>& Node, const QString& Name, bool& Found)
{
    return QString::fromUtf8(markerBytes(Node, Name, Found));
}

// Takes the attribute at At (Attr) off the node and frees it.
void removeAttribute(const IPtr<IDOMNode>& Node, int At, IPtr<IDOMNode>& Attr)
{
    TDOMNodeList* attrs = Node->Get_Attributes();
    attrs->removeAt(At);
    for (qsizetype i = At; i < attrs->size(); ++i) attrs->at(i)->Set_ChildIndex(int(i));
    TMLDOM::FreeNode(Attr);
}

void deleteAttribute(const IPtr<IDOMNode>& Node, const QString& Name)
{
    IPtr<IDOMNode> a;
    const int at = Node->FindAttribute(Name, a);
    if (at >= 0) removeAttribute(Node, at, a);
}

// StripQuotes without a copy: one leading and one trailing quote (double
// or single, each on its own) left out; shorter than two bytes as it is.
QByteArrayView unquotedView(QByteArrayView S)
{
    if (S.size() < 2) return S;
    qsizetype from = 0, to = S.size();
    if (S.front() == '"' || S.front() == '\'') ++from;
    if (S.back() == '"' || S.back() == '\'') --to;
    return S.sliced(from, std::max<qsizetype>(0, to - from));
}

// A control character that an HTML reader does not take as white space:
// C0 but tab, line feed, form feed and carriage return, and delete.  C1
// characters are left alone (their references name other characters).
bool isBareControl(char16_t C)
{
    return (C >= 0x01 && C <= 0x08) || C == 0x0B || (C >= 0x0E && C <= 0x1F) || C == 0x7F;
}

// A tag name as the control may hand it over: NUL and the bare controls as
// U+FFFD.
QString controlsAsReplacement(QString Name)
{
    for (QChar& c : Name)
        if (c.unicode() == 0 || isBareControl(c.unicode())) c = QChar(0xFFFD);
    return Name;
}

// Whether two tag names are one without case, NUL and the bare controls
// taken as U+FFFD; ASCII names without a copy of either.
bool sameTagName(const QString& A, const QString& B)
{
    if (!isAsciiText(A) || !isAsciiText(B))
        return controlsAsReplacement(A).compare(controlsAsReplacement(B), Qt::CaseInsensitive) == 0;
    if (A.size() != B.size()) return false;
    const auto folded = [](char16_t c) { return c == 0 || isBareControl(c) ? char16_t(0xFFFD) : lowerAscii(c); };
    for (qsizetype i = 0; i < A.size(); ++i)
        if (folded(A[i].unicode()) != folded(B[i].unicode())) return false;
    return true;
}

bool isWhiteSpaceByte(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }

// QChar::isSpace of an ASCII byte.
bool isAsciiSpace(char C) { return C == ' ' || (C >= '\t' && C <= '\r'); }

bool isAsciiBytes(QByteArrayView S)
{
    return std::all_of(S.begin(), S.end(), [](char c) { return uchar(c) < 0x80; });
}

// An ASCII name and ASCII bytes the same without case.
bool sameAsciiName(const QString& Name, QByteArrayView Bytes)
{
    if (Name.size() != Bytes.size()) return false;
    for (qsizetype i = 0; i < Bytes.size(); ++i)
        if (lowerAscii(Name[i].unicode()) != lowerAscii(char16_t(uchar(Bytes[i])))) return false;
    return true;
}

// URL decoding of a marker value that must hold whitespace only: false for
// a damaged escape or anything else than blanks, tabs and line breaks.
// Whitespace is ASCII, so the bytes answer without a decoded text; Text is
// Encoded itself when nothing is escaped, else the decoding in Storage.
bool decodeWhiteSpace(QByteArrayView Encoded, QByteArray& Storage, QByteArrayView& Text)
{
    const qsizetype size = Encoded.size();
    bool escaped = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = Encoded[i];
        if (c == '+') escaped = true;
        if (c != '%') continue;
        if (i + 2 >= size || !isxdigit(uchar(Encoded[i + 1])) || !isxdigit(uchar(Encoded[i + 2]))) return false;
        escaped = true;
    }
    if (escaped) {
        Storage = kx::urlFormDecode(Encoded.toByteArray());
        Text = Storage;
    } else {
        Text = Encoded;
    }
    return std::all_of(Text.begin(), Text.end(), isWhiteSpaceByte);
}

} // namespace

THTMLWriterEx::THTMLWriterEx(TMLDOM* ADOM) : THTMLWriter(ADOM), FHTMLFormatter(std::make_unique<THTMLFormatter>(ADOM))
{}

THTMLWriterEx::~THTMLWriterEx() = default;

int THTMLWriterEx::IndentSize() const { return FHTMLFormatter->IndentSize(); }
void THTMLWriterEx::SetIndentSize(int Value) { FHTMLFormatter->SetIndentSize(Value); }

QByteArray THTMLWriterEx::GetOutput()
{
    FHTMLFormatter->SetTagCase(FTagCase);
    FHTMLFormatter->SetAttrCase(FAttrCase);
    FHTMLFormatter->SetWrapCol(FWrapCol);
    FHTMLFormatter->ClearSchemaAnswers();
    return THTMLWriter::GetOutput();
}

void THTMLWriterEx::ForgetNodes()
{
    THTMLWriter::ForgetNodes();
    FHTMLFormatter->ForgetNodes();
    FHTMLFormatter->ClearSchemaAnswers();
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

bool THTMLWriterEx::WriteFormatting(const IPtr<IDOMNode>& Node, const QString& MarkerName)
{
    if (!FDecodeWhiteSpace || !Node) return false;
    IPtr<IDOMNode> marker;
    const int at = Node->FindAttribute(MarkerName, marker);
    if (at < 0) return false;
    const QByteArray value = marker->Get_NodeValue();
    if (value == "." || value == "\".\"") {
        removeAttribute(Node, at, marker);
        return true;
    }
    QByteArray storage;
    QByteArrayView text;
    if (!decodeWhiteSpace(unquotedView(value), storage, text)) {
        removeAttribute(Node, at, marker);
        return false;
    }
    const qsizetype lastBreak = qMax(text.lastIndexOf('\r'), text.lastIndexOf('\n'));
    FCurrentCol = int(text.size() - lastBreak - 1);
    return WriteUtf8(text) > 0;
}

int THTMLWriterEx::HandleNode(const IPtr<IDOMNode>& Node, bool& Stop)
{
    Stop = false;
    switch (Node->Get_TagType()) {
    case ttOpen: return handleElement(Node, Stop);
    case ttClose: return handleClose(Node, Stop);
    case ttSingleLine: return handleSingleLine(Node, Stop);
    case ttDocType: WriteFormatting(Node, QStringLiteral("kest_wsp")); return THTMLWriter::HandleNode(Node, Stop);
    case ttDirective: {
        if (WriteFormatting(Node, QStringLiteral("kest_wsp"))) return THTMLWriter::HandleNode(Node, Stop);
        bool found = false;
        const QString name = markerValue(Node, QStringLiteral("kest_dirattr"), found);
        if (isCalled(Node, u"kest_directive") && found) {
            Node->Set_Name(StripQuotes(name));
            FLastWrittenNode = Node;
            return WriteDirectiveTag(Node);
        }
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
        Node->Set_TagType(ttSingleLine);
        return handleSingleLine(Node, Stop);
    }
    if (isCalled(Node, u"tbody")) {
        if (Node->FindAttribute(QStringLiteral("kest_preservetbody")) < 0) return 0;
        deleteAttribute(Node, QStringLiteral("kest_preservetbody"));
    }
    if (isCalled(Node, u"kest_caretpos")) {
        FCaretPos = int(FOutput.size());
        return 0;
    }
    if (!FDecodeWhiteSpace || WriteFormatting(Node, QStringLiteral("kest_wsp")))
        return THTMLWriter::HandleNode(Node, Stop);
    return FormatterHandleNode(Node);
}

int THTMLWriterEx::handleClose(const IPtr<IDOMNode>& Node, bool& Stop)
{
    if (isCalled(Node, u"kest_caretpos")) return 0;
    const IPtr<IDOMNode> opening = Node->Get_OpeningNode();
    if (!opening) return THTMLWriter::HandleNode(Node, Stop);
    if (opening->FindAttribute(QStringLiteral("kest_singleline")) >= 0 && opening->ChildCount() == 0) return 0;
    if (opening->Get_TagType() == ttSingleLine) return 0;
    if (isCalled(Node, u"tbody") && opening->AttributeCount() == 0) return 0;
    // A text area holding text (typed into it, maybe) ends where its end
    // tag starts: the blanks its source had before that tag would be more
    // of its text.
    if (FDecodeWhiteSpace && opening->ChildCount() > 0 && isCalled(opening, u"textarea")) {
        IPtr<IDOMNode> marker;
        const int at = opening->FindAttribute(QStringLiteral("kest_closetagfmt"), marker);
        if (at >= 0 && marker->Get_NodeValue() != "." && marker->Get_NodeValue() != "\".\"") {
            removeAttribute(opening, at, marker);
            return THTMLWriter::HandleNode(Node, Stop);
        }
    }
    if (!WriteFormatting(opening, QStringLiteral("kest_closetagfmt"))) {
        // An end tag the source left out stays out, unless the element's
        // text would run on into what follows, or something follows a
        // table (the browser moved it out of the next table's start:
        // nothing but the end tag keeps it from going inside this one; a
        // table's start ends this one as it stands).
        if (opening->FindAttribute(QStringLiteral("kest_tagcase")) >= 0 && !IsRawTextTag(opening)
            && !(isCalled(opening, u"table") && contentFollowsTable(Node)))
            return 0;
        return FormatterHandleNode(Node);
    }
    bool found = false;
    const QByteArray lineBreaks = markerBytes(opening, QStringLiteral("kest_linebreak"), found);
    const int breaks = found ? QString::fromUtf8(unquotedView(lineBreaks)).trimmed().toInt() : 0;
    int n = 0;
    for (int i = 0; i < breaks; ++i) n += Write(u"\r\n");
    return n + THTMLWriter::HandleNode(Node, Stop);
}

int THTMLWriterEx::handleSingleLine(const IPtr<IDOMNode>& Node, bool& Stop)
{
    if (!FDecodeWhiteSpace) return THTMLWriter::HandleNode(Node, Stop);
    if (isCalled(Node, u"kest_whitespace")) {
        int n = 0;
        if (Node->FindAttribute(QStringLiteral("kest_nowrap")) < 0) n += Write(QStringLiteral("\r\n"));
        bool found = false;
        const QByteArray wsp = markerBytes(Node, QStringLiteral("kest_wsp"), found);
        QByteArray storage;
        QByteArrayView text;
        if (found && decodeWhiteSpace(unquotedView(wsp), storage, text)) n += WriteUtf8(text);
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
    FCurrentCol = FHTMLFormatter->CurrentCol();
    return s;
}

int THTMLWriterEx::WriteAttribute(const IPtr<IDOMNode>& Attr, bool)
{
    if (FDecodeWhiteSpace && IsProprietaryAttr(Attr->Name())) return 0;
    const QString formatted = FormatAttrName(Attr);
    // A name with nothing escaped is written as it stands.
    const bool escaped = formatted.contains(u'%') || formatted.contains(u'+');
    const QString name = escaped ? QString::fromUtf8(kx::urlFormDecode(formatted.toUtf8())) : formatted;
    int n = FHasAttrInfo ? 0 : Write(u" ");
    n += Write(name);
    // An attribute without a value is written as its name alone.
    return n + WriteAttrAssignment(Attr);
}

bool THTMLWriterEx::markWritten(const QString& Name)
{
    // Names are compared in lower case.  An element has few attributes: a
    // list searched in turn, kept from element to element; a set once it
    // holds many.
    // The list keeps the names as written and compares them lowered.
    constexpr qsizetype kListed = 24;
    if (!FWrittenSet.isEmpty()) {
        const QString lower = Name.toLower();
        if (FWrittenSet.contains(lower)) return false;
        FWrittenSet.insert(lower);
        return true;
    }
    if (listed(FWrittenNames, Name)) return false;
    FWrittenNames.append(Name);
    if (FWrittenNames.size() > kListed) {
        for (const QString& n : std::as_const(FWrittenNames)) FWrittenSet.insert(n.toLower());
        FWrittenNames.clear();
    }
    return true;
}

bool THTMLWriterEx::wasWritten(const QString& Name) const
{
    if (FWrittenNames.isEmpty() && FWrittenSet.isEmpty()) return false;
    return FWrittenSet.isEmpty() ? listed(FWrittenNames, Name) : FWrittenSet.contains(Name.toLower());
}

int THTMLWriterEx::WriteAttributes(const IPtr<IDOMNode>& Node, bool NoWrap)
{
    IPtr<IDOMNode> info;
    FHasAttrInfo = Node && Node->FindAttribute(QStringLiteral("kest_attrinfo"), info) >= 0;
    if (!FHasAttrInfo) return THTMLWriter::WriteAttributes(Node, NoWrap);
    int n = 0;
    FWrittenNames.resize(0);
    FWrittenSet.clear();
    // The record's items, split on its bytes: a node value is UTF-8 made
    // from text, so the commas and quotes are the text's own.
    const QByteArray value = info->Get_NodeValue();
    const QByteArrayView record = unquotedView(value);
    // Where every attribute is named in ASCII, an item all ASCII is read
    // and written as its bytes: its name is found and kept as the
    // attribute's own (the same name without case).
    const TDOMNodeList* own = Node->Get_Attributes();
    const bool asciiNames = !own || std::all_of(own->cbegin(), own->cend(), [](const IPtr<IDOMNode>& a) {
        return !a || isAsciiText(a->NameRef());
    });
    const auto asciiItem = [&](QByteArrayView Item) {
        qsizetype lead = 0;
        while (lead < Item.size() && isAsciiSpace(Item[lead])) ++lead;
        if (lead == Item.size()) return WriteUtf8(Item);
        const QByteArrayView name = Item.sliced(lead);
        IDOMNode* attr = nullptr;
        for (qsizetype i = 0; own && i < own->size() && !attr; ++i)
            if (IDOMNode* const a = own->at(i).get(); a && sameAsciiName(a->NameRef(), name)) attr = a;
        if (!attr || !markWritten(attr->NameRef())) return 0;
        int k = 0;
        if (!isWhiteSpaceByte(Item.front())) k += Write(u" ");
        k += WriteUtf8(Item);
        const IPtr<IDOMNode> a(attr);
        const bool bare = (isCalled(Node, u"td") && isCalled(a, u"nowrap"))
                          || (isCalled(Node, u"option") && isCalled(a, u"selected"));
        if (bare && a->Get_NodeValue().compare("\"true\"", Qt::CaseInsensitive) == 0) return k;
        return k + WriteAttrAssignment(a);
    };
    for (qsizetype from = 0; from <= record.size();) {
        qsizetype to = record.indexOf(',', from);
        if (to < 0) to = record.size();
        const QByteArrayView item = unquotedView(record.sliced(from, to - from));
        from = to + 1;
        const bool escaped = item.contains('%') || item.contains('+');
        if (asciiNames && !escaped && isAsciiBytes(item)) {
            n += asciiItem(item);
            continue;
        }
        const QString text = QString::fromUtf8(escaped ? QByteArrayView(kx::urlFormDecode(item.toByteArray())) : item);
        qsizetype lead = 0;
        while (lead < text.size() && text[lead].isSpace()) ++lead;
        if (lead == text.size() && !text.isEmpty()) {
            // The whitespace before the end of the tag.
            n += Write(text);
            continue;
        }
        const QString name = lead == 0 ? text : text.sliced(lead);
        IPtr<IDOMNode> attr;
        if (name.isEmpty() || Node->FindAttribute(name, attr) < 0) continue;
        if (!markWritten(name)) continue;
        if (text.isEmpty() || (text[0] != u'\t' && text[0] != u'\r' && text[0] != u' ' && text[0] != u'\n'))
            n += Write(u" ");
        n += Write(text);
        const bool bare = (isCalled(Node, u"td") && isCalled(attr, u"nowrap"))
                          || (isCalled(Node, u"option") && isCalled(attr, u"selected"));
        if (bare && attr->Get_NodeValue().compare("\"true\"", Qt::CaseInsensitive) == 0) continue;
        n += WriteAttrAssignment(attr);
    }
    if (const TDOMNodeList* attrs = Node->Get_Attributes())
        for (qsizetype i = 0; i < attrs->size(); ++i) {
            const IPtr<IDOMNode> a = attrs->at(i);
            if (IsProprietaryAttr(a->NameRef()) || wasWritten(a->NameRef())) continue;
            n += Write(u" ");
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

int THTMLWriterEx::WriteTextTag(const IPtr<IDOMNode>& Node)
{
    const QString& text = Node->NameRef();
    qsizetype i = 0;
    while (i < text.size() && !isBareControl(text[i].unicode())) ++i;
    if (!FDecodeWhiteSpace || i == text.size()) return THTMLWriter::WriteTextTag(Node);
    // Raw text reads no references, but for a text area's and a title's.
    const IPtr<IDOMNode> parent = Node->ParentNode();
    if (IsRawTextTag(parent) && !isCalled(parent, u"textarea") && !isCalled(parent, u"title"))
        return THTMLWriter::WriteTextTag(Node);
    QString out = text.left(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isBareControl(c)) out += QLatin1String("&#") + QString::number(int(c)) + u';';
        else out += QChar(c);
    }
    return Write(out);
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
    // The marker holds the name as the source wrote it, its odd characters
    // as %XX (a "%" among them).
    const QByteArray bytes = markerBytes(marked, QStringLiteral("kest_tagcase"), found);
    if (!found) return THTMLWriter::FormatTagName(Node);
    const QByteArrayView marker = unquotedView(bytes);
    const QString tagCase = marker.contains('%')
                                ? QString::fromUtf8(QByteArray::fromPercentEncoding(marker.toByteArray()))
                                : QString::fromUtf8(marker);
    if (sameTagName(tagCase, Node->NameRef())) return tagCase;
    return THTMLWriter::FormatTagName(Node);
}

// ---- the tag editor's writer ---------------------------------------------------------

int THTMLTagEditorWriter::HandleNode(const IPtr<IDOMNode>& Node, bool& Stop)
{
    Stop = false;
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
