// The markup completion provider: when the list opens, what it lists, the
// keys, drawing and the files it handles (see HTMLCodCmplt.h; accepting and
// writing values are in HTMLCodCmpltAccept.cpp).
#include "markupcompletion/HTMLCodCmplt.h"

#include "markupcompletion/MLParser.h"
#include "markupcompletion/MLParserTags.h"
#include "markupcompletion/MLSymbolManager.h"

#include "hostcore/Settings.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

namespace {
const QString sMLAttributeValue = QStringLiteral("Attribute Value  ");

// The characters that make up the word under the caret. The '#' and the codes from 192 to 254 are
// accepted besides the usual name characters.
THintwiseCharSet tokenSet()
{
    THintwiseCharSet set;
    for (char c : {'#', '-', '.', ':', '_'}) set.set(size_t(c));
    for (int c = '0'; c <= '9'; ++c) set.set(size_t(c));
    for (int c = 'A'; c <= 'Z'; ++c) set.set(size_t(c));
    for (int c = 'a'; c <= 'z'; ++c) set.set(size_t(c));
    for (int c = 192; c <= 254; ++c) set.set(size_t(c));
    return set;
}

// Works on its own copy of the set. The cast keeps a character above 127 from becoming a negative
// and thus huge index.
THintwiseCharSet withChars(THintwiseCharSet Set, const char* Chars)
{
    for (; *Chars; ++Chars) Set.set(size_t(static_cast<unsigned char>(*Chars)));
    return Set;
}

IPtr<IOTAEditView> topView() { return kx::hintwiseServices()->GetCurrentEditView(); }
} // namespace

TMLKibitzManager::TMLKibitzManager(TMLSymbolManager* SymbolManager) : FMLSymbolManager(SymbolManager) {}

// '<' joins the token characters during prevalidation alone.
THintwiseCharSet TMLKibitzManager::EditorTokenValidChars(bool PreValidating)
{
    THintwiseCharSet set = tokenSet();
    if (PreValidating) set.set('<');
    return set;
}

// ---- the list source -----------------------------------------------------------------------------

TMLKibitzManager::Source TMLKibitzManager::ListSource()
{
    const TMLParser* p = FMLSymbolManager->Parser();
    if (FShowEntities) return Source::Entities;
    if (p->GetInAttribute()) return Source::Values;
    if (p->FInTag && !p->FInTagName) return Source::Attributes;
    return Source::Elements;
}

IPtr<IOTAMLTag> TMLKibitzManager::ElementBelow() { return FMLSymbolManager->GetElementBelow(); }

IPtr<IOTAMLTag> TMLKibitzManager::GetCurrentTag() { return FMLSymbolManager->GetCurrentTag(); }

int TMLKibitzManager::GetCount()
{
    const TMLParser* p = FMLSymbolManager->Parser();
    switch (ListSource()) {
    case Source::Entities: return FMLSymbolManager->AsciiCharList().GetCount();
    case Source::Values: return p->FCurrentAttribute->GetCount();
    case Source::Attributes: {
        const IPtr<IOTAMLTag> current = GetCurrentTag();
        // Closing tags and tags that support IOTAMLNamedTag offer no attributes.
        if (p->FInClosingTag || !current || Supports<IOTAMLNamedTag>(current)) return 0;
        return current->GetAttributeCount();
    }
    case Source::Elements: {
        if (p->FInClosingTag) return 0;
        const IPtr<IOTAMLTag> below = ElementBelow();
        return below ? below->GetTagCount() : 0;
    }
    }
    return 0;
}

QString TMLKibitzManager::GetSymbolText(int Index)
{
    switch (ListSource()) {
    case Source::Entities: return FMLSymbolManager->AsciiCharList().GetItem(Index);
    // Values have no symbol text; GetSymbolTypeText supplies them instead.
    case Source::Values: return {};
    case Source::Attributes: {
        const IPtr<IOTAMLTag> below = ElementBelow();
        const IPtr<IOTAMLTagAttribute> a = below ? below->GetAttribute(Index) : nullptr;
        return a ? a->GetName() : QString();
    }
    case Source::Elements: {
        const IPtr<IOTAMLTag> tag = FMLSymbolManager->GetMLTag(Index);
        return tag ? tag->GetName() : QString();
    }
    }
    return {};
}

QString TMLKibitzManager::GetSymbolTypeText(int Index)
{
    switch (ListSource()) {
    case Source::Entities: return {};
    case Source::Values: return QLatin1Char(' ') + FMLSymbolManager->Parser()->FCurrentAttribute->GetValue(Index);
    case Source::Attributes: return QStringLiteral(" ");
    case Source::Elements:
        if (Supports<IOTAMLClosingTag>(FMLSymbolManager->GetMLTag(Index)))
            return QStringLiteral("line ") + QString::number(FMLSymbolManager->GetLineNumber(Index));
        return {};
    }
    return {};
}

QString TMLKibitzManager::GetSymbolClassText(int)
{
    switch (ListSource()) {
    case Source::Entities: return {};
    case Source::Values: return sMLAttributeValue;
    case Source::Attributes: return sMLAttribute;
    case Source::Elements: return sMLElement;
    }
    return {};
}

// True just for closing tags in the element list. IsViewerBrowsable builds on this to decide which
// entries can be jumped to.
bool TMLKibitzManager::GetSymbolIsAbstract(int Index)
{
    return ListSource() == Source::Elements && Supports<IOTAMLClosingTag>(FMLSymbolManager->GetMLTag(Index));
}

TOTAViewerSymbolFlags TMLKibitzManager::GetViewerSymbolFlags(int)
{
    const Source s = ListSource();
    return s == Source::Attributes || s == Source::Entities ? 3 : 2;
}

bool TMLKibitzManager::IsViewerBrowsable(int Index)
{
    const TMLParser* p = FMLSymbolManager->Parser();
    if (p->FInTag) return false;
    // The keyboard is queried at this moment, so the answer changes as Ctrl is pressed or released
    // while the list is open.
    return GetSymbolIsAbstract(Index) && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
}

// The filter goes to the source on display, so it must be set while the parser state still matches
// the list. GetFilter reads it back from the same place.
void TMLKibitzManager::SetFilter(const QString& FilterText)
{
    switch (ListSource()) {
    case Source::Entities: FMLSymbolManager->AsciiCharList().SetFilter(FilterText); return;
    case Source::Values: FMLSymbolManager->Parser()->FCurrentAttribute->SetFilter(FilterText); return;
    default:
        if (const IPtr<IOTAMLTag> below = ElementBelow()) below->SetFilter(FilterText);
    }
}

QString TMLKibitzManager::GetFilter()
{
    switch (ListSource()) {
    case Source::Entities: return FMLSymbolManager->AsciiCharList().GetFilter();
    case Source::Values: return FMLSymbolManager->Parser()->FCurrentAttribute->GetFilter();
    default: {
        const IPtr<IOTAMLTag> below = ElementBelow();
        return below ? below->GetFilter() : QString();
    }
    }
}

// Returns true for a match in values, attributes or elements and puts its position in Index.
// Without a match Index is -1, except that an empty attribute or element list gives 0.
bool TMLKibitzManager::FindSymIndex(const QString& Ident, int& Index)
{
    Index = -1;
    const Source s = ListSource();
    if (s == Source::Entities) {
        // An entity is selected but never counts as an exact match.
        Index = FMLSymbolManager->AsciiCharList().FindIndex(Ident);
        return false;
    }
    int position = -1;
    if (s == Source::Values) position = FMLSymbolManager->Parser()->FCurrentAttribute->FindSymbol(Ident);
    else if (const IPtr<IOTAMLTag> below = ElementBelow()) position = below->FindSymbol(Ident);
    if (position == -1) {
        if (GetCount() == 0 && s != Source::Values) Index = 0;
        return false;
    }
    Index = position;
    return true;
}

// Drops the exact-match result, so an entity's position is returned here although FindSymIndex
// answers false for it.
int TMLKibitzManager::FindIdent(const QString& AnIdent)
{
    int index = -1;
    FindSymIndex(AnIdent, index);
    return index;
}

// The provider is its own symbol list, so the list has no state apart from the parser and the
// fields here.
void TMLKibitzManager::GetSymbolList(IPtr<IOTAHintwiseSymbolList>& SymbolList)
{
    SymbolList = IPtr<IOTAHintwiseSymbolList>(static_cast<IOTAHintwiseSymbolList*>(this));
}

QString TMLKibitzManager::GetLongestItem() { return FShowEntities ? QStringLiteral("  ") : sMLAttributeValue; }

bool TMLKibitzManager::GotoDefinition(QString& AFileName, int& ALineNum, int Index)
{
    if (Index < 0) return false;
    AFileName = FMLSymbolManager->FileName();
    ALineNum = FMLSymbolManager->GetLineNumber(Index);
    return true;
}

// ---- when the list opens ------------------------------------------------------------------------

void TMLKibitzManager::GetHintwiseType(QChar AChar, int AElement, int& HintwiseType, int& InvokeType)
{
    // Cleared first, so that a trigger from an earlier call cannot affect the next completion when
    // this one is refused.
    FKibitzChar = QChar();
    if (AElement == kx::heComment || AElement == kx::heString) {
        HintwiseType = 0;
        return;
    }
    InvokeType = 1;
    if (AChar.isNull()) {
        HintwiseType = 1;
    } else if (QStringLiteral("&<=>").contains(AChar) && AElement != kx::heServerCode) {
        FKibitzChar = AChar;
        HintwiseType = 1;
        InvokeType = 2;
    } else {
        HintwiseType = 0;
    }
}

// Completion counts as switched on unless the setting exists and reads "False" in any letter case.
// InvokeCodeCompletion calls this on each run, so a change takes effect without a restart.
void TMLKibitzManager::ReadSettings()
{
    const auto v = kx::SettingsStore::instance().value(rkBaseRegKey + QStringLiteral("\\Hintwise"),
                                                       QStringLiteral("Auto Code Completions"));
    FAutoComplete = !(v && v->text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0);
}

// Parses up to the caret, chooses the context, makes the automatic insertions and returns in Str
// the text to filter by. The result says whether a list should open; text may have been inserted
// even when it is false.
bool TMLKibitzManager::InvokeCodeCompletion(int HowInvoked, QString& Str)
{
    FCodeContext = kcMarkup;
    ReadSettings();
    FShowEntities = false;
    const IPtr<IOTAEditView> view = topView();
    if (!view) return false;
    TMLParser* p = FMLSymbolManager->Parser();
    // A user control has no body tag of its own, so unless a starting tag was set, parsing begins
    // as if inside body.
    if (!FStartingInvocationTag && GetIsASPUserControl()) FStartingInvocationTag = LookupTag(QStringLiteral("body"));
    // After '&' the state of the previous parse is kept, as the entity list does not depend on the
    // tag.
    if (FKibitzChar != u'&')
        p->Parse(view->GetCursorPos(), IPtr<IMLBufferProducer>(new TMLBufferProducer(view, 0)), FStartingInvocationTag);
    // Forgets the closing key of the previous list, since OnEditorKey closes the viewer whenever
    // this is set.
    FCloseWithLiteral = QChar();
    if (FMLSymbolManager->GetSchemaFile().isEmpty()) return false;
    if (FKibitzChar == u'<' && p->FInTag && (!p->FCurrentTag || !Supports<IOTAMLNamedTag>(p->FCurrentTag)))
        return false;

    // A starting tag serves one invocation; later ones must set it again.
    FStartingInvocationTag = nullptr;
    QString text = kx::hintwiseRip(view, tokenSet(), kx::rfBackward);
    // Taken before any insertion below, so it holds the word as the user typed it.
    FOrgFilter = text;
    if (p->GetInAttribute()) FCodeContext = kcInAttribute;
    else if (p->FInTag || p->FInTagName) FCodeContext = kcInTag;

    bool result = false;
    if (!(p->FInScript || p->FInStyle || p->GetInDocType())) {
        result = true;
        // Now '&' belongs to the word too, so an explicit request behind "&nb" is recognised as an
        // entity.
        text = kx::hintwiseRip(view, withChars(tokenSet(), "&"), kx::rfBackward);
        if (FKibitzChar == u'&' || (HowInvoked == 1 && text.contains(QLatin1Char('&')))) {
            // Inside a tag the request succeeds with the text as it is, and FShowEntities stays
            // false, so the attribute or element list is used.
            if (p->FInTag || p->FInTagName) {
                Str = text;
                return true;
            }
            FShowEntities = true;
        } else if (p->GetInAttribute()) {
            if (p->FCurrentAttribute->GetCount() > 0 && FAutoComplete && FQuoteAttributeValues)
                QuoteAfterEquals(view, text);
        } else {
            FCodeContext = kcInTag;
            // Outside an attribute value there is nothing to list after '='.
            if (FKibitzChar == u'=') {
                result = false;
            } else if (FAutoComplete && !p->FInTag && !p->FInTagName) {
                // Reads back over '>' alone, so the filter text becomes the brackets before the
                // caret rather than a word.
                text = kx::hintwiseRip(view, withChars({}, ">"), kx::rfBackward);
                if (p->FAutoCloseTagStack) CloseEmptyElements(view);
                InsertEndTag(view);
            }
        }
    }
    const IPtr<IOTAMLTag> current = GetCurrentTag();
    if (current && current != FMLSymbolManager->GetHiddenRootNode() && !Supports<IOTAMLNamedTag>(current)) {
        // OnEditorKey later reads this flag to decide whether a quote accepts the selected
        // attribute.
        current->SetShowAttributes(p->FInTag && !p->FInTagName);
        if (result) current->SetFilter(text);
    }
    // A typed '>' is there for the insertions above. It must be tested after them, as it
    // suppresses just the list.
    if (FKibitzChar == u'>') result = false;
    Str = text;
    return result;
}

// Inserts a pair of quotes after an '=' that has none and puts the caret between them. Text is
// replaced by what stands before the attribute position, whether or not quotes are inserted.
bool TMLKibitzManager::QuoteAfterEquals(const IPtr<IOTAEditView>& View, QString& Text)
{
    View->SetCursorPos(FMLSymbolManager->Parser()->FCurrentAttributePos);
    Text = kx::hintwiseRip(View, {}, kx::rfBackward | kx::rfLetters | kx::rfDigits | kx::rfPunctuation | kx::rfBlanks);
    const qsizetype quote = std::max(Text.lastIndexOf(QLatin1Char('"')), Text.lastIndexOf(QLatin1Char('\'')));
    const qsizetype equals = Text.lastIndexOf(QLatin1Char('='));
    // A quote behind the last '=' means the value is already quoted. In a="b" href= the last quote
    // is at 4 and the last '=' at 10, so quotes are inserted; in href="a they are at 5 and 4, so
    // nothing happens.
    if (equals < 0 || quote > equals) return false;
    kx::hintwiseInsert(View, QStringLiteral("\"\""), false);
    kx::setCaretOffset(View, kx::caretOffset(View) - 1);
    return true;
}

// While the flag is set, OnEditorKey ignores tabs and blanks, so inserted white space does not
// accept an entry or close the list. The flag is cleared on an exception as well, or those keys
// would stay dead.
void TMLKibitzManager::InsertWhileCompleting(const IPtr<IOTAEditView>& View, const QString& Text)
{
    FCompletingWithWhiteSpace = true;
    try {
        kx::hintwiseInsert(View, Text, false);
    } catch (...) {
        FCompletingWithWhiteSpace = false;
        throw;
    }
    FCompletingWithWhiteSpace = false;
}

// Writes "/" before the '>' of each tag on the parser's stack, with a blank in front where none
// stands, so <br> becomes <br />. The stored columns are not adjusted for earlier insertions, so
// tags on one line must be stacked with the rightmost first.
void TMLKibitzManager::CloseEmptyElements(const IPtr<IOTAEditView>& View)
{
    TMLParser* p = FMLSymbolManager->Parser();
    const auto v140 = Supports<IOTAEditView140>(View);
    const TOTAEditPos saved = View->GetCursorPos();
    int count = 0;
    // Evaluated before the edits, while the caret is still where the user left it.
    const bool restart =
        FKibitzChar == u'>' || kx::hintwiseRip(View, withChars({}, ">"), kx::rfBackward).startsWith(QLatin1Char('>'));
    // Runs after success and failure alike. It empties the stack, so the same tags are not closed
    // twice, and shifts the caret by what was inserted on its line: from column 20, one <br>
    // turned into <br /> gives column 22.
    const auto finish = [&] {
        p->ClearAutoCloseTagPosStack();
        View->SetCursorPos({saved.Col + count, saved.Line});
        if (restart) kx::editorAction(View, kx::ecCodeCompletion);
    };
    try {
        // Without the IOTAEditView140 interface positions cannot be converted; the loop is skipped
        // and finish still clears the stack.
        for (TEdPosEntry* e = p->FAutoCloseTagStack; e && v140; e = e->Next) {
            // The entry holds the 1-based column of the tag's ">".
            TOTACharPos c{std::max(0, e->EdPos.Col - 1), e->EdPos.Line};
            TOTAEditPos at;
            v140->ConvertPos(false, at, c);
            View->SetCursorPos(at);
            const QString before = kx::hintwiseRip(
                View, {}, kx::rfBackward | kx::rfLetters | kx::rfDigits | kx::rfPunctuation | kx::rfBlanks);
            const QChar last = before.isEmpty() ? QChar() : before.back();
            if (last != u'\t' && last != u' ') {
                InsertWhileCompleting(View, QStringLiteral(" "));
                if (e->EdPos.Line == saved.Line) ++count;
            }
            kx::hintwiseInsert(View, QStringLiteral("/"), false);
            if (e->EdPos.Line == saved.Line) ++count;
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// After a typed '>', writes the end tag behind the caret, provided the symbol manager lists it
// among the closed tags.
void TMLKibitzManager::InsertEndTag(const IPtr<IOTAEditView>& View)
{
    const IPtr<IOTAMLTag> current = GetCurrentTag();
    if (FKibitzChar != u'>' || !current || current == FMLSymbolManager->GetHiddenRootNode()) return;
    // A tag is skipped when it needs no closing tag and is also empty; either condition alone is
    // not enough.
    if (!current->GetRequiresClosingTag() && current->GetEmpty()) return;
    const QString text = QStringLiteral("</") + current->GetName() + QLatin1Char('>');
    auto& closed = FMLSymbolManager->ClosedTags();
    for (int i = int(closed.size()) - 1; i >= 0; --i) {
        // The listed names are complete end tags, so the text is built with its brackets before
        // comparing. The search runs from the end and takes the last match.
        if (closed[i]->GetName().compare(text, Qt::CaseInsensitive) != 0) continue;
        kx::hintwiseInsert(View, text, false);
        // The caret goes back in front of the inserted text, 6 characters for "</div>", so typing
        // continues inside the element.
        kx::setCaretOffset(View, kx::caretOffset(View) - text.size());
        // Removing the entry keeps the same end tag from being inserted again. The return must
        // follow, as the list has changed under the loop.
        FMLSymbolManager->DeleteClosedTag(i);
        return;
    }
}

// ---- keys, drawing, files -----------------------------------------------------------------------

void TMLKibitzManager::OnEditorKey(QChar Key, bool& CloseViewer, bool& Accept)
{
    const char16_t k = Key.unicode();
    // Both results keep the values the caller passed in.
    if (FCompletingWithWhiteSpace && (k == u'\t' || k == u' ')) return;
    Accept = QStringView(u"\t &;=>\r").contains(Key);
    if (QStringView(u"\t !%&<=>").contains(Key)) {
        FCloseWithLiteral = Key;
    } else {
        const IPtr<IOTAMLTag> current = GetCurrentTag();
        if (!current || !current->GetShowAttributes()) {
            // While attributes are listed, a quote accepts the selected one and is recorded as the
            // closing literal; in other lists it is an ordinary key.
            FCloseWithLiteral = QChar();
        } else if (k == u'"' || k == u'\'') {
            FCloseWithLiteral = Key;
            Accept = true;
        }
    }
    // Code 27 is Escape, which closes the list without accepting.
    CloseViewer = Accept || k == 27 || !FCloseWithLiteral.isNull();
}

// Draws entity lines itself, the character followed by its name, and leaves other lists to the
// default drawing. Rect is both input and output, so the caller can also measure a line by passing
// DoDraw as false.
void TMLKibitzManager::DrawLine(int Index, QPainter* Canvas, QRect& Rect, bool DrawingHintText, bool DoDraw,
                                bool& DefaultDraw)
{
    if (!FShowEntities) {
        DefaultDraw = true;
        return;
    }
    DefaultDraw = false;
    if (!Canvas) return;
    TAsciiCharList& list = FMLSymbolManager->AsciiCharList();
    // Measures or draws one bold text, then widens Rect by its width and moves the left edge to
    // its end, where the next piece begins.
    const auto piece = [&](const QString& Text) {
        QFont bold = Canvas->font();
        bold.setBold(true);
        Canvas->setFont(bold);
        const QRect r = QFontMetrics(bold).boundingRect(Rect, Qt::TextSingleLine, Text);
        if (DoDraw) Canvas->drawText(Rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
        Rect.setRight(Rect.right() + r.width() + 1);
        Rect.setLeft(r.right());
        Rect.setBottom(r.bottom());
        bold.setBold(false);
        Canvas->setFont(bold);
    };
    if (!DrawingHintText) {
        // An entry with code 0 has no character to show, so just its name is drawn.
        if (const int code = list.GetAsciiVal(Index); code != 0) {
            const QFont font = Canvas->font();
            const QPen pen = Canvas->pen();
            QFont entityFont(list.FontName());
            // A font sized in pixels reports a point size of -1, in which case 9 is used.
            entityFont.setPointSize(font.pointSize() > 0 ? font.pointSize() : 9);
            Canvas->setFont(entityFont);
            Canvas->setPen(QColor(0, 0, 0xFF));
            piece(QString(QChar(char32_t(code))));
            Canvas->setFont(font);
            Canvas->setPen(pen);
        }
        // A fixed start lines the names up in a column, however wide the character before them is.
        Rect.setLeft(30);
    }
    if (list.GetCount() > 0) {
        // The caller's pen colour is the sign that the line is selected. That colour is kept, as
        // window text colour could be unreadable on the highlight.
        const bool selected = Canvas->pen().color() == QGuiApplication::palette().color(QPalette::HighlightedText);
        if (!selected && !DrawingHintText) Canvas->setPen(QGuiApplication::palette().color(QPalette::WindowText));
        piece(list.GetItem(Index));
    }
}

// Accepts a file by its built-in suffix, by a schema mapped to it, or by the configured
// extensions. A name without a suffix can pass through the mapping alone.
bool TMLKibitzManager::HandlesFile(const QString& AFileName)
{
    const QString suffix = QFileInfo(AFileName).suffix();
    static const QStringList markup{QStringLiteral("HTM"),  QStringLiteral("HTML"),   QStringLiteral("ASPX"),
                                    QStringLiteral("ASCX"), QStringLiteral("MASTER"), QStringLiteral("RESX"),
                                    QStringLiteral("XSL"),  QStringLiteral("XSLT"),   QStringLiteral("WML")};
    if (!suffix.isEmpty() && markup.contains(suffix.toUpper())) return true;
    if (GetFileToSchemaMapperService()->HasSchemaForFile(AFileName)) return true;
    const auto v = kx::SettingsStore::instance().value(rkBaseRegKey + QStringLiteral("\\Internet\\File Options\\HTML"),
                                                       QStringLiteral("Extensions"));
    if (!v || suffix.isEmpty()) return false;
    // The setting separates extensions with ';' and allows blanks around them: "htm; inc" accepts
    // page.INC. Entries are compared with the bare suffix, so they must be written without a dot.
    for (const QString& item : v->text.split(QLatin1Char(';')))
        if (item.trimmed().compare(suffix, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---- own operations -----------------------------------------------------------------------------

bool TMLKibitzManager::GetIsASPEnabled() { return FMLSymbolManager->GetIsASPEnabled(); }
void TMLKibitzManager::SetIsASPEnabled(bool Value) { FMLSymbolManager->SetIsASPEnabled(Value); }

bool TMLKibitzManager::GetIsASPUserControl()
{
    return QFileInfo(FMLSymbolManager->FileName()).suffix().toUpper() == QLatin1String("ASCX");
}

IPtr<IOTAMLTag> TMLKibitzManager::LookupTag(const QString& Name) { return FMLSymbolManager->GetTagFromHashList(Name); }
TTagCase TMLKibitzManager::GetTagCase() { return FMLSymbolManager->GetTagCase(); }
void TMLKibitzManager::SetTagCase(TTagCase Value) { FMLSymbolManager->SetTagCase(Value); }
int TMLKibitzManager::GetHiddenAttrCount() { return FMLSymbolManager->GetHiddenAttrCount(); }
IPtr<IOTAMLTagAttribute> TMLKibitzManager::GetHiddenAttrs(int Index) { return FMLSymbolManager->GetHiddenAttrs(Index); }
int TMLKibitzManager::GetCurrentTagAttrCount() { return FMLSymbolManager->Parser()->GetCurrentTagAttrCount(); }
QString TMLKibitzManager::GetCurrentTagAttrValue(int Index)
{
    return FMLSymbolManager->Parser()->GetCurrentTagAttrValue(Index);
}
QString TMLKibitzManager::GetCurrentTagAttrName(int Index)
{
    return FMLSymbolManager->Parser()->GetCurrentTagAttrName(Index);
}
QString TMLKibitzManager::GetCurrentTagAttrValueByName(const QString& Name)
{
    return FMLSymbolManager->Parser()->GetCurrentTagAttrValueByName(Name);
}

// Replaces the parser state on which the list methods rely, so indexes obtained before this call
// may no longer fit.
void TMLKibitzManager::Reparse(const TOTAEditPos& StartEditPos, const IPtr<IMLBufferProducer>& Producer,
                               const IPtr<IOTAMLTag>& StartingTag)
{
    FMLSymbolManager->Parser()->Parse(StartEditPos, Producer, StartingTag);
}

// ---- the process-wide instances and the unit ----------------------------------------------------

namespace {
// Returns a reference to the static pointer so that finalization can reset it as well as read it.
TMLSymbolManager*& sharedManager()
{
    static TMLSymbolManager* m = nullptr;
    return m;
}
IPtr<IOTAMLHintwiseManager>& sharedProvider()
{
    static IPtr<IOTAMLHintwiseManager> p; // released by the unit's finalization
    return p;
}
} // namespace

// Creates the manager on first use and keeps ownership; callers must not delete the pointer or use
// it after finalization.
TMLSymbolManager* SharedMLSymbolManager()
{
    if (!sharedManager()) {
        sharedManager() = new TMLSymbolManager;
        sharedManager()->SetTagCase(tcLowerCase);
    }
    return sharedManager();
}

// The provider keeps a plain pointer to the shared manager, so it must not be used once
// finalization has deleted that manager.
IPtr<IOTAMLHintwiseManager> MarkupLanguageManager()
{
    if (!sharedProvider())
        sharedProvider() = IPtr<IOTAMLHintwiseManager>(
            static_cast<IOTAMLHintwiseManager*>(new TMLKibitzManager(SharedMLSymbolManager())));
    return sharedProvider();
}

namespace HTMLCodCmplt {

void finalization()
{
    // The provider is released before the manager it points to. Both variables end up null, so a
    // later request would build new instances.
    sharedProvider() = nullptr;
    delete std::exchange(sharedManager(), nullptr);
}

} // namespace HTMLCodCmplt
