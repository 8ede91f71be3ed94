/*
 * Lays the document tree out as indented, wrapped HTML: the base writer walks the nodes, and the
 * overrides here add line breaks and indents around what it writes. Whether an element gets its
 * own line depends largely on the schema, asked through schemaAnswer, which remembers element
 * names until the next GetOutput or a change of symbol manager. FCurrentCol, FCurrentLevel and
 * FPreviousLevel carry the position from one written node to the next, so nodes must be written in
 * document order. TTagFormatter runs the same walk but stops at a close tag named like its
 * starting node.
 */
#include "webpagedesigner/MLDOMUtils.h"

#include "markupcompletion/MLSymbolManager.h"
#include "rtl/Exceptions.h"

namespace {

// A null node matches no name, so callers can pass a missing parent or opening tag unchecked.
bool named(IDOMNode* Node, QStringView Name) { return Node && Node->NameRef().compare(Name, Qt::CaseInsensitive) == 0; }

// Returned by reference to one static list on purpose: RequiresBreak recognises this list by its
// address and then takes the remembered answer instead of searching the entities again.
const QStringList& blockKinds()
{
    static const QStringList kinds{QStringLiteral("block"), QStringLiteral("flow")};
    return kinds;
}

const QStringList& inlineKinds()
{
    static const QStringList kinds{QStringLiteral("inline"), QStringLiteral("phrase")};
    return kinds;
}

// A null Tag fails the loop condition at once, so an element the schema doesn't know belongs to no
// kind.
bool hasEntity(const IPtr<IOTAMLTag>& Tag, const QStringList& Names)
{
    for (int i = 0; Tag && i < Tag->GetEntityCount(); ++i)
        if (Names.contains(Tag->GetEntityName(i), Qt::CaseInsensitive)) return true;
    return false;
}

} // namespace

THTMLFormatter::THTMLFormatter(TMLDOM* ADOM)
    : THTMLWriter(ADOM), FTDHash(Hash(QStringLiteral("td"))), FLIHash(Hash(QStringLiteral("li")))
{
    // The heads are indexes into FSchemaAnswers, where 0 is a real entry, so -1 has to mark an
    // empty chain.
    FSchemaHeads.fill(-1);
}

// Dropping the answers before the walk makes each output ask the schema afresh, so a schema
// changed since the last run can't leave old answers behind.
QByteArray THTMLFormatter::GetOutput()
{
    ClearSchemaAnswers();
    return THTMLWriter::GetOutput();
}

// Looks a node's schema facts up once per element name. The 256 heads each start a chain of
// entries linked by Next. For nodes that aren't kept, the reference points into FOtherAnswer and
// is overwritten by the next such lookup, so read it before asking about another node.
const THTMLFormatter::SchemaAnswer& THTMLFormatter::schemaAnswer(IDOMNode* Node) const
{
    static const SchemaAnswer none;
    if (!Node) return none;
    TMLSymbolManager* m = FDOM ? FDOM->MLSymbolManager() : nullptr;
    // The answers hold for one symbol manager: another one starts afresh.
    if (std::exchange(FSchemaAnswersFrom, m) != m) ClearSchemaAnswers();
    const QString& name = Node->NameRef();
    if (name.isEmpty()) return none;
    // Element names are few and kept; any other node (a comment, a text:
    // its name is its content) is answered afresh.
    const TTagType type = Node->Get_TagType();
    const bool keep = type == ttOpen || type == ttClose || type == ttSingleLine;
    // The node's hash picks the chain; the name itself decides.
    int& head = FSchemaHeads[std::size_t(Node->Get_Hash()) & 0xFF];
    if (keep)
        for (int i = head; i >= 0; i = FSchemaAnswers[std::size_t(i)].Next)
            if (FSchemaAnswers[std::size_t(i)].Name == name) return FSchemaAnswers[std::size_t(i)].Answer;
    // A kept entry is filled in here and joins the list only when complete; an answer that isn't
    // kept is built directly in the member, which outlives this call.
    SchemaEntry scratch;
    SchemaEntry* const e = keep ? &scratch : &FOtherAnswer;
    *e = SchemaEntry();
    SchemaAnswer& a = e->Answer;
    // Without a symbol manager Tag stays null and both kinds stay at their defaults, while the
    // facts below are still worked out from the node itself.
    if (m) {
        a.Tag = m->GetTagFromHashList(name);
        a.BlockOrFlow = hasEntity(a.Tag, blockKinds());
        a.InlineOrPhrase = hasEntity(a.Tag, inlineKinds());
    }
    a.Inline = IsContentModelInline(Node);
    a.Flow = IsContentModelFlow(Node);
    a.Preformatted = IsPreformattedTag(Node);
    a.ScriptOrStyle = named(Node, u"script") || named(Node, u"style");
    a.TD = named(Node, u"td");
    a.Prefixed = name.contains(u':');
    if (!keep) return FOtherAnswer.Answer;
    scratch.Name = name;
    // The new entry goes to the front of its chain. With 9 entries stored and a head of 4, it gets
    // Next 4 and the head becomes 9, the index push_back is about to fill; reading the size after
    // the push would be one too high.
    scratch.Next = head;
    head = int(FSchemaAnswers.size());
    FSchemaAnswers.push_back(std::move(scratch));
    return FSchemaAnswers.back().Answer;
}

IPtr<IOTAMLTag> THTMLFormatter::schemaTag(const IPtr<IDOMNode>& Node) const { return schemaAnswer(Node).Tag; }

int THTMLFormatter::HandleNode(const IPtr<IDOMNode>& Node, bool& Stop) { return THTMLWriter::HandleNode(Node, Stop); }

// ---- indentation and lines ------------------------------------------------------------

QString THTMLFormatter::IndentString(int Level) const
{
    QString indent;
    FillIndent(indent, Level);
    return indent;
}

// Level 1 is the margin when FDefaultLevel is 0, hence the minus one: level 3 with an indent size
// of 2 gives 4 blanks. A negative FIndentSize counts as 0, and a level at or below the margin
// leaves Into empty.
void THTMLFormatter::FillIndent(QString& Into, int Level) const
{
    const int n = Level - 1 + FDefaultLevel;
    Into.resize(0); // keeps its room, unlike clear()
    if (n <= 0) return;
    switch (FIndentType) {
    case itSpace: Into.fill(u' ', qsizetype(n) * qMax(0, FIndentSize)); break;
    case itTab: Into.fill(u'\t', n); break;
    case itUserDefined:
        for (int i = 0; i < n; ++i) Into += FIndentStr;
        break;
    }
}

// Returns the width in columns, not characters, and moves FCurrentCol on by it. It must place the
// same indent as FillIndent, so the level arithmetic of the two has to change together.
int THTMLFormatter::WriteIndent(int Level)
{
    // Blanks and tabs go straight into the output (the common case, once
    // per line); a user-defined string through IndentString.
    const int n = Level - 1 + FDefaultLevel;
    if (FIndentType != itUserDefined) {
        const qsizetype count = n <= 0 ? 0 : FIndentType == itSpace ? qsizetype(n) * qMax(0, FIndentSize) : n;
        appendRun(count, FIndentType == itSpace ? ' ' : '\t');
        // A tab is one character but counts as FIndentSize columns: two tabs at size 4 move the
        // column by 8.
        const int width = FIndentType == itTab ? int(count) * FIndentSize : int(count);
        FCurrentCol += width;
        return width;
    }
    const int written = Write(IndentString(Level));
    const int width = FIndentType == itTab ? written * FIndentSize : written;
    FCurrentCol += width;
    return width;
}

int THTMLFormatter::WriteLineBreak()
{
    // With nothing written yet no break is made, so the output doesn't open with an empty line.
    // Callers see the 0 and add nothing to their count.
    if (!FWriteLineBreaks || FOutput.isEmpty()) return 0;
    // The blank that a text's closing whitespace became does not end a
    // line: formatting the output again then gives the same bytes.
    if (FOutput.size() == std::exchange(FTextBlankEnd, -1) && FOutput.endsWith(' ')) FOutput.chop(1);
    Write(QStringLiteral("\r\n"));
    FCurrentCol = 0;
    return 2;
}

// The schema decides where it knows the element. ASP children, elements without an entry, and
// prefixed names whose entry has no entities are judged by content instead: one direct text child
// is enough to keep them on the line, since a break beside text would add whitespace to it.
bool THTMLFormatter::RequiresBreak(const IPtr<IDOMNode>& Node, const QStringList& Names) const
{
    if (!Node) return false;
    const SchemaAnswer& answer = schemaAnswer(Node);
    const IPtr<IOTAMLTag>& tag = answer.Tag;
    if (tag && !IsASPChild(Node) && (tag->GetEntityCount() > 0 || !answer.Prefixed))
        return &Names == &blockKinds() ? answer.BlockOrFlow : hasEntity(tag, Names);
    if (const TDOMNodeList* c = Node->Get_Children())
        for (const IPtr<IDOMNode>& child : *c)
            if (child->Get_TagType() == ttText) return false;
    return true;
}

// The column after text written as it stands. Only what follows the last line end counts: "ab", a
// line feed and "cde" give 6 - 2 - 1 = 3. Text without a line end gives Written.
int THTMLFormatter::CalcCurrentCol(const IPtr<IDOMNode>& Node, int Written)
{
    const QString& text = Node->NameRef();
    const qsizetype at = qMax(text.lastIndexOf(u'\r'), text.lastIndexOf(u'\n'));
    return at >= 0 ? int(text.size() - at - 1) : Written;
}

namespace {

// The wrapping itself, into Out, with Normal and Break as the scratch for
// the normalised text and the break with its indent: the formatter passes
// buffers it keeps, so a text costs no allocation once they have grown.
void wrapInto(QStringView Text, QStringView BreakChars, int Margin, int StartCol, QStringView Indent, bool IndentFirst,
              bool BreakWithIndent, int& Col, int& Lines, QString& Normal, QString& Break, QString& Out)
{
    Col = 0;
    Lines = 1;
    Out.resize(0); // keeps its room, unlike clear()
    if (Text.isEmpty()) return;
    // An indent as wide as the margin would leave no room for text, so it is dropped; this keeps
    // the margin above zero when the indent is subtracted below.
    if (Margin > 0 && Indent.size() >= Margin) Indent = QStringView();
    QString& s = Normal;
    // Normalising never lengthens the text, so its own size is room enough. Runs of whitespace
    // shrink to one blank, and a CR LF pair gives one blank because the LF after a CR is skipped.
    s.resize(Text.size());
    QChar* const first = s.data();
    QChar* to = first;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        // A line feed of its own (a file with LF line ends) separates words
        // as a carriage return does; after one it is dropped.
        if (c == u'\t' || c == u'\r' || c == u' ' || (c == u'\n' && (i == 0 || Text[i - 1] != u'\r'))) {
            if (to == first || to[-1] != u' ') *to++ = u' ';
        } else if (c != u'\n') {
            *to++ = c;
        }
    }
    s.truncate(to - first);
    if (s.isEmpty()) return;
    const auto isBreak = [BreakChars](QChar c) {
        for (const QChar b : BreakChars)
            if (b == c) return true;
        return false;
    };
    // A margin of 0: no wrapping at all.
    const bool wrap = Margin > 0;
    // From here Margin is the room for text alone: a margin of 80 with an indent of 8 leaves 72.
    if (wrap) Margin -= int(Indent.size());
    Out.reserve(s.size() + s.size() / 8);
    if (IndentFirst) Out += Indent;
    // The line is already full when the text begins, so the break comes before the first word. It
    // is allowed only if the text starts with a break character; otherwise the first word would be
    // parted from what it directly follows.
    if (wrap && Margin - StartCol <= 0 && isBreak(s[0])) {
        Out += u"\r\n";
        Out += Indent;
        ++Lines;
        StartCol = int(Indent.size());
        // A blank at the break goes, as at every other break, so the text
        // formatted again starts its line alike.
        if (s[0] == u' ') s.remove(0, 1);
    }
    Break.resize(0);
    if (BreakWithIndent) Break += u"\r\n";
    Break += Indent;
    qsizetype lineStart = 0, lastBreak = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (isBreak(s[i])) {
            if (wrap) lastBreak = i;
            continue;
        }
        // A line is cut when a word character reaches the limit, back at the last break character.
        // With a margin of 10, no indent and start column 0, "hello big world" reaches i = 10 at
        // the "w" and is cut at the blank at 9, giving "hello big" and "world". A word with no
        // break character before it runs past the margin whole.
        if (!wrap || lastBreak < 0 || i - lineStart < Margin - StartCol) continue;
        if (lastBreak != lineStart) {
            Out += QStringView(s).mid(lineStart, lastBreak - lineStart);
            // A blank at the cut is replaced by the line break, but a hyphen belongs to the word
            // and stays at the end of its line.
            if (s[lastBreak] == u'-') Out += u'-';
            Out += Break;
            ++Lines;
            lineStart = lastBreak + 1;
        }
        // The start column shortens the first line only; later lines have the full margin.
        StartCol = 0;
        lastBreak = -1;
    }
    const QStringView rest = QStringView(s).mid(lineStart);
    Out += rest;
    // When Break starts with CR LF, the 2 taken off are those characters, which fill no column;
    // what remains is the indent plus the last line's text.
    Col = int(rest.size() + Break.size()) - 2;
}

} // namespace

QString THTMLFormatter::WrapText(const QString& Text, const QString& BreakChars, int Margin, int StartCol,
                                 QString Indent, bool IndentFirst, bool BreakWithIndent, int& Col, int& Lines)
{
    QString normal, lineBreak, out;
    wrapInto(Text, BreakChars, Margin, StartCol, Indent, IndentFirst, BreakWithIndent, Col, Lines, normal, lineBreak,
             out);
    return out;
}

// ---- elements -----------------------------------------------------------------------

int THTMLFormatter::WriteOpenTag(const IPtr<IDOMNode>& Node)
{
    // Such a meta tag leaves no trace: nothing is written, and level and column stay as they were
    // for the next node.
    if (IsMSHTMLMetaTag(Node)) return 0;
    if (Node->Get_NodeType() == ntXML) return THTMLWriter::WriteOpenTag(Node);
    const int level = Node->Get_Level();
    FCurrentLevel = level;
    const bool breaks = RequiresBreak(Node, blockKinds()) || schemaAnswer(Node).ScriptOrStyle;
    // Block elements, script and style start a line, and so does a tag on the same level as the
    // last one. A deeper tag does so only if neither it nor the node before it (its parent, for a
    // first child) is inline and that node is not text, so no whitespace appears inside running
    // text.
    bool newLine = breaks || level == FPreviousLevel;
    if (!newLine && level > FPreviousLevel) {
        IPtr<IDOMNode> ref = TMLDOM::PreviousSibling(Node);
        if (!ref) ref = Node->ParentNode();
        if (ref && ref->Get_TagType() != ttText && !schemaAnswer(ref).InlineOrPhrase
            && !schemaAnswer(Node).InlineOrPhrase)
            newLine = true;
    }
    int n = 0;
    if (newLine) {
        const int lineBreak = WriteLineBreak();
        const int indent = WriteIndent(level);
        n += lineBreak + indent;
        FCurrentCol = lineBreak + indent;
    }
    const int written = THTMLWriter::WriteOpenTag(Node);
    FCurrentCol += written;
    FPreviousLevel = FCurrentLevel;
    return n + written;
}

int THTMLFormatter::WriteCloseTag(const IPtr<IDOMNode>& Node)
{
    const IPtr<IDOMNode> opening = Node->Get_OpeningNode();
    // An element written as a single tag has no close tag, so the levels are left alone too.
    if (IsSingleLineNode(opening)) return 0;
    const int level = Node->Get_Level();
    const SchemaAnswer& answer = schemaAnswer(Node);
    // IsASPTextOnlyTag, the cheap half first.
    const auto aspTextOnly = [&] {
        return (answer.Prefixed || IsASPChild(Node))
               && ContainsTextOnly(Node->Get_TagType() == ttClose ? opening : Node);
    };
    bool candidate;
    if (FWrapClosingTag && !answer.Inline && !answer.Preformatted && !ContainsTextOnly(opening) && !aspTextOnly())
        candidate = true;
    else candidate = level < FCurrentLevel || !opening || (answer.Flow && !ContainsTextOnly(opening));
    int n = 0;
    bool onLine = true;
    // Nothing goes before the close tag of preformatted or raw-text content
    // (pre, textarea, script, style, title, iframe ...): a line break or
    // indent there would become part of the content, and grow with every
    // formatting.
    const bool preformatted = answer.Preformatted || IsRawTextTag(opening);
    if (preformatted) candidate = false;
    // A td close tag stays on its line (the name decides, not the hash alone).
    if (candidate && !(Node->Get_Hash() == FTDHash && answer.TD)) {
        // When text came last, the close tag of an ASP or prefixed element stays right behind it,
        // so no line break is added to that text.
        const bool follows =
            FLastWrittenNode && FLastWrittenNode->Get_TagType() == ttText && (IsASPChild(Node) || answer.Prefixed);
        if (!follows) {
            n += WriteLineBreak();
            n += WriteIndent(level);
            onLine = false;
        }
    }
    // The content may itself have ended in a line end, leaving the column at 0; the close tag is
    // then already on a new line and needs only its indent.
    if (onLine && FCurrentCol == 0 && !preformatted) n += WriteIndent(level);
    const int written = writeCloseTagText(Node);
    FCurrentCol += written;
    FCurrentLevel = level;
    IDOMNode* const parent = Node->ParentPtr();
    // Stepping back to the parent's level makes the next sibling count as deeper, so WriteOpenTag
    // puts it through the inline test rather than the same-level break. Two inline elements side
    // by side thus stay on one line.
    FPreviousLevel = parent ? parent->Get_Level() : 0;
    return n + written;
}

int THTMLFormatter::WriteTextTag(const IPtr<IDOMNode>& Node)
{
    IDOMNode* const parent = Node->ParentPtr();
    // Whitespace counts here, so the text goes out unwrapped and the column is taken from its last
    // line.
    if (IsASPChild(Node) || schemaAnswer(parent).Preformatted) {
        const int written = Write(Node->NameRef());
        FCurrentCol = CalcCurrentCol(Node, written);
        return written;
    }
    int col = 0, lines = 1;
    FillIndent(FWrapIndent, parent ? parent->Get_Level() : 0);
    wrapInto(Node->NameRef(), u"\t -", FWrapCol, FCurrentCol, FWrapIndent, false, true, col, lines, FWrapNormal,
             FWrapBreak, FWrapOut);
    const QString& text = FWrapOut;
    const int written = Write(text);
    // Marks where the closing blank ends in the output. WriteLineBreak removes the blank only if
    // the output still has this size, that is, if nothing was written after it.
    if (text.endsWith(u' ')) FTextBlankEnd = FOutput.size();
    // Text that stayed on one line continues from the current column; after a wrap, col already
    // counts from the start of the last line.
    if (lines == 1) FCurrentCol += col;
    else FCurrentCol = col;
    return written;
}

int THTMLFormatter::WriteCommentTag(const IPtr<IDOMNode>& Node)
{
    const int written = THTMLWriter::WriteCommentTag(Node);
    FCurrentCol = CalcCurrentCol(Node, written);
    return written;
}

int THTMLFormatter::WriteDocTypeTag(const IPtr<IDOMNode>& Node)
{
    // Breaks before the doctype only if a line has been begun, and always asks for one after it.
    int n = FCurrentCol != 0 ? WriteLineBreak() : 0;
    n += THTMLWriter::WriteDocTypeTag(Node);
    return n + WriteLineBreak();
}

int THTMLFormatter::WriteDocTypeAttributes(const IPtr<IDOMNode>& Node)
{
    int n = 0;
    if (const TDOMNodeList* attrs = Node->Get_Attributes())
        for (const IPtr<IDOMNode>& a : *attrs) {
            // An ordinary doctype attribute is its name alone, without a value; proprietary ones
            // appear as name=value, and only when they are switched on.
            if (!IsProprietaryAttr(a->Name())) n += Write(u' ' + a->Name());
            else if (FWriteProprietaryAttrs)
                n += Write(QStringLiteral(" %1=%2").arg(a->Name(), QString::fromUtf8(a->Get_NodeValue())));
        }
    return n;
}

int THTMLFormatter::WriteDirectiveTag(const IPtr<IDOMNode>& Node)
{
    const int n = THTMLWriter::WriteDirectiveTag(Node);
    return n + WriteLineBreak();
}

// ---- attributes and names ---------------------------------------------------------------

int THTMLFormatter::WriteAttributes(const IPtr<IDOMNode>& Node, bool NoWrap)
{
    const TTagType t = Node->Get_TagType();
    // A doctype or directive is kept on one line whatever the caller or FWrapAttributes says.
    return THTMLWriter::WriteAttributes(Node, NoWrap || t == ttDocType || t == ttDirective || !FWrapAttributes);
}

int THTMLFormatter::WriteAttribute(const IPtr<IDOMNode>& Attr, bool NoWrap)
{
    if (IsProprietaryAttr(Attr->NameRef()) && !FWriteProprietaryAttrs) return 0;
    return Write(GetAttributeString(Attr, NoWrap));
}

// Returns the attribute's text for the caller to write, but when wrapping it writes the line break
// and indent into the output itself. The result must therefore be written right after the call,
// before anything else.
QString THTMLFormatter::GetAttributeString(const IPtr<IDOMNode>& Attr, bool NoWrap)
{
    QString text = THTMLWriter::GetAttributeString(Attr, NoWrap);
    FCurrentCol += int(text.size());
    IDOMNode* const element = Attr->ParentPtr();
    // FCurrentCol already includes this attribute: at column 70 with a wrap column of 80, 15 more
    // characters make 85 and move it to the next line. An element's only attribute stays beside
    // its tag name.
    if (NoWrap || FWrapCol <= 0 || FCurrentCol <= FWrapCol || !element || element->AttributeCount() <= 1) return text;
    WriteLineBreak();
    // Drops the leading blank, which separated the attribute from what came before; the new line
    // does that now.
    text = text.mid(1);
    const int level = element->Get_Level();
    int width = 0;
    switch (FAttrAlignment) {
    case aaNone: break;
    case aaIndented: width = WriteIndent(level + 1); break;
    case aaIndentedExtra: width = WriteIndent(level + 2); break;
    case aaAligned:
        if (FIndentType != itSpace) width = WriteIndent(level + 1);
        else width = Write(IndentString(level) + QString(element->Name().size() + 2, u' '));
        break;
    }
    // Set outright rather than added to, since the attribute now starts a new line.
    FCurrentCol = width + int(text.size());
    return text;
}

QString THTMLFormatter::FormatTagName(const IPtr<IDOMNode>& Node)
{
    // Directives and names starting with "#" keep their own spelling; the base's formatting of tag
    // names is for elements. FormatAttrName applies the same rule by looking at the attribute's
    // element.
    if (Node->Get_TagType() == ttDirective || Node->NameRef().startsWith(u'#')) return Node->Name();
    return THTMLWriter::FormatTagName(Node);
}

QString THTMLFormatter::FormatAttrName(const IPtr<IDOMNode>& Attr)
{
    IDOMNode* const element = Attr->ParentPtr();
    if (element && (element->Get_TagType() == ttDirective || element->NameRef().startsWith(u'#'))) return Attr->Name();
    return THTMLWriter::FormatAttrName(Attr);
}

// ---- one element's content -----------------------------------------------------------

void TTagFormatter::WalkDOM()
{
    // HandleNode finds the end of the walk by this node's name, so without it the walk would have
    // no stopping point.
    if (!FWalkFrom) throw Exception(QStringLiteral("WalkFrom property must be assigned"));
    THTMLFormatter::WalkDOM();
}

int TTagFormatter::HandleNode(const IPtr<IDOMNode>& Node, bool& Stop)
{
    // The node is handled before the stop test, so the matching close tag is still part of the
    // output. Names are compared without case, so a close tag spelled differently from its opening
    // tag still ends the walk.
    const int n = THTMLFormatter::HandleNode(Node, Stop);
    if (Node->Get_TagType() == ttClose && FWalkFrom
        && Node->Name().compare(FWalkFrom->Name(), Qt::CaseInsensitive) == 0)
        Stop = true;
    return n;
}
