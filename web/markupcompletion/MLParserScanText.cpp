// The markup parser's scan of one text (see MLParserScan.h): strings,
// comments, server script, processing instructions and raw content.
#include "MLParserScan.h"

#include "markupcompletion/MLSymbolManager.h"

#include <algorithm>
#include <cstring>

// ---- strings, comments, script and raw content ------------------------------------

void TMLParser::Scan::String(int& I)
{
    const int q = At(I);
    PushContext(pcString, I);
    ++I;
    const int from = I;
    // A browser ends a document type at its first ">", quoted or not.
    const bool stopAtGt = P_.FInDocType && P_.FBrowserRawText;
    for (int c = At(I); c != q; c = At(I)) {
        if (c < 0) return;
        if (c == '>' && stopAtGt) break;
        Advance(I);
    }
    const int to = I;
    const bool closed = At(I) == q;
    if (closed) ++I;
    PopContext(pcString);
    if (P_.FInDocType) {
        P_.FDocType = Text(from, to);
        const QString quoteChar = QString(QChar(q));
        IPtr<TUnknownHTMLAttribute> a(
            new TUnknownHTMLAttribute(quoteChar + P_.FDocType + (closed ? quoteChar : QString())));
        a->SetOffsetStart(Offset(from));
        a->SetOffsetEnd(Offset(to));
        P_.Callback(IPtr<IOTAMLMarkupPos>(a.get()), ttAttribute, Offset(from), Offset(to));
    }
}

void TMLParser::Scan::Comment(int& I)
{
    PushContext(pcHTMLComment, FTagStart);
    const int from = I;
    for (int c = At(I);; c = At(I)) {
        if (c < 0) return;
        // As the browser reads it: "<!-->" is a whole comment, and a single
        // dash before ">" ends one only right after its "<!--".
        if (c == '>' && P_.FBrowserRawText && I == from) break;
        if (c == '-') {
            const int run = I;
            while (At(I) == '-') ++I;
            if (At(I) == '>' && (!P_.FBrowserRawText || I - run >= 2 || run == from)) break;
            continue;
        }
        Advance(I);
    }
    const int gt = I;
    ++I;
    PopContext(pcHTMLComment);
    if (Before(gt)) ReportNode<TMLComment>(ttComment, FTagStart, from, std::max(from, I - 3), I);
}

void TMLParser::Scan::ServerComment(int& I)
{
    PushContext(pcAspComment, FTagStart);
    const int from = I;
    int depth = 0;
    // Where the scan reads as the browser control does, the comment runs
    // to the first "--%>", as the server reads it too.
    for (int c = At(I); P_.FBrowserRawText; c = At(I)) {
        if (c < 0) return;
        if (c == '-' && At(I + 1) == '-' && At(I + 2) == '%' && At(I + 3) == '>') {
            I += 2;
            break;
        }
        Advance(I);
    }
    for (int c = At(I); !P_.FBrowserRawText; c = At(I)) {
        if (c < 0) return;
        if (c == '<' && At(I + 1) == '%') {
            ++depth;
            I += 2;
        } else if (c == '%' && At(I + 1) == '>') {
            if (depth == 0) break;
            --depth;
            I += 2;
        } else {
            Advance(I);
        }
    }
    const int to = I;
    I += 2;
    PopContext(pcAspComment);
    if (Before(I - 1)) ReportNode<TMLComment>(ttAspComment, FTagStart, from, to, I);
}

// After a comment, server block or processing instruction that began at
// FTagStart: the pending text restarts at I, or stays at the "<" when the
// text ended inside the construct (its context still open), so that the
// end of the text reports it as text.
void TMLParser::Scan::TextRestarts(int I, TParserContexts Open)
{
    FTextStart = (P_.FParserContext & ParserContext(Open)) != 0 && At(I) < 0 ? FTagStart : I;
}

// Whether the directive whose name ends at I reads as a tag up to the first
// "%>": no "<" or ">" before it and no quote left open.  When the caret
// stands before that end the person is typing the directive, and it is.
// With browser attribute names a quote opens a value only after "=" (and
// blanks), as the tag's scan reads it: elsewhere it is a name's.
bool TMLParser::Scan::DirectiveIsATag(int I)
{
    int quote = 0;
    bool afterEquals = false;
    for (int c = At(I);; c = At(++I)) {
        if (c < 0) return !Before(I);
        if (c == '%' && At(I + 1) == '>') return quote == 0 || !Before(I + 1);
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if ((c == '"' || c == '\'') && (afterEquals || !P_.FBrowserAttrNames)) {
            quote = c;
        } else if (c == '<' || c == '>') {
            return !Before(I);
        }
        if (c == '=') afterEquals = true;
        else if (!isBlank(c) && !isLineBreak(c)) afterEquals = false;
    }
}

void TMLParser::Scan::ServerScript(int& I, int TextFrom)
{
    PushContext(pcServerSideScript, FTagStart);
    for (int c = At(I); !(c == '%' && At(I + 1) == '>'); c = At(I)) {
        if (c < 0) return;
        Advance(I);
    }
    const int to = I;
    I += 2;
    PopContext(pcServerSideScript);
    if (Before(I - 1)) ReportNode<TMLServerScript>(ttServerScript, FTagStart, TextFrom, to, I);
}

void TMLParser::Scan::ProcessingInstruction(int& I)
{
    PushContext(pcProcessingInstruction, FTagStart);
    const int from = I;
    if (P_.FBrowserRawText) {
        // As a browser reads it: up to the first ">", quotes or not; a "?"
        // or "/" right before it (after the opener's) is the end's.
        for (int c = At(I); c != '>'; c = At(I)) {
            if (c < 0) return;
            Advance(I);
        }
        const int before = I > from ? At(I - 1) : -1;
        const int to = before == '?' || before == '/' ? I - 1 : I;
        ++I;
        PopContext(pcProcessingInstruction);
        if (Before(I - 1)) ReportNode<TMLProcessingInstruction>(ttProcessingInstruction, FTagStart, from, to, I);
        return;
    }
    for (int c = At(I); !((c == '?' || c == '/') && At(I + 1) == '>'); c = At(I)) {
        if (c < 0) return;
        if (c == '"' || c == '\'') {
            String(I);
            if (P_.InContext(pcString)) return; // the text ended inside the string
        } else {
            Advance(I);
        }
    }
    const int to = I;
    I += 2;
    PopContext(pcProcessingInstruction);
    if (Before(I - 1)) ReportNode<TMLProcessingInstruction>(ttProcessingInstruction, FTagStart, from, to, I);
}

void TMLParser::Scan::RawContent(int& I)
{
    const char* end = FRaw == rawScript     ? "</SCRIPT>"
                      : FRaw == rawStyle    ? "</STYLE>"
                      : FRaw == rawTextArea ? "</TEXTAREA>"
                                            : FRawEnd;
    const TParserContexts ctx = FRaw == rawScript ? pcScript : pcStyle;
    const bool flagged = FRaw == rawScript || FRaw == rawStyle;
    // Content read raw only as a browser reads it sets no state of its own.
    bool other = false;
    bool& in = FRaw == rawScript     ? P_.FInScript
               : FRaw == rawStyle    ? P_.FInStyle
               : FRaw == rawTextArea ? P_.FInTextArea
                                     : other;
    if (flagged) PushContext(ctx, I);
    if (Before(I)) in = true;
    const int len = int(qstrlen(end));
    for (;;) {
        const int c = At(I);
        if (c < 0) return;
        if (c == '<' && At(I + 1) == '/') {
            // The name, then its ">"; where the scan reads as the browser
            // does, a blank or "/" after the name ends the content too.
            bool match = true;
            for (int k = 2; k < len - 1 && match; ++k) {
                const int b = At(I + k);
                match = b >= 0 && kx::markup::upperAscii(char16_t(b)) == static_cast<unsigned char>(end[k]);
            }
            const int after = At(I + len - 1);
            if (match
                && (after == '>'
                    || (P_.FBrowserRawText && after > 0 && after < 0x80 && std::strchr(" \t\n\f\r/", after))))
                break;
        }
        Advance(I);
    }
    if (flagged) PopContext(ctx);
    if (Before(I)) in = false;
}
