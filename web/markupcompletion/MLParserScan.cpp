// The markup parser's scan of one text (see MLParserScan.h): tags,
// attributes (strings, comments, scripts and raw content: MLParserScanText.cpp).
#include "MLParserScan.h"

#include "markupcompletion/MLSymbolManager.h"

#include <algorithm>
#include <cstring>

bool TMLParser::Scan::Before(int I)
{
    const TOTAEditPos& caret = P_.FStartEditPos;
    if (P_.FLineNumber < caret.Line) return true;
    if (P_.FLineNumber > caret.Line) return false;
    if (FCaretOffset == -2) {
        FCaretOffset = -1;
        if (P_.FReader2)
            if (const IPtr<IOTAEditView110> view = Supports<IOTAEditView110>(P_.FReader2->GetEditView()))
                FCaretOffset = view->PosToByteOffset(caret);
    }
    if (FCaretOffset >= 0) return Offset(I) < FCaretOffset || (Offset(I) == FCaretOffset && At(I) < 0);
    return I - FStartOfLine < caret.Col - 1;
}

// Passes one line break (CR, LF, CR LF or LF CR).
void TMLParser::Scan::LineBreak(int& I)
{
    const int c = At(I);
    ++I;
    const int d = At(I);
    if (isLineBreak(d) && d != c) ++I;
    ++P_.FLineNumber;
    FStartOfLine = I;
}

// Passes one byte, a line break or a whole UTF-8 sequence.
void TMLParser::Scan::Advance(int& I)
{
    const int c = At(I);
    if (isLineBreak(c)) {
        LineBreak(I);
        return;
    }
    const int n = sequenceLength(c);
    ++I;
    for (int k = 1; k < n; ++k) {
        const int d = At(I);
        if (d < 0x80 || d > 0xBF) break;
        ++I;
    }
}

void TMLParser::Scan::Run()
{
    int I = 0;
    if (At(0) < 0) return;
    FStartOfLine = 0;
    while (!P_.FStopParsing && !FEnded) {
        const bool before = Before(I);
        const int c = At(I);
        if (c < 0) {
            if (before) ReportText(FTextStart, I);
            break;
        }
        // Outside a tag every byte but these only moves on: the run up to
        // the next one is passed at once.
        if (c != '<' && c != '>' && !isLineBreak(c) && !P_.FInTag && !P_.FInDocType && !P_.FInXSLTemplate
            && !P_.FCurrentAttribute) {
            I = TextRunEnd(I);
            continue;
        }
        switch (c) {
        case '\r':
        case '\n':
            LineBreak(I);
            if (before) P_.FCurrentAttribute = nullptr;
            break;
        case ' ':
        case '\t':
        case '=':
            ++I;
            SkipBlanks(I);
            if (before) P_.FCurrentAttribute = nullptr;
            break;
        case '"':
        case '\'':
            // Where a browser reads an attribute name, a quote starts one
            // (a value's quotes are read with its name, after its "=").
            if (P_.FBrowserAttrNames && P_.FInTag && !P_.FInDocType && !FPastCaret
                && (!FDirective || NameStartsWithOdd(I)))
                Attribute(I);
            else if (P_.FInTag || P_.FInDocType || P_.FInXSLTemplate) String(I);
            else ++I;
            if (Before(I)) P_.FCurrentAttribute = nullptr;
            break;
        case '>': TagEnd(I); break;
        case '/':
            // A close tag's "/>" is its ">" where the scan reads as the
            // browser does, and so is that of an element whose content is
            // raw text: the content runs to its end tag all the same.
            if (P_.FInTag && At(I + 1) == '>' && (FClosing || FRaw != rawNone) && P_.FBrowserRawText) TagEnd(++I);
            else if (P_.FInTag && At(I + 1) == '>') EmptyElementEnd(I);
            else ++I;
            break;
        case '<':
            // Where a browser reads an attribute name (in a tag whose name
            // starts with a letter: "<#" is text to it), a "<" starts one;
            // a server block is a block inside the tag.
            if (P_.FBrowserAttrNames && P_.FInTag && !P_.FInDocType && !FDirective && !FPastCaret && At(I + 1) != '%'
                && !P_.FTagBuffer.isEmpty() && isAsciiLetter(P_.FTagBuffer.front().unicode()))
                Attribute(I);
            // Where the scan reads as the browser does, a "<" before anything
            // but an ASCII letter or "/", "!", "?" opens no tag: it is text
            // (the scan's own "<%" and "<#" aside).
            else if (const int n = At(I + 1); P_.FBrowserRawText && !P_.FInTag && !P_.FInDocType && n >= 0
                                              && !isAsciiLetter(n) && (n == 0 || !std::strchr("/!?%#", n)))
                ++I;
            else TagStart(I);
            break;
        default:
            if (isAsciiLetter(c)) {
                if ((P_.FInTag || P_.FInDocType || P_.FInXSLTemplate) && !FPastCaret) Attribute(I);
                else
                    while (isAsciiLetter(At(I))) ++I;
            } else if (P_.FBrowserAttrNames && P_.FInTag && !P_.FInDocType && !FPastCaret
                       && (!FDirective || NameStartsWithOdd(I))) {
                // Any character but those above starts a name where a
                // browser reads one.
                Attribute(I);
            } else {
                Advance(I);
            }
        }
    }
}

// ---- tags -------------------------------------------------------------------------

void TMLParser::Scan::TagEnd(int& I)
{
    const bool before = Before(I);
    const bool named = !P_.FTagBuffer.isEmpty();
    if (!before && sameText(P_.FTagBuffer, u"DOCTYPE")) ++P_.FDocTypeCount;
    const int gt = I;
    ++I;
    if (named && !P_.InContext(pcElement)) P_.FUnbalancedTags = true;
    PopContext(pcElement);
    // A tag whose element was lost to a construct opened inside it ("<%"
    // within a directive) reports nothing.
    if (named && before && (FScanTag || P_.FInDocType)) {
        const int start = Offset(FTagStart), end = Offset(I);
        if (FClosing) {
            // A close tag met inside a document type declaration has no
            // element to report with.
            if (FScanTag) P_.Callback(IPtr<IOTAMLMarkupPos>(FScanTag.get()), ttClose, start, end);
        } else if (P_.FInDocType) {
            IPtr<TDocTypeTag> d(new TDocTypeTag(P_.FTagBuffer, -1, P_.FSymbolManager));
            P_.Callback(IPtr<IOTAMLMarkupPos>(d.get()), ttDocType, start, end);
        } else {
            P_.Callback(IPtr<IOTAMLMarkupPos>(FScanTag.get()), FDirective ? ttDirective : ttOpen, start, end);
        }
    }
    const bool wasDocType = P_.FInDocType;
    P_.FInDocType = false;
    if (P_.FInTag && !FPastCaret) {
        SetTagEnd(Offset(gt), before, FClosing || EmptyElement(FScanTag));
        if (!Before(I)) FPastCaret = true;
    }
    if ((FClosing || FDirective) && FScanTag) Pop(P_.FTagBuffer, before);
    const Raw raw = FClosing ? rawNone : FRaw;
    if (before) {
        if (!FClosing && !wasDocType && EmptyElement(FScanTag)) {
            if (P_.FXMLDoc) {
                auto* e = new TEdPosEntry{TOTAEditPos{I - FStartOfLine, P_.FLineNumber}, P_.FAutoCloseTagStack};
                P_.FAutoCloseTagStack = e;
            } else {
                Pop(P_.FTagBuffer, true);
            }
        }
        if (named) FTextStart = I;
        P_.FTagBuffer.clear();
        P_.FInTag = false;
        FClosing = false;
        P_.FInClosingTag = false;
        P_.FInScript = false;
        P_.FInTextArea = false;
        P_.FCurrentAttribute = nullptr;
    }
    FRaw = rawNone;
    if (raw != rawNone && named) {
        FTextStart = I;
        FRaw = raw;
        RawContent(I);
        FRaw = rawNone;
    }
}

void TMLParser::Scan::EmptyElementEnd(int& I)
{
    const bool before = Before(I);
    const bool named = !P_.FTagBuffer.isEmpty();
    I += 2;
    if (named && !P_.InContext(pcElement)) P_.FUnbalancedTags = true;
    PopContext(pcElement);
    if (before && named && FScanTag)
        P_.Callback(IPtr<IOTAMLMarkupPos>(FScanTag.get()), ttSingleLine, Offset(FTagStart), Offset(I));
    if (before && P_.FCurTagAttrList) P_.FCurTagAttrList->clear();
    if (!FPastCaret) SetTagEnd(Offset(I - 1), before, true);
    if (P_.FCurrentTag && sameText(P_.FCurrentTag->GetName(), u"xsl:template")) P_.FInXSLTemplate = false;
    if (FScanTag) Pop(P_.FTagBuffer, before);
    FRaw = rawNone;
    if (before) {
        P_.FTagBuffer.clear();
        P_.FInTag = false;
        P_.FCurrentAttribute = nullptr;
        FTextStart = I;
        FClosing = false;
        P_.FInClosingTag = false;
    }
}

void TMLParser::Scan::TagStart(int& I)
{
    FTagStart = I;
    P_.FCurrentColumn = I - FStartOfLine;
    const bool before = Before(I);
    const bool atCaret = before && !P_.FInTagName;
    ++I;
    FDirective = false;
    FClosing = false;
    FRaw = rawNone;
    FScanTag = nullptr;
    // The pending text restarts at the "<": a tag that turns out not to be
    // one (another "<" opens inside it, or the text ends in it) is text.
    if (before && I - 1 > FTextStart) {
        ReportText(FTextStart, I - 1);
        FTextStart = I - 1;
    }
    if (Before(I)) P_.FCurrentAttribute = nullptr;
    if (At(I) == '/') {
        FClosing = true;
        if (before) P_.FInClosingTag = true;
        ++I;
    }
    const int c = At(I);
    // Where the browser reads "</" before anything but an ASCII letter as a
    // comment to the next ">", so does the scan: the run is text, and a "<"
    // inside it opens nothing.  The scan's own constructs ("</#", "</%",
    // "</!", "</?") stay as they are read.
    if (FClosing && P_.FBrowserRawText && c >= 0 && !isAsciiLetter(c) && !std::strchr(">#%!?", c)) {
        while (At(I) >= 0 && At(I) != '>') Advance(I);
        if (At(I) == '>') ++I;
        if (before) {
            P_.FInClosingTag = false;
            FTextStart = FTagStart;
        }
        FClosing = false;
        return;
    }
    if (c == '!') {
        ++I;
        if (At(I) == '-' && At(I + 1) == '-') {
            I += 2;
            Comment(I);
            TextRestarts(I, pcHTMLComment);
            FClosing = false;
            return;
        }
        // Where the scan reads as the browser does, "<!" before anything but
        // a comment's dashes or a document type is a comment to the next
        // ">": the run is text, and a "<" inside it opens nothing.
        bool docType = true;
        for (int k = 0; k < 7 && docType; ++k)
            docType = kx::markup::upperAscii(char16_t(std::max(At(I + k), 0))) == u"DOCTYPE"[k];
        if (P_.FBrowserRawText && !FClosing && !docType) {
            while (At(I) >= 0 && At(I) != '>') Advance(I);
            if (At(I) == '>') ++I;
            if (before) FTextStart = FTagStart;
            return;
        }
    } else if (c == '%') {
        if (before) P_.FInScript = true;
        ++I;
        if (At(I) == '-' && At(I + 1) == '-') {
            I += 2;
            ServerComment(I);
            if (Before(I)) P_.FInScript = false;
            TextRestarts(I, pcAspComment);
            FClosing = false;
            return;
        }
        // A single "-" is passed; where the scan reads as the browser
        // control does, "<%-" opens server script as any "<%" but a
        // comment's.
        if (At(I) == '-' && !P_.FBrowserRawText) {
            ++I;
            FClosing = false;
            return;
        }
        if (At(I) != '@') {
            ServerScript(I, I);
            if (Before(I)) {
                TextRestarts(I, pcServerSideScript);
                P_.FInScript = false;
            }
            FClosing = false;
            return;
        }
        FDirective = true;
        FDirectiveAt = I;
        ++I;
        SkipBlanksAndLines(I);
    } else if (c == '?') {
        ++I;
        const int after = At(I + 3);
        if (Follows(I, "xml") && (isBlank(after) || isLineBreak(after))) P_.FXMLDoc = true;
        ProcessingInstruction(I);
        TextRestarts(I, pcProcessingInstruction);
        FClosing = false;
        return;
    }

    // An element (or a doctype or directive).
    if (P_.InContext(pcElement)) P_.FUnbalancedTags = true;
    PushContext(pcElement, I);
    const int nameStart = I;
    QString name = Name(I);
    if (P_.FBrowserAttrNames && !FDirective && isAsciiLetter(At(nameStart)) && BrowserTagName(I))
        name = Text(nameStart, I);
    const int nameEnd = I;
    if (FDirective) name = QStringLiteral("@ ") + name;
    P_.FTagBuffer = name;
    if (atCaret && !Before(nameEnd)) P_.FInTagName = true;

    const auto nameHash = Hash(name);
    if (nameHash == P_.FDocTypeHash && sameText(name, u"DOCTYPE")) {
        P_.FInDocType = true;
        if (Before(FTagStart + 1)) ++P_.FDocTypeCount;
        return;
    }
    IPtr<IOTAMLTag> tag = name.isEmpty() ? nullptr : P_.FindTag(name);
    if (FDirective) {
        if (Before(I)) P_.FInScript = false;
        // A directive no schema knows stays server script, with its "@"
        // and name, so that it is written back as it was read; so does one
        // that is not a tag up to the first "%>" (the server ends the block
        // there), as the attributes read over it would lose its text.
        if (!tag || !DirectiveIsATag(I)) {
            ServerScript(I, FDirectiveAt);
            TextRestarts(I, pcServerSideScript);
            PopContext(pcElement);
            P_.FTagBuffer.clear();
            FDirective = false;
            return;
        }
    }
    // An xsl:template element's content is content like any other's where
    // the scan reads as the browser control does.
    if (nameHash == P_.FXSLTemplateHash && sameText(name, u"xsl:template") && !P_.FBrowserRawText)
        P_.FInXSLTemplate = !FClosing;
    if (name.isEmpty()) {
        if (before) {
            P_.FTagBuffer.clear();
            P_.FInTag = false;
            P_.FCurrentAttribute = nullptr;
            FTextStart = FTagStart;
        }
        FClosing = false;
        P_.FInClosingTag = false;
        P_.FInScript = false;
        P_.FInTextArea = false;
        PopContext(pcElement);
        return;
    }
    if (!tag) {
        tag = IPtr<IOTAMLTag>(new TNamedTag(name, -1, P_.FSymbolManager));
        if (!Supports<IOTAMLNamedTag>(P_.FCurrentTag)) P_.FPrevCurrentTag = P_.FCurrentTag;
    }
    FScanTag = tag;
    const bool nameBefore = Before(nameEnd);
    if (nameBefore || atCaret) P_.FInTag = true;
    if (!FClosing) {
        if ((nameBefore && P_.FInTag) || atCaret) P_.FCurrentTag = tag;
        Push(tag, nameEnd, atCaret);
    }
    if (atCaret || !FPastCaret) {
        SetTagStart(tag, Offset(FTagStart), before && !FClosing);
        SkipBlanksAndLines(I);
        SetTagEnd(Offset(I), Before(I), false);
    }
    if (!FClosing && P_.FSymbolManager->GetKibitzMode() == kmHTML) {
        if (sameText(name, u"SCRIPT")) FRaw = rawScript;
        else if (sameText(name, u"STYLE")) FRaw = rawStyle;
        else if (sameText(name, u"TEXTAREA")) FRaw = rawTextArea;
        else if (P_.FBrowserRawText) {
            static constexpr struct {
                const char16_t* name;
                const char* end;
            } kBrowserRaw[] = {{u"IFRAME", "</IFRAME>"},
                               {u"XMP", "</XMP>"},
                               {u"NOEMBED", "</NOEMBED>"},
                               {u"NOFRAMES", "</NOFRAMES>"},
                               {u"TITLE", "</TITLE>"}};
            for (const auto& r : kBrowserRaw)
                if (sameText(name, r.name)) {
                    FRaw = rawBrowser;
                    FRawEnd = r.end;
                }
        }
    }
}

void TMLParser::Scan::Push(const IPtr<IOTAMLTag>& Tag, int NameEnd, bool AtCaret)
{
    TTagEntry* full = P_.NewEntry(Tag);
    P_.FFullTagStack.Push(full);
    if (Before(NameEnd)) {
        TTagEntry* e = P_.NewEntry(Tag);
        P_.FCurTagStack.Push(e);
        P_.FCurTagAttrList = &e->AttrList;
    } else if (AtCaret) {
        P_.FCurTagAttrList = &full->AttrList;
    }
}

void TMLParser::Scan::Pop(const QString& Name, bool EndBeforeCaret)
{
    auto named = [&](TTagEntry* e) { return e->Tag && sameText(e->Tag->GetName(), Name); };
    if (EndBeforeCaret) {
        TTagEntry* match = P_.FCurTagStack.Top;
        while (match && !named(match)) match = match->Next;
        if (match) {
            const IPtr<IOTAMLTag> closed = match->Tag;
            TTagEntry* e = P_.FCurTagStack.Top;
            while (e != match) {
                TTagEntry* below = e->Next;
                bool keep = P_.FXMLDoc;
                if (!keep && closed->LookupTag(e->Tag->GetName()) && e->Tag->GetRequiresClosingTag()) {
                    keep = true;
                    if (e->Tag->LookupTag(closed->GetName())) e->PotentiallyClosed = true;
                }
                if (!keep) {
                    P_.FCurTagStack.Unlink(e);
                    P_.DisposeEntry(e);
                }
                e = below;
            }
            P_.FCurTagStack.Unlink(match);
            P_.DisposeEntry(match);
        }
        P_.FCurrentTag = P_.FCurTagStack.Top ? P_.FCurTagStack.Top->Tag : nullptr;
        P_.FInTag = bool(P_.FCurrentTag);
    }
    for (TTagEntry* e = P_.FFullTagStack.Top; e; e = e->Next) {
        if (named(e)) {
            P_.FFullTagStack.Unlink(e);
            P_.DisposeEntry(e);
            break;
        }
    }
}

void TMLParser::Scan::SetTagEnd(int Off, bool BeforeCaret, bool ClosingLike)
{
    if (P_.FCurrentTag) P_.FCurrentTag->SetOffsetEnd(Off);
    if (!BeforeCaret) return;
    TTagEntry* top = P_.FCurTagStack.Top;
    if (ClosingLike) P_.FCurTagAttrList = top && top->Next ? &top->Next->AttrList : nullptr;
    else if (top) top->OffsetEnd = Off;
}

void TMLParser::Scan::SetTagStart(const IPtr<IOTAMLTag>& Tag, int Off, bool BeforeCaret)
{
    Tag->SetOffsetStart(Off);
    if (BeforeCaret && P_.FCurTagStack.Top) P_.FCurTagStack.Top->OffsetStart = Off;
}

// ---- attributes -------------------------------------------------------------------

void TMLParser::Scan::Attribute(int& I)
{
    const int start = I;
    P_.FAttrStrType = P_.FAttrStrTypeEnd = 0;
    if (Before(I)) {
        P_.FCurrentAttribute = nullptr;
        P_.FCurrentAttributePos.Col = -1;
    }
    P_.FAttrBuffer = Name(I);
    if (P_.FBrowserAttrNames && P_.FInTag && !P_.FInDocType && (FDirective ? NameWithQuote(I) : BrowserAttrName(I)))
        P_.FAttrBuffer = Text(start, I);
    const int nameEnd = I;
    IPtr<IOTAMLTagAttribute> attr;
    if (!FClosing) {
        if (P_.FCurrentTag) attr = P_.FCurrentTag->FindAttribute(P_.FAttrBuffer);
        if (!attr) attr = IPtr<IOTAMLTagAttribute>(new TUnknownHTMLAttribute(P_.FAttrBuffer));
        if (start > 0 && Before(start - 1) && Before(nameEnd)) P_.FCurrentAttribute = attr;
    }
    SkipBlanksAndLines(I);
    QString value;
    if (At(I) != '=') {
        if (attr && attr->GetCount() == 2) {
            const QString a = attr->GetValue(0), b = attr->GetValue(1);
            if ((sameText(a, u"true") && sameText(b, u"false")) || (sameText(a, u"false") && sameText(b, u"true")))
                value = QString::fromLatin1("true");
        }
    } else {
        ++I;
        if (attr) {
            attr->SetOffsetEnd(Offset(I));
            attr->SetAttributeValueStartOffset(Offset(I));
        }
        const int afterEquals = I;
        SkipBlanks(I);
        const int q = At(I);
        const bool quoted = q == '"' || q == '\'';
        if (Before(nameEnd) && P_.FCurrentAttributePos.Col == -1 && !FClosing)
            P_.FCurrentAttributePos = TOTAEditPos{quoted ? I - FStartOfLine + 2 : -1, P_.FLineNumber};
        if (quoted) P_.FAttrStrType = char(q);
        if (At(I) == '/' && At(I + 1) == '>') return;
        if (quoted || I == afterEquals) {
            if (!Value(I, value)) {
                if (attr && P_.FCurTagAttrList) {
                    P_.FCurTagAttrList->append(TTagAttributeValue{attr, QString(), P_.FAttrStrType, 0});
                    attr->SetOffsetStart(Offset(start));
                    attr->SetOffsetEnd(Offset(I) - 1);
                }
                // The tag the text ended in stays its text.
                if (Before(I)) ReportText(FTextStart, I);
                FEnded = true;
                return;
            }
            if (attr) attr->SetOffsetEnd(Offset(I));
        }
        const int next = At(I);
        if (Before(I) && next != '/' && next != '<' && next != '>') {
            P_.FCurrentAttribute = nullptr;
            P_.FCurrentAttributePos.Col = -1;
        }
        if (next == '<') {
            SetTagEnd(Offset(I), Before(I), false);
            if (!Before(I)) FPastCaret = true;
        }
    }
    if (!attr) return;
    if (P_.FCurTagAttrList)
        P_.FCurTagAttrList->append(TTagAttributeValue{attr, value, P_.FAttrStrType, P_.FAttrStrTypeEnd});
    attr->SetOffsetStart(Offset(start));
    if (!value.isEmpty()) attr->SetOffsetEnd(Offset(I));
    P_.FCurrentColumn = I - FStartOfLine;
    P_.Callback(IPtr<IOTAMLMarkupPos>(attr.get()), ttAttribute, Offset(start), Offset(I));
    SetTagEnd(Offset(I), Before(I), false);
}

// Reads a value at I into V (decoded from UTF-8 at once); false when the
// text ends inside a quoted value.
bool TMLParser::Scan::Value(int& I, QString& V)
{
    const int q = At(I);
    if (q == '"' || q == '\'') {
        PushContext(pcString, I);
        ++I;
        const int from = I;
        // A value on one line, held whole: up to its quote at once.
        const char* data = FData.constData();
        const auto* quote = static_cast<const char*>(
            I < FData.size() ? std::memchr(data + I, q, std::size_t(FData.size() - I)) : nullptr);
        const std::size_t run = quote ? std::size_t(quote - (data + I)) : 0;
        if (quote && !std::memchr(data + I, '\n', run) && !std::memchr(data + I, '\r', run)) I = int(quote - data);
        for (int c = At(I); c != q; c = At(I)) {
            if (c < 0) return false;
            Advance(I);
        }
        V = QString::fromUtf8(FData.constData() + from, I - from);
        P_.FAttrStrTypeEnd = char(q);
        ++I;
        PopContext(pcString);
        return true;
    }
    // An unquoted value held whole and without a quote in it: its bytes at
    // once.
    {
        const char* data = FData.constData();
        const int size = int(FData.size());
        int j = I;
        while (j < size) {
            const char c = data[j];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '"' || c == '\'') break;
            ++j;
        }
        if (j > I && j < size && data[j] != '"' && data[j] != '\'') {
            V = QString::fromUtf8(data + I, j - I);
            I = j;
            return true;
        }
    }
    int quote = 0;
    QByteArray bytes;
    for (int c = At(I); c >= 0; c = At(I)) {
        if (isBlank(c) || isLineBreak(c) || c == '>') break;
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
            ++I;
            continue;
        }
        if (quote != 0 && c == quote) {
            ++I;
            break;
        }
        bytes.append(char(c));
        ++I;
    }
    V = QString::fromUtf8(bytes);
    return true;
}
