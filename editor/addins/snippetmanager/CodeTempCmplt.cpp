// The code templates in the editor's completion list (see CodeTempCmplt.h).
#include "snippetmanager/CodeTempCmplt.h"

#include "TemplateXml.h"
#include "hostdesign/ToolsAPI.h"
#include "snippetmanager/CodeTemp.h"

#include <algorithm>

namespace {

// Offers code templates as a completion list, in which the manager answers the host's queries from
// a sorted range of template indexes. InvokeCodeCompletion collects the templates that fit the
// current editor options and context, and SetFilter narrows the range's window to the typed
// prefix. Rows are counted from the start of that window, so FStartIndex is added before one
// reaches FAlphaList. Done passes the chosen template to the template services for insertion.
IPtr<IOTACodeTemplateServices> templateServices() { return Supports<IOTACodeTemplateServices>(KestrixIDEServices()); }
IPtr<IOTAHintwiseServices> hintwise() { return Supports<IOTAHintwiseServices>(KestrixIDEServices()); }

// Folds ASCII letters only, so the order does not depend on the locale: 'a' (97) becomes 'A' (65),
// while an accented letter stays as it is.
QChar upperAscii(QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - 32) : c; }

int gManagerIndex = -1;
kx::RegistrationHandle gManager; // takes the completion manager out of the hint services
kx::RegistrationHandle gStartup;

} // namespace

// Sorting and searching must share this order, or the binary search misses entries. "for" against
// "FORI" is equal for three characters, then the shorter one comes first and the result is -1.
int compareShortcuts(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = upperAscii(a[i]).unicode(), y = upperAscii(b[i]).unicode();
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// ---- the range -----------------------------------------------------------------------------------

void TShortcutRange::Reset(TTemplateIndexArray list, const IPtr<IOTACodeTemplateServices>& services)
{
    // The services are stored before sorting because the comparison reads each shortcut through
    // them.
    FServices = services;
    FAlphaList = std::move(list);
    if (FAlphaList.size() > 1)
        std::sort(FAlphaList.begin(), FAlphaList.end(),
                  [this](int a, int b) { return compareShortcuts(shortcutOf(a), shortcutOf(b)) < 0; });
    ShowAll();
}

// A template that cannot be had counts as an empty shortcut, which sorts before all others.
QString TShortcutRange::shortcutOf(int index) const
{
    const IPtr<IOTACodeTemplate> t = FServices ? FServices->GetCodeObjects(index) : nullptr;
    return t ? t->GetShortcut() : QString();
}

void TShortcutRange::ShowAll()
{
    FStartIndex = 0;
    // An empty list gives the window 0 to -1, which the search and the scan both take as having no
    // entries.
    FEndIndex = int(FAlphaList.size()) - 1;
}

QString TShortcutRange::ShortcutAt(int entry) const
{
    return entry >= 0 && entry < FAlphaList.size() ? shortcutOf(FAlphaList[entry]) : QString();
}

// Binary search over low to high, both included. Without exact it returns the first entry not
// below the text, or high + 1 if all are below: for "g" in "for", "fori", "while" it tries 1, then
// 2, and returns 2. With exact it returns an equal entry, not necessarily the first of several, or
// -1.
int TShortcutRange::LowerBound(const QString& text, int low, int high, bool exact) const
{
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int c = compareShortcuts(ShortcutAt(middle), text);
        if (exact && c == 0) return middle;
        if (c < 0) low = middle + 1;
        else high = middle - 1;
    }
    return exact ? -1 : low;
}

void TShortcutRange::Narrow(const QString& filter, const QString& previous)
{
    if (filter.isEmpty()) {
        ShowAll();
        return;
    }
    // A shortened filter can match entries the window has already dropped, so the search starts
    // again from the whole list.
    if (filter.size() < previous.size()) ShowAll();
    const int end = FEndIndex;
    FStartIndex = LowerBound(filter, FStartIndex, end);
    // The upper key: the filter with its last character one code further
    // ("az" gives "a[", the character after "Z").
    QString upper = filter;
    QChar last = upper.back();
    // Comparison folds to upper case, so the step must start from 'Z'. 'z' plus one is '{', which
    // sorts after '_' and would let "a_x" into the range for "az".
    if (last == u'z') last = u'Z';
    upper.back() = QChar(char16_t(last.unicode() + 1));
    // The scan stops at the first entry not below the upper key. With no match it stops where it
    // began, and the end falls one before the start.
    int i = FStartIndex;
    while (i <= end && compareShortcuts(ShortcutAt(i), upper) < 0) ++i;
    FEndIndex = i - 1;
}

// ---- the manager ---------------------------------------------------------------------------------

IPtr<IOTACodeTemplate> TShortcutRange::TemplateAt(int row) const
{
    if (row < 0 || row >= VisibleCount() || !FServices) return {};
    return FServices->GetCodeObjects(FAlphaList[FStartIndex + row]);
}

THintwiseCharSet TCodeTemplateCompletionManager::EditorTokenValidChars(bool)
{
    const auto s = templateServices();
    THintwiseCharSet set;
    if (s) set = s->GetTemplateCharSet(FEdOpts);
    return set;
}

void TCodeTemplateCompletionManager::GetSymbolList(IPtr<IOTAHintwiseSymbolList>& SymbolList)
{
    // The manager is its own symbol list, so row queries read the same range that SetFilter
    // narrows.
    SymbolList = IPtr<IOTAHintwiseSymbolList>(static_cast<IOTAHintwiseSymbolList140*>(this));
}

// Tab, Enter and space accept and close, Escape closes only. Accept is set but never cleared here,
// so a value already true on entry also closes the viewer.
void TCodeTemplateCompletionManager::OnEditorKey(QChar Key, bool& CloseViewer, bool& Accept)
{
    const char16_t k = Key.unicode();
    if (k == 9 || k == 13 || k == ' ') Accept = true;
    CloseViewer = Accept || k == 27 || k == ' ';
}

bool TCodeTemplateCompletionManager::HandlesFile(const QString& AFileName)
{
    const auto hs = hintwise();
    const IPtr<IOTAEditView> view = hs ? hs->GetCurrentEditView() : nullptr;
    if (!view) return false;
    // No list is offered while a sync edit runs in the view.
    if (const auto v = Supports<IOTAEditView140>(view); v && v->GetBlock()->GetSyncEditing()) return false;
    const auto editors = Supports<IOTAEditorServices>(KestrixIDEServices());
    const auto s = templateServices();
    return editors && s && s->ValidTemplates(editors->GetEditOptionsIDForFile(AFileName));
}

// The result selects templates in InvokeCodeCompletion. No context object still allows a list, but
// an object of another type or an unlisted context value gives tkNone, and nothing is collected.
TOTATemplateKind TCodeTemplateCompletionManager::ContextKind()
{
    const auto hs = hintwise();
    const IPtr<IInterface> object = hs ? hs->GetCurrentContext() : nullptr;
    if (!object) return tkAnyNoMemberRef;
    const auto context = Supports<IOTAHintwiseContext>(object);
    if (!context) return tkNone;
    switch (context->GetContext()) {
    case 1: return tkAny;
    case 2: return tkMemberRef;
    default: return tkNone;
    }
}

bool TCodeTemplateCompletionManager::InvokeCodeCompletion(int, QString& Str)
{
    const auto s = templateServices();
    TTemplateIndexArray list;
    if (s) {
        // The templates must be loaded before they are counted.
        s->ValidateTemplates();
        const TOTATemplateKind k = ContextKind();
        FEdOpts = CodeTemp::GetCurrentEditorOpts();
        if (k != tkNone) {
            for (int i = 0; i < s->GetCodeObjectCount(); ++i) {
                const IPtr<IOTACodeTemplate> t = s->GetCodeObjects(i);
                if (!t || t->GetEditorOpts().compare(FEdOpts, Qt::CaseInsensitive) != 0) continue;
                const TOTATemplateKind kind = t->GetKind();
                // A tkAnyNoMemberRef template fits every context but tkMemberRef, where only
                // tkMemberRef and tkAny templates remain.
                if (kind == k || k == tkAny || kind == tkAny || (kind == tkAnyNoMemberRef && k != tkMemberRef))
                    list.append(i);
            }
        }
    }
    FRange.Reset(list, s);
    // Taken before filtering, so the result says whether the context has templates, even if none
    // begins with Str.
    const bool any = !FRange.FAlphaList.isEmpty();
    SetFilter(Str);
    return any;
}

void TCodeTemplateCompletionManager::SetFilter(const QString& FilterText)
{
    FRange.Narrow(FilterText, FFilter);
    // Stored after narrowing, which needs the previous filter to see whether the text became
    // shorter.
    FFilter = FilterText;
}

QString TCodeTemplateCompletionManager::GetSymbolText(int Index)
{
    const IPtr<IOTACodeTemplate> t = FRange.TemplateAt(Index);
    return t ? t->GetShortcut() : QString();
}

QString TCodeTemplateCompletionManager::GetSymbolTypeText(int Index)
{
    const IPtr<IOTACodeTemplate> t = FRange.TemplateAt(Index);
    return t ? t->GetDescription() : QString();
}

// Gives the row where the text would stand, which is one past the last row if all visible
// shortcuts sort below it.
int TCodeTemplateCompletionManager::FindIdent(const QString& Ident)
{
    return FRange.LowerBound(Ident, FRange.FStartIndex, FRange.FEndIndex) - FRange.FStartIndex;
}

bool TCodeTemplateCompletionManager::FindSymIndex(const QString& Ident, int& Index)
{
    const int at = FRange.LowerBound(Ident, FRange.FStartIndex, FRange.FEndIndex, true);
    Index = at < 0 ? -1 : at - FRange.FStartIndex;
    return at >= 0;
}

void TCodeTemplateCompletionManager::DrawLine(int Index, QPainter* Canvas, QRect& Rect, bool DrawingHintText,
                                              bool DoDraw, bool&)
{
    const IPtr<IOTACodeTemplate> t = FRange.TemplateAt(Index);
    if (GetCount() == 0 || !t) return;
    kx::DrawHintwiseLine(Rect, Canvas, DrawingHintText, DoDraw, QStringLiteral("  ") + t->GetDescription(),
                         QStringLiteral(" ") + t->GetShortcut(), QString());
}

QString TCodeTemplateCompletionManager::GetHelpwiseHtml()
{
    const auto hs = hintwise();
    const IPtr<IOTAHintwiseViewer> viewer = hs ? hs->GetCurrentViewer() : nullptr;
    // The selected row means something here only if the viewer is showing this manager's list.
    if (!viewer || !viewer->GetManagerIs(IPtr<IOTAHintwiseManager>(static_cast<IOTAHintwiseManager140*>(this))))
        return {};
    const IPtr<IOTACodeTemplate> t = FRange.TemplateAt(viewer->GetSelectedIndex());
    if (!t) return {};
    // All three texts are escaped because template code may hold markup. They go into one arg
    // call, which replaces in a single pass, so a "%1" inside a template stays as text.
    return QStringLiteral("<html><head><META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16\">"
                          "<link type=\"text/css\" rel=\"Stylesheet\" href=\"Helpwise.css\"><title>%1</title></head>"
                          "<body><div name=\"main\"><table background=\"HelpwiseGradient.gif\" border=\"0\" "
                          "width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr><td nowrap=\"true\"><div "
                          "class=\"maincaption\">%2</td></tr></table><p><p><pre>%3</pre></p></p></div></body></html>")
        .arg(t->GetShortcut().toHtmlEscaped(), t->GetDescription().toHtmlEscaped(), t->GetCode().toHtmlEscaped());
}

void TCodeTemplateCompletionManager::Done(bool Accepted, bool& DisplayParams)
{
    DisplayParams = false;
    if (!Accepted) return;
    const auto hs = hintwise();
    const auto s = templateServices();
    const IPtr<IOTAHintwiseViewer> viewer = hs ? hs->GetCurrentViewer() : nullptr;
    const IPtr<IOTAEditView> view = hs ? hs->GetCurrentEditView() : nullptr;
    if (!viewer || !s) return;
    const int index = viewer->GetSelectedIndex();
    // The index is checked against the window before it is used on the list. The true argument has
    // the typed shortcut removed.
    if (index >= 0 && index < GetCount())
        s->InsertCode(FRange.FAlphaList[FRange.FStartIndex + index], view, true, nullptr);
}

// ---- the unit ------------------------------------------------------------------------------------

namespace CodeTempCmplt {

int RegisteredIndex() { return gManagerIndex; }

void IDERegister()
{
    gStartup = TemplateXml::atMainFormCreation([] {
        const auto hs = hintwise();
        // A manager already registered is kept, so running this again adds no second one.
        if (!hs || gManagerIndex != -1) return;
        const int index = hs->AddHintwiseManager(
            IPtr<IOTAHintwiseManager>(static_cast<IOTAHintwiseManager140*>(new TCodeTemplateCompletionManager)));
        gManagerIndex = index;
        // The services are asked for again at release, as they may be gone by then. Setting the
        // index back to -1 allows a later registration.
        gManager = kx::RegistrationHandle([index] {
            if (const auto services = hintwise()) services->RemoveHintwiseManager(index);
            gManagerIndex = -1;
        });
    });
}

void finalization()
{
    // The start-up hook goes first, so that it cannot register a manager after the registered one
    // is removed.
    gStartup.reset();
    gManager.reset();
}

} // namespace CodeTempCmplt
