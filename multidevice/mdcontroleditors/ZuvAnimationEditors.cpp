/*
 * Gives animatable properties their design-time editing: lists of paths an animation can bind to,
 * editors for colours, floats, gradients and bitmaps, and a row for each animation that drives a
 * property. The rows come from the first selected object: the code walks up to its owning
 * component and compares the PropertyName of that component's child animations with the path.
 * Choosing a create entry runs CreateNewAnimation, which makes the animation, parents it to the
 * same component and calls back into the editor to bind the path. The float rows also share two
 * measured text widths.
 */
#include "mdcontroleditors/ZuvAnimationEditors.h"

#include "mdcontroleditors/ZuvDesignBitmap.h"
#include "mdcontroleditors/ZuvDesignBrush.h"
#include "mdcontroleditors/ZuvDsnConst.h"

#include "loom/Controls.h"
#include "loom/Dialogs.h"
#include "mdformdesigner/ZuvLoomUtils.h"
#include "rtl/Exceptions.h"
#include "zuv/Catalog.h"
#include "zuv/Objects.h"
#include "zuv/Shapes.h"

#include <QLocale>

#include <QPainter>
#include <QPalette>
#include <cmath>

TPropertyAttributes TAnimationPropertyName::GetAttributes()
{
    return {paValueList, paMultiSelect, paSortList, paRevertable};
}

void TAnimationPropertyName::GetValues(const TGetStrProc& proc)
{
    QStringList list;
    GetValueList(list);
    if (proc)
        for (const QString& path : std::as_const(list)) proc(path);
}

// Appends the paths of properties that match the kind and, when given, the type name. Nested
// objects are entered only while the prefix is empty, so a path has at most one dot: looking for
// pkFloat, a float X inside a class property Position gives "Position.X". A class property that
// matches by itself is listed and not entered.
void CollectAnimatablePaths(QStringList& list, const QString& prefix, TPersistentClass cls, TPropKind kind,
                            const char* typeName)
{
    // A nested type whose name GetClass does not resolve ends here and adds nothing.
    if (!cls) return;
    for (const TPropInfo* p : cls->PropList()) {
        const QString name = QString::fromUtf8(p->Name);
        if (p->Kind == kind && (!typeName || p->TypeName == typeName)) {
            const QString path = prefix + name;
            // A property name that occurs more than once in the class's list is offered once.
            if (!list.contains(path, Qt::CaseSensitive)) list.append(path);
        } else if (prefix.isEmpty() && p->Kind == pkClass && !p->TypeName.isEmpty()) {
            // One level down: the properties of the object the property holds.
            CollectAnimatablePaths(list, name + QLatin1Char('.'), GetClass(QString::fromUtf8(p->TypeName)), kind,
                                   typeName);
        }
    }
}

void TAnimationPropertyName::CollectPaths(QStringList& list, TPropKind kind, const char* typeName)
{
    // The paths are those of the parent, which is the object the animation acts on, and not of the
    // animation itself. Without a parent the list stays empty.
    auto* object = dynamic_cast<TZuvObject*>(GetComponent(0));
    if (!object || !object->Parent()) return;
    // The types of nested objects are found among the parent's library's
    // classes.
    TPersistentClass cls = ClassOf(*object->Parent());
    const TPersistentClass before = ActivateClassGroup(cls);
    CollectAnimatablePaths(list, QString(), cls, kind, typeName);
    // The active group is global to the class lookup, so the earlier one is put back before
    // returning.
    ActivateClassGroup(before);
}

// Here the kind alone decides. The lists below also compare the type name, because pkInteger and
// pkClass cover many unrelated types.
void TFloatAnimationPropertyName::GetValueList(QStringList& list) { CollectPaths(list, pkFloat, nullptr); }
void TColorAnimationPropertyName::GetValueList(QStringList& list) { CollectPaths(list, pkInteger, "TAlphaColor"); }
void TGradientAnimationPropertyName::GetValueList(QStringList& list) { CollectPaths(list, pkClass, "TGradient"); }
void TRectAnimationPropertyName::GetValueList(QStringList& list) { CollectPaths(list, pkClass, "TBounds"); }
void TBitmapAnimationPropertyName::GetValueList(QStringList& list) { CollectPaths(list, pkClass, "TBitmap"); }
void TBitmapListAnimationPropertyName::GetValueList(QStringList& list) { CollectPaths(list, pkClass, "TBitmap"); }

// ---- animations of a row ------------------------------------------------------------------------------------

TZuvObject* OwningZuvObject(TPersistent* selected)
{
    // Up the owners, as the library answers them: from an item to its
    // collection, from an owned collection (or a gradient, or a brush) to
    // its owner, until a component.
    TPersistent* p = selected;
    // The walk gives up after sixteen owners, so a cyclic owner chain cannot hang it.
    for (int depth = 0; p && !dynamic_cast<TComponent*>(p) && depth < 16; ++depth) p = Zuv::GetOwner(p);
    // Reaching a component of some other kind gives null, which the callers take as nothing to
    // animate.
    return dynamic_cast<TZuvObject*>(p);
}

TZuvObject* OwningZuvObject(const IPtr<IDesigner>& designer)
{
    if (!designer) return nullptr;
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    designer->GetSelections(list);
    // Only the first selected object counts, even when several are selected.
    return list->GetCount() > 0 ? OwningZuvObject(list->Get(0)) : nullptr;
}

QString AnimatedPropertyName(const Zuv::TAnimation& a)
{
    using namespace Zuv;
    // Only these classes count as bound to a property. For other animations the empty result
    // matches nothing, since AnimationsDriving turns an empty path away before it compares.
    const bool binds = dynamic_cast<const TFloatAnimation*>(&a) || dynamic_cast<const TFloatKeyAnimation*>(&a)
                       || dynamic_cast<const TGradientAnimation*>(&a) || dynamic_cast<const TColorAnimation*>(&a)
                       || dynamic_cast<const TColorKeyAnimation*>(&a) || dynamic_cast<const TRectAnimation*>(&a)
                       || dynamic_cast<const TBitmapAnimation*>(&a) || dynamic_cast<const TBitmapListAnimation*>(&a);
    return binds ? a.PropertyName : QString();
}

QList<Zuv::TAnimation*> AnimationsDriving(const IPtr<IDesigner>& designer, const QString& path)
{
    QList<Zuv::TAnimation*> found;
    TZuvObject* object = OwningZuvObject(designer);
    if (!object || path.isEmpty()) return found;
    // Looks at direct children only, in child order, which is also the order of the rows. The
    // comparison is case-sensitive, so PropertyName must be spelled exactly like the path.
    for (int i = 0; i < object->ChildrenCount(); ++i)
        if (auto* a = dynamic_cast<Zuv::TAnimation*>(object->Children(i)); a && AnimatedPropertyName(*a) == path)
            found.append(a);
    return found;
}

void GetAnimationRows(const IPtr<IDesigner>& designer, const QString& path, const TGetPropProc& proc)
{
    if (!proc) return;
    for (Zuv::TAnimation* a : AnimationsDriving(designer, path)) {
        TZuvAnimationVisualizationProperty* row;
        // The colour, float and float key animations get rows that paint their own value area. The
        // remaining kinds fall through to the plain row, whose value is the delay and duration
        // text.
        if (dynamic_cast<Zuv::TColorAnimation*>(a)) row = new TColorAnimationVisualizationProperty(designer, 0);
        else if (dynamic_cast<Zuv::TFloatAnimation*>(a)) row = new TFloatAnimationVisualizationProperty(designer, 0);
        else if (dynamic_cast<Zuv::TFloatKeyAnimation*>(a))
            row = new TFloatKeyAnimationVisuaLizationProperty(designer, 0);
        else row = new TZuvAnimationVisualizationProperty(designer, 0);
        // Set before the row is handed out, because the row reads its name and value from the
        // animation.
        row->SetAnimation(a);
        proc(IPtr<IProperty>(row));
    }
}

Zuv::TAnimation* CreateNewAnimation(const IPtr<IDesigner>& designer, const QString& className, const QString& path,
                                    const TConfigureAnimation& configure)
{
    TZuvObject* object = OwningZuvObject(designer);
    if (!object) return nullptr;
    TPersistentClass cls = ClassOf(*object);
    // The class name is looked up in the group of the target object's class, as CollectPaths does
    // for nested types. The previous group is back in place before the designer creates the
    // component.
    const TPersistentClass before = ActivateClassGroup(cls);
    TPersistentClass animationClass = GetClass(className);
    ActivateClassGroup(before);
    if (!animationClass) return nullptr;
    TComponent* made = designer->CreateComponent(animationClass);
    auto* animation = dynamic_cast<Zuv::TAnimation*>(made);
    // Whatever the designer made that is not an animation is deleted here, so a failed request
    // leaves no stray component. Deleting null is harmless.
    if (!animation) {
        delete made;
        return nullptr;
    }
    // AnimationsDriving searches the object's children, so without this parent the new animation
    // would not show up as a row.
    animation->SetParent(object);
    // The callback writes PropertyName, and from then on the property counts as animated. The
    // designer is told of the change only after both steps, when the animation is complete.
    if (configure) configure(animation, path);
    designer->Modified();
    return animation;
}

// ---- the rows under an animated property -------------------------------------------------------------------

Zuv::TAnimation* TZuvAnimationVisualizationProperty::Animation() const
{
    // The result can be null; the row then has an empty name and value, and Edit does nothing.
    return static_cast<Zuv::TAnimation*>(animation_.data());
}

void TZuvAnimationVisualizationProperty::SetAnimation(Zuv::TAnimation* animation) { animation_ = animation; }

void TZuvAnimationVisualizationProperty::Edit()
{
    // Activating the row selects the animation in the designer; the row itself has no value to
    // edit.
    if (Zuv::TAnimation* a = Animation(); a && Designer()) Designer()->SelectComponent(a);
}

TPropertyAttributes TZuvAnimationVisualizationProperty::GetAttributes()
{
    return {paDialog, paReadOnly, paNotNestable, paValueEditable};
}

QString TZuvAnimationVisualizationProperty::GetName()
{
    Zuv::TAnimation* a = Animation();
    return a ? a->Name() : QString();
}

QString TZuvAnimationVisualizationProperty::GetValue()
{
    Zuv::TAnimation* a = Animation();
    if (!a) return {};
    const QLocale locale;
    // Two decimals with the locale's separator: a delay of 0.5 and a duration of 2 read "(dly:
    // 0.50s, dur: 2.00s)" in an English locale.
    return QStringLiteral("(dly: %1s, dur: %2s)")
        .arg(locale.toString(a->Delay, 'f', 2), locale.toString(a->Duration, 'f', 2));
}

// ---- the colour editor ---------------------------------------------------------------------------------------

namespace {

// Must stay in the order of the two captions in SetValue, which picks the class by the caption's
// index.
const char* const kColorAnimationClasses[] = {"TColorAnimation", "TColorKeyAnimation"};

void bindColorAnimation(Zuv::TAnimation* animation, const QString& path)
{
    if (dynamic_cast<Zuv::TColorAnimation*>(animation) || dynamic_cast<Zuv::TColorKeyAnimation*>(animation))
        animation->PropertyName = path;
}

} // namespace

TPropertyAttributes TAlphaColorProperty::GetAttributes()
{
    TPropertyAttributes a = TPropertyEditor::GetAttributes();
    a << paValueList << paDialog << paMultiSelect << paRevertable << paVolatileSubProperties;
    // The row can be expanded only while some animation drives the property, so the attributes
    // change when one is created, deleted or bound elsewhere.
    if (IsAnimated()) a << paSubProperties;
    return a;
}

QString TAlphaColorProperty::GetValue()
{
    const TPropInfo* info = GetPropInfo();
    TPersistent* instance = GetComponent(0);
    // Several selected objects with different colours give an empty text, and PropDrawValue then
    // paints nothing. When all agree, the first one's value stands for them.
    if (!info || !instance || !info->Get || !AllEqual()) return {};
    return Zuv::AlphaColorToString(Zuv::TAlphaColor(info->Get(*instance).toLongLong()));
}

void TAlphaColorProperty::GetValues(const TGetStrProc& proc)
{
    if (!proc) return;
    for (const Zuv::TNamedColor& c : Zuv::NamedColors()) proc(QString::fromLatin1(c.Name));
    // The create entries are ordinary strings in the list; SetValue recognises them by caption,
    // and ListDrawValue gives them a marker in place of a swatch.
    proc(SCreateNewColorAnimation);
    proc(SCreateNewColorKeyAnimation);
}

void TAlphaColorProperty::SetValue(const QString& value)
{
    const QString entries[] = {SCreateNewColorAnimation, SCreateNewColorKeyAnimation};
    // The create entries are tested first, without regard to case, because everything else is
    // parsed as a colour. Choosing one adds an animation and leaves the property's own value
    // alone.
    for (int i = 0; i < 2; ++i)
        if (value.compare(entries[i], Qt::CaseInsensitive) == 0) {
            CreateNewAnimation(Designer(), QString::fromLatin1(kColorAnimationClasses[i]), PropertyPath(),
                               bindColorAnimation);
            return;
        }
    // Text that is no colour throws before the inherited SetValue is reached, so the stored colour
    // stays as it was and the user sees the message.
    try {
        // The colour of the text itself: what a subclass draws instead (an
        // inherited colour) is never stored.
        TIntegerProperty::SetValue(QString::number(qint64(TAlphaColorProperty::TextToAlphaColor(value))));
    } catch (const Exception& e) {
        ShowMessagePos(e.Message(), -1, -1);
    }
}

void TAlphaColorProperty::GetProperties(const TGetPropProc& proc)
{
    GetAnimationRows(Designer(), PropertyPath(), proc);
}

bool TAlphaColorProperty::IsAnimated() { return !AnimationsDriving(Designer(), PropertyPath()).isEmpty(); }

Zuv::TAlphaColor TAlphaColorProperty::TextToAlphaColor(const QString& text)
{
    Zuv::TAlphaColor color = 0;
    if (!Zuv::StringToAlphaColor(text, color))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return color;
}

void TAlphaColorProperty::ListMeasureWidth(const QString&, QPainter& canvas, int& width)
{
    // Room for the swatch or marker that ListDrawValue paints to the left of the text.
    width += canvas.fontMetrics().height();
}

// With integer division 17 / 2 is 8, and (8 + 1) * 2 makes each entry 18 pixels high.
void TAlphaColorProperty::ListMeasureHeight(const QString&, QPainter&, int& height)
{
    // The swatch of a marker's height with its margins, rounded up to even.
    height = ((2 * 2 + 13) / 2 + 1) * 2;
}

void DrawColorSwatch(QPainter& canvas, const QRect& rect, Zuv::TAlphaColor color, bool selected)
{
    // The inside is rounded down to whole 3-pixel cells. For a row 18 high, (18 - 4) / 3 * 3 gives
    // 12, so the framed square is 14 pixels wide and starts 2 pixels below the top of the row.
    const int side = (rect.height() - 4) / 3 * 3;
    const QRect frame(rect.left() + 2, rect.top() + (rect.height() - (side + 2) + 1) / 2, side + 2, side + 2);
    canvas.save();
    // Transparent colours show a checkerboard of 3-pixel cells.
    for (int y = 0; y < side; y += 3)
        for (int x = 0; x < side; x += 3)
            canvas.fillRect(frame.left() + 1 + x, frame.top() + 1 + y, qMin(3, side - x), qMin(3, side - y),
                            ((x + y) / 3) % 2 ? Qt::white : Qt::black);
    // Painted over the checkerboard, which shows through as far as the colour's alpha lets it; an
    // opaque colour hides it.
    canvas.fillRect(frame.adjusted(1, 1, -1, -1), Zuv::ToQColor(color));
    canvas.setPen(selected ? QPalette().color(QPalette::HighlightedText) : QPalette().color(QPalette::WindowText));
    canvas.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // hence the shrink at the right and bottom.
    canvas.drawRect(frame.adjusted(0, 0, -1, -1));
    canvas.restore();
}

void TAlphaColorProperty::ListDrawValue(const QString& value, QPainter& canvas, const QRect& rect, bool selected)
{
    Zuv::TAlphaColor color = 0;
    // Text that is neither a create entry nor a colour gets no picture, only its caption.
    if (value == SCreateNewColorAnimation || value == SCreateNewColorKeyAnimation)
        DrawAnimationMarker(canvas, rect, true);
    else if (Zuv::StringToAlphaColor(value, color)) DrawColorSwatch(canvas, rect, color, selected);
    canvas.save();
    canvas.setPen(selected ? QPalette().color(QPalette::HighlightedText) : QPalette().color(QPalette::Text));
    // The text starts one row height in, past the square that holds the swatch.
    canvas.drawText(rect.adjusted(rect.height(), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, value);
    canvas.restore();
}

void TAlphaColorProperty::PropDrawName(QPainter& canvas, const QRect& rect, bool)
{
    canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, GetName());
}

void TAlphaColorProperty::PropDrawValue(QPainter& canvas, const QRect& rect, bool selected)
{
    const QString value = GetValue();
    // Empty for a selection with mixed colours, which leaves the area without marker, swatch or
    // text.
    if (value.isEmpty()) return;
    DrawAnimationMarker(canvas, rect, IsAnimated());
    // The swatch begins behind the marker, which has a margin on both sides.
    const int swatchLeft = rect.left() + kMarkerMargin * 2 + kMarkerWidth;
    Zuv::TAlphaColor color = 0;
    // A paint routine should not throw, so text that fails to parse just leaves the colour at 0.
    // The parsed colour can differ from the text: TColorForStateProperty supplies another one when
    // the stored value is 0.
    try {
        color = TextToAlphaColor(value);
    } catch (const Exception&) {
    }
    DrawColorSwatch(canvas, QRect(swatchLeft, rect.top(), rect.height(), rect.height()), color, false);
    canvas.drawText(rect.adjusted(swatchLeft - rect.left() + rect.height() + 1, 0, 0, 0),
                    Qt::AlignVCenter | Qt::AlignLeft, value);
}

// ---- drawing the animation rows --------------------------------------------------------------------------------

namespace {
// The start and stop texts' widths as the last float row measured them.
double gStartWidth = 0;
// Both widths are 0 until a float row has been painted, and ValueAreaWidth then counts the
// play-mode glyph alone.
double gStopWidth = 0;
} // namespace

// Draws the play mode and returns the x just past it, where the caller puts the stop value. A
// forward arrow is drawn in each case. Looping adds a closed rounded track, auto-reverse adds an
// arrow back, and auto-reverse without looping leaves the track open at the left. Only the left,
// top and height of the rectangle are used.
int DrawPlayModeGlyph(QPainter& canvas, const QRect& rect, bool looping, bool autoReverse)
{
    const int left = rect.left() + kPlayModeMargin;
    const int right = left + kPlayModeWidth;
    int y = rect.top() + qRound((rect.height() - kPlayModeHeight) / 2.0);
    canvas.save();
    const QBrush saved = canvas.brush();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QColor(0xC0, 0xC0, 0xC0));
    canvas.setBrush(Qt::NoBrush);
    int end;
    if (looping || autoReverse) {
        canvas.drawRoundedRect(QRect(left, y, kPlayModeWidth, kPlayModeHeight), 3.5, 3.5);
        end = right - 5;
    } else {
        // Without a track the single arrow is shifted up by half the glyph's height, because the
        // drawing below puts it at y + 6 in both cases.
        y -= kPlayModeHeight / 2;
        end = right - 2;
    }
    int start;
    if (looping) {
        start = left + 4;
    } else {
        start = left + 1;
        // Paints over the left end of the track, so it does not look like a loop. The brush the
        // canvas arrived with is taken as the background, which is why it was saved before being
        // cleared.
        canvas.fillRect(QRect(QPoint(left, y - 1), QPoint(left + 6, y + 8)), saved.color());
    }
    canvas.setPen(Qt::black);
    // The forward arrow has its tip at end + 1, with two short strokes running back from it.
    canvas.drawLine(start, y + 6, end + 1, y + 6);
    canvas.drawLine(end + 1, y + 6, end - 2, y + 9);
    canvas.drawLine(end + 1, y + 6, end - 2, y + 3);
    // The return arrow runs along y, six pixels above the forward one, with its tip at start - 1.
    if (autoReverse) {
        canvas.drawLine(end, y, start - 1, y);
        canvas.drawLine(start - 1, y, start + 2, y - 3);
        canvas.drawLine(start - 1, y, start + 2, y + 3);
    }
    canvas.restore();
    return right + 1;
}

void TDrawnAnimationVisualizationProperty::PropDrawName(QPainter& canvas, const QRect& rect, bool)
{
    canvas.drawText(rect.adjusted(2, 1, 0, 0), Qt::AlignTop | Qt::AlignLeft, GetName());
}

int TColorAnimationVisualizationProperty::ValueAreaWidth(const QRect& rect)
{
    // Two squares as wide as the row is high, with the glyph and its margins between them. This
    // has to follow the layout that PropDrawValue paints.
    return 2 * rect.height() + 2 * kPlayModeMargin + kPlayModeWidth;
}

void TColorAnimationVisualizationProperty::PropDrawValue(QPainter& canvas, const QRect& rect, bool selected)
{
    auto* a = dynamic_cast<Zuv::TColorAnimation*>(Animation());
    if (!a) return;
    Zuv::TAlphaColor start = 0, stop = 0;
    Zuv::StringToAlphaColor(Zuv::AlphaColorToString(a->StartValue), start);
    Zuv::StringToAlphaColor(Zuv::AlphaColorToString(a->StopValue), stop);
    DrawColorSwatch(canvas, QRect(rect.left(), rect.top(), rect.height(), rect.height()), start, selected);
    // The returned x places the stop swatch directly behind the glyph.
    const int next =
        DrawPlayModeGlyph(canvas, QRect(rect.left() + rect.height(), rect.top(), kPlayModeWidth + 2, rect.height()),
                          a->Loop, a->AutoReverse);
    DrawColorSwatch(canvas, QRect(next, rect.top(), rect.height(), rect.height()), stop, selected);
}

int TFloatAnimationVisualizationProperty::ValueAreaWidth(const QRect&)
{
    return int(std::lround(gStartWidth + gStopWidth)) + 2 * kPlayModeMargin + kPlayModeWidth;
}

void TFloatAnimationVisualizationProperty::PropDrawValue(QPainter& canvas, const QRect& rect, bool)
{
    auto* a = dynamic_cast<Zuv::TFloatAnimation*>(Animation());
    if (!a) return;
    // The "%f" format gives six decimals, so 1.5 reads "1.500000", or "1,500000" where the locale
    // uses a comma.
    const QString start = QString::asprintf("%f", a->StartValue).replace(QLatin1Char('.'), QLocale().decimalPoint());
    const QString stop = QString::asprintf("%f", a->StopValue).replace(QLatin1Char('.'), QLocale().decimalPoint());
    // Kept for ValueAreaWidth, which gets no canvas to measure text with.
    gStartWidth = canvas.fontMetrics().horizontalAdvance(start);
    gStopWidth = canvas.fontMetrics().horizontalAdvance(stop);
    canvas.save();
    canvas.setPen(Qt::black);
    int x = rect.left();
    canvas.drawText(QRect(x, rect.top(), int(gStartWidth) + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, start);
    x += int(gStartWidth) + 1;
    x = DrawPlayModeGlyph(canvas, QRect(x, rect.top(), kPlayModeWidth + 2, rect.height()), a->Loop, a->AutoReverse);
    canvas.drawText(QRect(x, rect.top(), int(gStopWidth) + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, stop);
    canvas.restore();
}

int TFloatKeyAnimationVisuaLizationProperty::ValueAreaWidth(const QRect&)
{
    // Only the play mode is painted for a key animation, so no room is reserved for start and stop
    // values.
    return 2 * kPlayModeMargin + kPlayModeWidth;
}

void TFloatKeyAnimationVisuaLizationProperty::PropDrawValue(QPainter& canvas, const QRect& rect, bool)
{
    if (Zuv::TAnimation* a = Animation()) DrawPlayModeGlyph(canvas, rect, a->Loop, a->AutoReverse);
}

// ---- the marker and the drop-down ----------------------------------------------------------------------------

void DrawAnimationMarker(QPainter& canvas, const QRect& rect, bool animated)
{
    canvas.save();
    const int top = rect.top() + qRound((rect.height() - kMarkerHeight) / 2.0);
    const QRect box(rect.left() + kMarkerMargin, top, kMarkerWidth, kMarkerHeight);
    // Clears the whole marker column, margins included, with the brush the canvas arrived with. It
    // has to happen before the brush is reset below.
    canvas.fillRect(QRect(rect.left(), rect.top(), kMarkerMargin * 2 + kMarkerWidth, rect.height()), canvas.brush());
    const QColor line = animated ? QColor(Qt::black) : QColor(0xC0, 0xC0, 0xC0);
    const QColor fill = animated ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white);
    // The fill goes down first, since the bands are painted over it. They start at offsets 2, 6
    // and 10 and are 3 pixels high, so the fill stays visible at the edges in the gaps at 5 and 9.
    canvas.fillRect(box, fill);
    canvas.setPen(line);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(box.adjusted(0, 0, -1, -1));
    // The strip's perforations: three bands down each side...
    for (int y : {2, 6, 10}) canvas.fillRect(QRect(box.left(), box.top() + y, box.width(), 3), line);
    // ...the inner band and the frame picture inside it.
    canvas.fillRect(box.adjusted(2, 0, -2, 0), line);
    canvas.fillRect(box.adjusted(3, 3, -3, -3), fill);
    canvas.drawRect(box.adjusted(2, 3, -3, -4));
    canvas.restore();
}

TAnimationListView::TAnimationListView()
{
    setObjectName(QStringLiteral("AnimationListView"));
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    resize(200, 17);
    // A single click carries out the entry; there is no separate step to confirm it.
    QObject::connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { Choose(row(item)); });
}

void TAnimationListView::SetDesigner(const IPtr<IDesigner>& designer)
{
    designer_ = designer;
    // Filling the list calls OnAddItems, so that callback must be set before the designer is.
    // Without a designer or a root the list is left as it is.
    if (designer_ && designer_->GetRoot()) Rebuild();
}

void TAnimationListView::AddCreateNew(const QString& caption, const QString& animationClass)
{
    auto* item = new QListWidgetItem(caption, this);
    // An entry carries either a class name under UserRole or an index into executes_ under
    // UserRole + 1. Choose tells the two kinds apart by whether the second one is set.
    item->setData(Qt::UserRole, animationClass);
}

void TAnimationListView::AddExecutable(const QString& caption, std::function<void()> execute)
{
    auto* item = new QListWidgetItem(caption, this);
    // Taken before the push, so it is the index of the slot the callback is about to fill: 0 for
    // the first one.
    item->setData(Qt::UserRole + 1, int(executes_.size()));
    executes_.push_back(std::move(execute));
}

void TAnimationListView::Rebuild()
{
    clear();
    // Cleared together with the items, because those hold indexes into this vector.
    executes_.clear();
    if (OnAddItems) OnAddItems(*this);
    int wide = width();
    // The list only grows: at a width of 200, a caption of 190 pixels asks for 215 and widens it,
    // while one of 150 asks for 175 and changes nothing.
    for (int i = 0; i < count(); ++i) wide = qMax(wide, fontMetrics().horizontalAdvance(item(i)->text()) + 25);
    const int itemHeight = count() ? qMax(1, visualItemRect(item(0)).height()) : 0;
    // High enough for all entries without scrolling, and at least one pixel high when there are
    // none. Two entries of 17 pixels give 34.
    resize(wide, qMax(1, count() * (itemHeight ? itemHeight : sizeHintForRow(0))));
}

void TAnimationListView::Choose(int row)
{
    QListWidgetItem* entry = item(row);
    if (!entry) return;
    const QVariant exec = entry->data(Qt::UserRole + 1);
    if (exec.isValid()) {
        // An empty function is skipped, since calling one would throw.
        if (const auto& run = executes_.at(exec.toInt())) run();
        return;
    }
    CreateNewAnimation(designer_, entry->data(Qt::UserRole).toString(), PropertyPath, OnConfigureAnimation);
}

TAnimationListView* DropDownAnimationList(const IPtr<IPropertyHost>& host, const IPtr<IDesigner>& designer,
                                          const QString& path, TConfigureAnimation configure,
                                          std::function<void(TAnimationListView&)> addItems)
{
    auto* list = new TAnimationListView;
    list->PropertyPath = path;
    list->OnConfigureAnimation = std::move(configure);
    list->OnAddItems = std::move(addItems);
    // As wide as the host's drop-downs, when it says (the list widens for its captions).
    if (IPtr<IPropertyHost20> sized = Supports<IPropertyHost20>(host))
        list->resize(sized->GetDropDownWidth(), list->height());
    // This fills the list, so it comes after the callbacks and after the resize, whose width
    // Rebuild takes as its minimum.
    list->SetDesigner(designer);
    // Without a host the list is still built and returned, but not shown.
    if (host) host->DropDownControl(list);
    return list;
}

void DrawAnimatableValue(QPainter& canvas, const QRect& rect, const QString& value, bool animated)
{
    QRect text = rect;
    // An empty value gets no marker, and its text area is not moved aside for one.
    if (!value.isEmpty()) {
        DrawAnimationMarker(canvas, rect, animated);
        text.setLeft(rect.left() + kMarkerMargin * 2 + kMarkerWidth);
    }
    canvas.drawText(text.adjusted(1, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, value);
}

// ---- the float editor -------------------------------------------------------------------------------------

TZuvFloatProperty::~TZuvFloatProperty() { delete list_.data(); }

TPropertyAttributes TZuvFloatProperty::GetAttributes()
{
    TPropertyAttributes a = TPropertyEditor::GetAttributes();
    a << paCustomDropDown << paVolatileSubProperties;
    // The drop-down is a control of its own, so the attributes of the ordinary value list are
    // taken off.
    a.remove(paValueList).remove(paSortList);
    if (IsAnimated()) a << paSubProperties;
    return a;
}

void TZuvFloatProperty::GetProperties(const TGetPropProc& proc) { GetAnimationRows(Designer(), PropertyPath(), proc); }

bool TZuvFloatProperty::IsAnimated() { return !AnimationsDriving(Designer(), PropertyPath()).isEmpty(); }

void TZuvFloatProperty::AddItems(TAnimationListView& list)
{
    // The second argument is the class name that CreateNewAnimation looks up when the entry is
    // chosen.
    list.AddCreateNew(SCreateNewFloatAnimation, QStringLiteral("TFloatAnimation"));
    list.AddCreateNew(SCreateNewFloatKeyAnimation, QStringLiteral("TFloatKeyAnimation"));
}

void TZuvFloatProperty::ConfigureAnimation(Zuv::TAnimation* animation, const QString& path)
{
    if (dynamic_cast<Zuv::TFloatAnimation*>(animation) || dynamic_cast<Zuv::TFloatKeyAnimation*>(animation))
        animation->PropertyName = path;
}

void TZuvFloatProperty::Edit(const IPtr<IPropertyHost>& host, bool)
{
    host_ = host;
    // One list at a time: the earlier one goes before list_ is overwritten.
    delete list_.data();
    list_ = DropDownAnimationList(
        host, Designer(), PropertyPath(),
        [this](Zuv::TAnimation* a, const QString& path) { ConfigureAnimation(a, path); },
        [this](TAnimationListView& list) { AddItems(list); });
}

void TZuvFloatProperty::PropDrawName(QPainter& canvas, const QRect& rect, bool selected)
{
    canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, GetName());
}

void TZuvFloatProperty::PropDrawValue(QPainter& canvas, const QRect& rect, bool selected)
{
    DrawAnimatableValue(canvas, rect, GetValue(), IsAnimated());
}

// ---- gradients and bitmaps -------------------------------------------------------------------------------------

const QString SEmpty = QStringLiteral("Empty");

// The list's callbacks capture this editor, so the list must not outlive it.
TAnimatableObjectProperty::~TAnimatableObjectProperty() { delete list_.data(); }

TPropertyAttributes TAnimatableObjectProperty::GetAttributes()
{
    TPropertyAttributes a = TPropertyEditor::GetAttributes();
    a << paVolatileSubProperties << paDialog << paReadOnly;
    // Edit asks CustomDropDown as well, so the attribute and the behaviour agree; without a
    // drop-down, Edit goes straight to the dialog.
    if (CustomDropDown()) a << paCustomDropDown;
    // Sub-properties are taken off here and given back only when the property is animated, because
    // GetProperties lists the animation rows and not the properties of the object itself.
    a.remove(paValueList).remove(paSortList).remove(paSubProperties);
    if (IsAnimated()) a << paSubProperties;
    return a;
}

void TAnimatableObjectProperty::GetProperties(const TGetPropProc& proc)
{
    GetAnimationRows(Designer(), PropertyPath(), proc);
}

bool TAnimatableObjectProperty::IsAnimated() { return !AnimationsDriving(Designer(), PropertyPath()).isEmpty(); }

void TAnimatableObjectProperty::Edit(const IPtr<IPropertyHost>& host, bool dblClick)
{
    // A double click opens the dialog even where a drop-down is available.
    if (dblClick || !CustomDropDown()) {
        ShowEditDialog();
        return;
    }
    host_ = host;
    delete list_.data();
    list_ = DropDownAnimationList(
        host, Designer(), PropertyPath(),
        [this](Zuv::TAnimation* a, const QString& path) { ConfigureAnimation(a, path); },
        [this](TAnimationListView& list) {
            // The subclass adds its create entries first, so the edit entry comes last in the
            // list.
            AddItems(list);
            list.AddExecutable(SEditItemCaption, [this] { ShowEditDialog(); });
        });
}

void TAnimatableObjectProperty::PropDrawName(QPainter& canvas, const QRect& rect, bool)
{
    canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, GetName());
}

void TAnimatableObjectProperty::PropDrawValue(QPainter& canvas, const QRect& rect, bool)
{
    DrawAnimatableValue(canvas, rect, GetValue(), IsAnimated());
}

TPersistent* TAnimatableObjectProperty::EditedObject() const
{
    const TPropInfo* info = const_cast<TAnimatableObjectProperty*>(this)->GetPropInfo();
    TPersistent* instance = GetComponent(0);
    // The object is handed out only when exactly one is selected, since the dialogs work on a
    // single object. On null the dialogs do not open, and a bitmap's value text is empty.
    if (PropCount() != 1 || !info || !instance || !info->Object) return nullptr;
    return info->Object(*instance);
}

QString TGradientProperty::GetValue() { return QStringLiteral("(Gradient)"); }

void TGradientProperty::AddItems(TAnimationListView& list)
{
    list.AddCreateNew(SCreateNewGradientAnimation, QStringLiteral("TGradientAnimation"));
}

void TGradientProperty::ConfigureAnimation(Zuv::TAnimation* animation, const QString& path)
{
    if (dynamic_cast<Zuv::TGradientAnimation*>(animation)) animation->PropertyName = path;
}

void TGradientProperty::ShowEditDialog()
{
    auto* gradient = dynamic_cast<Zuv::TGradient*>(EditedObject());
    if (!gradient) return;
    // The designer hears of a change only when the dialog returns true.
    if (ShowGradientDialog(*gradient) && Designer()) Designer()->Modified();
}

namespace {

QString bitmapText(const Zuv::TBitmap* bitmap)
{
    if (!bitmap) return {};
    // A bitmap without content reads "(Bitmap Empty)", one of 32 by 16 pixels "(Bitmap 32 × 16)".
    return QStringLiteral("(Bitmap %1)")
        .arg(bitmap->IsEmpty() ? SEmpty : QStringLiteral("%1 \u00D7 %2").arg(bitmap->Width()).arg(bitmap->Height()));
}

// The bitmap editor on the bitmap; OK writes it back.
bool editBitmap(Zuv::TBitmap* bitmap)
{
    // Null counts like a cancelled dialog: the callers get false and do not mark the design as
    // modified.
    if (!bitmap) return false;
    std::unique_ptr<TBitmapDesigner> dialog(new TBitmapDesigner(nullptr));
    dialog->AssignFromBitmap(bitmap);
    if (dialog->ShowModal() != mrOk) return false;
    dialog->AssignToBitmap(bitmap);
    return true;
}

} // namespace

QString TBitmapProperty::GetValue() { return bitmapText(dynamic_cast<Zuv::TBitmap*>(EditedObject())); }

void TBitmapProperty::AddItems(TAnimationListView& list)
{
    list.AddCreateNew(SCreateNewBitmapAnimation, QStringLiteral("TBitmapAnimation"));
    list.AddCreateNew(SCreateNewBitmapListAnimation, QStringLiteral("TBitmapListAnimation"));
}

void TBitmapProperty::ConfigureAnimation(Zuv::TAnimation* animation, const QString& path)
{
    if (dynamic_cast<Zuv::TBitmapAnimation*>(animation) || dynamic_cast<Zuv::TBitmapListAnimation*>(animation))
        animation->PropertyName = path;
}

void TBitmapProperty::ShowEditDialog()
{
    if (editBitmap(dynamic_cast<Zuv::TBitmap*>(EditedObject())) && Designer()) Designer()->Modified();
}

Zuv::TBitmap* TBitmapOfItemProperty::Bitmap() const
{
    const TPropInfo* info = const_cast<TBitmapOfItemProperty*>(this)->GetPropInfo();
    TPersistent* instance = GetComponent(0);
    // The same conditions as in EditedObject. A null result gives the row an empty text and the
    // red placeholder, and its dialog does not open.
    if (PropCount() != 1 || !info || !instance || !info->Object) return nullptr;
    return dynamic_cast<Zuv::TBitmap*>(info->Object(*instance));
}

TPropertyAttributes TBitmapOfItemProperty::GetAttributes()
{
    TPropertyAttributes a = TClassProperty::GetAttributes();
    // Multiple selection is taken off as well, in line with Bitmap, which answers for a single
    // object only.
    a.remove(paValueList).remove(paSubProperties).remove(paMultiSelect);
    return a << paDialog << paReadOnly << paValueEditable;
}

QString TBitmapOfItemProperty::GetValue() { return bitmapText(Bitmap()); }

void TBitmapOfItemProperty::Edit() { ShowEditDialog(); }

void TBitmapOfItemProperty::ShowEditDialog()
{
    if (editBitmap(Bitmap()) && Designer()) Designer()->Modified();
}

void TBitmapOfItemProperty::PropDrawName(QPainter& canvas, const QRect& rect, bool)
{
    canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, GetName());
}

void TBitmapOfItemProperty::PropDrawValue(QPainter& canvas, const QRect& rect, bool)
{
    const QRect bounds = rect.adjusted(1, 0, 0, 0);
    Zuv::TBitmap* bitmap = Bitmap();
    qint64 grey = 0;
    IdentToColor("clGrayText", grey);
    // Multi-resolution items keep plain bitmaps here, so a bitmap is its
    // own item; without one the placeholder is red.
    if (!bitmap) {
        // These colour numbers keep red in the low byte, so 0x0000FF is red and not blue.
        ZuvLoomUtils::DrawEmptyImage(canvas, bounds, 0x0000FF);
    } else if (bitmap->IsEmpty()) {
        ZuvLoomUtils::DrawEmptyImage(canvas, bounds, grey);
    } else {
        // Fits the bitmap into the cell with its proportions kept, and enlarges small ones too. A
        // bitmap of 64 by 32 in a cell of 100 by 20 becomes 40 by 20, which leaves 30 pixels free
        // on either side.
        const QSizeF fitted =
            QSizeF(bitmap->Width(), bitmap->Height()).scaled(QSizeF(bounds.size()), Qt::KeepAspectRatio);
        const QRectF place(bounds.left() + (bounds.width() - fitted.width()) / 2,
                           bounds.top() + (bounds.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        // Rounded to whole pixels, because the preview is requested in this size and then drawn
        // without further scaling.
        const QRect target = place.toRect();
        qint64 window = 0;
        IdentToColor("clWindow", window);
        QImage preview;
        ZuvLoomUtils::CreatePreview(bitmap, preview, QRect(QPoint(0, 0), target.size()), window, window, 8, false);
        canvas.drawImage(target.topLeft(), preview);
    }
    // Drawn after the preview, so the text stays on top where they overlap. It is indented by the
    // width of a marker column, although this row paints no marker.
    canvas.drawText(rect.adjusted(kMarkerMargin * 2 + kMarkerWidth, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    GetValue());
}

void TAlphaColorProperty::Edit()
{
    const TPropInfo* info = GetPropInfo();
    TPersistent* instance = GetComponent(0);
    if (!info || !instance || !info->Get) return;
    // Read from the first object directly, since GetValue is empty for a mixed selection and the
    // dialog needs a colour to start from.
    const auto old = Zuv::TAlphaColor(info->Get(*instance).toLongLong());
    const Zuv::TAlphaColor chosen = ShowColorDialog(old);
    // Written only when the choice differs, so closing the dialog on the same colour does not
    // touch the property. The number goes to the integer editor and skips the parsing of colour
    // names.
    if (chosen != old) TIntegerProperty::SetValue(QString::number(qint64(chosen)));
}

// ---- per-state font colours ---------------------------------------------------------------------------------

Zuv::TAlphaColor TColorForStateProperty::TextToAlphaColor(const QString& text)
{
    const Zuv::TAlphaColor color = TAlphaColorProperty::TextToAlphaColor(text);
    // A stored colour other than 0 is used as it is. For 0 on a single object, the colour is taken
    // from the states object, so the swatch shows that colour while the text still shows the
    // stored value.
    if (color != 0 || PropCount() != 1) return color;
    const auto* states = dynamic_cast<const Zuv::TFontColorForState*>(GetComponent(0));
    Zuv::TFontColorForState::TIndex index{};
    // The property's name selects the state. If the object is of another type or the name is not a
    // known state, the result remains 0.
    if (!states || !Zuv::TFontColorForState::IndexOf(GetName(), index)) return color;
    return states->GetColor(index);
}
