/*
 * Registers the editors of style-name properties, gathers the names each one offers and draws a
 * small sample beside each name. For a list, GetValues has GetStyledControl turn the selected
 * component into a base name and a scene, StyleOfScene picks the style to read, and the names of
 * that style's direct children pass through the skip rules. ListDrawValue repeats the same steps
 * for a single name and paints a clone of the element found. The name tests are case-sensitive and
 * work on lower-cased names, while the stored spelling is what the list offers. Reading, setting
 * and listing show their errors instead of throwing; drawing does not catch them.
 */
#include "mdcontroleditors/ZuvStyleLookup.h"

#include "mdcontroleditors/ZuvCommonEditors.h"

#include "hostdesign/DesignRegistry.h"
#include "zuv/Behaviors.h"
#include "zuv/Catalog.h"
#include "zuv/Forms.h"
#include "zuv/Graphics.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <QPainter>
#include <QPalette>
#include <QScopeGuard>

void RegisterStyleLookupEditors(kx::RegistrationList& into)
{
    // Owners are given by name and resolved in the loop below, so a misspelt class shows up only
    // when registration runs.
    const struct {
        const char* owner;
        const char* property;
        TPropertyEditorClass editor;
    } bindings[] = {
        {"TStyledControl", "StyleLookup", &TStyleLookupProperty::Class},
        {"TCustomListBox", "StyleLookup", &TStyleLookupPropertyListBox::Class},
        {"TCustomLayer3D", "StyleLookup", &TStyleLookupProperty::Class},
        {"TCustomForm", "StyleLookup", &TStyleLookupProperty::Class},
        {"TListBoxItemStyleDefaults", "ItemStyle", &TDefaultListBoxItemStyleProperty::Class},
        {"TListBoxItemStyleDefaults", "GroupHeaderStyle", &TDefaultListBoxGroupHeaderStyleProperty::Class},
        {"TListBoxItemStyleDefaults", "GroupFooterStyle", &TDefaultListBoxGroupFooterStyleProperty::Class},
        {"TCustomListView", "StyleLookup", &TStyleLookupPropertyListView::Class},
        {"TEdit", "StyleLookup", &TStyleLookupPropertyEdit::Class},
        {"TCalendar", "StyleLookup", &TStyleLookupPropertyCalendar::Class},
        {"TCustomButton", "StyleLookup", &TStyleLookupPropertyButton::Class},
    };
    for (const auto& b : bindings) {
        TPersistentClass owner = Zuv::FindZuvClass(QString::fromLatin1(b.owner));
        // The throw stops at the first unknown class; rows handled before it have already been
        // appended to the caller's list.
        if (!owner)
            throw EDesignRegistrationError(
                QStringLiteral("mdcontroleditors: no ZUV class %1").arg(QLatin1String(b.owner)));
        into << kx::addPropertyEditor(QStringLiteral("string"), owner, QString::fromLatin1(b.property), b.editor);
    }
}

// ---- the editors -----------------------------------------------------------------------------------

namespace {

Zuv::TCustomForm* formOf(TZuvObject* object)
{
    return object ? dynamic_cast<Zuv::TCustomForm*>(object->Root()) : nullptr;
}

// The element's copy made for its picture, with the sample size.
QString lowerStyleName(const QString& s) { return s.toLower(); }

} // namespace

TPropertyAttributes TStyleLookupPropertyValues::GetAttributes() { return {paValueList, paMultiSelect, paRevertable}; }

// A failed read is shown to the user and yields an empty string, so the caller gets no exception.
QString TStyleLookupPropertyValues::GetValue()
{
    try {
        return TStringProperty::GetValue();
    } catch (const std::exception& e) {
        ShowEditorError(e);
        return {};
    }
}

void TStyleLookupPropertyValues::SetValue(const QString& value)
{
    try {
        // The value is stored first: if that throws, the designer is not marked modified and the
        // control is not asked to look up its style again.
        TStringProperty::SetValue(value);
        // The designer shows the control with its new style.
        if (Designer()) Designer()->Modified();
        if (auto* control = dynamic_cast<Zuv::TStyledControl*>(GetComponent(0))) control->NeedStyleLookup();
    } catch (const std::exception& e) {
        ShowEditorError(e);
    }
}

// Yields what the list is built from. A styled control sets all three results, though its scene is
// null outside a form; a form or other object leaves the control null and the base name empty,
// which makes GetValues choose by SkipSceneStyle instead. All three are reset first, so an
// unsuitable component leaves nothing stale.
void TStyleLookupPropertyValues::GetStyledControl(Zuv::TStyledControl*& control, QString& baseName,
                                                  Zuv::TCustomForm*& scene)
{
    control = nullptr;
    baseName.clear();
    scene = nullptr;
    TPersistent* first = GetComponent(0);
    if (auto* styled = dynamic_cast<Zuv::TStyledControl*>(first)) {
        control = styled;
        baseName = styled->GetDefaultStyleLookupName().toLower();
        // Cuts the last five characters, the length of "style": "buttonstyle" becomes "button",
        // which then also matches longer names that contain it.
        if (baseName.contains(QLatin1String("style"))) baseName.chop(5);
        scene = formOf(styled);
        return;
    }
    // A form or another object of a form is its own scene.
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(first)) scene = form;
    else if (auto* object = dynamic_cast<TZuvObject*>(first)) scene = formOf(object);
}

// True means the name is left out of the list. Both arguments must be lower-case already, and the
// base name may be empty, in which case the two button rules never apply.
bool TStyleLookupPropertyValues::SkipStyle(const QString& baseName, const QString& styleName)
{
    if (Zuv::TBitmapCodecManager::IsCodecRegistered(styleName)) return true;
    for (const char* part : {"scrollbar", "thumb", "track", "expander"})
        if (styleName.contains(QLatin1String(part))) return true;
    // This tests the start of the base name, so "button" loses the segment names but "speedbutton"
    // keeps them; the bordered rule below uses contains and covers both.
    if (baseName.startsWith(QLatin1String("button")) && styleName.contains(QLatin1String("segment"))) return true;
    if (baseName.contains(QLatin1String("button")) && styleName.contains(QLatin1String("bordered")))
        if (Zuv::TStyleDescription* d = CurrentStyleDescription();
            d && d->PlatformTarget.contains(QLatin1String("[ANDROID]")))
            return true;
    return false;
}

// Used when there is no base name to match: "toolbarstyle" is kept, while "checkboxstyle" is
// skipped because it holds none of the four words.
bool TStyleLookupPropertyValues::SkipSceneStyle(const QString& styleName)
{
    for (const char* part : {"backgroundstyle", "toolbar", "panel", "statusbar"})
        if (styleName.contains(QLatin1String(part))) return false;
    return true;
}

// Describes the system style that the behavior service reports for the first selected component,
// not the style book's. Each step can end in null, so callers must test the result.
Zuv::TStyleDescription* TStyleLookupPropertyValues::CurrentStyleDescription()
{
    auto* object = dynamic_cast<QObject*>(GetComponent(0));
    if (!object) return nullptr;
    IPtr<IStyleBehavior> behavior =
        Supports<IStyleBehavior>(TBehaviorServices::Current().GetBehaviorService(IStyleBehavior::IID, object));
    if (!behavior) return nullptr;
    TZuvObject* style = nullptr;
    behavior->GetSystemStyle(object, style);
    return dynamic_cast<Zuv::TStyleDescription*>(TStyleManager::FindStyleDescriptor(style));
}

// A book without a style falls through to the active style, and a null scene is accepted. The flag
// is true only when the returned style came from the book.
TZuvObject* TStyleLookupPropertyValues::StyleOfScene(Zuv::TCustomForm* scene, bool* fromBook)
{
    if (fromBook) *fromBook = false;
    if (scene && scene->StyleBook)
        if (TZuvObject* style = scene->StyleBook->Style()) {
            if (fromBook) *fromBook = true;
            return style;
        }
    return TStyleManager::ActiveStyleForScene(scene);
}

void TStyleLookupPropertyValues::GetValues(const TGetStrProc& proc)
{
    try {
        Zuv::TStyledControl* control = nullptr;
        QString baseName;
        Zuv::TCustomForm* scene = nullptr;
        GetStyledControl(control, baseName, scene);
        // A base name without a scene is enough to go on: the list box defaults editors work that
        // way and read the active style.
        if (baseName.isEmpty() && !scene) return;
        QStringList names;
        // Duplicates are found ignoring case and the first spelling wins, so a style book's
        // spelling takes precedence over the active style's.
        const auto add = [&](const QString& name) {
            for (const QString& n : names)
                if (n.compare(name, Qt::CaseInsensitive) == 0) return;
            names << name;
        };
        const auto scan = [&](TZuvObject* style) {
            if (!style) return;
            for (int i = 0; i < style->ChildrenCount(); ++i) {
                const QString stored = style->Children(i)->StyleName;
                const QString name = lowerStyleName(stored);
                if (stored.isEmpty()) continue;
                if (!baseName.isEmpty()) {
                    if (SkipStyle(baseName, name)) continue;
                    // Matching is by containment, so a base name of "speedbutton" would miss
                    // "buttonstyle"; the second test lets it take every button name as well.
                    if (name.contains(baseName)
                        || (baseName.startsWith(QLatin1String("speedbutton"))
                            && name.contains(QLatin1String("button"))))
                        add(stored);
                } else if (!SkipStyle(QString(), name) && !SkipSceneStyle(name)) {
                    add(stored);
                }
            }
        };
        bool fromBook = false;
        TZuvObject* style = StyleOfScene(scene, &fromBook);
        scan(style);
        // A book style for which no descriptor is found is supplemented with the active style's
        // names; one with a descriptor stands alone.
        if (fromBook && !TStyleManager::FindStyleDescriptor(style)) scan(TStyleManager::ActiveStyleForScene(scene));
        names.sort(Qt::CaseInsensitive);
        // Names are handed out only after both scans and the sort, so an error while scanning
        // offers none rather than a partial list.
        for (const QString& n : names) proc(n);
    } catch (const std::exception& e) {
        ShowEditorError(e);
    }
}

void TListBoxDefaultsProperty::GetStyledControl(Zuv::TStyledControl*& control, QString& baseName,
                                                Zuv::TCustomForm*& scene)
{
    control = nullptr;
    baseName.clear();
    scene = nullptr;
    if (!dynamic_cast<Zuv::TListBoxItemStyleDefaults*>(GetComponent(0))) return;
    // Drops the first letter of the item class name, so "TListBoxItem" would give "listboxitem".
    // Control and scene stay null.
    baseName = GetItemClassName().mid(1).toLower();
}

void TStyleLookupProperty::ListDrawValue(const QString& value, QPainter& canvas, const QRect& rect, bool selected)
{
    // The guard below captures this rectangle by reference, so the shift made at the very end
    // moves the text, while every early return draws it at the left edge.
    QRect textRect = rect;
    // The text is drawn last in every case, also when the picture fails.
    auto drawText = qScopeGuard([&] {
        canvas.save();
        canvas.setPen(selected ? QPalette().color(QPalette::HighlightedText) : QPalette().color(QPalette::Text));
        canvas.drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, value);
        canvas.restore();
    });
    if (value.isEmpty()) return;
    canvas.fillRect(rect, canvas.brush());
    Zuv::TStyledControl* control = nullptr;
    QString baseName;
    Zuv::TCustomForm* scene = nullptr;
    GetStyledControl(control, baseName, scene);
    // The sample area: wide unless the control is taller than wide.
    QSizeF area(90, 50);
    if (control && control->Height() > control->Width()) area = QSizeF(50, 90);
    TZuvObject* style = StyleOfScene(scene);
    // The scene's style may lack a name that GetValues took from the active style, so the active
    // style is tried before giving up on a picture.
    if (!style || !Zuv::FindStyleResource(style, value)) style = TStyleManager::ActiveStyleForScene(scene);
    if (!style || !Zuv::FindStyleResource(style, value)) return;
    // Working on a copy lets the sample be resized and relabelled without altering the loaded
    // style; the unique_ptr frees it on every path.
    std::unique_ptr<TZuvObject> clone = Zuv::CloneStyleResource(style, value);
    auto* sample = dynamic_cast<Zuv::TControl*>(clone.get());
    if (!sample) return;
    if (auto* text = dynamic_cast<Zuv::TText*>(sample->FindStyleResource(QStringLiteral("text"))))
        text->Text = style->StyleName.contains(QLatin1String("label")) ? QString() : QStringLiteral("Label");
    sample->SetBounds(0, 0, area.width(), area.height());
    Zuv::TBitmap shot(int(area.width()), int(area.height()));
    {
        // The inner block destroys the canvas before the bitmap's image is read below.
        Zuv::TCanvas c(shot);
        if (c.BeginScene()) {
            sample->PaintTo(c, Zuv::TRectF(0, 0, area.width(), area.height()));
            c.EndScene();
        }
    }
    QImage picture(50, kEntryHeight, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor::fromRgba(0xFFBABABA));
    {
        QPainter p(&picture);
        // Scales the sample to fit while keeping its proportions, then centres it. Were
        // kEntryHeight 50, a 90 by 50 sample would become 50 by about 27.8 and start about 11.1
        // down.
        const QSizeF fitted = area.scaled(QSizeF(50, kEntryHeight), Qt::KeepAspectRatio);
        const QRectF target((50 - fitted.width()) / 2, (kEntryHeight - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, shot.Image());
    }
    canvas.drawImage(rect.topLeft(), picture);
    // The picture is 50 wide, so the text area starts 54 from the left of the row, and the guard's
    // own inset of 2 puts the first letter at 56.
    textRect.setLeft(rect.left() + picture.width() + 4);
}

// Each editor leaves out its own names first, then the common ones.
namespace {
bool containsAny(const QString& name, std::initializer_list<const char*> parts)
{
    for (const char* p : parts)
        if (name.contains(QLatin1String(p))) return true;
    return false;
}
} // namespace

bool TStyleLookupPropertyListBox::SkipStyle(const QString& baseName, const QString& styleName)
{
    // A base name of "listbox" is also contained in "listboxitemstyle", so item, header and footer
    // names must be excluded explicitly.
    return containsAny(styleName, {"listboxitem", "header", "footer"})
           || TStyleLookupProperty::SkipStyle(baseName, styleName);
}

bool TStyleLookupPropertyEdit::SkipStyle(const QString& baseName, const QString& styleName)
{
    // Likewise "edit" is contained in "editbutton", "dateedit" and "timeedit", which would
    // otherwise pass the containment test.
    return containsAny(styleName, {"editbutton", "dateedit", "timeedit"})
           || TStyleLookupProperty::SkipStyle(baseName, styleName);
}

bool TStyleLookupPropertyCalendar::SkipStyle(const QString& baseName, const QString& styleName)
{
    return containsAny(styleName, {"label"}) || TStyleLookupProperty::SkipStyle(baseName, styleName);
}

bool TStyleLookupPropertyButton::SkipStyle(const QString& baseName, const QString& styleName)
{
    return containsAny(styleName, {"label"}) || TStyleLookupProperty::SkipStyle(baseName, styleName);
}
