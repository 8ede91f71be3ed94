// The standard control classes and their published properties, registered
// with the class registry so that forms read from binary form streams come
// up as widgets; non-visual components are registered as plain components.
#include "StdControlProps.h"

#include "loom/Controls.h"

#include "loom/Menus.h"

#include "rtl/BinaryFormReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <utility>

namespace {

using stdcontrols::boolProp;
using stdcontrols::controlProps;
using stdcontrols::eventProp;
using stdcontrols::fontProps;
using stdcontrols::formProps;
using stdcontrols::keptProp;
using stdcontrols::stringsProp;
using stdcontrols::TControlTouch;
using stdcontrols::textProp;
using stdcontrols::touchSetProp;

// A label shows "&&" as "&" and drops single "&" accelerators.
QString stripAccel(const QString& s)
{
    // "&File" gives "File": the first test steps over the "&" and the append takes the "F". "Save
    // && Exit" gives "Save & Exit", the append taking the second "&".
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A lone "&" at the very end has no character after it, so it falls to the next branch and
        // is dropped: "A&" gives "A".
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) ++i;
        else if (s[i] == QLatin1Char('&')) continue;
        r += s[i];
    }
    return r;
}

// Null when the control has no widget or one of another class. The Apply methods test for that;
// the constructors don't, as they have just passed such a widget to the base.
template <class W>
W* widgetAs(const TControl& c)
{
    return qobject_cast<W*>(c.Widget());
}

class TLabelCtl : public TWinControl {
public:
    explicit TLabelCtl(TComponent* owner, bool panel = false) : TWinControl(owner, new QLabel), panel_(panel)
    {
        if (panel) {
            widgetAs<QLabel>(*this)->setFrameStyle(QFrame::Panel | QFrame::Raised);
            widgetAs<QLabel>(*this)->setAlignment(Qt::AlignCenter);
        }
    }

protected:
    void ApplyCaption() override
    {
        // A QLabel without a buddy draws "&" as it stands, so the marks are taken out here. The
        // buttons below pass captions on untouched, because Qt's buttons read the marks
        // themselves.
        if (auto* w = widgetAs<QLabel>(*this)) w->setText(stripAccel(caption_));
    }
    bool panel_;
};

class TFrameCtl : public TWinControl {
public:
    explicit TFrameCtl(TComponent* owner) : TWinControl(owner, new QFrame) {}
};

class TButtonCtl : public TWinControl {
public:
    explicit TButtonCtl(TComponent* owner) : TWinControl(owner, new QPushButton) {}

protected:
    void ApplyCaption() override
    {
        if (auto* w = widgetAs<QPushButton>(*this)) w->setText(caption_);
    }
};

// One class for check boxes and radio buttons. After construction it works through
// QAbstractButton, the Qt base both widgets share, so no method needs to know which of the two it
// holds.
class TCheckCtl : public TWinControl {
public:
    TCheckCtl(TComponent* owner, bool radio)
        : TWinControl(owner, radio ? static_cast<QWidget*>(new QRadioButton) : new QCheckBox)
    {
        // Qt's radio buttons under one parent uncheck each other by default. With that off,
        // setting Checked on one leaves its siblings as they are.
        if (radio) widgetAs<QRadioButton>(*this)->setAutoExclusive(false);
    }
    bool Checked() const
    {
        auto* w = qobject_cast<QAbstractButton*>(Widget());
        return w && w->isChecked();
    }
    void SetChecked(bool v)
    {
        if (auto* w = qobject_cast<QAbstractButton*>(Widget())) w->setChecked(v);
    }

protected:
    void ApplyCaption() override
    {
        if (auto* w = qobject_cast<QAbstractButton*>(Widget())) w->setText(caption_);
    }
};

class TEditCtl : public TWinControl {
public:
    explicit TEditCtl(TComponent* owner) : TWinControl(owner, new QLineEdit) {}

protected:
    void ApplyCaption() override
    {
        if (auto* w = widgetAs<QLineEdit>(*this)) w->setText(caption_);
    }
};

class TMemoCtl : public TWinControl {
public:
    explicit TMemoCtl(TComponent* owner) : TWinControl(owner, new QPlainTextEdit) {}

protected:
    void ApplyStrings() override
    {
        // Replaces the whole text: the lines "a" and "b" become "a\nb".
        if (auto* w = widgetAs<QPlainTextEdit>(*this)) w->setPlainText(strings_.Lines.join(QLatin1Char('\n')));
    }
};

class TListBoxCtl : public TWinControl {
public:
    explicit TListBoxCtl(TComponent* owner) : TWinControl(owner, new QListWidget) {}

protected:
    void ApplyStrings() override
    {
        if (auto* w = widgetAs<QListWidget>(*this)) {
            // Emptied first, since addItems appends; otherwise applying the strings twice would
            // list them twice.
            w->clear();
            w->addItems(strings_.Lines);
        }
    }
};

class TComboBoxCtl : public TWinControl {
public:
    explicit TComboBoxCtl(TComponent* owner) : TWinControl(owner, new QComboBox)
    {
        // setEditText works only on an editable combo box, and both Apply methods rely on it to
        // show the caption.
        widgetAs<QComboBox>(*this)->setEditable(true);
    }

protected:
    void ApplyStrings() override
    {
        if (auto* w = widgetAs<QComboBox>(*this)) {
            w->clear();
            w->addItems(strings_.Lines);
            // Put back last, because refilling disturbs the edit field: clear empties it, and the
            // first items added to an empty box make Qt select item 0 and show its text.
            w->setEditText(caption_);
        }
    }
    void ApplyCaption() override
    {
        if (auto* w = widgetAs<QComboBox>(*this)) w->setEditText(caption_);
    }
};

class TGroupBoxCtl : public TWinControl {
public:
    explicit TGroupBoxCtl(TComponent* owner, bool radioGroup = false)
        : TWinControl(owner, new QGroupBox), radioGroup_(radioGroup)
    {}

protected:
    void ApplyCaption() override
    {
        if (auto* w = widgetAs<QGroupBox>(*this)) w->setTitle(caption_);
    }
    // A radio group's items are radio buttons one below the other.
    void ApplyStrings() override
    {
        auto* w = widgetAs<QGroupBox>(*this);
        if (!radioGroup_ || !w) return;
        // The list holds QPointers, so a button that Qt has already destroyed reads as null, and
        // deleting null does nothing.
        qDeleteAll(buttons_);
        buttons_.clear();
        const int n = static_cast<int>(strings_.Lines.size());
        // 20 pixels are kept back and the rest is shared out, with 16 as the least step. At height
        // 105, three items get 85 / 3 = 28, and ten get 16 in place of 8. The test of n avoids a
        // division by zero.
        const int step = n ? std::max(16, (height_ - 20) / n) : 16;
        for (int i = 0; i < n; ++i) {
            auto* b = new QRadioButton(strings_.Lines[i], w);
            // With a step of 28 the buttons stand at 16, 44 and 72, each 20 high. A step below 20
            // also limits the height, so neighbours don't overlap. A box narrower than 16 gives
            // width 0, not a negative one.
            b->setGeometry(8, 16 + i * step, std::max(0, width_ - 16), std::min(step, 20));
            // A child made while its parent is already on screen stays hidden until shown.
            b->show();
            buttons_.append(b);
        }
    }

private:
    bool radioGroup_;
    QList<QPointer<QRadioButton>> buttons_;
};

class TPageControlCtl : public TWinControl {
public:
    explicit TPageControlCtl(TComponent* owner) : TWinControl(owner, new QTabWidget) {}
};

// A page whose widget is handed to the QTabWidget of its page control, which then governs its
// place and visibility. So this class only records bounds, ignores visibility and sends its
// caption to the tab.
class TTabSheetCtl : public TWinControl {
public:
    explicit TTabSheetCtl(TComponent* owner) : TWinControl(owner, new QWidget) {}
    void SetParentComponent(TComponent* parent) override
    {
        auto* pages = dynamic_cast<TPageControlCtl*>(parent);
        auto* tabs = pages ? qobject_cast<QTabWidget*>(pages->Widget()) : nullptr;
        if (!tabs || !widget_) {
            TWinControl::SetParentComponent(parent);
            return;
        }
        // The base method is skipped on this path, so the parent must be set here; ApplyCaption
        // finds the tab through it.
        parent_ = pages;
        // Uses the caption known so far; one that arrives later reaches the tab through
        // ApplyCaption.
        tabs->addTab(widget_, caption_);
    }
    // The tab widget places the page.
    void SetBounds(int left, int top, int width, int height) override
    {
        left_ = left;
        top_ = top;
        width_ = width;
        height_ = height;
    }

protected:
    void ApplyCaption() override
    {
        auto* tabs = parent_ ? qobject_cast<QTabWidget*>(parent_->Widget()) : nullptr;
        // indexOf gives -1 for a widget that is no page of these tabs, and setTabText ignores such
        // an index.
        if (tabs && widget_) tabs->setTabText(tabs->indexOf(widget_), caption_);
    }
    // QTabWidget shows the current page and hides the others itself; applying visibility here
    // would work against it.
    void ApplyVisible() override {}
};

// A component that shows nothing: timers, dialogs, action and image lists.
// One placed inside another in the form (an action in its action list) is
// written back inside it.
class TNonVisual : public TComponent {
public:
    using TComponent::TComponent;
    QHash<QByteArray, QVariant> Values;
    TNonVisual* ParentComponent() const { return parent_.data(); }
    // A parent of another kind, such as the form, gives null, which TFormCtl::GetChildren reads as
    // lying inside no other component.
    void SetParentComponent(TComponent* parent) override { parent_ = dynamic_cast<TNonVisual*>(parent); }
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override
    {
        // Nesting is recorded only in the child, so children are found by searching the root's
        // components; without a root there is nothing to search.
        if (!root) return;
        for (TComponent* c : root->ComponentList())
            if (auto* n = dynamic_cast<TNonVisual*>(c); n && n->parent_ == this) proc(c);
    }

private:
    // Turns null by itself if the enclosing component is destroyed first.
    QPointer<TNonVisual> parent_;
};

// A gesture manager: the gestures it holds for the form's controls
// ("GestureData") are kept as the form holds them and written back as they
// were read.
class TGestureManagerCtl : public TNonVisual {
public:
    using TNonVisual::TNonVisual;
    // The value's bytes in the binary stream; empty when it holds none.
    QByteArray GestureData;
    void DefineProperties(TFiler& filer) override
    {
        filer.DefineProperty(
            "GestureData",
            [this](TReader& reader) {
                // The position is noted before the value is skipped, so readSince returns just the
                // bytes that SkipValue passed over. They are kept undecoded, ready for
                // WriteBuffer.
                const qsizetype start = reader.Input().pos();
                reader.SkipValue();
                GestureData = reader.Input().readSince(start);
            },
            [this](TWriter& writer) { writer.WriteBuffer(GestureData); }, !GestureData.isEmpty());
    }
};

class TFormCtl : public TCustomForm {
public:
    explicit TFormCtl(TComponent* owner, bool frame = false) : TCustomForm(owner, frame) {}
    // Its controls; as the root, then the components placed on no control
    // and inside no other component.  Menus are left out: they do not write
    // their items.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override
    {
        TCustomForm::GetChildren(proc, root);
        // A form that isn't the root, say a frame placed on another form, gives only what the base
        // method gives.
        if (root != this) return;
        for (TComponent* c : ComponentList()) {
            // A control with a parent is reached through that parent; passing it here as well
            // would write it twice. The same holds for a nested component in the next test.
            if (auto* control = dynamic_cast<TControl*>(c); control && control->Parent()) continue;
            if (auto* n = dynamic_cast<TNonVisual*>(c); n && n->ParentComponent()) continue;
            if (dynamic_cast<TMenu*>(c) || dynamic_cast<TMenuItem*>(c)) continue;
            proc(c);
        }
    }
};

// Classes that share a control's code each get a type of their own, so
// that a component is written back under the class it was read as.
template <class Base, std::size_t I>
class TKindOf final : public Base {
public:
    using Base::Base;
};

// Holds the class descriptions for the whole run. Parent links, the class registry and callers of
// PlaceholderClass keep their addresses, so nothing may be removed or moved.
struct Registry {
    // A deque keeps references valid when emplace_back adds to its end; a vector would move its
    // elements as it grows and leave Parent pointers dangling.
    std::deque<TPersistentClassInfo> infos;
    std::map<QString, TPersistentClassInfo> placeholders;
    TPersistentClassInfo *font = nullptr, *control = nullptr, *placeholder = nullptr, *touch = nullptr;
    bool registered = false;
};

// Built on the first call, so its use doesn't depend on the order in which static objects are set
// up.
Registry& reg()
{
    static Registry r;
    return r;
}

// Only stores the description. Ones such as "TCaptionControl" go no further than this: they serve
// as parents and aren't given to RegisterClass.
TPersistentClassInfo& newInfo(const char* name, TPersistentClass parent, std::vector<TPropInfo> props = {})
{
    TPersistentClassInfo& info = reg().infos.emplace_back();
    info.ClassName = name;
    info.Parent = parent;
    info.Properties = std::move(props);
    return info;
}

template <class T, class F>
void addClass(const char* name, TPersistentClass parent, std::vector<TPropInfo> props, F make)
{
    TPersistentClassInfo& info = newInfo(name, parent, std::move(props));
    info.Create = [make](TComponent* owner) -> TComponent* { return make(owner); };
    // The type ties an object back to its class name, so two names must not share one T; addKinds
    // makes the extra types for that.
    RegisterClass(&info, typeid(T));
}

// Classes that share a control's code, each registered with a type of its
// own (TKindOf<Base, Group, I>): `make` builds one of type T for the
// owner, the class's place in `names` given; `props` gives the published
// properties of the class of that name.
template <class Base, std::size_t Group, std::size_t N, class F, class P, std::size_t... I>
void addKinds(const std::array<const char*, N>& names, TPersistentClass parent, F make, P props,
              std::index_sequence<I...>)
{
    (addClass<TKindOf<Base, Group * 100 + I>>(names[I], parent, props(names[I]),
                                              [make](TComponent* o) -> TComponent* {
                                                  // T can't be deduced from the arguments, so the call
                                                  // spells it out. In group 2, "TStaticText" at place
                                                  // 1 gets TKindOf<TLabelCtl, 201>. Groups of one base
                                                  // stay apart as long as a list has no more than 100
                                                  // names.
                                                  return make.template operator()<TKindOf<Base, Group * 100 + I>>(o, I);
                                              }),
     ...);
}

template <class Base, std::size_t Group, std::size_t N, class F>
void addKinds(
    const std::array<const char*, N>& names, TPersistentClass parent, F make,
    std::function<std::vector<TPropInfo>(const char*)> props = [](const char*) { return std::vector<TPropInfo>{}; })
{
    // Turns the length of the list into places: three names give 0, 1 and 2, and the overload
    // above registers one class for each.
    addKinds<Base, Group>(names, parent, make, props, std::make_index_sequence<N>{});
}

void buildFont()
{
    auto& r = reg();
    r.font = &newInfo("TFont", nullptr, fontProps());
    RegisterClass(r.font, typeid(TControlFont));
}

void buildTouch()
{
    TPropInfo manager;
    manager.Name = "GestureManager";
    manager.Kind = pkComponent;
    manager.TypeName = "TCustomGestureManager";
    manager.Get = [](TPersistent& o) {
        return QVariant::fromValue<QObject*>(static_cast<TControlTouch&>(o).GestureManager.data());
    };
    manager.Set = [](TPersistent& o, const QVariant& v) {
        // A variant that holds no TComponent gives null and so clears the manager.
        static_cast<TControlTouch&>(o).GestureManager = dynamic_cast<TComponent*>(v.value<QObject*>());
    };
    // The gestures and options the tile-style forms use.
    reg().touch =
        &newInfo("TTouchManager", nullptr,
                 {manager, touchSetProp("InteractiveGestures", &TControlTouch::InteractiveGestures, {"igPan"}),
                  touchSetProp("InteractiveGestureOptions", &TControlTouch::InteractiveGestureOptions,
                               {"igoPanSingleFingerHorizontal", "igoPanInertia"})});
    RegisterClass(reg().touch, typeid(TControlTouch));
}

// Adapts a getter and setter on TMenuItem to the property tables, which know only TPersistent. The
// cast is to a reference, so an object that is no M throws std::bad_cast instead of being misread.
template <class M>
TPropInfo menuProp(const char* name, TPropKind kind, std::function<QVariant(TMenuItem&)> get,
                   std::function<void(TMenuItem&, const QVariant&)> set)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Get = [get](TPersistent& o) { return get(dynamic_cast<M&>(o)); };
    p.Set = [set](TPersistent& o, const QVariant& v) { set(dynamic_cast<M&>(o), v); };
    return p;
}

void buildMenus()
{
    std::vector<TPropInfo> props;
    props.push_back(menuProp<TMenuItem>(
        "Caption", pkString, [](TMenuItem& m) { return QVariant(m.Caption()); },
        [](TMenuItem& m, const QVariant& v) { m.SetCaption(v.toString()); }));
    props.push_back(menuProp<TMenuItem>(
        "Hint", pkString, [](TMenuItem& m) { return QVariant(m.Hint()); },
        [](TMenuItem& m, const QVariant& v) { m.SetHint(v.toString()); }));
    props.push_back(menuProp<TMenuItem>(
        "Enabled", pkBoolean, [](TMenuItem& m) { return QVariant(m.Enabled()); },
        [](TMenuItem& m, const QVariant& v) { m.SetEnabled(v.toBool()); }));
    props.push_back(menuProp<TMenuItem>(
        "Visible", pkBoolean, [](TMenuItem& m) { return QVariant(m.Visible()); },
        [](TMenuItem& m, const QVariant& v) { m.SetVisible(v.toBool()); }));
    props.push_back(menuProp<TMenuItem>(
        "Checked", pkBoolean, [](TMenuItem& m) { return QVariant(m.Checked()); },
        [](TMenuItem& m, const QVariant& v) { m.SetChecked(v.toBool()); }));
    props.push_back(menuProp<TMenuItem>(
        "ShortCut", pkInteger, [](TMenuItem& m) { return QVariant::fromValue(qint64(m.ShortCut())); },
        [](TMenuItem& m, const QVariant& v) { m.SetShortCut(static_cast<TShortCut>(v.toLongLong())); }));
    props.push_back(menuProp<TMenuItem>(
        "ImageIndex", pkInteger, [](TMenuItem& m) { return QVariant::fromValue(qint64(m.ImageIndex())); },
        [](TMenuItem& m, const QVariant& v) { m.SetImageIndex(static_cast<int>(v.toLongLong())); }));
    // The table is moved away here, so it must be complete by now; the two menu classes below get
    // an empty one.
    addClass<TMenuItem>("TMenuItem", nullptr, std::move(props), [](TComponent* o) { return new TMenuItem(o); });
    addClass<TMainMenu>("TMainMenu", nullptr, {}, [](TComponent* o) { return new TMainMenu(o); });
    addClass<TPopupMenu>("TPopupMenu", nullptr, {}, [](TComponent* o) { return new TPopupMenu(o); });
}

} // namespace

// Makes the description at the first request and returns the same one afterwards. Names that
// differ only in case share it under the first spelling: after "TFooGrid", asking for "TFOOGRID"
// returns the one named "TFooGrid".
TPersistentClass PlaceholderClass(const QString& className)
{
    // The placeholder description used as the parent below is null until this has run.
    RegisterStandardControls();
    Registry& r = reg();
    auto it = r.placeholders.find(className.toUpper());
    if (it == r.placeholders.end()) {
        TPersistentClassInfo info;
        info.ClassName = className.toUtf8();
        info.Parent = r.placeholder;
        // The name is captured by value, because Create may run after the caller's string is gone.
        info.Create = [className](TComponent* owner) -> TComponent* {
            return new TPlaceholderControl(owner, className);
        };
        it = r.placeholders.emplace(className.toUpper(), std::move(info)).first;
    }
    // Map nodes stay where they are on later insertions, so callers may keep this address.
    return &it->second;
}

void RegisterStandardControls()
{
    Registry& r = reg();
    if (r.registered) return;
    // Set before the work starts, so a call made from inside one of the build steps would return
    // at once instead of registering twice.
    r.registered = true;
    buildFont();
    buildMenus();
    // Parents come before the classes that name them, since a description stores its parent's
    // address.
    r.control = &newInfo("TControl", nullptr, controlProps());
    TPersistentClass base = r.control;
    const TPersistentClassInfo& caption = newInfo("TCaptionControl", base, {textProp("Caption")});
    const TPersistentClassInfo& text = newInfo("TTextControl", base, {textProp("Text")});
    const TPersistentClassInfo& items =
        newInfo("TItemsControl", base, {stringsProp("Items"), keptProp("ItemIndex", pkInteger)});
    const TPersistentClassInfo& itemsText =
        newInfo("TItemsTextControl", base, {textProp("Text"), stringsProp("Items"), keptProp("ItemIndex", pkInteger)});
    const TPersistentClassInfo& lines = newInfo("TLinesControl", base, {stringsProp("Lines")});
    // Lists just Checked; Caption belongs to the parent description. Both casts fit the check box
    // and the radio button, as either type derives from TCheckCtl.
    const TPersistentClassInfo& check =
        newInfo("TCheckControl", &caption,
                {boolProp(
                    "Checked", [](TControl& c) { return dynamic_cast<TCheckCtl&>(c).Checked(); },
                    [](TControl& c, bool v) { dynamic_cast<TCheckCtl&>(c).SetChecked(v); })});
    const TPersistentClassInfo& radioGroup =
        newInfo("TRadioGroupControl", &caption,
                {stringsProp("Items"), keptProp("ItemIndex", pkInteger), keptProp("Columns", pkInteger)});
    const TPersistentClassInfo& form = newInfo("TCustomForm", base, formProps());

    r.placeholder = &newInfo("TPlaceholderControl", &caption, {});
    RegisterClass(r.placeholder, typeid(TPlaceholderControl));

    buildTouch();
    // The place in the list selects the variant: i is 1 for "TFrame", which sets the frame flag.
    // The check boxes below pick out "TRadioButton" in the same way.
    addKinds<TFormCtl, 1>(std::array{"TForm", "TFrame"}, &form,
                          []<class T>(TComponent* o, std::size_t i) { return new T(o, i == 1); });
    addKinds<TLabelCtl, 2>(std::array{"TLabel", "TStaticText", "TImage"}, &caption,
                           []<class T>(TComponent* o, std::size_t) { return new T(o); });
    // The same base as the group before, but another group number, so "TPanel" (300) and "TLabel"
    // (200) are different types.
    addKinds<TLabelCtl, 3>(std::array{"TPanel", "TStatusBar", "TToolBar"}, &caption,
                           []<class T>(TComponent* o, std::size_t) { return new T(o, true); });
    addKinds<TFrameCtl, 4>(std::array{"TBevel", "TShape", "TScrollBox", "TSplitter", "TPaintBox"}, base,
                           []<class T>(TComponent* o, std::size_t) { return new T(o); });
    addKinds<TButtonCtl, 5>(std::array{"TButton", "TBitBtn", "TSpeedButton", "TToolButton"}, &caption,
                            []<class T>(TComponent* o, std::size_t) { return new T(o); });
    addKinds<TCheckCtl, 6>(std::array{"TCheckBox", "TRadioButton"}, &check,
                           []<class T>(TComponent* o, std::size_t i) { return new T(o, i == 1); });
    addKinds<TEditCtl, 7>(std::array{"TEdit", "TMaskEdit", "TLabeledEdit"}, &text,
                          []<class T>(TComponent* o, std::size_t) { return new T(o); });
    addKinds<TMemoCtl, 8>(std::array{"TMemo", "TRichEdit"}, &lines,
                          []<class T>(TComponent* o, std::size_t) { return new T(o); });
    addKinds<TListBoxCtl, 9>(std::array{"TListBox", "TCheckListBox"}, &items,
                             []<class T>(TComponent* o, std::size_t) { return new T(o); });
    // A class that shares its code with no other needs no TKindOf; its own type already identifies
    // it.
    addClass<TComboBoxCtl>("TComboBox", &itemsText, {}, [](TComponent* o) { return new TComboBoxCtl(o); });
    addKinds<TGroupBoxCtl, 10>(std::array{"TGroupBox"}, &caption,
                               []<class T>(TComponent* o, std::size_t) { return new T(o); });
    addKinds<TGroupBoxCtl, 12>(std::array{"TRadioGroup"}, &radioGroup,
                               []<class T>(TComponent* o, std::size_t) { return new T(o, true); });
    addClass<TPageControlCtl>("TPageControl", base, {}, [](TComponent* o) { return new TPageControlCtl(o); });
    addClass<TTabSheetCtl>("TTabSheet", &caption, {}, [](TComponent* o) { return new TTabSheetCtl(o); });
    // Non-visual components keep nothing of what the form stores for them
    // but an action's handler.
    addKinds<TNonVisual, 11>(
        std::array{"TTimer", "TActionList", "TAction", "TApplicationEvents", "TXPManifest", "TOpenDialog",
                   "TSaveDialog", "TOpenPictureDialog", "TSavePictureDialog", "TFontDialog", "TColorDialog",
                   "TPrintDialog", "TPrinterSetupDialog", "TFindDialog", "TReplaceDialog", "TPageSetupDialog"},
        nullptr, []<class T>(TComponent* o, std::size_t) { return new T(o); },
        [](const char* name) {
            // qstrcmp compares the text; == on two const char* would compare addresses.
            return qstrcmp(name, "TAction") == 0 ? std::vector<TPropInfo>{eventProp("OnExecute")}
                                                 : std::vector<TPropInfo>{};
        });
    addClass<TGestureManagerCtl>("TGestureManager", nullptr, {},
                                 [](TComponent* o) { return new TGestureManagerCtl(o); });
    addClass<TImageList>("TImageList", nullptr, {}, [](TComponent* o) { return new TImageList(o); });
}
