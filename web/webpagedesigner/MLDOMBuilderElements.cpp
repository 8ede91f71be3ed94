// The document builder's handling of what the parser reports: attributes,
// elements, close tags, text, comments, server script and directives.
#include "MLDOMBuilderPrivate.h"

#include "rtl/UrlEncoding.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstdint>

using namespace kx::designer;

// ---- attributes ---------------------------------------------------------------------

namespace {

// Value in UTF-8 between Quote characters (none for 0): an ASCII value is
// written straight into one block.
QByteArray quotedUtf8(const QString& Value, char Quote)
{
    const auto q = static_cast<unsigned char>(Quote);
    if (q == 0) return Value.toUtf8();
    if (q >= 0x80 || !isAscii(Value)) return (QChar::fromLatin1(Quote) + Value + QChar::fromLatin1(Quote)).toUtf8();
    QByteArray out(Value.size() + 2, Qt::Uninitialized);
    char* to = out.data();
    *to++ = Quote;
    for (QChar c : Value) *to++ = char(c.unicode());
    *to = Quote;
    return out;
}

// The kest_tagcase marker's value of a tag name: the name, with "%", "&",
// quotes, "<", "=", "`", controls and NUL as %XX, so that the control,
// reading it as an unquoted value, hands it back as it was (a name can
// hold any of these where it starts with a letter, as the control reads
// names).  A plain name is its own value.
QString tagCaseMarker(const QString& Name)
{
    const auto odd = [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || u == 0x7F || u == '%' || u == '&' || u == '"' || u == '\'' || u == '<' || u == '='
               || u == '`';
    };
    if (std::none_of(Name.begin(), Name.end(), odd)) return Name;
    QString out;
    for (QChar c : Name)
        if (odd(c)) out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else out += c;
    return out;
}

} // namespace

void TMLDOMBuilder::processAttribute(const IPtr<IOTAMLMarkupPos>& E, int S, int End)
{
    TMLParser* parser = FMLSymbolManager->Parser();
    const auto attr = Supports<IOTAMLTagAttribute>(E);
    if (!attr) return;
    QString name = attr->GetName();
    QByteArray value;
    const int last = parser->GetCurrentTagAttrCount() - 1;
    if (const TTagAttributeValue* v = parser->GetCurrentTagAttrEntry(last); v && v->FAttr.get() == attr.get()) {
        value = valueBytes(v->FValue, v->FStrType);
        // An unquoted value that is a server block ends at its first blank.
        if (v->FStrType == 0 && v->FValue.startsWith(QLatin1String("<%"))) noteServerBlockInTag(true, S);
    }
    // The name as the author wrote it, where the source is at hand.
    if (FHasData && S >= 0) name = writtenName(name, S);
    notePageMarker(name);
    const bool proprietary =
        holdsText(name, QLatin1StringView("designer:")) || holdsText(name, QLatin1StringView("kest_"));
    const IPtr<IDOMNode> a =
        FDOM->AddAttribute(FAttributeHolder, name, value, proprietary ? -1 : S, proprietary ? -1 : End);
    // Their place in the source still moves the formatting capture on
    // (read only where the formatting is captured).
    if (proprietary && FPreserveFormatting && !FStructureOnly && FHasData) FSourceEnds.insert(a.get(), End);
    a->Set_Col(a->Get_Col() - (End - S));
}

QByteArray TMLDOMBuilder::valueBytes(const QString& Value, char Quote)
{
    constexpr qsizetype kSlots = 256, kLongest = 64;
    const auto q = static_cast<unsigned char>(Quote);
    const qsizetype size = Value.size() + (q != 0 ? 2 : 0);
    if (q >= 0x80 || size > kLongest || !isAscii(Value)) return quotedUtf8(Value, Quote);
    const char16_t* text = reinterpret_cast<const char16_t*>(Value.constData());
    std::uint32_t h = 2166136261u ^ std::uint32_t(size) ^ (std::uint32_t(q) << 8);
    for (qsizetype i = 0; i < Value.size(); ++i) h = (h ^ std::uint32_t(text[i])) * 16777619u;
    if (FValueSlots.isEmpty()) FValueSlots.resize(kSlots);
    QByteArray& slot = FValueSlots[qsizetype((h ^ (h >> 13)) & (kSlots - 1))];
    if (slot.size() == size) {
        const char* bytes = slot.constData() + (q != 0 ? 1 : 0);
        bool same = q == 0 || (slot.front() == Quote && slot.back() == Quote);
        for (qsizetype i = 0; same && i < Value.size(); ++i) same = bytes[i] == char(text[i]);
        if (same) return slot;
    }
    slot = quotedUtf8(Value, Quote);
    return slot;
}

QString TMLDOMBuilder::writtenName(const QString& Name, int S) const
{
    // An ASCII name over ASCII source is compared in place: the same bytes
    // keep the name itself, the same letters in another case take the
    // source's.
    const qsizetype n = Name.size();
    if (S + n <= FData.size()) {
        const char* at = FData.constData() + S;
        bool ascii = true, same = true, sameLetters = true;
        for (qsizetype k = 0; k < n && ascii; ++k) {
            const char16_t c = Name[k].unicode();
            const auto b = static_cast<unsigned char>(at[k]);
            ascii = c < 0x80 && b < 0x80;
            if (c == b) continue;
            same = false;
            const auto lower = [](unsigned u) { return u >= 'A' && u <= 'Z' ? u + 32 : u; };
            sameLetters = sameLetters && lower(c) == lower(b);
        }
        if (ascii) return same || !sameLetters ? Name : QString::fromLatin1(at, n);
    }
    const qsizetype bytes = Name.toUtf8().size();
    if (S + bytes > FData.size()) return Name;
    const QString written = QString::fromUtf8(FData.mid(S, bytes));
    return sameText(written, Name) ? written : Name;
}

void TMLDOMBuilder::checkAttribute(const IPtr<IDOMNode>& Node, const IPtr<IDOMNode>& Attr, bool& ServerControl,
                                   bool InsideServerControl, bool Duplicate, QStringList& ReportedDuplicates)
{
    const QString name = Attr->Name();
    const QByteArray value = Attr->Get_NodeValue();
    const bool docType = Node->Get_TagType() == ttDocType;
    if (Attr->Get_Hash() == Hash(QStringLiteral("id")) && sameText(name, u"id") && FIDList) {
        const QString id = QString::fromUtf8(StripQuotes(value));
        const auto at = std::lower_bound(FIDList->begin(), FIDList->end(), id);
        if (at != FIDList->end() && *at == id)
            DoError(QStringLiteral("Duplicate ID '%1' found").arg(QString::fromUtf8(value)), meDuplicateID, Node);
        else FIDList->insert(at, id);
    }
    const IPtr<IOTAMLTagAttribute> schemaAttr = FTag ? FTag->FindAttribute(name) : nullptr;
    if (Duplicate && !containsText(ReportedDuplicates, name)) {
        ReportedDuplicates << name;
        DoError(QStringLiteral("Duplicate attribute '%1' found on tag <%2>").arg(name, Node->Name()),
                meDuplicateAttribute, Node);
    }
    if (ServerControl && StripQuotes(value).isEmpty())
        DoError(QStringLiteral("No attribute value specified: %1").arg(name), meNoAttributeValue, Node);
    Attr->Set_SchemaAttr(bool(schemaAttr));
    const QString unknownValue = QStringLiteral("Unknown attribute value: %1=%2").arg(name, QString::fromUtf8(value));
    if (!schemaAttr) {
        if (sameText(name, u"design_time_lock")) {
            if (!valueIs(value, {"true", "false"})) DoError(unknownValue, meUnknownAttributeValue, Node);
        } else if (sameText(name, u"ms_positioning")) {
            if (!valueIs(value, {"flowlayout", "gridlayout"})) DoError(unknownValue, meUnknownAttributeValue, Node);
        } else if (sameText(name, u"runat")) {
            if (!valueIs(value, {"server"})) DoError(unknownValue, meUnknownAttributeValue, Node);
            ServerControl = true;
        } else if (!docType && !sameText(name, u"id") && !ServerControl && !InsideServerControl
                   && !name.contains(u"kest_", Qt::CaseInsensitive)) {
            if (FTag)
                DoError(QStringLiteral("Tag '%1' does not support attribute '%2' within the active schema")
                            .arg(FTag->GetName(), name),
                        meUnsupportedAttribute, Node);
            else
                DoError(QStringLiteral("The attribute '%1' is not supported within the active schema").arg(name),
                        meUnsupportedAttribute, Node);
        }
        return;
    }
    if (schemaAttr->GetCount() == 0 || value.contains("<%")) return;
    // A minimized attribute (written without a value) names its one value.
    if (value.isEmpty()) return;
    for (int i = 0; i < schemaAttr->GetCount(); ++i) {
        const QString v = schemaAttr->GetValue(i);
        if (v.contains(u"...") || valueIs(value, {v.toUtf8().constData()})) return;
    }
    DoError(unknownValue, meUnknownAttributeValue, Node);
}

void TMLDOMBuilder::addAttributes(const IPtr<IDOMNode>& Node, int OffsetStart, int OffsetEnd)
{
    TDOMNodeList* held = FAttributeHolder->Get_Attributes();
    if (!held || held->isEmpty()) return;
    const QString nodeName = Node->Name();
    bool serverControl = IsASPNETTypeTag(nodeName);
    // Asked only by the checks (the walk up the tree is not free).
    const bool insideServerControl = FGenerateWarnings && isASPChild(Node);
    const bool isTD = sameText(nodeName, u"td");
    const TTagType kind = Node->Get_TagType();
    const bool docType = kind == ttDocType;
    const bool directive = kind == ttDirective || sameText(nodeName, u"kest_directive");
    const bool capture = FPreserveFormatting && !FStructureOnly && FHasData;
    qsizetype pos = OffsetStart;
    if (capture && (kind == ttOpen || kind == ttSingleLine || kind == ttDirective)) {
        const qsizetype nameLength = utf8Length(FTagName);
        pos = OffsetStart + nameLength + (bytesAre(FData, qMax(0, OffsetStart), "<%") ? 2 : 1);
    }
    // The formatting record: 'before'name items joined by commas (UTF-8).
    QByteArray record;
    QStringList duplicates;
    // The names already on the element (it has none before this call but
    // markers).
    QSet<QString> on;
    if (FGenerateWarnings && Node->Get_Attributes())
        for (const IPtr<IDOMNode>& a : *Node->Get_Attributes()) on.insert(a->Name().toLower());
    QString prefix, tagName;
    // The held attributes move to a list of the builder's own, and both
    // keep their room for the next element.
    TDOMNodeList& attributes = FHandedOver;
    attributes.swap(*held);
    const auto handOver = qScopeGuard([&attributes] { attributes.clear(); });
    const QHash<IDOMNode*, int> sourceEnds = std::exchange(FSourceEnds, {});
    for (const IPtr<IDOMNode>& a : attributes) {
        const QString name = a->Name();
        const bool marker = holdsText(name, QLatin1StringView("kest_"));
        if (isTD) {
            QByteArray v = a->Get_NodeValue();
            const QByteArray bare = StripQuotes(v);
            const bool quoted = bare.size() != v.size();
            const QByteArray q = quoted ? v.left(1) : QByteArray();
            if (sameText(name, u"align") && bare.compare("middle", Qt::CaseInsensitive) == 0)
                a->Set_NodeValue(q + "center" + q);
            else if (sameText(name, u"valign") && bare.compare("center", Qt::CaseInsensitive) == 0)
                a->Set_NodeValue(q + "middle" + q);
        }
        // The source between the previous attribute and this one.
        QByteArrayView before;
        if (capture && marker && sourceEnds.contains(a.get())) pos = sourceEnds.value(a.get());
        if (capture && !marker) {
            if (a->Get_OffsetStart() >= pos && pos >= 0)
                before =
                    QByteArrayView(FData)
                        .sliced(qMin(pos, FData.size()))
                        .first(qMin<qsizetype>(a->Get_OffsetStart() - pos, FData.size() - qMin(pos, FData.size())));
            if (a->Get_OffsetEnd() >= 0) pos = a->Get_OffsetEnd();
        }
        if (directive) {
            if (sameText(name, u"tagprefix")) prefix = QString::fromUtf8(StripQuotes(a->Get_NodeValue()));
            else if (sameText(name, u"tagname")) tagName = QString::fromUtf8(StripQuotes(a->Get_NodeValue()));
        }
        const bool duplicate = FGenerateWarnings && !on.isEmpty() && on.contains(name.toLower());
        if (FGenerateWarnings) checkAttribute(Node, a, serverControl, insideServerControl, duplicate, duplicates);
        if (docType && name.startsWith(u"kest_", Qt::CaseInsensitive)) {
            IPtr<IDOMNode> dropped = a;
            TMLDOM::FreeNode(dropped);
        } else {
            a->Set_Parent(Node);
            a->Set_Level(Node->Get_Level() + 1);
            a->Set_ChildIndex(Node->AddAttribute(a));
            if (FGenerateWarnings) on.insert(name.toLower());
        }
        if (FPreserveFormatting && !marker && capture) {
            // The record is read back URL-decoded between quotes and commas:
            // a name holding one of those (a browser takes quotes into a
            // name) is written encoded.
            const bool odd = std::any_of(name.begin(), name.end(), [](QChar c) {
                return c == u'"' || c == u'\'' || c == u',' || c == u'%' || c == u'+';
            });
            if (record.isEmpty()) record.reserve(64);
            record += record.isEmpty() ? "\"'" : ",'";
            kx::appendUrlFormEncoded(record, before);
            if (odd) kx::appendUrlFormEncoded(record, name.toUtf8());
            else appendUtf8(record, name);
            record += '\'';
        }
    }
    // The whitespace before the end of an open tag or a directive, as an
    // item without a name.
    if (capture && !record.isEmpty() && (kind == ttOpen || directive) && pos >= 0) {
        const qsizetype close = OffsetEnd - (bytesAre(FData, OffsetEnd - 2, "%>") ? 2 : 1);
        const QByteArray tail = close > pos ? FData.mid(pos, close - pos) : QByteArray();
        if (!tail.isEmpty() && isWhiteSpace(QString::fromLatin1(tail))) {
            record += ",'";
            kx::appendUrlFormEncoded(record, tail);
            record += '\'';
        }
    }
    if (!record.isEmpty() && !docType) {
        record += '"';
        FDOM->AddAttribute(Node, QStringLiteral("kest_attrinfo"), record, -1, -1);
    }
    if (!prefix.isEmpty() && !tagName.isEmpty()) addSorted(FUserControls, prefix + u':' + tagName);
    else addPrefix(prefix);
    if (FGenerateWarnings && serverControl && kind == ttOpen && Node->FindAttribute(QStringLiteral("id")) < 0) {
        bool exempt = false;
        for (const char* n : {"head", "title", "form", "script"})
            exempt = exempt || sameText(nodeName, QLatin1String(n));
        if (!exempt && Node->FindAttribute(QStringLiteral("runat")) >= 0)
            DoError(QStringLiteral("runat=\"server\" control missing ID attribute"), meRunatWithoutID, Node);
    }
}

// ---- elements -----------------------------------------------------------------------

void TMLDOMBuilder::isMissingCloseTag(const IPtr<IOTAMLTag>& Tag, const IPtr<IDOMNode>& Node, const QString& Before)
{
    if (!Tag || !Node) return;
    const QString name = Node->Name();
    const bool server = IsASPNETTypeTag(name);
    bool report = true;
    if (server && Tag->GetRequiresClosingTag()) report = true;
    else if (!Tag->GetRequiresClosingTag() || server || (FPrevNode && isASPChild(FPrevNode)))
        report = containsText(FUserControls, name);
    if (report)
        DoError(QStringLiteral("Missing </%1> before <%2>").arg(Tag->GetName(), Before), meMissingCloseTag, Node);
}

// The element that receives a new one: the current element, unless the
// schema does not allow the new one inside it and its close tag may be left
// out (or it is the same element repeated); then the new element closes it
// implicitly, and so on upwards.
bool TMLDOMBuilder::holdsChild(const IPtr<IOTAMLTag>& Tag, const QString& Name)
{
    if (Tag->GetAny() || Tag->LookupTag(Name)) return true;
    const std::pair<IOTAMLTag*, QString> key{Tag.get(), Name};
    if (const auto at = FChildAnswers.constFind(key); at != FChildAnswers.cend()) return at->Holds;
    const bool holds = containsChild(Tag, Name);
    FChildAnswers.insert(key, ChildAnswer{Tag, holds});
    return holds;
}

IPtr<IDOMNode> TMLDOMBuilder::findParentNode()
{
    const IPtr<IDOMNode> root = FDOM->Root();
    IPtr<IDOMNode> parent = FCurrentNode;
    // Only an element the schema knows ends others by implication.
    const bool known = bool(schemaTag(FTagName));
    while (parent && parent != root) {
        const IPtr<IOTAMLTag> tag = schemaTag(parent->Name());
        if (!tag || holdsChild(tag, FTagName) || IsASPNETTypeTag(FTagName)) break;
        if (FGenerateWarnings) isMissingCloseTag(tag, parent, FTagName);
        if (!sameName(parent, FTagName) && (tag->GetRequiresClosingTag() || !known)) break;
        parent = parent->ParentNode() ? parent->ParentNode() : root;
    }
    return parent;
}

void TMLDOMBuilder::checkNesting(const IPtr<IDOMNode>& Node, bool WithUnknown)
{
    const QString name = Node->Name();
    const IPtr<IDOMNode> parent = Node->ParentNode();
    const IPtr<IOTAMLTag> parentTag = parent && parent != FDOM->Root() ? schemaTag(parent->Name()) : nullptr;
    const IPtr<IOTAMLTag> known = schemaTag(name);
    if (parentTag && !containsChild(parentTag, name) && known && known->GetRequiresClosingTag() && !isASPChild(Node))
        DoError(QStringLiteral("According to the schema '%1' element should not nested within a '%2' element")
                    .arg(name, parentTag->GetName()),
                meBadNesting, Node);
    if (WithUnknown && !known && !IsASPNETTypeTag(name) && !isASPChild(Node))
        DoError(QStringLiteral("The element <%1> is not supported within the active schema").arg(name),
                meUnsupportedElement, Node);
}

void TMLDOMBuilder::checkRunat(const IPtr<IDOMNode>& Node)
{
    if (FGenerateWarnings && FTag && IsASPNETTypeTag(Node->Name()) && FTag->FindAttribute(QStringLiteral("runat"))
        && Node->FindAttribute(QStringLiteral("runat")) < 0)
        DoError(QStringLiteral("Missing 'runat' server attribute: %1").arg(Node->Name()), meMissingRunat, Node);
}

void TMLDOMBuilder::addElementMarkers(const IPtr<IDOMNode>& Node)
{
    if (!FPreserveFormatting) return;
    addMarker(Node, QStringLiteral("kest_tagcase"), tagCaseMarker(FTagName));
    if (Node->FindAttribute(QStringLiteral("kest_wsp")) < 0) addMarker(Node, QStringLiteral("kest_wsp"), dotValue());
    if (sameText(Node->Name(), u"tbody")) addMarker(Node, QStringLiteral("kest_preservetbody"), trueValue());
}

void TMLDOMBuilder::processOpenTag(int S, int End)
{
    if (!FTag) return;
    const IPtr<IDOMNode> parent = findParentNode();
    const IPtr<IDOMNode> node = FDOM->AppendChild(parent, FTagName, ttOpen, S, End, false);
    if (FAutoNameSpaceDiscovery && FTagName.indexOf(u':') > 0) addPrefix(FTagName.left(FTagName.indexOf(u':')));
    // The nesting is checked against the element that receives it.
    if (FGenerateWarnings) checkNesting(node, true);
    node->Set_Empty(FTag->GetEmpty());
    if (!node->Get_Empty() && !FTagName.isEmpty() && !FTagName.startsWith(u'@')
        && !sameText(FTagName, u"kest_whitespace"))
        FCurrentNode = node;
    addAttributes(node, S, End);
    checkRunat(node);
    if (FDOMEncoding == deEncode) EncodeNode(node);
    else if (FDOMEncoding == deDecode) DecodeNode(node);
    addElementMarkers(node);
}

void TMLDOMBuilder::processSingleLineTag(int S, int End)
{
    if (!FTag) return;
    if (sameText(FTagName, u"kest_directive")) {
        processDirectiveTag(S, End);
        return;
    }
    if (FAutoNameSpaceDiscovery && FTagName.indexOf(u':') > 0) addPrefix(FTagName.left(FTagName.indexOf(u':')));
    const IPtr<IDOMNode> node = FDOM->AppendChild(FCurrentNode, FTagName, ttSingleLine, S, End, true);
    addAttributes(node, S, End);
    if (FGenerateWarnings) checkNesting(node, false);
    checkRunat(node);
    if (FDOMEncoding == deEncode) EncodeNode(node);
    else if (FDOMEncoding == deDecode) DecodeNode(node);
    addElementMarkers(node);
    if (FPreserveFormatting) addMarker(node, QStringLiteral("kest_singleline"), trueValue());
}

void TMLDOMBuilder::processCloseTag(int S, int End)
{
    if (!FTag) return;
    const IPtr<IDOMNode> saved = FCurrentNode;
    IPtr<IDOMNode> match;
    QList<IPtr<IDOMNode>> passed;
    QString closeName = FTagName;
    for (IPtr<IDOMNode> n = FCurrentNode; n && n->ParentNode(); n = n->ParentNode()) {
        // An element renamed by the encoding closes under the name it had,
        // and its close tag is renamed with it (a browser reads "</#x>" as
        // a comment); decoded, the renamed close tag closes the nearest
        // "#" element and gets its name back.
        IPtr<IDOMNode> original;
        const bool renamed = sameText(n->Name(), kEncoded) && n->FindAttribute(kEncodedName, original) >= 0
                             && QString::fromUtf8(StripQuotes(original->Get_NodeValue())) == FTagName;
        const bool decoded = FDOMEncoding == deDecode && sameText(FTagName, kEncoded) && n->Name().startsWith(u'#');
        if (!n->Get_Closed() && (sameName(n, FTagName) || renamed || decoded)) {
            if (renamed) closeName = kEncoded;
            if (decoded) closeName = n->Name();
            match = n;
            n->Set_Closed(true);
            FCurrentNode = n->ParentNode();
            break;
        }
        if (FGenerateWarnings) passed.append(n);
    }
    // The elements a close tag passes are reported only when it closes one:
    // a stray close tag leaves them as they were.
    if (match)
        for (const IPtr<IDOMNode>& n : std::as_const(passed))
            isMissingCloseTag(schemaTag(n->Name()), n, u'/' + FTagName);
    if (match && FPreserveFormatting && FDOMEncoding == deEncode) {
        const TDOMNodeList* children = match->Get_Children();
        QByteArray fmt = dotValue();
        const TDOMNodeList* held = FAttributeHolder->Get_Attributes();
        if (!(children && !children->isEmpty() && children->last()->Get_TagType() == ttText) && held
            && !held->isEmpty())
            fmt = held->first()->Get_NodeValue();
        addMarker(match, QStringLiteral("kest_closetagfmt"), fmt);
    }
    emptyHolder();
    bool orphan = false;
    if (!match) {
        FCurrentNode = saved;
        orphan = FGenerateWarnings || FDetectOrphanedCloseTags;
    }
    IPtr<IDOMNode> closeNode;
    if (!FStructureOnly) {
        closeNode = FDOM->AppendChild(FCurrentNode, closeName, ttClose, S, End, true);
        closeNode->Set_OpeningNode(match);
    }
    const IPtr<IDOMNode> at = closeNode ? closeNode : FCurrentNode;
    if (FGenerateWarnings && !match && !schemaTag(FTagName) && !IsASPNETTypeTag(FTagName) && !prefixedFrom(at))
        DoError(QStringLiteral("The element <%1> is not supported within the active schema").arg(u'/' + FTagName),
                meUnsupportedElement, at);
    if (orphan && !prefixedFrom(at))
        DoError(QStringLiteral("Unexpected </%1> tag found").arg(FTagName), meUnexpectedCloseTag, at);
}

void TMLDOMBuilder::processDirectiveTag(int S, int End)
{
    const IPtr<IDOMNode> root = FDOM->Root();
    IPtr<IDOMNode> node;
    IPtr<IDOMNode> dirattr;
    if (FDOMEncoding == deEncode && FCurrentNode != root) {
        node = FDOM->AppendChild(FCurrentNode, QStringLiteral("kest_directive"), ttSingleLine, S, End, true);
        FDOM->AddAttribute(node, nullptr, QStringLiteral("kest_dirattr"), FTagName, 0, 0);
    } else if (FDOMEncoding == deDecode && FCurrentNode != root
               && FAttributeHolder->FindAttribute(QStringLiteral("kest_dirattr"), dirattr) >= 0) {
        node = FDOM->AppendChild(FCurrentNode, QString::fromUtf8(StripQuotes(dirattr->Get_NodeValue())), ttDirective, S,
                                 End, true);
        TDOMNodeList* held = FAttributeHolder->Get_Attributes();
        held->removeAt(held->indexOf(dirattr));
        TMLDOM::FreeNode(dirattr);
    } else {
        node = FDOM->AppendChild(FCurrentNode, FTagName, ttDirective, S, End, true);
    }
    addAttributes(node, S, End);
    // A hidden directive marks its place as the elements do, so that the way
    // back writes it with its recorded attributes.
    if (FPreserveFormatting && sameText(node->Name(), u"kest_directive")
        && node->FindAttribute(QStringLiteral("kest_wsp")) < 0)
        addMarker(node, QStringLiteral("kest_wsp"), dotValue());
}

void TMLDOMBuilder::processDocTypeTag(int S, int End)
{
    if (!Supports<IOTAMLDocTypeTag>(FTag)) return;
    const IPtr<IDOMNode> node = FDOM->AppendChild(FDOM->Root(), FTagName, ttDocType, S, End, true);
    addAttributes(node, S, End);
}

void TMLDOMBuilder::processProcessingInstruction(const IPtr<IOTAMLMarkupPos>& E, int S, int End)
{
    // Kept with its text as an XML node, so that it is written back as
    // "<?text?>"; it never receives children.  One that ended otherwise
    // keeps its end in its value ("/" for "/>", ">" for a bare ">"), so that
    // it is written back as it stood.
    const auto pi = Supports<IOTAMLTextNode>(E);
    if (!pi) return;
    const IPtr<IDOMNode> node = FDOM->AppendChild(FCurrentNode, pi->GetText(), ttOpen, S, End, false);
    node->Set_NodeType(ntXML);
    if (End >= 1 && End <= FData.size() && FData.at(End - 1) == '>') {
        // The character before the ">" is the end's unless it is the opener's.
        const char before = End - 2 >= S + 2 ? FData.at(End - 2) : '\0';
        if (before == '/') node->Set_NodeValue(QByteArrayLiteral("/"));
        else if (before != '?') node->Set_NodeValue(QByteArrayLiteral(">"));
    }
    addAttributes(node, S, End);
}

// ---- text and the like --------------------------------------------------------------

void TMLDOMBuilder::processText(const IPtr<IOTAMLMarkupPos>& E, int S, int End)
{
    if (FStructureOnly) return;
    const auto t = Supports<IOTAMLTextNode>(E);
    if (!t) return;
    const QString text = t->GetText();
    if (isWhiteSpace(text)) {
        if (FPreserveFormatting)
            addMarker(FAttributeHolder, QStringLiteral("kest_wsp"), kx::urlFormEncode(text.toUtf8()));
        return;
    }
    const QString container = FCurrentNode->Name();
    bool raw = false;
    for (const char* n : {"script", "style", "pre", "code", "textarea", "iframe", "xmp", "noembed", "noframes"})
        raw = raw || sameText(container, QLatin1String(n));
    if (!raw && FPreserveFormatting) encodePlainText(text);
    else FDOM->AppendChild(FCurrentNode, text, ttText, S, End, true);
}

void TMLDOMBuilder::encodePlainText(const QString& Text)
{
    // The line breaks that end the text are recorded on the element as
    // kest_linebreak (written again before its close tag); a text without
    // them records nothing.
    qsizetype end = Text.size();
    int trailing = 0;
    while (end > 0 && (Text[end - 1] == u'\n' || Text[end - 1] == u'\r')) {
        if (Text[end - 1] == u'\n' && end > 1 && Text[end - 2] == u'\r') --end;
        --end;
        ++trailing;
    }
    QStringList lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i < end; ++i) {
        if (Text[i] != u'\r' && Text[i] != u'\n') continue;
        lines << Text.mid(from, i - from);
        if (Text[i] == u'\r' && i + 1 < end && Text[i + 1] == u'\n') ++i;
        from = i + 1;
    }
    if (from < end) lines << Text.mid(from, end - from);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (!line.isEmpty() && i + 1 < lines.size()) {
            qsizetype lead = 0;
            while (lead < line.size() && line[lead] <= u' ') ++lead;
            line = line.mid(lead);
            // The blank that separates this line's last word from the
            // next line's first: left out only when the next line keeps a
            // leading blank of its own, which only the last line does (the
            // others lose theirs, and words would run together).
            const QString& next = lines[i + 1];
            const bool nextKeepsBlank =
                i + 2 == lines.size() && !next.isEmpty() && (next[0] == u'\t' || next[0] == u' ');
            if (!nextKeepsBlank) line += u' ';
        }
        FDOM->AppendChild(FCurrentNode, line, ttText, -1, -1, true);
    }
    if (trailing > 0 && FPrevNode) {
        IPtr<IDOMNode> marker;
        if (FPrevNode->FindAttribute(QStringLiteral("kest_linebreak"), marker) >= 0)
            marker->Set_NodeValue(QByteArray::number(trailing));
        else addMarker(FPrevNode, QStringLiteral("kest_linebreak"), QByteArray::number(trailing));
    }
}

void TMLDOMBuilder::addWhiteSpaceTag(const IPtr<IDOMNode>& Parent, const QString& Text, bool Encode)
{
    const IPtr<IDOMNode> node =
        FDOM->AppendChild(Parent, QStringLiteral("kest_whitespace"), ttSingleLine, -1, -1, true);
    if (!Text.isEmpty()) {
        addMarker(node, QStringLiteral("kest_wsp"), Encode ? kx::urlFormEncode(Text.toUtf8()) : Text.toUtf8());
        addMarker(node, QStringLiteral("kest_nowrap"), trueValue());
    }
    const QString text = Encode ? Text : QString::fromUtf8(kx::urlFormDecode(Text.toUtf8()));
    if (FPreserveFormatting && FDOMEncoding == deEncode && text == u" ")
        FDOM->AppendChild(Parent, QStringLiteral("\n"), ttText, -1, -1, true);
}

void TMLDOMBuilder::processCommentTag(const IPtr<IOTAMLMarkupPos>& E, int S, int End)
{
    if (FStructureOnly) return;
    const auto t = Supports<IOTAMLTextNode>(E);
    pendingWhiteSpace();
    const IPtr<IDOMNode> node = FDOM->AppendChild(FCurrentNode, t ? t->GetText() : QString(), ttComment, S, End, true);
    if (FDOMEncoding == deEncode) EncodeNode(node);
    else if (FDOMEncoding == deDecode) DecodeNode(node);
}

void TMLDOMBuilder::processServerScriptTag(const IPtr<IOTAMLMarkupPos>& E, int S, int End)
{
    const auto t = Supports<IOTAMLTextNode>(E);
    if (FPreserveFormatting) pendingWhiteSpace();
    FDOM->AppendChild(FCurrentNode, t ? t->GetText() : QString(), ttServerScript, S, End, true);
}

void TMLDOMBuilder::processAspComment(const IPtr<IOTAMLMarkupPos>& E, int S, int End)
{
    const auto t = Supports<IOTAMLTextNode>(E);
    const IPtr<IDOMNode> node =
        FDOM->AppendChild(FCurrentNode, t ? t->GetText() : QString(), ttAspComment, S, End, true);
    if (FDOMEncoding == deEncode) EncodeNode(node);
    else if (FDOMEncoding == deDecode) DecodeNode(node);
}
