// The inspector's side of multi-resolution bitmaps and image lists: the
// name and scale of bitmap items, a layer's source names, a glyph's Visible, the
// image-index row with its pictures and the image-list component editor.
#include "mdcontroleditors/ZuvBitmapEditors.h"
#include "mdcontroleditors/ZuvImageListDesigner.h"
#include "mdcontroleditors/ZuvImageListTexts.h"

#include "mdformdesigner/ZuvLoomUtils.h"

#include "loom/Controls.h"
#include "zuv/Catalog.h"

#include <QPainter>

#include <cmath>

namespace mdce {

namespace ileditors {

// Holds the one replaceable editor procedure. As a static inside the function it is built on first
// call, so a unit that sets it while its own statics are being initialised still finds a
// constructed object. It stays empty until SetShowImageListEditor fills it.
TShowImageListEditorProc& imageListProc()
{
    static TShowImageListEditorProc proc;
    return proc;
}

qint64 systemColor(const char* ident)
{
    qint64 c = 0;
    IdentToColor(QByteArrayView(ident), c);
    return c;
}

// The value of a published Boolean or component property of an object, by
// name; an invalid variant when the class has none.
QVariant published(TPersistent& object, const char* name)
{
    // The path may lead into a sub-object, so the value is read from the holder the search reports
    // and not from the object passed in. Callers rely on the invalid variant of a failed search:
    // it converts to false and to a null QObject pointer.
    TPersistent* holder = nullptr;
    const TPropInfo* info = FindPropertyPath(object, QString::fromLatin1(name), &holder);
    return info && holder && info->Get ? info->Get(*holder) : QVariant();
}

} // namespace ileditors
using namespace ileditors;

void SetShowImageListEditor(TShowImageListEditorProc proc) { imageListProc() = std::move(proc); }

// An installed procedure takes over completely. With none set, or after an empty one is set, the
// built-in editor runs.
void ShowImageListEditor(const IPtr<IDesigner>& designer, Zuv::TCustomImageList* list)
{
    if (imageListProc()) imageListProc()(designer, list);
    else RunImageListEditor(designer, list);
}

// Anything that is neither a bitmap item nor a multi-resolution bitmap counts as fixed, a null
// object included, so the editors below stay read-only for objects they do not know.
bool IsFixedBitmapObject(TPersistent* object)
{
    if (auto* item = dynamic_cast<Zuv::TCustomBitmapItem*>(object)) return item->Fixed();
    if (auto* collection = dynamic_cast<Zuv::TCustomMultiResBitmap*>(object)) return collection->Fixed();
    return true;
}

} // namespace mdce

using namespace mdce;

namespace {

// One fixed object is enough to lock the row for the whole selection, because an edit would be
// written to all selected objects.
bool anyFixed(const TPropertyEditor& editor)
{
    for (int i = 0; i < editor.PropCount(); ++i)
        if (IsFixedBitmapObject(editor.GetComponent(i))) return true;
    return false;
}

} // namespace

TPropertyAttributes TBitmapNameProperty::GetAttributes()
{
    TPropertyAttributes a = TStringProperty::GetAttributes();
    if (anyFixed(*this)) a << paReadOnly << paDisplayReadOnly;
    return a;
}

TPropertyAttributes TBitmapScaleProperty::GetAttributes()
{
    TPropertyAttributes a = TFloatProperty::GetAttributes();
    if (anyFixed(*this)) a << paReadOnly << paDisplayReadOnly;
    return a;
}

// Shows the scale of the first selected object only. A missing getter or a scale of zero or less
// gives an empty text.
QString TBitmapScaleProperty::GetValue()
{
    TPersistent* object = GetComponent(0);
    const TPropInfo* info = GetPropInfo();
    if (!object || !info || !info->Get) return {};
    const double value = info->Get(*object).toDouble();
    if (value <= 0) return {};
    // Three significant digits shown with three decimals.
    return QString::number(QString::number(value, 'g', 3).toDouble(), 'f', 3);
}

// Parses with the C locale, so the decimal separator is a point whatever the user's settings are.
// The number is rounded to thousandths before the inherited setter gets it: 12.3456 is passed on
// as 12.346, which is finer than what GetValue shows.
void TBitmapScaleProperty::SetValue(const QString& value)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(value.trimmed(), &ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value.trimmed()));
    TFloatProperty::SetValue(QString::number(std::round(v * 1000) / 1000, 'g', 10));
}

TPropertyAttributes TLayerNameProperty::GetAttributes() { return TStringProperty::GetAttributes() << paValueList; }

// Offers the source names of a single image list, the one belonging to the first selected layer
// that has a list. Layers of other lists add no names, and without any list the drop-down stays
// empty.
void TLayerNameProperty::GetValues(const TGetStrProc& proc)
{
    Zuv::TCustomImageList* list = nullptr;
    int layers = 0;
    for (int i = 0; i < PropCount(); ++i) {
        auto* layer = dynamic_cast<Zuv::TLayer*>(GetComponent(i));
        if (!layer) continue;
        if (!list) {
            list = layer->ImageList();
            if (list) ++layers;
        } else if (layer->ImageList() == list) {
            ++layers;
        }
    }
    if (layers == 0 || !list) return;
    for (int s = 0; s < list->Source().Count(); ++s) proc(list->Source().Items(s)->Name());
}

// Makes Visible read-only only when every selected object is a glyph with AutoHide on, since such
// a glyph decides its visibility itself. One object of another kind, or one glyph without
// AutoHide, keeps the row editable.
TPropertyAttributes TVisibleGlyphProperty::GetAttributes()
{
    TPropertyAttributes a = TBoolProperty::GetAttributes();
    // Without the test for an empty selection the loop would be passed over and the row would end
    // up read-only.
    if (a.contains(paReadOnly) || PropCount() == 0) return a;
    for (int i = 0; i < PropCount(); ++i) {
        TPersistent* object = GetComponent(i);
        if (!dynamic_cast<Zuv::TGlyph*>(object)) return a;
        // The glyph's own automatic hiding.
        if (!published(*object, "AutoHide").toBool()) return a;
    }
    return a << paReadOnly;
}

void TImageListEditor::ExecuteVerb(int index)
{
    if (index != 0) return;
    // The cast gives null for a component that is not an image list, and the verb then does
    // nothing.
    if (auto* list = dynamic_cast<Zuv::TCustomImageList*>(GetComponent())) ShowImageListEditor(GetDesigner(), list);
}

QString TImageListEditor::GetVerb(int index) { return index == 0 ? SImageListEditor : QString(); }

// ---- image indexes --------------------------------------------------------------------------------------

void TImageIndexProperty::UpdateInfo()
{
    // Recomputes both fields from the current selection. FCountImages becomes the largest image
    // count among the lists found, FImageList the first list found. With lists of 5 and 8 images
    // the choices run to 7 while pictures come from the first list. Both start from zero and null
    // so that nothing survives from an earlier selection.
    FCountImages = 0;
    FImageList = nullptr;
    for (int i = 0; i < PropCount(); ++i) {
        TPersistent* object = GetComponent(i);
        ::TBaseImageList* images = nullptr;
        if (auto* action = dynamic_cast<Zuv::TCustomAction*>(object)) {
            // An action has no list of its own here; its pictures come from the action list it
            // belongs to, which may be unset.
            if (action->ActionList) images = action->ActionList->Images.data();
        } else if (object) {
            // A control showing images of a list (its published Images).
            images = dynamic_cast<::TBaseImageList*>(published(*object, "Images").value<QObject*>());
        }
        if (!images) continue;
        auto* list = dynamic_cast<Zuv::TCustomImageList*>(images);
        // A list of another class than TCustomImageList counts as having no images and is not kept
        // for drawing.
        const int count = list ? list->Count() : 0;
        FCountImages = std::max(FCountImages, count);
        if (!FImageList && list) FImageList = list;
    }
}

TPropertyAttributes TImageIndexProperty::GetAttributes() { return {paValueList, paMultiSelect, paRevertable}; }

// Offers -1 for no image and then each index, so a list of three images gives -1, 0, 1 and 2.
void TImageIndexProperty::GetValues(const TGetStrProc& proc)
{
    UpdateInfo();
    proc(QStringLiteral("-1"));
    for (int i = 0; i < FCountImages; ++i) proc(QString::number(i));
}

// An emptied field means no image and is stored as -1. Other text must parse as a whole number
// before the inherited setter sees it, and that setter's EConvertError is turned into
// EComponentError, so both kinds of bad input reach the caller as the same exception type.
void TImageIndexProperty::SetValue(const QString& value)
{
    if (value.trimmed().isEmpty()) {
        TIntegerProperty::SetValue(QStringLiteral("-1"));
        return;
    }
    bool ok = false;
    value.trimmed().toLongLong(&ok);
    if (!ok) throw Zuv::EComponentError(QStringLiteral("'%1' is not a valid integer value").arg(value));
    try {
        TIntegerProperty::SetValue(value.trimmed());
    } catch (const EConvertError& e) {
        throw Zuv::EComponentError(e.Message());
    }
}

int TImageIndexProperty::GetIndexImage(const QString& text)
{
    bool ok = false;
    const int i = text.trimmed().toInt(&ok);
    return ok ? i : -1;
}

// Prepares the picture of one index in FBitmap, on the background colour of the row. FImageList
// must be current, so callers run UpdateInfo first. On false FBitmap keeps whatever it held
// before, and callers must draw the empty image instead of it.
bool TImageIndexProperty::UpdateBitmap(int width, int height, int index, bool selected)
{
    if (index == -1 || !FImageList || width <= 0 || height <= 0) return false;
    const Zuv::TBitmap* picture = FImageList->Bitmap(Zuv::TSizeF(width, height), index);
    if (!picture || picture->IsEmpty()) return false;
    const qint64 colour = selected ? systemColor("clHighlight") : systemColor("clWindow");
    ZuvLoomUtils::CreatePreview(picture, FBitmap, QRect(0, 0, width, height), colour, colour, 4, false);
    return true;
}

// The minimum of 18 leaves room for a picture of 16 with a pixel on either side; the row height
// below uses the same figure.
void TImageIndexProperty::ListMeasureWidth(const QString&, QPainter&, int& width) { width = std::max(width, 18); }

void TImageIndexProperty::ListMeasureHeight(const QString&, QPainter&, int& height) { height = std::max(height, 18); }

void TImageIndexProperty::ListDrawValue(const QString& value, QPainter& canvas, const QRect& rect, bool selected)
{
    // The side is the row height rounded down to a multiple of 4, so a row of 18 gets a picture of
    // 16.
    const int s = rect.height() / 4 * 4;
    canvas.fillRect(rect, ColorToScreen(systemColor(selected ? "clHighlight" : "clWindow")));
    UpdateInfo();
    const QRect square(rect.left() + 1, rect.top() + 1, s, s);
    if (UpdateBitmap(s, s, GetIndexImage(value), selected)) canvas.drawImage(square.topLeft(), FBitmap);
    else ZuvLoomUtils::DrawEmptyImage(canvas, square, systemColor("clGrayText"));
    canvas.setPen(ColorToScreen(systemColor(selected ? "clHighlightText" : "clWindowText")));
    canvas.drawText(rect.adjusted(rect.left() + s + 4, 1, 0, 1), Qt::AlignVCenter | Qt::AlignLeft, value);
}

void TImageIndexProperty::PropDrawName(QPainter& canvas, const QRect& rect, bool)
{
    canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, GetName());
}

void TImageIndexProperty::PropDrawValue(QPainter& canvas, const QRect& rect, bool)
{
    const QString value = GetValue();
    if (value.isEmpty()) {
        canvas.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, value);
        return;
    }
    // Only a value that is not empty has an index to show, so the empty case above draws no
    // picture and no placeholder.
    DrawScaledImage(canvas, rect);
}

void TImageIndexProperty::DrawScaledImage(QPainter& canvas, const QRect& rect)
{
    const int index = GetIndexImage(GetValue());
    const int s = rect.height() / 4 * 4;
    canvas.fillRect(rect, ColorToScreen(systemColor("clWindow")));
    // Indexes from zero up get a leading space in the place where -1 has its sign.
    const QString text = index >= 0 ? QStringLiteral(" ") + QString::number(index) : QString::number(index);
    canvas.setPen(ColorToScreen(systemColor("clWindowText")));
    canvas.drawText(rect.adjusted(s + 4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    UpdateInfo();
    // Centres the square vertically: a row of 23 gives a side of 20 and an offset of 1.
    const QRect square(rect.left() + 1, std::max(rect.top(), rect.top() + (rect.height() - s) / 2), s, s);
    if (UpdateBitmap(s, s, index, false)) canvas.drawImage(square.topLeft(), FBitmap);
    else ZuvLoomUtils::DrawEmptyImage(canvas, square, systemColor("clGrayText"));
}
