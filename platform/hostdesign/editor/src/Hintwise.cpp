// The editor's completion services, popup list box, list size, hooks and
// line painter (see Hintwise.h).
#include "hostdesign/Hintwise.h"
#include "hostdesign/HintwiseLoop.h"

#include "hostdesign/EditorWidget.h"

#include <QPointer>

#include "hostcore/Settings.h"
#include "hostdesign/EditorFont.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

// ---- services ------------------------------------------------------------------------------------

int THintwiseServices::AddHintwiseManager(const IPtr<IOTAHintwiseManager>& Manager)
{
    managers_.append(Manager);
    // The index is the manager's position in the list, which holds only because removal leaves the
    // slot in place.
    return int(managers_.size()) - 1;
}

void THintwiseServices::RemoveHintwiseManager(int Index)
{
    // The slot is emptied, not erased, so other indices stay valid: after removing 1 of 0, 1, 2,
    // the last manager is still 2. Code that walks the list must skip null entries.
    if (Index >= 0 && Index < managers_.size()) managers_[Index] = nullptr;
}

namespace kx {

THintwiseServices* hintwiseServices()
{
    static auto* s = [] {
        auto* services = new THintwiseServices;
        services->_AddRef(); // the host's, for the process
        return services;
    }();
    return s;
}

namespace {
const QString kHintwiseKey = rkBaseRegKey + QStringLiteral("\\Hintwise");
int storedInt(const QString& name, int fallback)
{
    // A missing value and one stored with another type both give the fallback.
    const auto v = SettingsStore::instance().value(kHintwiseKey, name);
    return v && v->type == rdInteger ? v->integer : fallback;
}
} // namespace

QSize completionListSize()
{
    return {storedInt(QStringLiteral("ListWidth"), 400), storedInt(QStringLiteral("ListHeight"), 200)};
}

void setCompletionListSize(const QSize& Size)
{
    SettingsUpdate update;
    // Each side is raised to at least 100 before it is stored: 60 by 300 is saved as 100 by 300.
    // completionListSize does not clamp, so the limit holds only for sizes written here.
    SettingsStore::instance().setValue(kHintwiseKey, QStringLiteral("ListWidth"),
                                       SettingsValue::integerValue(std::max(100, Size.width())));
    SettingsStore::instance().setValue(kHintwiseKey, QStringLiteral("ListHeight"),
                                       SettingsValue::integerValue(std::max(100, Size.height())));
}

bool completionListUsesEditorFont() { return storedInt(QStringLiteral("UseEditorFont"), 0) != 0; }

int editorFontLineHeight() { return QFontMetrics(EditorFont().ToQFont()).height(); }

std::function<void(QObject*)>& InvokeCodeTemplate()
{
    // Empty until someone assigns through the returned reference. TEditControl::InvokeCodeTemplate
    // tests it before calling, and uses it only when the control has no handler of its own.
    static std::function<void(QObject*)> hook;
    return hook;
}

std::function<bool()>& CodeTemplateBoxActive()
{
    static std::function<bool()> hook;
    return hook;
}

void DrawHintwiseLine(const QRect& Rect, QPainter* Canvas, bool, bool DoDraw, const QString& ClassText,
                      const QString& NameText, const QString& TypeText, int ClassWidth)
{
    if (!Canvas || !DoDraw) return;
    const QFontMetrics m = Canvas->fontMetrics();
    // A positive ClassWidth lines the names up in a column: with a left edge of 10 and a width of
    // 80 the name starts at 90. Otherwise the name follows the class text and one space.
    const int classWidth = ClassWidth > 0 ? ClassWidth : m.horizontalAdvance(ClassText + QLatin1Char(' '));
    QRect r = Rect;
    Canvas->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, ClassText);
    r.setLeft(r.left() + classWidth);
    QFont bold = Canvas->font();
    bold.setBold(true);
    Canvas->save();
    Canvas->setFont(bold);
    Canvas->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, NameText);
    // Measured with the bold font the name was drawn in; the canvas metrics taken above are for
    // the normal font and would put the type text in the wrong place.
    r.setLeft(r.left() + QFontMetrics(bold).horizontalAdvance(NameText));
    // Brings back the normal font, so that the type text is not drawn bold.
    Canvas->restore();
    Canvas->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, TypeText);
}

} // namespace kx

// ---- the popup list box --------------------------------------------------------------------------

namespace {
// Each box adds itself in its constructor and does not take itself out. The QPointer turns null
// when the box is destroyed, and popupListBoxes drops such entries before it copies the list.
QList<QPointer<TIDEPopupListBox>>& boxes()
{
    static auto* l = new QList<QPointer<TIDEPopupListBox>>;
    return *l;
}
} // namespace

namespace kx {
QList<TIDEPopupListBox*> popupListBoxes()
{
    boxes().removeAll(nullptr);
    QList<TIDEPopupListBox*> out;
    for (const auto& b : boxes()) out << b.data();
    return out;
}
} // namespace kx

TIDEPopupListBox::TIDEPopupListBox(QWidget* Owner) : QListWidget(Owner)
{
    boxes().append(QPointer<TIDEPopupListBox>(this));
    // A frameless tool tip window that takes no focus, so the keyboard stays with the editor and
    // keys reach the box through EditorKey.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::NoFocus);
}

void TIDEPopupListBox::SetItemCount(int Count)
{
    Count = std::max(0, Count);
    // The rows are rebuilt from the virtual text getters, which return empty strings in this
    // class; a descendant supplies the texts. Class text "var" with type "Count" becomes "var
    // Count", and an empty type adds no trailing blanks.
    clear();
    for (int r = 0; r < Count; ++r) {
        const QString type = GetItemTypeText(r);
        addItem(type.isEmpty() ? GetItemClassText(r) : GetItemClassText(r) + QStringLiteral("  ") + type);
    }
}

bool TIDEPopupListBox::ShowList(const QString& Seed)
{
    typedText_ = Seed;
    closedByAccept_ = false;
    // SetPosition does nothing in this class; a descendant overrides it to move the selection to
    // the seed. The result tells whether there are rows, and the window itself is not shown here.
    SetPosition(typedText_);
    return count() > 0;
}

void TIDEPopupListBox::CloseUp(bool Accepted)
{
    // Both flags are set before OnAccept runs. That callback fires for a cancel too, so
    // closedByAccept_ is what tells the two apart.
    closedByAccept_ = Accepted;
    // From here on EditorKey ignores keys until the box is hooked again.
    EditorHooked = false;
    hide();
    if (OnAccept) OnAccept();
}

int TIDEPopupListBox::GetItemClassWidth(int) { return 0; }
QString TIDEPopupListBox::GetItemClassText(int) { return {}; }
QString TIDEPopupListBox::GetItemTypeText(int) { return {}; }

bool TIDEPopupListBox::DoEditorKey(QChar Key, bool& Handled, bool& Accept)
{
    // Assumed handled until a key falls through the switch. Return only sets Accept and leaves the
    // closing to EditorKey, while Escape closes the box right here.
    Handled = true;
    switch (Key.unicode()) {
    case 13: Accept = true; return true;
    case 27: CloseUp(false); return true;
    case 8:
        // With nothing typed the text stays empty, but Backspace still counts as handled.
        if (!typedText_.isEmpty()) typedText_.chop(1);
        SetPosition(typedText_);
        return true;
    default:
        // A space and the remaining control characters are not taken; they leave the switch and
        // are reported as unhandled.
        if (Key.unicode() > 32) {
            typedText_ += Key;
            SetPosition(typedText_);
            return true;
        }
    }
    Handled = false;
    return false;
}

bool TIDEPopupListBox::DefaultViewerDrawLine(int Row, QPainter* Canvas, const QRect& Rect, bool, bool)
{
    // The class text goes in as the name, so it is drawn bold, and the class column is left empty.
    kx::DrawHintwiseLine(Rect, Canvas, false, true, QString(), GetItemClassText(Row), GetItemTypeText(Row));
    return true;
}

void TIDEPopupListBox::SetPosition(const QString&) {}

THintwiseCharSet TIDEPopupListBox::EditorTokenChars()
{
    THintwiseCharSet set;
    // Codes 33 to 255 are all token characters; only the space and the control characters below it
    // end a token.
    for (int c = 33; c < 256; ++c) set.set(size_t(c));
    return set;
}

void TIDEPopupListBox::EditorKey(QChar Key)
{
    if (!EditorHooked) return;
    bool handled = false, accept = false;
    DoEditorKey(Key, handled, accept);
    // An accept closes the box only while it is visible, so a Return sent to a hidden box does not
    // run OnAccept.
    if (accept && isVisible()) CloseUp(true);
}

// ---- the edit control and the editor token -------------------------------------------------------

namespace {
TEditBuffer* bufferOf(const IPtr<IOTAEditView>& View)
{
    // Null when the view does not expose its editor object or has none; callers must test the
    // result.
    const auto object = Supports<INTAEditViewObject>(View);
    TEditView* editor = object ? object->GetEditorObject() : nullptr;
    return editor ? editor->Buffer() : nullptr;
}
} // namespace

TEditControl::TEditControl(TComponent* Owner, const IPtr<IOTAEditView>& View) : TCustomEditControl(Owner), View(View)
{
    if (TEditBuffer* buffer = bufferOf(View)) {
        // The reference keeps the watched buffer alive until the destructor has removed the
        // handler, even if the view lets go of it first.
        FWatched = IPtr<IOTAEditBuffer>(buffer);
        FChangedCookie = buffer->Changed.Add([this](int) {
            if (OnChange) OnChange(this);
        });
    }
}

TEditControl::~TEditControl()
{
    // The handler captured this control, so it must leave the buffer's event before the control is
    // gone. The cookie names the one to remove.
    if (auto* buffer = dynamic_cast<TEditBuffer*>(FWatched.get())) buffer->Changed.Remove(FChangedCookie);
}

void TEditControl::ContextMenu(const QPoint& Screen)
{
    if (!PopupMenu) return;
    // The request is only recorded, as a point and a count; without a PopupMenu nothing changes.
    LastPopupPoint = Screen;
    ++PopupCount;
}

bool TEditControl::ReadOnly()
{
    const auto buffer = Supports<IOTAEditBuffer140>(View ? View->GetBuffer() : IPtr<IOTAEditBuffer>());
    // A control without a view, or whose buffer lacks this interface, reports itself as read-only.
    return !buffer || buffer->GetIsReadOnly();
}

void TEditControl::SetReadOnly(bool Value)
{
    if (const auto buffer = Supports<IOTAEditBuffer140>(View ? View->GetBuffer() : IPtr<IOTAEditBuffer>()))
        buffer->SetIsReadOnly(Value);
}

bool TEditControl::GetModified()
{
    const IPtr<IOTAEditBuffer> buffer = View ? View->GetBuffer() : IPtr<IOTAEditBuffer>();
    return buffer && buffer->IsModified();
}

int TEditControl::GetInsertState()
{
    // Without focus the answer is 2 whatever the typing mode; with focus it is 1 for insert and 0
    // for overwrite.
    if (!Focused()) return 2;
    return kx::editorEnvironmentOptions().InsertMode ? 1 : 0;
}

void TEditControl::InvokeCodeTemplate()
{
    // The control's own handler wins; the process-wide hook is the fallback, and with neither set
    // nothing happens.
    if (OnCodeTemplate) OnCodeTemplate(this);
    else if (kx::InvokeCodeTemplate()) kx::InvokeCodeTemplate()(this);
}

bool TEditControl::InvokeCodeCompletion(QChar Key, int Flag)
{
    // Same precedence as for templates. The control's answer is final, so a false from
    // OnCodeCompletion does not go on to the hook.
    if (OnCodeCompletion) return OnCodeCompletion(this, Key, Flag);
    return kx::InvokeCodeCompletion() ? kx::InvokeCodeCompletion()(this, Key, Flag) : false;
}

void TEditControl::DoEnter()
{
    if (OnEnter) OnEnter(this);
}

void TEditControl::DoExit()
{
    if (OnExit) OnExit(this);
}

void TEditControl::DoKeyPress(QChar& Key)
{
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TEditControl::Navigate(bool Forward)
{
    if (OnNavigate) OnNavigate(this, Forward);
}

void TEditControl::Refresh()
{
    if (OnRefresh) OnRefresh();
}

namespace kx {

TCodeCompletionHook& InvokeCodeCompletion()
{
    // The host's own answer: the completion loop on the sender's view.
    static TCodeCompletionHook hook = [](QObject* Sender, QChar Key, int) {
        // A sender that is not an edit control, or whose view has no editor object, ends in the
        // false below.
        auto* control = dynamic_cast<TCustomEditControl*>(Sender);
        const IPtr<IOTAEditView> view = control ? control->EditView() : IPtr<IOTAEditView>();
        const auto object = Supports<INTAEditViewObject>(view);
        TEditView* editor = object ? object->GetEditorObject() : nullptr;
        if (!editor) return false;
        // A null key is an explicit request for the list; any other key goes through the loop,
        // which may type it as well.
        return Key.isNull() ? hintwiseRequest(editor) : hintwiseKey(editor, Key);
    };
    return hook;
}

QList<QPair<QChar, QChar>> editorBracketPairs() { return {{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}, {u'<', u'>'}}; }

} // namespace kx

QString GetEditorToken(const IPtr<IOTAEditView>& View, int Limit, const THintwiseCharSet& Chars)
{
    const auto object = Supports<INTAEditViewObject>(View);
    TEditView* editor = object ? object->GetEditorObject() : nullptr;
    if (!editor) return {};
    int rect[4];
    TOTAEditPos start, end;
    const auto test = [&Chars](unsigned char c) { return Chars.test(c); };
    // One set serves as both character tests. The block position is received in locals and
    // dropped, as only the token text is wanted.
    return RipEditorTokenRectBlock(editor, Limit, test, test, rect, start, end, false, 1);
}
