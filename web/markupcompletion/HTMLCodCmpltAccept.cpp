// Accepting completion entries (Done), the tag editors, and writing
// attribute values into the source (CompleteAttributeInView,
// InvokeTagAttributeEditor); see HTMLCodCmplt.h.
#include "markupcompletion/HTMLCodCmplt.h"

#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLParserTags.h"
#include "markupcompletion/MLSymbolManager.h"

namespace {

// Turns the end of a completion session into source edits. Done reads the viewer's selection and
// the closing character, then either writes that character, completing the name first where it
// can, or hands the entry to the accept method for the list's source. A tag editor may take over
// elements and attributes, while values pass through InvokeTagAttributeEditor to
// CompleteAttributeInView, which works out the span to replace. The methods share the parser held
// by FMLSymbolManager, the filter, and the fields FCloseWithLiteral, FOrgFilter and
// FQuoteAttributeValues. Tag and attribute offsets count UTF-8 bytes and are converted before they
// address the text.
THintwiseCharSet charSet(std::initializer_list<std::pair<int, int>> Ranges, const char* Chars = "")
{
    THintwiseCharSet set;
    for (const auto& [from, to] : Ranges)
        for (int c = from; c <= to; ++c) set.set(size_t(c));
    for (; *Chars; ++Chars) set.set(size_t(static_cast<unsigned char>(*Chars)));
    return set;
}

// The token set: "#", "-", ".", "0" to "9", ":", "A" to "Z", "_", "a" to "z"
// and 192 to 254.
const THintwiseCharSet& tokenChars()
{
    static const THintwiseCharSet set = charSet({{'0', ':'}, {'A', 'Z'}, {'a', 'z'}, {192, 254}}, "#-._");
    return set;
}

// What an element name typed before the caret may hold: "#", "%", "-" to
// ":", "<", "@" to "Z", "_", "a" to "z" and 192 to 254.
const THintwiseCharSet& typedNameChars()
{
    static const THintwiseCharSet set = charSet({{'-', ':'}, {'@', 'Z'}, {'a', 'z'}, {192, 254}}, "#%<_");
    return set;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// The characters that end an unquoted attribute value.
bool endsUnquotedValue(const QString& Value)
{
    for (const QChar c : Value)
        if (QStringView(u"\"'=<>`\r\n \t").contains(c)) return true;
    return false;
}

// Value with the quote characters that would end it written as references.
QString escapeQuotes(QString Value, QChar Open, QChar Close)
{
    // When both quotes are the same, the second pass finds nothing, because neither reference
    // contains a quote character. A quote of the other kind stays: between double quotes, it's "x"
    // becomes it's &quot;x&quot;.
    for (const QChar q : {Open, Close}) {
        if (q == u'"') Value.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
        else if (q == u'\'') Value.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    }
    return Value;
}

} // namespace

// ---- accepting ----------------------------------------------------------------------------------

void TMLKibitzManager::Done(bool Accepted, bool& DisplayParams)
{
    DisplayParams = false;
    THintwiseServices* services = kx::hintwiseServices();
    const IPtr<IOTAHintwiseViewer> viewer = services->GetCurrentViewer();
    const IPtr<IOTAEditView> view = services->GetCurrentEditView();
    if (!view) return;
    const int index = viewer ? viewer->GetSelectedIndex() : -1;
    const auto viewer110 = Supports<IOTAHintwiseViewer110>(viewer);
    const QString selected = viewer110 ? viewer110->GetSelectedString() : QString();
    const TMLParser* p = FMLSymbolManager->Parser();
    const QChar closer = FCloseWithLiteral;
    const bool closedWithWhiteSpace = closer == u'\t' || closer == u' ';

    // A closing character other than a blank, a tab or "/" is written even when Accepted is false
    // or nothing is selected. The excluded ones lead to the normal accept path, which needs both.
    if (!closer.isNull() && !closedWithWhiteSpace && closer != u'/') {
        AcceptClosingLiteral(view, index >= 0 ? selected : QString());
    } else if (Accepted && viewer && index >= 0) {
        switch (ListSource()) {
        case Source::Entities: AcceptEntity(view, index); break;
        case Source::Values: AcceptValue(view, index); break;
        case Source::Elements: AcceptElement(view, index, selected); break;
        case Source::Attributes: AcceptAttribute(view, index); break;
        }
    }

    // Read after the accept step, since AcceptValue parses the text again. If both calls give the
    // same tag, its fixups are removed once.
    const IPtr<IOTAMLTag> current = GetCurrentTag();
    const IPtr<IOTAMLTag> below = ElementBelow();
    if (below) FMLSymbolManager->RemoveFixupElements(below);
    if (current && current != below) FMLSymbolManager->RemoveFixupElements(current);
    // White space that closed the list invokes completion again at the new caret position, unless
    // a ">" stands right before the caret. The character itself is written only inside a tag.
    if (closedWithWhiteSpace && kx::hintwiseRip(view, charSet({}, ">"), kx::rfBackward).isEmpty()) {
        if (p->FInTag || p->FInTagName) InsertWhileCompleting(view, QString(closer));
        kx::editorAction(view, kx::ecCodeCompletion);
    }
}

void TMLKibitzManager::AcceptClosingLiteral(const IPtr<IOTAEditView>& View, const QString& Selected)
{
    const IPtr<IOTAMLTag> current = GetCurrentTag();
    // The name is completed only while the current tag is not showing attributes and an entry is
    // selected. In other cases the closing character is inserted alone.
    if (FCloseWithLiteral == u'>' && current && !current->GetShowAttributes() && !Selected.isEmpty()) {
        const QString t = kx::hintwiseRip(View, typedNameChars(), kx::rfBackward);
        const bool closing = t.size() >= 2 && t[1] == u'/';
        const qsizetype lt = t.indexOf(QLatin1Char('<'));
        // n counts the characters after "<", which itself is kept. For "</di" it is 3: "/di" goes
        // and "/div" replaces it. For a bare "di", lt is -1 and n is 2, so the whole word goes and
        // the name brings its own "<".
        const qsizetype n = t.size() - (lt + 1);
        QString text = Selected;
        if (closing) text.prepend(QLatin1Char('/'));
        if (lt < 0) text.prepend(Selected.startsWith(QLatin1Char('@')) ? QStringLiteral("<%") : QStringLiteral("<"));
        if (n > 0) kx::hintwiseDelete(View, int(n));
        kx::hintwiseInsert(View, text, false);
    }
    kx::hintwiseInsert(View, QString(FCloseWithLiteral), false);
}

void TMLKibitzManager::AcceptEntity(const IPtr<IOTAEditView>& View, int Index)
{
    // The range "0" to ";" also covers ":" and ";", so a terminator further along the name is
    // seen. With "mp;" after the caret no second semicolon is added.
    const QString rest =
        kx::hintwiseRip(View, charSet({{'0', ';'}, {'A', 'Z'}, {'a', 'z'}, {192, 254}}, "#-._"), kx::rfForward);
    QString text = FMLSymbolManager->AsciiCharList().GetItem(Index);
    if (!rest.contains(QLatin1Char(';'))) text += QLatin1Char(';');
    kx::hintwiseInsert(View, text, true, tokenChars());
}

void TMLKibitzManager::AcceptValue(const IPtr<IOTAEditView>& View, int Index)
{
    TMLParser* p = FMLSymbolManager->Parser();
    // The quotes typed after "=" and the filter typed since came after the
    // invocation's parse: the value is written from a parse of the text as
    // it stands, keeping the list's filter.
    const QString filter = GetFilter();
    p->Parse(View->GetCursorPos(), IPtr<IMLBufferProducer>(new TMLBufferProducer(View, 0)), nullptr);
    // FCurrentAttribute is used only past this check, as the fresh parse may find the caret
    // outside an attribute.
    if (!p->GetInAttribute()) return;
    p->FCurrentAttribute->SetFilter(filter);
    // CompleteAttributeInView widens the replaced span by the filter's growth over FOrgFilter. The
    // fresh offsets already include the typed characters, so the base is moved up to keep them
    // from counting twice.
    FOrgFilter = filter;
    const QString name = p->FCurrentAttribute->GetName();
    const IPtr<IOTAMLTag> current = GetCurrentTag();
    // Without a current tag the end offset is 0, which CompleteAttributeInView rejects if it has
    // to add a new attribute there.
    InvokeTagAttributeEditor(name, View, Index, current ? current->GetName() : QString(),
                             p->GetCurrentTagAttrValueByName(name), p->GetCurrentTagAttrStrType(name),
                             p->GetCurrentTagAttrStrTypeEnd(name), current ? current->GetOffsetEnd() : 0,
                             p->FParserContext, true, false);
}

void TMLKibitzManager::AcceptElement(const IPtr<IOTAEditView>& View, int Index, const QString& Selected)
{
    const TMLParser* p = FMLSymbolManager->Parser();
    const IPtr<IOTAMLTag> entry = FMLSymbolManager->GetMLTag(Index);
    const QString typed = kx::hintwiseRip(View, typedNameChars(), kx::rfBackward);
    const qsizetype lt = typed.lastIndexOf(QLatin1Char('<'));
    const QString t = lt >= 0 ? typed.mid(lt) : QString();
    if (Supports<IOTAMLClosingTag>(entry)) {
        // The "<" or "</" typed before the end tag goes, so the result is one
        // whole end tag.
        if (!t.isEmpty()) kx::hintwiseDelete(View, int(t.size()));
        kx::hintwiseInsert(View, Selected, false);
        return;
    }
    // A tag editor that succeeds supplies the whole element, so the rest runs only when there is
    // none or it declined.
    if (RunTagEditor(View, FMLSymbolManager->GetTagFromHashList(Selected), true)) return;

    const bool closing = t.size() >= 2 && t[1] == u'/';
    // The count of characters after "<": 2 for "<di", 0 for "<" alone and -1 when no "<" was
    // typed.
    const qsizetype n = t.size() - 1;
    const bool directive = Selected.startsWith(QLatin1Char('@'));
    QString text = Selected;
    if (t.startsWith(QLatin1Char('<'))) {
        // The comparison with "<" comes first because t[1] does not exist for a single character.
        if (directive && (t == QLatin1String("<") || t[1] != u'%')) text = QLatin1Char('%') + Selected;
    } else {
        text = (directive ? QStringLiteral("<%") : QStringLiteral("<")) + Selected;
    }
    // Looked up before anything is deleted, so an unknown name leaves the typed text untouched.
    const IPtr<IOTAMLTag> element = LookupTag(Selected);
    if (!element) return;
    if (!p->FInTagName && !closing) {
        // Attributes are walked with ShowAttributes on, and it is switched off again afterwards
        // because AcceptClosingLiteral completes a name only while that flag is false on the
        // current tag.
        element->SetShowAttributes(true);
        for (int i = 0, count = element->GetAttributeCount(); i < count; ++i) {
            const IPtr<IOTAMLTagAttribute> a = element->GetAttribute(i);
            // Only required attributes that FindTagAttr does not find are added. One named a with
            // a value list adds a="" when values are quoted and a= when not; one without a list
            // adds just its name.
            if (!a || !a->GetRequired() || FMLSymbolManager->FindTagAttr(a)) continue;
            text += QLatin1Char(' ') + a->GetName();
            if (a->GetCount() > 0) text += FQuoteAttributeValues ? QStringLiteral("=\"\"") : QStringLiteral("=");
        }
        element->SetShowAttributes(false);
    }
    // With no characters after a "<", the filter is the measure of what was typed, as for a bare
    // "di". Otherwise the n characters go and the "<" stays.
    if (n < 1) {
        const QString filter = GetFilter();
        if (!filter.isEmpty()) kx::hintwiseDelete(View, int(filter.size()));
    } else {
        kx::hintwiseDelete(View, int(n));
    }
    if (closing) text.prepend(QLatin1Char('/'));
    kx::hintwiseInsert(View, text, false);
}

void TMLKibitzManager::AcceptAttribute(const IPtr<IOTAEditView>& View, int Index)
{
    const IPtr<IOTAMLTag> current = GetCurrentTag();
    // A null tag makes RunTagEditor return false, so the second test is what stops the method
    // without a current tag.
    if (RunTagEditor(View, current, false) || !current) return;
    const bool closedWithWhiteSpace = FCloseWithLiteral == u'\t' || FCloseWithLiteral == u' ';
    // The character before the typed word needs a blank after it unless it
    // is one.
    const qsizetype at = kx::caretOffset(View) - current->GetFilter().size();
    QChar previous;
    if (const auto* buffer = dynamic_cast<TEditBuffer*>(View->GetBuffer().get()); buffer && at > 0)
        previous = buffer->Text().at(std::min<qsizetype>(at - 1, buffer->Text().size() - 1));
    // True when a blank is needed in front: a character precedes the word and is neither a blank
    // nor a line end.
    const bool blankInFront = !previous.isNull() && !isBlank(previous) && previous != u'\n' && previous != u'\r';

    const IPtr<IOTAMLTagAttribute> attribute = current->GetAttribute(Index);
    bool takesValues = attribute && attribute->GetCount() > 0;
    // An "=" already after the word (and blanks) takes the value.
    const QString rest =
        kx::hintwiseRip(View, {}, kx::rfForward | kx::rfLetters | kx::rfDigits | kx::rfPunctuation | kx::rfBlanks);
    if (takesValues && !rest.isEmpty()) {
        // Skips the rest of the word, then blanks. With "ef = x" after the caret, i stops at "=",
        // so only the name is written. Characters from 256 up are tested as 192, which is in the
        // set, and so count as part of the word.
        qsizetype i = 0;
        while (i < rest.size() && tokenChars().test(rest[i].unicode() < 256 ? rest[i].unicode() : 192)) ++i;
        while (i < rest.size() && isBlank(rest[i])) ++i;
        if (i < rest.size() && rest[i] == u'=') takesValues = false;
    }
    QString text = attribute ? attribute->GetName() : QString();
    bool quoted = false;
    if (takesValues) {
        if (FQuoteAttributeValues) {
            text += QStringLiteral("=\"\"");
            // The inserted text ends with the two quotes, so moving the caret back by one puts it
            // between them.
            quoted = true;
        } else if (closedWithWhiteSpace) {
            text += QLatin1Char('=');
        }
    }
    if (blankInFront && !closedWithWhiteSpace) text.prepend(QLatin1Char(' '));
    kx::hintwiseInsert(View, text, true, tokenChars());
    if (quoted) kx::setCaretOffset(View, kx::caretOffset(View) - 1);
}

bool TMLKibitzManager::RunTagEditor(const IPtr<IOTAEditView>& View, const IPtr<IOTAMLTag>& Tag, bool WholeElement)
{
    if (!Tag) return false;
    const IPtr<IOTAMLEditor> editor = FMLSymbolManager->GetTagEditorFromHashList(Tag->GetName());
    // False means nothing was done and the caller should go on with its own insertion. This covers
    // a missing editor as well as a cancelled one.
    if (!editor || !editor->Execute(Tag, 0)) return false;
    if (WholeElement) {
        kx::hintwiseInsert(View, editor->GetValue(), false);
        // The move is relative to the caret after the insertion, so a negative value places it
        // inside the new text.
        kx::setCaretOffset(View, kx::caretOffset(View) + editor->RelativeMoveCaretPos());
        if (editor->InvokeCodeCompletion()) kx::editorAction(View, kx::ecCodeCompletion);
        return true;
    }
    const auto v110 = Supports<IOTAEditView110>(View);
    if (!v110) return true;
    // Character positions fall behind byte offsets after any non-ASCII text: an "é" before the tag
    // takes two bytes but one character.
    const qsizetype start = v110->ByteOffsetToOffset(Tag->GetOffsetStart());
    const qsizetype end = v110->ByteOffsetToOffset(Tag->GetOffsetEnd());
    IPtr<IOTAEditWriter> w = View->GetBuffer()->CreateUndoableWriter();
    w->CopyTo(start);
    w->DeleteTo(end);
    w->Insert(editor->GetValue());
    return true;
}

// ---- writing attribute values -------------------------------------------------------------------

bool TMLKibitzManager::CompleteAttributeInView(const QString& AttrName, const QString& NewVal, const QString& OldVal,
                                               int AttrOffsetStart, int AttrOffsetEnd, int TagOffsetEnd,
                                               int AttrValueOffsetStart, const IPtr<IOTAEditView>& AView, char StrType,
                                               char StrTypeEnd, TParserContext Context, bool AdjustForFilter,
                                               bool PositionInView)
{
    // An unchanged value needs no edit, but an empty NewVal goes on because it stands for removing
    // the attribute.
    if (!AView || (NewVal == OldVal && !NewVal.isEmpty())) return false;
    const auto v110 = Supports<IOTAEditView110>(AView);
    auto* buffer = dynamic_cast<TEditBuffer*>(AView->GetBuffer().get());
    if (!v110 || !buffer) return false;
    // The offsets passed in index these UTF-8 bytes, so bounds and neighbouring characters are
    // checked here rather than in the QString.
    const QByteArray bytes = buffer->Utf8();

    const QChar open = StrType ? QChar(StrType) : QChar(u'"');
    const QChar close = StrTypeEnd ? QChar(StrTypeEnd) : QChar(u'"');
    qsizetype start = 0, end = 0;
    QString text;
    qsizetype valueAt = 0; // where NewVal begins in text
    // The contexts up to pcString: anything but plain markup puts the value
    // into a string, a script or a comment.
    const TParserContext lexical = Context & TParserContext((1u << (pcString + 1)) - 1);
    // Text stays empty, so the whole attribute, name included, is cut out.
    if (NewVal.isEmpty()) {
        start = AttrOffsetStart;
        end = AttrOffsetEnd;
    } else if (lexical != ParserContext(pcNone)) {
        start = AttrValueOffsetStart;
        end = start + ((Context & ParserContext(pcString)) ? 1 : 0) + (StrType ? 1 : 0) + (StrTypeEnd ? 1 : 0);
        text = open + escapeQuotes(NewVal, open, close) + close;
        valueAt = 1;
    } else if (AttrOffsetStart == AttrOffsetEnd) {
        // Equal offsets mean the tag does not have the attribute yet, so it is added at the tag's
        // end.
        start = end = TagOffsetEnd;
        // A value with double quotes is put in single ones, which leaves them readable: only
        // single quotes in it are then escaped.
        const QChar q = NewVal.contains(QLatin1Char('"')) ? QChar(u'\'') : QChar(u'"');
        text = AttrName + QLatin1Char('=') + q + escapeQuotes(NewVal, q, q) + q;
        // Two more than the name, for "=" and the opening quote: 6 for href.
        valueAt = AttrName.size() + 2;
    } else {
        // Counted back from the end in bytes. If href="abc" starts at 10 it ends at 20: 20 - 3
        // gives 17, and taking off 2 for both quotes gives 15, the opening quote. With an opening
        // quote only, the end is 19 and one step back gives 15 again.
        start = AttrOffsetEnd - OldVal.toUtf8().size();
        end = AttrOffsetEnd;
        if (AdjustForFilter) {
            // Characters typed since FOrgFilter was stored are not in the attribute's offsets, so
            // the end moves over them. A shorter filter changes nothing.
            const qsizetype typed = GetFilter().size() - FOrgFilter.size();
            if (typed > 0) end += typed;
        }
        if (StrType) start -= StrTypeEnd ? 2 : 1;
        const bool quote = StrType || StrTypeEnd || FQuoteAttributeValues || endsUnquotedValue(NewVal);
        text = quote ? open + escapeQuotes(NewVal, open, close) + close : NewVal;
        valueAt = quote ? 1 : 0;
    }
    // Rejects the zero offsets of a missing tag and also guarantees that bytes.at(start - 1) below
    // is valid.
    if (start <= 0 || end <= 0 || start > bytes.size()) return false;
    end = std::min<qsizetype>(end, bytes.size());
    // A pure insertion must not run into its neighbours. Adding a="x" at offset 2 of "<b>" gets a
    // blank in front because "b" precedes it, but none behind because ">" follows. After "=" no
    // blank is added, so the value stays attached to its name.
    if (start == end) {
        const char before = bytes.at(start - 1);
        if (before != '\t' && before != ' ' && before != '=') {
            text.prepend(QLatin1Char(' '));
            ++valueAt;
        }
        // At the very end of the text nothing follows: no blank either.
        if (start < bytes.size()) {
            const char at = bytes.at(start);
            if (at != '\t' && at != ' ' && at != '>') text += QLatin1Char(' ');
        }
    }
    // Both offsets are converted before the edit, while they still match the text.
    const qsizetype from = v110->ByteOffsetToOffset(start);
    const qsizetype to = v110->ByteOffsetToOffset(end);
    {
        IPtr<IOTAEditWriter> w = buffer->CreateUndoableWriter();
        w->CopyTo(from);
        if (FReplaceAttributeValue || start != end) w->DeleteTo(to);
        w->Insert(text);
    }
    // from and valueAt both count characters, so their sum is the first character of the new
    // value, past any added blank, name and quote.
    if (PositionInView && !NewVal.isEmpty()) kx::setCaretOffset(AView, from + valueAt);
    return true;
}

bool TMLKibitzManager::InvokeTagAttributeEditor(const QString& AttrName, const IPtr<IOTAEditView>& EditView, int Index,
                                                const QString& ATagName, const QString& OldVal, char StrType,
                                                char StrTypeEnd, int TagOffsetEnd, TParserContext Context,
                                                bool AdjustForFilter, bool PositionInView)
{
    const bool saved = FQuoteAttributeValues;
    // Forces quotes around the value whatever the user setting is. The setting is restored on the
    // normal path and before an exception is passed on.
    FQuoteAttributeValues = true;
    bool result = false;
    try {
        IPtr<IOTAMLTagAttribute> attribute;
        const IPtr<IOTAMLEditor> editor =
            FMLSymbolManager->GetAttributeEditorFromHashList(AttrName, attribute, ATagName);
        // An editor that succeeds with an empty value makes CompleteAttributeInView remove the
        // attribute.
        if (editor && attribute && editor->Execute(attribute, Index))
            result = CompleteAttributeInView(AttrName, editor->GetValue(), OldVal, attribute->GetOffsetStart(),
                                             attribute->GetOffsetEnd(), TagOffsetEnd,
                                             attribute->GetAttributeValueStartOffset(), EditView, StrType, StrTypeEnd,
                                             Context, AdjustForFilter, PositionInView);
    } catch (...) {
        FQuoteAttributeValues = saved;
        throw;
    }
    FQuoteAttributeValues = saved;
    return result;
}
