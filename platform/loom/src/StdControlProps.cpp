// The published properties of the standard controls, their fonts and
// touch settings, and of forms: the tables the class registry hands the
// form reader and writer.
#include "StdControlProps.h"

#include "loom/Controls.h"

#include <QPointer>

#include <functional>
#include <utility>

namespace stdcontrols {

namespace {
// The cast to a reference throws std::bad_cast for an object that is not a control, so the
// accessors built on it never run on a wrong type.
TControl& ctl(TPersistent& o) { return dynamic_cast<TControl&>(o); }
} // namespace

namespace {
// Wraps an int getter and setter as a table entry. The value travels as a qint64 in the QVariant
// and is narrowed to int before it reaches the control.
TPropInfo intProp(const char* name, std::function<int(TControl&)> get, std::function<void(TControl&, int)> set)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkInteger;
    p.Get = [get](TPersistent& o) { return QVariant::fromValue(qint64(get(ctl(o)))); };
    p.Set = [set](TPersistent& o, const QVariant& v) { set(ctl(o), static_cast<int>(v.toLongLong())); };
    return p;
}
} // namespace

TPropInfo boolProp(const char* name, std::function<bool(TControl&)> get, std::function<void(TControl&, bool)> set)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkBoolean;
    // The accessors are copied into the lambdas, so the entry stays valid after this call returns.
    p.Get = [get](TPersistent& o) { return QVariant(get(ctl(o))); };
    p.Set = [set](TPersistent& o, const QVariant& v) { set(ctl(o), v.toBool()); };
    return p;
}

// Whatever name is given, the entry reads and writes Caption(), so a table can publish that text
// under the name its control uses.
TPropInfo textProp(const char* name)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkString;
    p.Get = [](TPersistent& o) { return QVariant(ctl(o).Caption()); };
    p.Set = [](TPersistent& o, const QVariant& v) { ctl(o).SetCaption(v.toString()); };
    return p;
}

// A property kept as a value only (alignment, tab order...).
TPropInfo keptProp(const char* name, TPropKind kind, QStringList names)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Names = std::move(names);
    // The value lives in a Qt dynamic property, "TabOrder" under "kxTabOrder", and the copied name
    // spares the lambdas the caller's pointer. Until something is stored, Get returns an invalid
    // QVariant; an object that is not a QObject keeps nothing.
    const QByteArray key = name;
    p.Get = [key](TPersistent& o) {
        auto* c = dynamic_cast<QObject*>(&o);
        return c ? c->property(("kx" + key).constData()) : QVariant();
    };
    p.Set = [key](TPersistent& o, const QVariant& v) {
        if (auto* c = dynamic_cast<QObject*>(&o)) c->setProperty(("kx" + key).constData(), v);
    };
    return p;
}

namespace {
// An integer entry that also carries the two conversions between colour names and numbers, so a
// colour can be given either way.
TPropInfo colorProp(const char* name, std::function<qint64(TPersistent&)> get,
                    std::function<void(TPersistent&, qint64)> set)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkInteger;
    p.Get = [get](TPersistent& o) { return QVariant::fromValue(get(o)); };
    p.Set = [set](TPersistent& o, const QVariant& v) { set(o, v.toLongLong()); };
    p.IdentToInt = IdentToColor;
    p.IntToIdent = ColorToIdent;
    return p;
}
} // namespace

// An event: the name of its handler method, kept as read.
TPropInfo eventProp(const char* name)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkString;
    p.IsEvent = true;
    // Get also returns an empty string when no handler was stored, so an unassigned event equals
    // its default.
    p.Default = QString();
    const QByteArray key = QByteArray("kx") + name;
    p.Get = [key](TPersistent& o) {
        auto* c = dynamic_cast<QObject*>(&o);
        return QVariant(c ? c->property(key.constData()).toString() : QString());
    };
    // Only the method's name is stored; nothing is connected to the event here.
    p.Set = [key](TPersistent& o, const QVariant& v) {
        if (auto* c = dynamic_cast<QObject*>(&o)) c->setProperty(key.constData(), v.toString());
    };
    return p;
}

namespace {
// The control's touch settings, made when first asked for.
TControlTouch* touchOf(TPersistent& o)
{
    TControl& c = ctl(o);
    // An unset property yields a null pointer, so the first call creates the settings and later
    // calls return the same object. The "kx" prefix is shared with keptProp() and eventProp(), so
    // an entry named "Touch" made by either would overwrite this pointer.
    if (auto* t = dynamic_cast<TControlTouch*>(c.property("kxTouch").value<QObject*>())) return t;
    auto* t = new TControlTouch(&c);
    c.setProperty("kxTouch", QVariant::fromValue<QObject*>(t));
    return t;
}
} // namespace

// The member pointer selects which set of TControlTouch the entry works on, so one function serves
// several fields. A set is held as a single unsigned integer, and 0, the default, is the empty
// set.
TPropInfo touchSetProp(const char* name, qulonglong TControlTouch::*field, QStringList names)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkSet;
    p.Names = std::move(names);
    p.Default = QVariant::fromValue(qulonglong(0));
    // This cast is not checked at run time, so such entries belong only in a table used for
    // TControlTouch objects.
    p.Get = [field](TPersistent& o) { return QVariant::fromValue(static_cast<TControlTouch&>(o).*field); };
    p.Set = [field](TPersistent& o, const QVariant& v) { static_cast<TControlTouch&>(o).*field = v.toULongLong(); };
    return p;
}

TPropInfo stringsProp(const char* name)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkClass;
    // A class entry hands out the nested object in place of a value. It is the control's own list,
    // so edits act on the control directly and the caller must not delete it.
    p.Object = [](TPersistent& o) -> TPersistent* { return &ctl(o).Strings(); };
    p.TypeName = "TStrings";
    return p;
}

namespace {
// Looks a charset name up, ignoring case: "russian_charset" gives 204. On failure v is left
// untouched, so the caller must go by the returned flag.
bool identToCharset(QByteArrayView ident, qint64& v)
{
    static const std::pair<const char*, int> names[] = {
        {"ANSI_CHARSET", 0},          {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},
        {"SHIFTJIS_CHARSET", 128},    {"HANGEUL_CHARSET", 129},    {"GB2312_CHARSET", 134},
        {"CHINESEBIG5_CHARSET", 136}, {"OEM_CHARSET", 255},        {"JOHAB_CHARSET", 130},
        {"HEBREW_CHARSET", 177},      {"ARABIC_CHARSET", 178},     {"GREEK_CHARSET", 161},
        {"TURKISH_CHARSET", 162},     {"VIETNAMESE_CHARSET", 163}, {"THAI_CHARSET", 222},
        {"EASTEUROPE_CHARSET", 238},  {"RUSSIAN_CHARSET", 204},    {"MAC_CHARSET", 77},
        {"BALTIC_CHARSET", 186}};
    for (const auto& [n, value] : names)
        if (ident.compare(QByteArrayView(n), Qt::CaseInsensitive) == 0) {
            v = value;
            return true;
        }
    return false;
}
} // namespace

namespace {
// Throws std::bad_cast when the object is not a TControlFont, so fontProps() fits font objects
// only, not the controls that hold them.
TControlFont& fontOf(TPersistent& o) { return dynamic_cast<TControlFont&>(o); }
} // namespace

// The setters in this table write their fields first and call Changed() last, so whatever that
// call sets off finds the new values. A setter added here should keep that order.
std::vector<TPropInfo> fontProps()
{
    std::vector<TPropInfo> props;
    {
        TPropInfo p;
        p.Name = "Charset";
        p.Kind = pkInteger;
        p.IdentToInt = identToCharset;
        p.Get = [](TPersistent& o) { return QVariant::fromValue(qint64(fontOf(o).Font.Charset)); };
        p.Set = [](TPersistent& o, const QVariant& v) {
            // The charset is kept in one byte, which holds the values of the name table, 0 to 255;
            // a larger number would lose its upper bits.
            fontOf(o).Font.Charset = static_cast<std::uint8_t>(v.toLongLong());
            fontOf(o).Changed();
        };
        props.push_back(p);
    }
    props.push_back(colorProp(
        "Color", [](TPersistent& o) { return qint64(fontOf(o).Font.Color); },
        [](TPersistent& o, qint64 v) {
            fontOf(o).Font.Color = static_cast<TColor>(v);
            fontOf(o).Changed();
        }));
    {
        TPropInfo p;
        p.Name = "Height";
        p.Kind = pkInteger;
        p.Get = [](TPersistent& o) { return QVariant::fromValue(qint64(fontOf(o).Height)); };
        p.Set = [](TPersistent& o, const QVariant& v) {
            fontOf(o).Height = static_cast<int>(v.toLongLong());
            // Size follows from the height at 96 pixels and 72 points to the inch, without its
            // sign: both -11 and 11 give 11 * 72 / 96 = 8, the fraction being cut off.
            fontOf(o).Font.Size = std::abs(fontOf(o).Height) * 72 / 96;
            fontOf(o).Changed();
        };
        props.push_back(p);
    }
    {
        TPropInfo p;
        p.Name = "Name";
        p.Kind = pkString;
        p.Get = [](TPersistent& o) { return QVariant(fontOf(o).Font.Name); };
        p.Set = [](TPersistent& o, const QVariant& v) {
            fontOf(o).Font.Name = v.toString();
            fontOf(o).Changed();
        };
        props.push_back(p);
    }
    {
        TPropInfo p;
        p.Name = "Size";
        p.Kind = pkInteger;
        p.Get = [](TPersistent& o) { return QVariant::fromValue(qint64(fontOf(o).Font.Size)); };
        p.Set = [](TPersistent& o, const QVariant& v) {
            fontOf(o).Font.Size = static_cast<int>(v.toLongLong());
            // The reverse step stores a negative height. Adding 36, half the divisor, rounds to
            // the nearest pixel: size 8 gives -(768 + 36) / 72 = -11, where plain division would
            // cut 10.67 to 10.
            fontOf(o).Height = -(fontOf(o).Font.Size * 96 + 36) / 72;
            fontOf(o).Changed();
        };
        props.push_back(p);
    }
    {
        TPropInfo p;
        p.Name = "Style";
        p.Kind = pkSet;
        // The set travels as one integer beside this list, so the order of the names has to match
        // the bits of TFontStyles.
        p.Names = {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"),
                   QStringLiteral("fsStrikeOut")};
        p.Get = [](TPersistent& o) { return QVariant::fromValue(qulonglong(fontOf(o).Font.Style)); };
        p.Set = [](TPersistent& o, const QVariant& v) {
            fontOf(o).Font.Style = static_cast<TFontStyles>(v.toULongLong());
            fontOf(o).Changed();
        };
        props.push_back(p);
    }
    {
        TPropInfo p;
        p.Name = "Pitch";
        p.Kind = pkEnumeration;
        // The value is cast straight to TFontPitch, so these names must stay in the order of that
        // enumeration.
        p.Names = {QStringLiteral("fpDefault"), QStringLiteral("fpVariable"), QStringLiteral("fpFixed")};
        p.Get = [](TPersistent& o) { return QVariant(int(fontOf(o).Font.Pitch)); };
        p.Set = [](TPersistent& o, const QVariant& v) {
            fontOf(o).Font.Pitch = static_cast<TFontPitch>(v.toInt());
            fontOf(o).Changed();
        };
        props.push_back(p);
    }
    return props;
}

std::vector<TPropInfo> controlProps()
{
    std::vector<TPropInfo> props;
    // SetBounds() takes all four values at once, so each of the four position and size setters
    // passes the other three as they stand. The order in which they are read therefore does not
    // matter.
    props.push_back(intProp(
        "Left", [](TControl& c) { return c.Left(); },
        [](TControl& c, int v) { c.SetBounds(v, c.Top(), c.Width(), c.Height()); }));
    props.push_back(intProp(
        "Top", [](TControl& c) { return c.Top(); },
        [](TControl& c, int v) { c.SetBounds(c.Left(), v, c.Width(), c.Height()); }));
    props.push_back(intProp(
        "Width", [](TControl& c) { return c.Width(); },
        [](TControl& c, int v) {
            // The flag is raised before the bounds change, so a form already knows by then that
            // its width was given explicitly. For other controls the cast yields null and only the
            // bounds are set.
            if (auto* form = dynamic_cast<TCustomForm*>(&c)) form->WidthStored = true;
            c.SetBounds(c.Left(), c.Top(), v, c.Height());
        }));
    props.push_back(intProp(
        "Height", [](TControl& c) { return c.Height(); },
        [](TControl& c, int v) { c.SetBounds(c.Left(), c.Top(), c.Width(), v); }));
    {
        TPropInfo p;
        p.Name = "Hint";
        p.Kind = pkString;
        p.Get = [](TPersistent& o) { return QVariant(ctl(o).Hint()); };
        p.Set = [](TPersistent& o, const QVariant& v) { ctl(o).SetHint(v.toString()); };
        props.push_back(p);
    }
    props.push_back(colorProp(
        "Color", [](TPersistent& o) { return qint64(ctl(o).Color()); },
        [](TPersistent& o, qint64 v) { ctl(o).SetColor(static_cast<TColor>(v)); }));
    props.push_back(boolProp(
        "ParentColor", [](TControl& c) { return c.ParentColor(); }, [](TControl& c, bool v) { c.SetParentColor(v); }));
    {
        TPropInfo p;
        p.Name = "Font";
        p.Kind = pkClass;
        // The address of the control's own font is returned, so nested font properties are written
        // into that font and not into a copy.
        p.Object = [](TPersistent& o) -> TPersistent* { return &ctl(o).Font(); };
        p.TypeName = "TFont";
        props.push_back(p);
    }
    props.push_back(boolProp(
        "ParentFont", [](TControl& c) { return c.ParentFont(); }, [](TControl& c, bool v) { c.SetParentFont(v); }));
    props.push_back(boolProp(
        "Visible", [](TControl& c) { return c.Visible(); }, [](TControl& c, bool v) { c.SetVisible(v); }));
    props.push_back(boolProp(
        "Enabled", [](TControl& c) { return c.Enabled(); }, [](TControl& c, bool v) { c.SetEnabled(v); }));
    // From here to Anchors the entries use keptProp(): a value is stored on the object and handed
    // back, without a call to any setter of the control. Giving Align a value, for example, does
    // not call SetBounds().
    props.push_back(keptProp("ShowHint", pkBoolean));
    props.push_back(keptProp("ParentShowHint", pkBoolean));
    props.push_back(keptProp("TabOrder", pkInteger));
    props.push_back(keptProp("TabStop", pkBoolean));
    props.push_back(keptProp("Tag", pkInteger));
    props.push_back(
        keptProp("Align", pkEnumeration, {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}));
    props.push_back(keptProp("Alignment", pkEnumeration, {"taLeftJustify", "taRightJustify", "taCenter"}));
    props.push_back(keptProp("Anchors", pkSet, {"akLeft", "akTop", "akRight", "akBottom"}));
    {
        TPropInfo p;
        p.Name = "Touch";
        p.Kind = pkClass;
        p.TypeName = "TTouchManager";
        // Asking for this object creates it if need be, so even a read leaves touch settings
        // attached to the control.
        p.Object = [](TPersistent& o) -> TPersistent* { return touchOf(o); };
        props.push_back(p);
    }
    for (const char* e : {"OnClick", "OnResize", "OnKeyDown", "OnGesture"}) props.push_back(eventProp(e));
    return props;
}

namespace {
// The member pointer names a public field of the form, which is written directly, so no setter
// runs on assignment. On an object that is not a form the cast throws std::bad_cast.
TPropInfo formInt(const char* name, int TCustomForm::*field)
{
    TPropInfo p;
    p.Name = name;
    p.Kind = pkInteger;
    p.Get = [field](TPersistent& o) { return QVariant::fromValue(qint64(dynamic_cast<TCustomForm&>(o).*field)); };
    p.Set = [field](TPersistent& o, const QVariant& v) {
        dynamic_cast<TCustomForm&>(o).*field = static_cast<int>(v.toLongLong());
    };
    return p;
}
} // namespace

namespace {
TPropInfo formEnum(const char* name, int TCustomForm::*field, QStringList names)
{
    // Starts from the integer entry for its name, then replaces the kind and both accessors so
    // that the value travels as an int. The field holds the position in names, counted from 0:
    // bsDialog, fourth in its list, is 3.
    TPropInfo p = formInt(name, field);
    p.Kind = pkEnumeration;
    p.Names = std::move(names);
    p.Get = [field](TPersistent& o) { return QVariant(dynamic_cast<TCustomForm&>(o).*field); };
    p.Set = [field](TPersistent& o, const QVariant& v) { dynamic_cast<TCustomForm&>(o).*field = v.toInt(); };
    return p;
}
} // namespace

std::vector<TPropInfo> formProps()
{
    // controlProps() has no entry for the caption, so the form's table brings its own.
    std::vector<TPropInfo> props{textProp("Caption")};
    // Client sizes go through the form's setters and not straight into fields, unlike the entries
    // made by formInt(). The accessors receive a TControl, hence the second cast to the form.
    props.push_back(intProp(
        "ClientWidth", [](TControl& c) { return dynamic_cast<TCustomForm&>(c).ClientWidth(); },
        [](TControl& c, int v) { dynamic_cast<TCustomForm&>(c).SetClientWidth(v); }));
    props.push_back(intProp(
        "ClientHeight", [](TControl& c) { return dynamic_cast<TCustomForm&>(c).ClientHeight(); },
        [](TControl& c, int v) { dynamic_cast<TCustomForm&>(c).SetClientHeight(v); }));
    props.push_back(formEnum("BorderStyle", &TCustomForm::BorderStyle,
                             {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}));
    props.push_back(
        formEnum("FormStyle", &TCustomForm::FormStyle, {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}));
    props.push_back(formInt("TextHeight", &TCustomForm::TextHeight));
    props.push_back(formInt("PixelsPerInch", &TCustomForm::PixelsPerInch));
    {
        TPropInfo p;
        p.Name = "Scaled";
        p.Kind = pkBoolean;
        p.Get = [](TPersistent& o) { return QVariant(dynamic_cast<TCustomForm&>(o).Scaled); };
        p.Set = [](TPersistent& o, const QVariant& v) { dynamic_cast<TCustomForm&>(o).Scaled = v.toBool(); };
        props.push_back(p);
        // push_back() stored a copy, so p can be reused for a second entry; Kind stays pkBoolean,
        // and both accessors must be replaced along with the name.
        p.Name = "AutoScroll";
        p.Get = [](TPersistent& o) { return QVariant(dynamic_cast<TCustomForm&>(o).AutoScroll); };
        p.Set = [](TPersistent& o, const QVariant& v) { dynamic_cast<TCustomForm&>(o).AutoScroll = v.toBool(); };
        props.push_back(p);
    }
    {
        TPropInfo p;
        p.Name = "BorderIcons";
        p.Kind = pkSet;
        // As with the font styles, the set is one integer, so the order of these names has to
        // agree with the bits in BorderIcons.
        p.Names = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
        p.Get = [](TPersistent& o) { return QVariant::fromValue(dynamic_cast<TCustomForm&>(o).BorderIcons); };
        p.Set = [](TPersistent& o, const QVariant& v) { dynamic_cast<TCustomForm&>(o).BorderIcons = v.toULongLong(); };
        props.push_back(p);
    }
    props.push_back(keptProp("KeyPreview", pkBoolean));
    props.push_back(keptProp("OldCreateOrder", pkBoolean));
    // Position and WindowState are only remembered: setting them through this table neither moves
    // the form nor changes its window.
    props.push_back(keptProp("Position", pkEnumeration,
                             {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                              "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"}));
    props.push_back(keptProp("WindowState", pkEnumeration, {"wsNormal", "wsMinimized", "wsMaximized"}));
    // These come on top of the events in controlProps(), and again just the handler names are
    // kept.
    for (const char* e : {"OnCreate", "OnShow"}) props.push_back(eventProp(e));
    return props;
}

} // namespace stdcontrols
