// The style-sheet completion provider (see CSSCodCmplt.h).
#include "markupcompletion/CSSCodCmplt.h"

#include "markupcompletion/MLParserUtils.h"

namespace {
// Offers style-sheet completion at the cursor. InvokeCodeCompletion parses the buffer and stores
// the kind of place found in FContext; that value then decides which list GetCount and
// GetSymbolText read and what Done adds to the chosen text. The lists and their filter live in the
// parser's symbol table, which the constructor fills from a schema file. CSSLanguageManager hands
// out one shared provider, held until finalization.
THintwiseCharSet nameChars()
{
    THintwiseCharSet set;
    for (int c = 0; c < 256; ++c)
        if (IsCSSNameChar(static_cast<unsigned char>(c))) set.set(size_t(c));
    return set;
}
} // namespace

TCSSKibitzManager::TCSSKibitzManager(const QString& SchemaFile)
{
    // An empty name selects css.xml in the schema folder. The sort comes after the load, since it
    // can only order what is already in the table.
    TCSSReader(FParser.SymbolTable())
        .LoadFromFile(SchemaFile.isEmpty() ? MarkupSchemaFolder() + QStringLiteral("css.xml") : SchemaFile);
    FParser.SymbolTable()->AlphaSort();
}

int TCSSKibitzManager::GetContext()
{
    // Contexts not listed, kpComment among them, answer ccNone, although GetSymbolClassText has a
    // separate text for comments.
    switch (FContext) {
    case kpExpr: return ccExpr;
    case kpProperty: return ccProperty;
    case kpRule: return ccRule;
    default: return ccNone;
    }
}

THintwiseCharSet TCSSKibitzManager::EditorTokenValidChars(bool) { return nameChars(); }

void TCSSKibitzManager::GetSymbolList(IPtr<IOTAHintwiseSymbolList>& SymbolList)
{
    SymbolList = IPtr<IOTAHintwiseSymbolList>(static_cast<IOTAHintwiseSymbolList*>(this));
}

void TCSSKibitzManager::OnEditorKey(QChar Key, bool& CloseViewer, bool& Accept)
{
    // Tab, space, semicolon and carriage return accept the selection; Escape (27) closes the
    // viewer without accepting.
    Accept = Key == u'\t' || Key == u' ' || Key == u';' || Key == u'\r';
    if (Key == u';') FCloseWithLiteral = u';';
    // Once a semicolon has been recorded, every later key closes the viewer too, until
    // InvokeCodeCompletion resets the character.
    CloseViewer = Accept || Key == QChar(27) || !FCloseWithLiteral.isNull();
}

bool TCSSKibitzManager::HandlesFile(const QString& AFileName)
{
    return kx::MatchExtensions(AFileName, kx::GetExtensionsForTypeID(GetOptionSetName()));
}

void TCSSKibitzManager::GetHintwiseType(QChar AChar, int AElement, int& HintwiseType, int& InvokeType)
{
    // For these two elements InvokeType is left as the caller set it.
    if (AElement == 1 || AElement == 5) {
        HintwiseType = 0;
        return;
    }
    InvokeType = 1;
    // A colon or semicolon gives types 1 and 2, a null character 1 and 1, and any other character,
    // such as "a", 0 and 1.
    if (AChar == u':' || AChar == u';') {
        HintwiseType = 1;
        InvokeType = 2;
    } else {
        HintwiseType = AChar.isNull() ? 1 : 0;
    }
}

bool TCSSKibitzManager::InvokeCodeCompletion(int, QString&)
{
    // Reset before the view is checked, so that a failed call leaves no context from the previous
    // one and GetCount answers 0.
    FCloseWithLiteral = QChar();
    FContext = kpNone;
    const IPtr<IOTAEditView> view = kx::hintwiseServices()->GetCurrentEditView();
    if (!view) return false;
    const auto view110 = Supports<IOTAEditView110>(view);
    // The parser takes the cursor as a byte offset; a view without IOTAEditView110 gives 0.
    const int point = view110 ? int(view110->PosToByteOffset(view->GetCursorPos())) : 0;
    FParser.SetBufferAndPoint(IPtr<IMLBufferProducer>(new TMLBufferProducer(view, 0)), point);
    FParser.Parse();
    FContext = FParser.KibitzPos();
    // True means that the buffer was parsed, not that there is something to offer: with kpNone the
    // list is empty.
    return true;
}

void TCSSKibitzManager::Done(bool Accepted, bool& DisplayParams)
{
    DisplayParams = false;
    if (!Accepted) return;
    THintwiseServices* services = kx::hintwiseServices();
    const IPtr<IOTAHintwiseViewer> viewer = services->GetCurrentViewer();
    if (!viewer || viewer->GetSelectedIndex() < 0) return;
    const IPtr<IOTAEditView> view = services->GetCurrentEditView();
    if (!view) return;
    const auto viewer110 = Supports<IOTAHintwiseViewer110>(viewer);
    QString text = viewer110 ? viewer110->GetSelectedString() : QString();
    // Some values stand for an editor, whose result replaces the selected text. If Execute answers
    // false, the method returns before anything in the buffer has changed.
    if (FContext == kpExpr)
        if (TCSSEditor* editor = FParser.SymbolTable()->LookupEditor(text.toUtf8())) {
            if (!editor->Execute()) return;
            text = QString::fromUtf8(editor->Value);
        }
    // The name characters before the cursor are removed so that the choice replaces them: with
    // "col" typed and "color" chosen as a property, three characters go and "color:" is inserted.
    const QString typed = kx::hintwiseRip(view, nameChars(), kx::rfBackward);
    if (!typed.isEmpty()) kx::hintwiseDelete(view, int(typed.size()));
    if (FContext == kpProperty || FContext == kpExpr) {
        const QChar closer = FContext == kpProperty ? u':' : u';';
        THintwiseCharSet run;
        run.set('\t');
        run.set(' ');
        run.set(size_t(closer.unicode()));
        // The closer is added only if the run of tabs, spaces and closers after the cursor has
        // none, so completing a property in front of " :" does not give a second colon.
        if (!kx::hintwiseRip(view, run, kx::rfForward).contains(closer)) text += closer;
    }
    kx::hintwiseInsert(view, text, false);
}

// ---- the list -------------------------------------------------------------------------------------

void TCSSKibitzManager::Clear() { FParser.SymbolTable()->ResetKibitz(); }

int TCSSKibitzManager::GetCount()
{
    // Only values and properties have a list; in a rule or comment the count is 0.
    switch (FContext) {
    case kpExpr: return FParser.SymbolTable()->KibitzValueCount();
    case kpProperty: return FParser.SymbolTable()->KibitzPropCount();
    default: return 0;
    }
}

int TCSSKibitzManager::FindIdent(const QString& Ident) { return FParser.SymbolTable()->FindIdent(Ident.toUtf8()); }

bool TCSSKibitzManager::FindSymIndex(const QString& Ident, int& Index)
{
    const int i = FParser.SymbolTable()->FindIdent(Ident.toUtf8());
    // Index keeps its old value when the name is not found.
    if (i == -1) return false;
    Index = i;
    return true;
}

void TCSSKibitzManager::SetFilter(const QString& FilterText) { FParser.SymbolTable()->SetFilter(FilterText.toUtf8()); }

QString TCSSKibitzManager::GetSymbolText(int Index)
{
    switch (FContext) {
    case kpExpr: return QString::fromUtf8(FParser.SymbolTable()->GetKibitzValue(Index));
    case kpProperty: return QString::fromUtf8(FParser.SymbolTable()->GetKibitzProp(Index));
    default: return {};
    }
}

QString TCSSKibitzManager::GetSymbolClassText(int)
{
    switch (FContext) {
    case kpExpr: return sCSSValue;
    case kpProperty: return sCSSProperty;
    case kpRule: return sCSSRule;
    case kpComment: return sCSSComment;
    default: return sCSSNone;
    }
}

// ---- the process-wide instance ----------------------------------------------------------------------

namespace {
IPtr<IOTAHintwiseManager>& sharedProvider()
{
    // Returned by reference, so that CSSLanguageManager can fill the holder and finalization can
    // empty it.
    static IPtr<IOTAHintwiseManager> p; // released by the unit's finalization
    return p;
}
} // namespace

IPtr<IOTAHintwiseManager> CSSLanguageManager()
{
    if (!sharedProvider())
        sharedProvider() = IPtr<IOTAHintwiseManager>(static_cast<IOTAHintwiseManager140*>(new TCSSKibitzManager));
    return sharedProvider();
}

namespace CSSCodCmplt {
// Drops the shared reference only; a later CSSLanguageManager call would make a new provider.
void finalization() { sharedProvider() = nullptr; }
} // namespace CSSCodCmplt
