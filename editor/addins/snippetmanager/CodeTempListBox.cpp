// The editor's template command and its popup list (see CodeTempListBox.h).
#include "snippetmanager/CodeTempListBox.h"

#include "hostdesign/EditorFont.h"
#include "hostdesign/ToolsAPI.h"
#include "rtl/Exceptions.h"
#include "snippetmanager/CodeTemp.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Looks the service up anew on each call and can return null, so the callers here test the result
// before calling through it.
IPtr<IOTACodeTemplateServices> boxServices() { return Supports<IOTACodeTemplateServices>(KestrixIDEServices()); }

// Lives from initialization to finalization; its constructor and destructor set and clear the two
// kx hooks.
std::unique_ptr<TTemplateInvoker> gInvoker;
// The box's code is the package's: it goes when the package unloads.
std::unique_ptr<TCodeTemplateBox> gBox;

const QString kTemplateClass = QStringLiteral("template");

} // namespace

// ---- the box -------------------------------------------------------------------------------------

TCodeTemplateBox::TCodeTemplateBox(QWidget* Owner) : TIDEPopupListBox(Owner)
{
    HelpContext = 5901;
    OnAccept = [this] { ViewerAccept(); };
}

THintwiseCharSet TCodeTemplateBox::EditorTokenChars()
{
    THintwiseCharSet set;
    // Codes 0 to 32 and 160, the no-break space, stay out: blanks and control characters end a
    // token, while punctuation such as '(' belongs to it.
    for (int c = 33; c <= 255; ++c)
        if (c != 160) set.set(size_t(c));
    return set;
}

// Loads the templates that match an empty text under the current editor options and resets the
// range to them. Without a service the list stays empty. The width is measured here, before any
// narrowing, so it fits every shortcut of the full list.
void TCodeTemplateBox::SeedAlphaList()
{
    const auto s = boxServices();
    TTemplateIndexArray list;
    if (s) s->MatchTemplates(QString(), CodeTemp::GetCurrentEditorOpts(), list);
    FRange.Reset(list, s);
    FItemWidth = 0;
    const QFontMetrics m = fontMetrics();
    for (int i = 0; i < FRange.FAlphaList.size(); ++i)
        FItemWidth = qMax(FItemWidth, m.horizontalAdvance(FRange.ShortcutAt(i) + QLatin1Char(' ')));
}

void TCodeTemplateBox::SetFilter(const QString& Text)
{
    // UpdateAlphaList leaves the typed text in FFilter, so this compares with that and not with
    // the last text passed in. With nothing typed, a second SetFilter("fo") narrows again.
    if (Text == FFilter) return;
    FFilter = Text;
    UpdateAlphaList();
}

void TCodeTemplateBox::UpdateAlphaList()
{
    // Narrow needs the old FFilter, so the typed text may replace it only afterwards.
    FRange.Narrow(TypedText(), FFilter);
    FFilter = TypedText();
}

int TCodeTemplateBox::FindItem(const QString& Text, int Low, int High) const
{
    if (FRange.FAlphaList.isEmpty()) return 0;
    return FRange.LowerBound(Text.toUpper(), Low, High);
}

// Returns an index into FAlphaList, not a row, or -1 when the user has to choose. A single
// remaining entry is taken whatever the text. Otherwise the shortcut must be equal, case included,
// and unique: with "for", "fora" and "forb" at 4 to 6, "for" gives 4, but a second "for" gives -1.
int TCodeTemplateBox::ExactMatch(const QString& Text) const
{
    if (ListCount() == 1) return FRange.FStartIndex;
    if (ListCount() == 0 || Text.isEmpty()) return -1;
    int found = -1;
    for (int i = FRange.FStartIndex; i <= FRange.FEndIndex; ++i) {
        if (FRange.ShortcutAt(i) != Text) continue;
        if (found >= 0) return -1;
        found = i;
    }
    return found;
}

IPtr<IOTACodeTemplate> TCodeTemplateBox::GetCodeObjects(int Row) const { return FRange.TemplateAt(Row); }

QString TCodeTemplateBox::GetItemClassText(int Row)
{
    const IPtr<IOTACodeTemplate> t = GetCodeObjects(Row);
    return t ? t->GetShortcut() : QString();
}

QString TCodeTemplateBox::GetItemTypeText(int Row)
{
    const IPtr<IOTACodeTemplate> t = GetCodeObjects(Row);
    return t ? t->GetDescription() : QString();
}

bool TCodeTemplateBox::DoEditorKey(QChar Key, bool& Handled, bool& Accept)
{
    const bool result = TIDEPopupListBox::DoEditorKey(Key, Handled, Accept);
    // Tab and blank accept the entry even if the base class left Accept false; its result and
    // Handled pass through unchanged.
    if (Key.unicode() == 9 || Key.unicode() == ' ') Accept = true;
    return result;
}

bool TCodeTemplateBox::DefaultViewerDrawLine(int Row, QPainter* Canvas, const QRect& Rect, bool, bool)
{
    if (!Canvas) return true;
    if (kx::completionListUsesEditorFont()) Canvas->setFont(EditorFont().ToQFont());
    kx::DrawHintwiseLine(Rect, Canvas, false, true, kTemplateClass, GetItemClassText(Row),
                         QStringLiteral("  ") + GetItemTypeText(Row),
                         Canvas->fontMetrics().horizontalAdvance(kTemplateClass + QLatin1Char(' ')));
    return true;
}

void TCodeTemplateBox::SetPosition(const QString& Text)
{
    UpdateAlphaList();
    const int count = ListCount(); // no item limit on this platform
    SetItemCount(count);
    // FindItem gives a list index; less the start of the range it is a row, so index 6 in a range
    // from 4 is row 2. A row outside the list selects row 0 but leaves MatchedPosition at -1.
    const int position = FindItem(Text, FRange.FStartIndex, FRange.FEndIndex) - FRange.FStartIndex;
    if (count > 0) SetItemIndex(position < 0 || position >= count ? 0 : position);
    const int matched = Text.isEmpty() || position < 0 || position >= count ? -1 : position;
    if (matched != MatchedPosition) {
        MatchedPosition = matched;
        viewport()->update();
    }
}

bool TCodeTemplateBox::ShowList(const QString& Seed)
{
    // The empty seed is tried only if the list can't be shown for the given one. If both fail, the
    // editor is let go again.
    if (!TIDEPopupListBox::ShowList(Seed) && !TIDEPopupListBox::ShowList(QString())) {
        EditorHooked = false;
        Editor = nullptr;
        return false;
    }
    EditorHooked = true;
    resize(kx::completionListSize());
    show();
    return true;
}

void TCodeTemplateBox::CloseUp(bool Accepted)
{
    // The size is kept for the next ShowList, with at least 100 each way: 80 by 240 is stored as
    // 100 by 240.
    kx::setCompletionListSize(QSize(qMax(100, width()), qMax(100, height())));
    TIDEPopupListBox::CloseUp(Accepted);
}

void TCodeTemplateBox::ViewerAccept()
{
    // Editor is cleared before the insertion, so the view is held in a local. The release also
    // happens when the box closes without an accepted row.
    const IPtr<IOTAEditView> view = Editor;
    EditorHooked = false;
    Editor = nullptr;
    const int row = ItemIndex();
    if (!ClosedByAccept() || row < 0 || row >= ListCount()) return;
    if (const auto s = boxServices())
        s->InsertCode(FRange.FAlphaList[FRange.FStartIndex + row], view, !TypedText().isEmpty(), nullptr);
}

// ---- the invoker ---------------------------------------------------------------------------------

TTemplateInvoker::TTemplateInvoker()
{
    kx::InvokeCodeTemplate() = [this](QObject* sender) { TemplateInvoke(sender); };
    // The box exists only after the first invocation, hence the test of gBox before its
    // visibility.
    kx::CodeTemplateBoxActive() = [] { return gBox && gBox->isVisible(); };
}

TTemplateInvoker::~TTemplateInvoker()
{
    kx::InvokeCodeTemplate() = nullptr;
    kx::CodeTemplateBoxActive() = nullptr;
}

void TTemplateInvoker::TemplateInvoke(QObject* Sender)
{
    auto* control = dynamic_cast<TEditControl*>(Sender);
    // A null sender ends here too, since the cast then gives null.
    if (!control) throw EInvalidCast();
    if (!gBox) {
        gBox = std::make_unique<TCodeTemplateBox>();
        gBox->setObjectName(QStringLiteral("CodeTemplateListBox"));
        gBox->hide();
        // Taken before the height is first overwritten below, so that turning the editor font off
        // brings the original height back.
        FOrgViewerItemHeight = gBox->ItemHeight;
    }
    TCodeTemplateBox* box = gBox.get();
    box->ClearTypedText();
    // Invoking the command while the box is open only clears the typed text.
    if (box->isVisible()) return;
    box->ItemHeight = kx::completionListUsesEditorFont() ? kx::editorFontLineHeight() : FOrgViewerItemHeight;
    box->Editor = control->View;
    const auto s = boxServices();
    if (s) s->ValidateTemplates();
    QString word = GetEditorToken(control->View, 255, box->EditorTokenChars());
    box->SeedAlphaList();
    box->SetFilter(word);
    // If nothing matches the word before the cursor, the word is dropped and the full list offered
    // instead.
    if (box->ListCount() == 0) {
        word.clear();
        box->SeedAlphaList();
    }
    const int entry = box->ExactMatch(word);
    if (entry >= 0) {
        // ExactMatch already returned a list index, so FStartIndex is not added as it is in
        // ViewerAccept.
        if (s) s->InsertCode(box->Range().FAlphaList[entry], control->View, true, nullptr);
        return;
    }
    box->ShowList(word);
}

namespace CodeTempListBox {

TCodeTemplateBox* CodeTemplateBox() { return gBox.get(); }

void initialization() { gInvoker = std::make_unique<TTemplateInvoker>(); }

void finalization()
{
    // The hooks go first, so no invocation can create a box again once it is destroyed.
    gInvoker.reset();
    gBox.reset();
}

} // namespace CodeTempListBox
