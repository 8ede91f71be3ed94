// The markup parser's scan of one text, with the byte classes it reads by
// (its parts in MLParserScan.cpp), shared with the parser's own unit,
// MLParser.cpp.
#pragma once

#include "markupcompletion/MLParser.h"

#include "MarkupText.h"

// ---- one scan of a text -----------------------------------------------------------

// The scan keeps the fills it has read in FData; I is an index into it and
// the source offset of index I is FBase + I.
class TMLParser::Scan {
public:
    // The name comparison and the byte classes the scan reads by.
    static bool sameText(QStringView A, QStringView B) { return kx::markup::compareText(A, B) == 0; }

    static bool isNameChar(int C)
    {
        return C == '#' || C == '-' || C == '.' || (C >= '0' && C <= '9') || C == ':' || (C >= 'A' && C <= 'Z')
               || C == '_' || (C >= 'a' && C <= 'z') || (C >= 0xC0 && C <= 0xFE);
    }
    static bool isBlank(int C) { return C == ' ' || C == '\t'; }
    static bool isLineBreak(int C) { return C == '\r' || C == '\n'; }
    static bool isAsciiLetter(int C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

    // The length of the UTF-8 sequence a lead byte announces (1 for anything
    // else).
    static int sequenceLength(int C)
    {
        if (C >= 0xF0 && C <= 0xF7) return 4;
        if (C >= 0xE0) return C <= 0xEF ? 3 : 1;
        if (C >= 0xC0) return 2;
        return 1;
    }

    explicit Scan(TMLParser& Parser) : P_(Parser) {}
    void Run();

private:
    TMLParser& P_;
    QByteArray FData;
    int FBase = 0;
    bool FNoMore = false;
    int FStartOfLine = 0;
    int FTextStart = 0;
    bool FPastCaret = false;
    bool FClosing = false;
    bool FDirective = false;
    int FDirectiveAt = 0; // the directive's "@"
    bool FEnded = false;
    int FTagStart = 0;
    IPtr<IOTAMLTag> FScanTag; // the element of the tag being scanned
    enum Raw { rawNone, rawScript, rawStyle, rawTextArea, rawBrowser } FRaw = rawNone;
    const char* FRawEnd = nullptr; // the end tag of rawBrowser content
    qsizetype FCaretOffset = -2;   // -2: not computed; -1: no view

    // The byte at index I, reading further fills as needed; -1 past the end.
    int At(int I)
    {
        while (I >= FData.size() && !FNoMore) More();
        return I < FData.size() ? static_cast<unsigned char>(FData.constData()[I]) : -1;
    }
    void More()
    {
        // A text held in one block is read whole, without a copy.
        if (FData.isEmpty() && P_.FReader2)
            if (QByteArray held = P_.FReader2->HeldText(); !held.isEmpty()) {
                FData = std::move(held);
                FBase = 0;
                FNoMore = true;
                return;
            }
        if (!P_.FReader->FillBuffer()) {
            FNoMore = true;
            return;
        }
        const char* start = P_.FReader->BufferAtOffset(0);
        if (!start) return;
        if (FData.isEmpty()) {
            FBase = P_.FReader->BufferOffset(start);
            // The whole text in one block rather than a block regrown and
            // copied fill after fill.
            if (P_.FReader2)
                if (const qsizetype hint = P_.FReader2->SizeHint(); hint > FData.capacity()) FData.reserve(hint);
        }
        // The fill runs from its start to the first offset without a byte:
        // found by doubling and halving rather than byte by byte.
        int n = 1, gap = 0;
        while (P_.FReader->BufferAtOffset(n)) {
            gap = n;
            n *= 2;
        }
        // Bytes at [0, gap], none at n: the end lies between.
        int lo = gap + 1, hi = n;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (P_.FReader->BufferAtOffset(mid)) lo = mid + 1;
            else hi = mid;
        }
        n = lo;
        FData.append(start, n);
    }
    int Offset(int I) const { return FBase + I; }
    // The end of the run of text bytes from I held so far: the first "<",
    // ">" or line break, or the end of what is held.
    int TextRunEnd(int I) const
    {
        const char* data = FData.constData();
        const int size = int(FData.size());
        while (I < size) {
            const char c = data[I];
            if (c == '<' || c == '>' || c == '\r' || c == '\n') break;
            ++I;
        }
        return I;
    }
    QString Text(int From, int To) const
    {
        return From < To ? QString::fromUtf8(FData.constData() + From, To - From) : QString();
    }
    bool Before(int I);
    void LineBreak(int& I);
    void Advance(int& I);
    void SkipBlanks(int& I)
    {
        while (isBlank(At(I))) ++I;
    }
    void SkipBlanksAndLines(int& I)
    {
        for (int c = At(I); isBlank(c) || isLineBreak(c); c = At(I)) Advance(I);
    }
    QString Name(int& I)
    {
        const int from = I;
        // The bytes held so far without a check for more each.
        const char* data = FData.constData();
        for (const int size = int(FData.size()); I < size;) {
            const int c = static_cast<unsigned char>(data[I]);
            if (!isNameChar(c)) return Text(from, I);
            if (c >= 0xC0) {
                Advance(I);
                data = FData.constData();
            } else {
                ++I;
            }
        }
        while (isNameChar(At(I))) {
            const int c = At(I);
            if (c >= 0xC0) Advance(I);
            else ++I;
        }
        return Text(from, I);
    }
    // In a directive an attribute name runs, as a browser reads it, to a
    // blank, "/", ">", "=" or the directive's "%>" when it holds a quote or
    // "<": that is part of the name, not a string or a tag.  Moves I to the
    // end of the run from I when the run holds one.
    bool NameWithQuote(int& I)
    {
        int J = I;
        bool odd = false;
        for (int c = At(J); c >= 0 && !isBlank(c) && !isLineBreak(c) && c != '/' && c != '>' && c != '='; c = At(J)) {
            if (c == '%' && At(J + 1) == '>') break;
            odd = odd || c == '"' || c == '\'' || c == '<';
            Advance(J);
        }
        if (odd) I = J;
        return odd;
    }
    bool NameStartsWithOdd(int I) { return NameWithQuote(I); }
    // Outside a directive an attribute name runs, as a browser reads it, to
    // a blank, "/", ">" or "=": whatever else is in it (a quote, "<", "*",
    // "(", "@" ...) is part of the name; a server block ("<%") ends it, as
    // it is a block inside the tag.  Moves I to the end of the run from I;
    // true when the run was not empty.
    bool BrowserAttrName(int& I)
    {
        const int from = I;
        for (int c = At(I); c >= 0 && !isBlank(c) && !isLineBreak(c) && c != '/' && c != '>' && c != '='; c = At(I)) {
            if (c == '<' && At(I + 1) == '%') break;
            Advance(I);
        }
        return I > from;
    }
    // A tag name runs, as a browser reads it, to a blank (a form feed too),
    // "/" or ">": a "<", a NUL or any other character the scan's names
    // stop at is part of it.  Moves I, where the scan's name stopped, to
    // the end of the run when the run holds no quote (a quote there keeps
    // the scan's name), and does not reach a server block ("<%", which
    // stays a block inside the tag).  True when I moved.
    bool BrowserTagName(int& I)
    {
        int J = I;
        for (int c = At(J); c >= 0 && !isBlank(c) && !isLineBreak(c) && c != '\f' && c != '/' && c != '>'; c = At(J)) {
            if (c == '"' || c == '\'') return false;
            if (c == '<' && At(J + 1) == '%') break;
            Advance(J);
        }
        if (J == I) return false;
        I = J;
        return true;
    }
    bool Follows(int I, const char* S)
    {
        for (; *S; ++S, ++I)
            if (At(I) != static_cast<unsigned char>(*S)) return false;
        return true;
    }
    void PushContext(TParserContexts C, int I)
    {
        P_.FParserContext |= ParserContext(C);
        P_.FContextPos.append(Offset(I));
    }
    void PopContext(TParserContexts C)
    {
        P_.FParserContext &= TParserContext(~ParserContext(C));
        if (!P_.FContextPos.isEmpty()) P_.FContextPos.removeLast();
    }
    void ReportText(int From, int To)
    {
        IPtr<TMLText> t(new TMLText(Text(From, To)));
        t->SetOffsetStart(Offset(From));
        t->SetOffsetEnd(Offset(To) - 1);
        P_.Callback(IPtr<IOTAMLMarkupPos>(t.get()), ttText, Offset(From), Offset(To) - 1);
    }
    template <class T>
    void ReportNode(TTagType Type, int From, int TextFrom, int TextTo, int End)
    {
        IPtr<T> n(new T(Text(TextFrom, TextTo)));
        n->SetOffsetStart(Offset(From));
        n->SetOffsetEnd(Offset(End));
        P_.Callback(IPtr<IOTAMLMarkupPos>(n.get()), Type, Offset(From), Offset(End));
    }

    void TagEnd(int& I);
    void EmptyElementEnd(int& I);
    void TagStart(int& I);
    void Attribute(int& I);
    bool Value(int& I, QString& V);
    void String(int& I);
    void Comment(int& I);
    void ServerComment(int& I);
    void ServerScript(int& I, int TextFrom);
    void TextRestarts(int I, TParserContexts Open);
    bool DirectiveIsATag(int I);
    void ProcessingInstruction(int& I);
    void RawContent(int& I);
    void Push(const IPtr<IOTAMLTag>& Tag, int NameEnd, bool AtCaret);
    void Pop(const QString& Name, bool EndBeforeCaret);
    void SetTagEnd(int Off, bool BeforeCaret, bool ClosingLike);
    void SetTagStart(const IPtr<IOTAMLTag>& Tag, int Off, bool BeforeCaret);
    bool EmptyElement(const IPtr<IOTAMLTag>& T) { return T && !T->GetRequiresClosingTag() && T->GetEmpty(); }
};
