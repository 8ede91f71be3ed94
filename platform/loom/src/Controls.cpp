// The control base, forms and placeholders: bounds, caption, hint, colour
// and font applied to the control's widget, and a control's widget placed
// in its parent's.  The standard classes are in StdControls.cpp.
#include "loom/Controls.h"

#include "loom/Menus.h"
#include "loom/QtMenus.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>

namespace {
// Dynamic property on a control's widget that points back to the control; ControlOfWidget reads
// it.
constexpr const char* kControlProperty = "kxLoomControl";
} // namespace

// The sign of Height makes no difference here: -13 and 13 both give 13 pixels, and 0 keeps the
// size that Font itself yields.
QFont TControlFont::ToQFont() const
{
    QFont f = Font.ToQFont();
    if (Height < 0) f.setPixelSize(-Height);
    else if (Height > 0) f.setPixelSize(Height);
    return f;
}

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget)
{
    if (widget) widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    // Any change to the font object makes the font the control's own, so reading a font property
    // is enough to stop following the parent. SetParentFont(true) turns that back without clearing
    // font_.
    font_.OnChange = [this] {
        parentFont_ = false;
        ApplyFont();
    };
}

TControl::~TControl()
{
    // A widget that its parent widget already freed is null here.
    delete widget_.data();
}

// Looks at this one widget, not at its ancestors. A widget without the property yields a null
// QObject, and so a null control.
TControl* ControlOfWidget(const QWidget* widget)
{
    if (!widget) return nullptr;
    return dynamic_cast<TControl*>(widget->property(kControlProperty).value<QObject*>());
}

// Negative sizes are stored as 0, so width_ and height_ never hold the negative value. The bounds
// are kept even without a widget.
void TControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    if (widget_) widget_->setGeometry(left_, top_, width_, height_);
}

void TControl::SetCaption(const QString& v)
{
    caption_ = v;
    ApplyCaption();
}

void TControl::ApplyCaption() {}

void TControl::SetHint(const QString& v)
{
    hint_ = v;
    if (widget_) widget_->setToolTip(v);
}

void TControl::SetColor(TColor v)
{
    color_ = v;
    parentColor_ = false;
    ApplyColor();
}

void TControl::SetParentColor(bool v)
{
    parentColor_ = v;
    ApplyColor();
}

void TControl::ApplyColor()
{
    if (!widget_) return;
    // An empty palette sets no roles of its own, so the widget takes its colours from its parent
    // again. color_ is kept, and SetParentColor(false) brings it back.
    if (parentColor_) {
        widget_->setAutoFillBackground(false);
        widget_->setPalette(QPalette());
        return;
    }
    // Starts from the widget's current palette so that the text colours set by ApplyFont survive.
    QPalette pal = widget_->palette();
    const QColor c = ColorToScreen(color_);
    // Widgets paint their background from different roles: plain ones from Window, entry fields
    // from Base, push buttons from Button. Setting all three lets one colour serve every kind of
    // control.
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::Base, c);
    pal.setColor(QPalette::Button, c);
    widget_->setPalette(pal);
    widget_->setAutoFillBackground(true);
}

void TControl::SetParentFont(bool v)
{
    parentFont_ = v;
    ApplyFont();
}

void TControl::ApplyFont()
{
    if (!widget_) return;
    // An unset font follows the parent widget's.
    widget_->setFont(parentFont_ ? QFont() : font_.ToQFont());
    if (!parentFont_) {
        QPalette pal = widget_->palette();
        // Text has the same split between labels, entry fields and buttons, hence three roles for
        // one font colour.
        pal.setColor(QPalette::WindowText, ColorToScreen(font_.Font.Color));
        pal.setColor(QPalette::Text, ColorToScreen(font_.Font.Color));
        pal.setColor(QPalette::ButtonText, ColorToScreen(font_.Font.Color));
        widget_->setPalette(pal);
    }
}

void TControl::SetVisible(bool v)
{
    visible_ = v;
    ApplyVisible();
}

void TControl::ApplyVisible()
{
    // A control left out at design time still shows in a designed form; the
    // viewer shows what the stored form holds.
    if (widget_) widget_->setVisible(visible_);
}

void TControl::SetEnabled(bool v)
{
    enabled_ = v;
    if (widget_) widget_->setEnabled(v);
}

// The reader calls this before it reads the control's properties, so a new control is placed with
// its default bounds first and the setters move it afterwards. A parent that is not a TWinControl
// leaves the control where it was.
void TControl::SetParentComponent(TComponent* parent)
{
    auto* p = dynamic_cast<TWinControl*>(parent);
    if (!p || !widget_) return;
    parent_ = p;
    if (QWidget* client = p->ClientWidget()) {
        widget_->setParent(client);
        // Reparenting a QWidget moves it to the new parent's origin and hides it, so both the
        // bounds and the visibility have to be applied again after setParent.
        widget_->setGeometry(left_, top_, width_, height_);
        ApplyVisible();
    }
}

// Components are owned by the root however deeply they are nested, so the children of this control
// are found by filtering the root's list on Parent(). They come in the root's ownership order;
// components that are not controls are not reported.
void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    if (!root) return;
    for (TComponent* c : root->ComponentList())
        if (auto* control = dynamic_cast<TControl*>(c); control && control->Parent() == this) proc(c);
}

void TControl::Loaded()
{
    if (!widget_) return;
    widget_->setObjectName(Name());
    ApplyStrings();
    ApplyCaption();
}

// --- forms ---

// Keeps the menu bar and the client area filling the form's window when the
// user resizes it.
class TFormResizeFilter : public QObject {
public:
    // The widget is the filter's QObject parent and frees it.
    TFormResizeFilter(TCustomForm* form, QWidget* widget) : QObject(widget), form_(form) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt sends the resize event after the widget has its new size, so userResized can read it
        // from the widget. Returning false lets the widget handle the event as usual.
        if (event->type() == QEvent::Resize) form_->userResized();
        return false;
    }

private:
    TCustomForm* form_;
};

TCustomForm::TCustomForm(TComponent* owner, bool frame) : TWinControl(owner, new QWidget), frame_(frame)
{
    // The client area stays unnamed: named widgets are the form's components.
    client_ = new QWidget(widget_);
    widget_->installEventFilter(new TFormResizeFilter(this, widget_));
    // width_ and height_ of a form include the window border, so adding it here gives a client
    // area of 320 by 240. A frame has no border and its size is its client size.
    width_ = frame ? 320 : 320 + FrameWidth;
    height_ = frame ? 240 : 240 + FrameHeight;
    // A form has its own font unless it says otherwise; a frame follows its
    // parent's.
    parentFont_ = frame;
    if (!frame) visible_ = false;
    placeClient();
}

int TCustomForm::ClientWidth() const { return frame_ ? width_ : std::max(0, width_ - FrameWidth); }
int TCustomForm::ClientHeight() const { return frame_ ? height_ : std::max(0, height_ - FrameHeight); }

// The inverse of ClientWidth: the border is added back before the outer size is stored.
void TCustomForm::SetClientWidth(int v) { SetBounds(left_, top_, frame_ ? v : v + FrameWidth, height_); }
void TCustomForm::SetClientHeight(int v) { SetBounds(left_, top_, width_, frame_ ? v : v + FrameHeight); }

// Does not use TControl's version, which would give the widget the outer size; placeClient leaves
// out the border and makes room for the menu bar.
void TCustomForm::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    placeClient();
}

namespace {
// Only direct children count, so a menu bar deeper inside the form does not shift its client area.
// Without a bar the height is 0.
int menuBarHeight(QWidget* w)
{
    auto* bar = w->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    return bar ? bar->sizeHint().height() : 0;
}
} // namespace

void TCustomForm::placeClient()
{
    if (!widget_ || !client_) return;
    const int menuHeight = menuBarHeight(widget_);
    // setGeometry on a visible widget sends its resize event at once, which reaches userResized
    // through the filter. The flag keeps that from overwriting width_ and height_ while the layout
    // is half done.
    placing_ = true;
    if (frame_) widget_->setGeometry(left_, top_, width_, height_);
    else widget_->setGeometry(left_, top_, ClientWidth(), ClientHeight() + menuHeight);
    if (auto* bar = widget_->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->setGeometry(0, 0, widget_->width(), menuHeight);
    // The menu bar adds to the window's height and takes nothing from the client area: with a
    // client height of 240 and a bar of 20, the window is 260 high and the client starts at y 20.
    client_->setGeometry(0, menuHeight, ClientWidth(), ClientHeight());
    placing_ = false;
}

void TCustomForm::userResized()
{
    if (placing_ || !widget_ || !client_) return;
    // The window's new size is the new client size.
    const int menuHeight = menuBarHeight(widget_);
    const QSize s = widget_->size();
    width_ = frame_ ? s.width() : s.width() + FrameWidth;
    // Reverses placeClient's sum: a window dragged to 300 with a bar of 20 leaves a client height
    // of 280, and the border is added to that.
    height_ = frame_ ? s.height() : std::max(0, s.height() - menuHeight) + FrameHeight;
    if (auto* bar = widget_->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->setGeometry(0, 0, s.width(), menuHeight);
    client_->setGeometry(0, menuHeight, ClientWidth(), ClientHeight());
}

void TCustomForm::ApplyCaption()
{
    if (widget_ && !frame_) widget_->setWindowTitle(caption_);
}

void TCustomForm::Loaded()
{
    TWinControl::Loaded();
    // The constructor sets parentFont_ without applying it, so a form whose stream sets no font
    // gets its own font only here.
    ApplyFont();
    // The first main menu the form owns becomes its menu bar.
    for (int i = 0; i < ComponentCount() && widget_ && !frame_; ++i) {
        auto* menu = dynamic_cast<TMainMenu*>(Components(i));
        if (!menu) continue;
        auto* bar = new QMenuBar(widget_);
        // A native bar would leave the window on platforms with a global menu, while the layout
        // counts on a bar inside it.
        bar->setNativeMenuBar(false);
        auto* binder = new kx::QtMenuBinder(menu, bar);
        binder->Rebuild();
        break;
    }
    // Comes after the menu bar is made, as the bar's height changes the window's size and the
    // client's position.
    placeClient();
}

// --- placeholders ---

TPlaceholderControl::TPlaceholderControl(TComponent* owner, const QString& className)
    : TWinControl(owner, new QLabel), className_(className)
{
    // The cast holds because the constructor passes a QLabel as the widget.
    auto* label = static_cast<QLabel*>(widget_.data());
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAlignment(Qt::AlignCenter);
    label->setText(className_);
    width_ = 28;
    height_ = 28;
}

// The class name stays visible above any caption, and stands in as the tooltip when there is no
// hint.
void TPlaceholderControl::ApplyCaption()
{
    auto* label = static_cast<QLabel*>(widget_.data());
    if (!label) return;
    label->setText(caption_.isEmpty() ? className_ : className_ + QLatin1Char('\n') + caption_);
    label->setToolTip(hint_.isEmpty() ? className_ : hint_);
}

// --- colours ---

namespace {

// A role of NoRole marks an entry whose value is itself the colour to use.
struct ColorIdent {
    const char* name;
    qint64 value;
    QPalette::ColorRole role; // system colours: the palette role
};

// Works out to -16777216. The low bits are free for the system colour's index, so clBtnFace, index
// 15, is -16777201.
constexpr qint64 kSystem = qint64(0xFF000000u) - qint64(0x100000000); // clSystemColor as a signed value

// Searched from the top both by name and by value. If two names share a value, the first is the
// one ColorToIdent gives.
const ColorIdent kColors[] = {
    {"clBlack", clBlack, QPalette::NoRole},
    {"clMaroon", clMaroon, QPalette::NoRole},
    {"clGreen", clGreen, QPalette::NoRole},
    {"clOlive", clOlive, QPalette::NoRole},
    {"clNavy", clNavy, QPalette::NoRole},
    {"clPurple", RGBColor(128, 0, 128), QPalette::NoRole},
    {"clTeal", RGBColor(0, 128, 128), QPalette::NoRole},
    {"clGray", clGray, QPalette::NoRole},
    {"clSilver", clSilver, QPalette::NoRole},
    {"clRed", clRed, QPalette::NoRole},
    {"clLime", clLime, QPalette::NoRole},
    {"clYellow", clYellow, QPalette::NoRole},
    {"clBlue", clBlue, QPalette::NoRole},
    {"clFuchsia", RGBColor(255, 0, 255), QPalette::NoRole},
    {"clAqua", clAqua, QPalette::NoRole},
    {"clWhite", clWhite, QPalette::NoRole},
    {"clScrollBar", kSystem | 0, QPalette::Button},
    {"clBackground", kSystem | 1, QPalette::Window},
    {"clActiveCaption", kSystem | 2, QPalette::Highlight},
    {"clInactiveCaption", kSystem | 3, QPalette::Mid},
    {"clMenu", kSystem | 4, QPalette::Window},
    {"clWindow", kSystem | 5, QPalette::Base},
    {"clWindowFrame", kSystem | 6, QPalette::Shadow},
    {"clMenuText", kSystem | 7, QPalette::WindowText},
    {"clWindowText", kSystem | 8, QPalette::Text},
    {"clCaptionText", kSystem | 9, QPalette::HighlightedText},
    {"clActiveBorder", kSystem | 10, QPalette::Window},
    {"clInactiveBorder", kSystem | 11, QPalette::Window},
    {"clAppWorkSpace", kSystem | 12, QPalette::Dark},
    {"clHighlight", kSystem | 13, QPalette::Highlight},
    {"clHighlightText", kSystem | 14, QPalette::HighlightedText},
    {"clBtnFace", kSystem | 15, QPalette::Button},
    {"clBtnShadow", kSystem | 16, QPalette::Dark},
    {"clGrayText", kSystem | 17, QPalette::PlaceholderText},
    {"clBtnText", kSystem | 18, QPalette::ButtonText},
    {"clInactiveCaptionText", kSystem | 19, QPalette::WindowText},
    {"clBtnHighlight", kSystem | 20, QPalette::Light},
    {"cl3DDkShadow", kSystem | 21, QPalette::Shadow},
    {"cl3DLight", kSystem | 22, QPalette::Midlight},
    {"clInfoText", kSystem | 23, QPalette::ToolTipText},
    {"clInfoBk", kSystem | 24, QPalette::ToolTipBase},
    {"clNone", 0x1FFFFFFF, QPalette::NoRole},
    {"clDefault", 0x20000000, QPalette::NoRole},
};

} // namespace

// Ignores case, and leaves color untouched when the name is unknown.
bool IdentToColor(QByteArrayView ident, qint64& color)
{
    for (const ColorIdent& c : kColors)
        if (ident.compare(QByteArrayView(c.name), Qt::CaseInsensitive) == 0) {
            color = c.value;
            return true;
        }
    return false;
}

// Compares the full signed value: -16777201 gives clBtnFace, but the same 32 bits taken as
// unsigned, 4278190095, match nothing. On false, ident is unchanged.
bool ColorToIdent(qint64 color, QByteArray& ident)
{
    for (const ColorIdent& c : kColors)
        if (c.value == color) {
            ident = c.name;
            return true;
        }
    return false;
}

// System colours follow the application's palette at the time of the call, so a widget coloured
// earlier keeps the old shade until its colour is applied again. Other values keep their low 24
// bits; 0x1FFFFFFF becomes 0xFFFFFF.
QColor ColorToScreen(qint64 color)
{
    for (const ColorIdent& c : kColors)
        if (c.value == color && c.role != QPalette::NoRole) return QApplication::palette().color(c.role);
    return ColorToQColor(static_cast<TColor>(color & 0xFFFFFF));
}

// --- registration of components ---

namespace {
TRegisterComponentsHook& registerHook()
{
    // Created on first use, so that registrations run from static initializers do not depend on
    // the order in which files are initialized.
    static TRegisterComponentsHook hook;
    return hook;
}
} // namespace

// A hook replaces the default registration entirely and receives the list unfiltered. Without one,
// entries lacking a class or a type are skipped.
void RegisterComponents(const QString& page, const std::vector<TComponentClassEntry>& classes)
{
    if (registerHook()) {
        registerHook()(page, classes);
        return;
    }
    for (const TComponentClassEntry& e : classes)
        if (e.Class && e.Type) RegisterClass(e.Class, *e.Type);
}

// Hands back the previous hook so that the caller can restore it; setting an empty one returns to
// the default registration.
TRegisterComponentsHook SetRegisterComponentsHook(TRegisterComponentsHook hook)
{
    TRegisterComponentsHook old = std::move(registerHook());
    registerHook() = std::move(hook);
    return old;
}
