// Multi-resolution bitmaps and image lists: the collections, dormancy, the
// pictures drawn at a size, and the links that follow a list.
#include "zuv/ImageList.h"

#include <QBuffer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace Zuv {

namespace {

// Scales closer than this are the same scale.
constexpr double kScaleEpsilon = 0.0001;

// Two scales 0.00005 apart count as equal here, while 1 and 1.001 differ. The test for duplicate
// scales and the fixed-scale lookup both rely on this tolerance.
bool sameScale(double a, double b) { return std::abs(a - b) < kScaleEpsilon; }

// The rectangle of a picture of `size` scaled to fill as much of `target`
// as its aspect allows, centred.
TRectF fitRect(const TSizeF& size, const TRectF& target)
{
    if (size.width() <= 0 || size.height() <= 0) return {};
    // The smaller ratio wins so neither side overflows. A 200x100 size in a 100x100 target gives k
    // = 0.5, a 100x50 result, and a top offset of 25. The ratio may exceed 1, so small pictures
    // are enlarged.
    const double k = std::min(target.width() / size.width(), target.height() / size.height());
    const TSizeF s(size.width() * k, size.height() * k);
    return {target.left() + (target.width() - s.width()) / 2, target.top() + (target.height() - s.height()) / 2,
            s.width(), s.height()};
}

QByteArray encodePng(const TBitmap& bitmap)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    bitmap.SaveToStream(buffer);
    return data;
}

// Takes the bytes by value because QBuffer needs a modifiable array that lives as long as the
// read.
void decodePng(QByteArray data, TBitmap& bitmap)
{
    // No bytes stand for an empty picture, which is how SetDormant stores one, so the target is
    // emptied instead of being handed to the loader.
    if (data.isEmpty()) {
        bitmap.SetSize(0, 0);
        return;
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    bitmap.LoadFromStream(buffer);
}

// A name a source may have: a letter or "_" first, then letters, digits,
// "_", " ", "." or "-".
bool validSourceName(const QString& name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_')) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u' ' || c == u'.' || c == u'-')) return false;
    return true;
}

} // namespace

// Unlike fitRect, this never enlarges. A 16x16 picture in a 32x32 target keeps its size at offset
// 8,8, and only a picture too large on either side is scaled down.
TRectF RectOfBitmap(const TSizeF& size, const TRectF& target)
{
    if (size.width() <= 0 || size.height() <= 0) return {};
    if (size.width() <= target.width() && size.height() <= target.height())
        return {target.left() + (target.width() - size.width()) / 2,
                target.top() + (target.height() - size.height()) / 2, size.width(), size.height()};
    return fitRect(size, target);
}

// Gives the factor fitRect would use, without the placement: 100x50 into 200x200 yields 2. An
// empty size yields 0, so a caller that divides by the result must check for it.
double ScaleOfBitmap(const TSizeF& size, const TSizeF& target)
{
    if (size.width() <= 0 || size.height() <= 0) return 0;
    return std::min(target.width() / size.width(), target.height() / size.height());
}

// ---- bitmap items ------------------------------------------------------------------------------------------

TCustomBitmapItem::TCustomBitmapItem(::TCollection* collection) : TCollectionItem(collection) {}

// Null when the item has no owning collection or sits in one of another type. Callers here test
// for that before using the result.
TCustomMultiResBitmap* TCustomBitmapItem::MultiResBitmap() const
{
    return dynamic_cast<TCustomMultiResBitmap*>(Collection());
}

void TCustomBitmapItem::changed()
{
    if (TCustomMultiResBitmap* c = MultiResBitmap()) c->Changed();
}

void TCustomBitmapItem::SetScale(double scale)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(scale > 0) || scale > MaxBitmapScale)
        throw EMultiResBitmap(QStringLiteral("Invalid scale %1").arg(scale, 0, 'f', 3));
    // A difference within the tolerance stores the exact value but skips the duplicate search and
    // the notification, since no lookup would treat it as a new scale.
    if (sameScale(scale, scale_)) {
        scale_ = scale;
        return;
    }
    // Scales must be unique within the collection because exact lookup returns the first match,
    // and a second item at that scale could never be reached that way. The throw comes before
    // scale_ is written, so a refused scale leaves the item as it was.
    if (TCustomMultiResBitmap* c = MultiResBitmap())
        for (int i = 0; i < c->Count(); ++i)
            if (c->Items(i) != this && sameScale(c->Items(i)->Scale(), scale))
                throw EMultiResBitmap(QStringLiteral("Scale %1 already exists").arg(scale, 0, 'f', 3));
    scale_ = scale;
    changed();
}

QString TCustomBitmapItem::ScaleText() const { return QString::number(scale_, 'g', 6) + u'x'; }

// Being fixed depends on the item's present scale, not on the item itself: moving it to a scale
// outside the fixed list makes it deletable.
bool TCustomBitmapItem::Fixed() const
{
    TCustomMultiResBitmap* c = MultiResBitmap();
    if (!c) return false;
    for (double s : c->FixedScales())
        if (sameScale(s, scale_)) return true;
    return false;
}

// Asking for the pixels wakes a dormant item. Use IsEmpty, Width and Height when only the
// measurements matter, as they answer from dormantSize_ and leave the item asleep.
TBitmap& TCustomBitmapItem::Bitmap()
{
    if (dormant_) SetDormant(false);
    return bitmap_;
}

void TCustomBitmapItem::SetBitmap(const TBitmap& bitmap)
{
    // The stored bytes belong to the old picture. Left in place with the flag set, they would
    // overwrite the new one at the next wake-up.
    dormant_ = false;
    png_.clear();
    bitmap_.Assign(bitmap);
    if (bitmap.IsEmpty()) bitmap_.SetSize(0, 0);
    changed();
}

bool TCustomBitmapItem::IsEmpty() const { return dormant_ ? dormantSize_.isEmpty() : bitmap_.IsEmpty(); }
int TCustomBitmapItem::Width() const { return dormant_ ? dormantSize_.width() : bitmap_.Width(); }
int TCustomBitmapItem::Height() const { return dormant_ ? dormantSize_.height() : bitmap_.Height(); }

// Returns a new bitmap owned by the caller and leaves the item's own picture alone. A blank file
// name gives null. The collection's TransparentColor decides whether a key colour is cut out; an
// item without a collection gets the file's pixels unchanged.
std::unique_ptr<TBitmap> TCustomBitmapItem::CreateBitmapFromFile() const
{
    if (FileName.trimmed().isEmpty()) return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromFile(FileName.trimmed());
    const TCustomMultiResBitmap* c = MultiResBitmap();
    const qint64 colour = c ? c->TransparentColor : TTransparentColors::None;
    QImage& image = bitmap->Image();
    if (colour == TTransparentColors::None || image.isNull()) return bitmap;
    QRgb key;
    if (colour == TTransparentColors::Default) {
        // The default key is the colour of the bottom-left pixel. It is read before the loop,
        // which may clear that very pixel.
        key = image.pixel(0, image.height() - 1);
    } else {
        // A Loom colour: red in the low byte.
        key = qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    }
    // Only fully opaque pixels with exactly the key's red, green and blue become transparent;
    // partly transparent ones keep their value. The cast to QRgb requires an image with 32 bits
    // per pixel.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) == 255 && (line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
    }
    return bitmap;
}

// Swaps the pixels for encoded bytes and back. It does not call changed(), because the picture
// itself stays the same; this lets TCustomImageList::Bitmap wake items while drawing without its
// cache being cleared under it.
void TCustomBitmapItem::SetDormant(bool dormant)
{
    if (dormant == dormant_) return;
    if (dormant) {
        // Size and bytes are taken before the pixels are released, and the flag is set last. If
        // encoding throws, the item is still awake with its picture intact.
        dormantSize_ = bitmap_.IsEmpty() ? QSize() : QSize(bitmap_.Width(), bitmap_.Height());
        png_ = bitmap_.IsEmpty() ? QByteArray() : encodePng(bitmap_);
        bitmap_.SetSize(0, 0);
        dormant_ = true;
        return;
    }
    // The flag is cleared and the bytes moved out before decoding, so the encoded copy is not kept
    // beside the pixels.
    dormant_ = false;
    const QByteArray data = std::exchange(png_, {});
    decodePng(data, bitmap_);
}

void TCustomBitmapItem::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        QByteArrayLiteral("PNG"),
        [this](TReader& reader) {
            dormant_ = false;
            png_.clear();
            decodePng(reader.ReadBinary(), bitmap_);
        },
        [this](TWriter& writer) { writer.WriteBinary(dormant_ ? png_ : encodePng(bitmap_)); }, !IsEmpty());
}

// ---- multi-resolution bitmaps ------------------------------------------------------------------------------

TCustomMultiResBitmap::TCustomMultiResBitmap(TComponent* component, QList<double> fixedScales)
    : ::TCollection([](::TCollection* c) { return std::make_unique<TCustomBitmapItem>(c); }), component_(component),
      fixedScales_(std::move(fixedScales))
{
    // Uses the base Add because this class's own Add would pick a free whole-number scale instead
    // of the one asked for.
    for (double s : fixedScales_) static_cast<TCustomBitmapItem*>(::TCollection::Add())->SetScale(s);
}

QString TCustomMultiResBitmap::NamePath() const
{
    return component_ && !component_->Name().isEmpty() ? component_->Name() + u'.' + PropertyName : PropertyName;
}

// Appends an item at the lowest free whole scale, counting empty items as taken: with 1 and 2
// present the new one gets 3, with 1 and 1.5 it gets 2.
TCustomBitmapItem* TCustomMultiResBitmap::Add()
{
    double scale = 1;
    while (ItemByScale(scale, true, true)) scale += 1;
    auto* item = static_cast<TCustomBitmapItem*>(::TCollection::Add());
    try {
        // SetScale throws once the free scale passes MaxBitmapScale. The half-made item, which is
        // the last one, is then removed so the collection is as before.
        item->SetScale(scale);
    } catch (...) {
        ::TCollection::Delete(Count() - 1);
        throw;
    }
    Changed();
    return item;
}

TCustomBitmapItem* TCustomMultiResBitmap::Insert(int index)
{
    TCustomBitmapItem* item = Add();
    // Add appends, so the new item is moved from the end. The index is clamped: a negative one
    // puts it first, one too large leaves it last.
    Move(Count() - 1, std::clamp(index, 0, Count() - 1));
    Changed();
    return item;
}

void TCustomMultiResBitmap::Delete(int index)
{
    if (index < 0 || index >= Count()) return;
    if (Items(index)->Fixed()) throw EMultiResBitmap(QStringLiteral("A fixed item cannot be deleted"));
    ::TCollection::Delete(index);
    Changed();
}

// An exact search returns the first item within the tolerance. Otherwise the nearest scale wins,
// whether above or below. Null means nothing qualified, which without includeEmpty can happen even
// when the collection has items.
TCustomBitmapItem* TCustomMultiResBitmap::ItemByScale(double scale, bool exactMatch, bool includeEmpty) const
{
    TCustomBitmapItem* best = nullptr;
    double distance = 0;
    for (int i = 0; i < Count(); ++i) {
        TCustomBitmapItem* item = Items(i);
        if (!includeEmpty && item->IsEmpty()) continue;
        const double d = std::abs(item->Scale() - scale);
        if (exactMatch) {
            if (d < kScaleEpsilon) return item;
            continue;
        }
        // The strict comparison keeps the earlier item on a tie: for 1.5 with items at 1 and 2,
        // the one placed first in the collection is chosen.
        if (!best || d < distance) {
            best = item;
            distance = d;
        }
    }
    return best;
}

QList<double> TCustomMultiResBitmap::ScaleArray() const
{
    QList<double> scales;
    for (int i = 0; i < Count(); ++i) scales << Items(i)->Scale();
    std::sort(scales.begin(), scales.end());
    return scales;
}

// The nearest non-empty picture, woken if dormant. The pointer refers to the item's own bitmap, so
// it must not be deleted or kept after the item is gone.
TBitmap* TCustomMultiResBitmap::Bitmaps(double scale)
{
    TCustomBitmapItem* item = ItemByScale(scale, false, false);
    return item ? &item->Bitmap() : nullptr;
}

QSize TCustomMultiResBitmap::Size() const
{
    switch (SizeKind) {
    case TSizeKind::Custom: return {Width, Height};
    case TSizeKind::Default: return DefaultSize();
    case TSizeKind::Source: break;
    }
    // Goes from the smallest scale upwards and takes the first item with a picture, converted to
    // scale-1 units: 64 pixels at scale 2 give 32.
    for (double s : ScaleArray()) {
        TCustomBitmapItem* item = ItemByScale(s, true, true);
        if (item && !item->IsEmpty())
            return {int(std::lround(item->Width() / s)), int(std::lround(item->Height() / s))};
    }
    return {};
}

// Empty items are passed over, so a collection without pictures counts as dormant.
bool TCustomMultiResBitmap::Dormant() const
{
    for (int i = 0; i < Count(); ++i)
        if (!Items(i)->Dormant() && !Items(i)->IsEmpty()) return false;
    return true;
}

void TCustomMultiResBitmap::SetDormant(bool dormant)
{
    for (int i = 0; i < Count(); ++i) Items(i)->SetDormant(dormant);
}

// Replaces the items with copies of the source's. The fixed scales are not copied; this collection
// keeps its own list.
void TCustomMultiResBitmap::Assign(const TCustomMultiResBitmap& source)
{
    if (&source == this) return;
    SizeKind = source.SizeKind;
    Width = source.Width;
    Height = source.Height;
    TransparentColor = source.TransparentColor;
    ::TCollection::Clear();
    for (int i = 0; i < source.Count(); ++i) {
        TCustomBitmapItem* from = source.Items(i);
        auto* to = static_cast<TCustomBitmapItem*>(::TCollection::Add());
        to->SetScale(from->Scale());
        to->FileName = from->FileName;
        to->Name = from->Name;
        // Reading the source's bitmap wakes it if it was dormant, so assigning can change the
        // source's memory use. The copy always starts awake.
        if (!from->IsEmpty()) to->SetBitmap(from->Bitmap());
    }
    Changed();
}

void TCustomMultiResBitmap::Changed()
{
    if (OnChange) OnChange();
}

// ---- sources -----------------------------------------------------------------------------------------------

TCustomSourceItem::TCustomSourceItem(::TCollection* collection)
    : TCollectionItem(collection),
      multiRes_(dynamic_cast<TSourceCollection*>(collection) ? static_cast<TSourceCollection*>(collection)->ImageList()
                                                             : nullptr)
{
    // Passes every change of the pictures on to the owning list, which then drops its rendered
    // ones. The list is looked up at each call, so a source without one stays silent.
    multiRes_.OnChange = [this] {
        if (TCustomImageList* list = ImageList()) list->Change();
    };
}

TCustomImageList* TCustomSourceItem::ImageList() const
{
    auto* c = dynamic_cast<TSourceCollection*>(Collection());
    return c ? c->ImageList() : nullptr;
}

void TCustomSourceItem::SetName(const QString& name)
{
    if (name == name_) return;
    if (!validSourceName(name)) throw EArgumentException(QStringLiteral("'%1' is not a valid source name").arg(name));
    if (auto* c = dynamic_cast<TSourceCollection*>(Collection())) {
        const int i = c->IndexOf(name);
        // IndexOf ignores case, so "Open" and "open" clash between two sources, but a source may
        // change the case of its own name because the match is then itself.
        if (i >= 0 && c->Items(i) != this)
            throw EArgumentException(QStringLiteral("A source named '%1' already exists").arg(name));
    }
    name_ = name;
    multiRes_.PropertyName = name;
    if (TCustomImageList* list = ImageList()) list->Change();
}

void TCustomSourceItem::DefineProperties(TFiler& filer)
{
    // Written here because a collection value carries only its items; read
    // through the collection's published properties of the same names.
    const auto integer = [&](const char* name, qint64 value, bool stored) {
        // The null reader makes these write-only entries, and each is stored only when it differs
        // from the value tested in its last argument.
        filer.DefineProperty(
            QByteArray("MultiResBitmap.") + name, nullptr, [value](TWriter& w) { w.WriteInteger(value); }, stored);
    };
    integer("Height", multiRes_.Height, multiRes_.Height != 0);
    integer("Width", multiRes_.Width, multiRes_.Width != 0);
    static const char* const kKinds[] = {"Custom", "Default", "Source"};
    // The name is picked by the numeric value of SizeKind, so kKinds must stay in the order of the
    // enum.
    filer.DefineProperty(
        QByteArrayLiteral("MultiResBitmap.SizeKind"), nullptr,
        [this](TWriter& w) { w.WriteIdent(kKinds[int(multiRes_.SizeKind)]); }, multiRes_.SizeKind != TSizeKind::Custom);
    integer("TransparentColor", multiRes_.TransparentColor, multiRes_.TransparentColor != TTransparentColors::None);
}

TSourceCollection::TSourceCollection(TCustomImageList* list)
    : ::TCollection([](::TCollection* c) { return std::make_unique<TCustomSourceItem>(c); }), list_(list)
{}

TCustomSourceItem* TSourceCollection::Add()
{
    int n = 0;
    while (IndexOf(QStringLiteral("Item %1").arg(n)) >= 0) ++n;
    auto* item = static_cast<TCustomSourceItem*>(::TCollection::Add());
    // No separate notification follows, since SetName tells the list once the name is set.
    item->SetName(QStringLiteral("Item %1").arg(n));
    return item;
}

TCustomSourceItem* TSourceCollection::Insert(int index)
{
    TCustomSourceItem* item = Add();
    Move(Count() - 1, std::clamp(index, 0, Count() - 1));
    if (list_) list_->Change();
    return item;
}

void TSourceCollection::Delete(int index)
{
    if (index < 0 || index >= Count()) return;
    ::TCollection::Delete(index);
    if (list_) list_->Change();
}

// Returns the first match or -1. Layers refer to sources by name through this search, so renaming
// a source detaches the layers that used the old name.
int TSourceCollection::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Name().compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// ---- destinations and layers -------------------------------------------------------------------------------

TLayer::TLayer(::TCollection* collection) : TCollectionItem(collection) {}

// Climbs from the layer to its layers, to their destination, to the list. A gap at any step gives
// null, and the setters then change the layer without notifying.
TCustomImageList* TLayer::ImageList() const
{
    auto* layers = dynamic_cast<TLayers*>(Collection());
    return layers && layers->Destination() ? layers->Destination()->ImageList() : nullptr;
}

// Any text is accepted, even one no source bears; rendering skips such a layer.
void TLayer::SetName(const QString& name)
{
    if (name == name_) return;
    name_ = name;
    if (TCustomImageList* list = ImageList()) list->Change();
}

TRectF TLayer::Rect() const
{
    return TRectF(TPointF(SourceRect.Left, SourceRect.Top), TPointF(SourceRect.Right, SourceRect.Bottom));
}

void TLayer::SetRect(const TRectF& rect)
{
    SourceRect.Left = rect.left();
    SourceRect.Top = rect.top();
    SourceRect.Right = rect.right();
    SourceRect.Bottom = rect.bottom();
    if (TCustomImageList* list = ImageList()) list->Change();
}

TLayers::TLayers(TCustomDestinationItem* item)
    : ::TCollection([](::TCollection* c) { return std::make_unique<TLayer>(c); }), item_(item)
{}

namespace {
TCustomImageList* listOf(TLayers& layers) { return layers.Destination() ? layers.Destination()->ImageList() : nullptr; }
} // namespace

TLayer* TLayers::Add()
{
    auto* layer = static_cast<TLayer*>(::TCollection::Add());
    if (TCustomImageList* list = listOf(*this)) list->Change();
    return layer;
}

TLayer* TLayers::Insert(int index)
{
    TLayer* layer = Add();
    Move(Count() - 1, std::clamp(index, 0, Count() - 1));
    // Add has already notified with the layer at the end. A second call is needed after the move,
    // as layers are drawn in collection order and a picture rendered in between would show the
    // wrong stacking.
    if (TCustomImageList* list = listOf(*this)) list->Change();
    return layer;
}

void TLayers::Delete(int index)
{
    if (index < 0 || index >= Count()) return;
    ::TCollection::Delete(index);
    if (TCustomImageList* list = listOf(*this)) list->Change();
}

TCustomDestinationItem::TCustomDestinationItem(::TCollection* collection) : TCollectionItem(collection), layers_(this)
{}

TCustomImageList* TCustomDestinationItem::ImageList() const
{
    auto* c = dynamic_cast<TDestinationCollection*>(Collection());
    return c ? c->ImageList() : nullptr;
}

TDestinationCollection::TDestinationCollection(TCustomImageList* list)
    : ::TCollection([](::TCollection* c) { return std::make_unique<TCustomDestinationItem>(c); }), list_(list)
{}

TCustomDestinationItem* TDestinationCollection::Add()
{
    auto* item = static_cast<TCustomDestinationItem*>(::TCollection::Add());
    if (list_) list_->Change();
    return item;
}

TCustomDestinationItem* TDestinationCollection::Insert(int index)
{
    TCustomDestinationItem* item = Add();
    Move(Count() - 1, std::clamp(index, 0, Count() - 1));
    if (list_) list_->Change();
    return item;
}

void TDestinationCollection::Delete(int index)
{
    if (index < 0 || index >= Count()) return;
    ::TCollection::Delete(index);
    // Deleting shifts the later destinations down by one. Rendered pictures are cached by index,
    // so without this Change they would appear under the wrong index.
    if (list_) list_->Change();
}

// ---- image lists -------------------------------------------------------------------------------------------

TCustomImageList::TCustomImageList(TComponent* owner) : TBaseImageList(owner), source_(this), destination_(this) {}

TCustomImageList::~TCustomImageList() = default;

// Renders a destination at a size by drawing its layers in order, and caches the result. The list
// owns the returned bitmap, and the pointer is good only until the next Change or SetDormant. Null
// means a bad index or that no layer drew anything.
TBitmap* TCustomImageList::Bitmap(const TSizeF& size, int index)
{
    if (index < 0 || index >= Count()) return nullptr;
    // Sizes are rounded to whole pixels and kept at 1 or more, so 15.6 and 16.2 share one cached
    // picture and a zero size still gives a valid bitmap.
    const int w = std::max(1, int(std::lround(size.width())));
    const int h = std::max(1, int(std::lround(size.height())));
    const auto key = std::make_tuple(index, w, h);
    if (auto it = rendered_.find(key); it != rendered_.end()) return it->second.get();

    auto picture = std::make_unique<TBitmap>(w, h);
    picture->Clear(TAlphaColors::Null);
    bool drew = false;
    TCanvas& canvas = picture->Canvas();
    if (canvas.BeginScene()) {
        const TLayers& layers = destination_.Items(index)->Layers();
        for (int i = 0; i < layers.Count(); ++i) {
            const TLayer* layer = layers.Items(i);
            const int s = source_.IndexOf(layer->Name());
            if (s < 0) continue;
            TCustomMultiResBitmap& multiRes = source_.Items(s)->MultiResBitmap();
            TRectF rect = layer->Rect().normalized();
            // Pixels of scale-1 units the size needs; without a rectangle
            // the whole picture is drawn.
            double need = 1;
            // The larger ratio is used: a 32x32 rectangle drawn at 48x48 needs 1.5, and the item
            // with the nearest scale is then taken.
            if (!rect.isEmpty()) need = std::max(w / rect.width(), h / rect.height());
            TCustomBitmapItem* item = multiRes.ItemByScale(need, false, false);
            if (!item) continue;
            TBitmap& bitmap = item->Bitmap();
            const TRectF whole(0, 0, bitmap.Width(), bitmap.Height());
            // Layer rectangles are in scale-1 units, so they are multiplied up to the item's
            // pixels: 32 units at scale 2 cover 64 pixels. Clipping to the bitmap keeps the source
            // inside it, and a rectangle wholly outside is skipped.
            const TRectF src =
                rect.isEmpty() ? whole
                               : TRectF(rect.topLeft() * item->Scale(), rect.size() * item->Scale()).intersected(whole);
            if (src.isEmpty()) continue;
            // The destination is fitted from scale-1 units, so its proportions come from the layer
            // and not from whichever item was chosen.
            const TSizeF units =
                rect.isEmpty() ? TSizeF(whole.width() / item->Scale(), whole.height() / item->Scale()) : rect.size();
            canvas.DrawBitmap(bitmap, src, fitRect(units, TRectF(0, 0, w, h)), 1);
            drew = true;
        }
        canvas.EndScene();
    }
    // An empty result is not cached, so the next request tries again.
    if (!drew) return nullptr;
    return rendered_.emplace(key, std::move(picture)).first->second.get();
}

bool TCustomImageList::Draw(TCanvas& canvas, const TRectF& rect, int index, double opacity)
{
    TBitmap* picture = Bitmap(rect.size(), index);
    if (!picture) return false;
    canvas.DrawBitmap(*picture, TRectF(0, 0, picture->Width(), picture->Height()), rect, opacity);
    return true;
}

void TCustomImageList::DrawBitmapToCanvas(TCanvas& canvas, const TBitmap& bitmap, const TRectF& src, const TRectF& dst,
                                          double opacity, bool highSpeed)
{
    if (bitmap.IsEmpty() || src.isEmpty() || dst.isEmpty()) return;
    // Opens a scene only when none is running, and closes only the one it opened, so a caller in
    // the middle of drawing keeps its scene.
    const bool open = canvas.BeginSceneCount() == 0;
    if (open && !canvas.BeginScene()) return;
    canvas.DrawBitmap(bitmap, src, dst, opacity, highSpeed);
    if (open) canvas.EndScene();
}

bool TCustomImageList::BitmapItemByName(const QString& name, TCustomBitmapItem*& item, QSize& size)
{
    item = nullptr;
    size = {};
    const int s = source_.IndexOf(name);
    if (s < 0) return false;
    // A picture when there is one, else an empty item (a source whose
    // pictures are still to be loaded): its size is empty.
    const TCustomMultiResBitmap& multiRes = source_.Items(s)->MultiResBitmap();
    // Prefers the picture nearest scale 1 and falls back to an empty item, so true with an empty
    // size means the source exists but has no picture yet. The size is in scale-1 units: 48 pixels
    // at scale 1.5 report 32.
    item = multiRes.ItemByScale(1, false, false);
    if (!item) item = multiRes.ItemByScale(1, false, true);
    if (!item) return false;
    if (item->IsEmpty()) return true;
    size = QSize(int(std::lround(item->Width() / item->Scale())), int(std::lround(item->Height() / item->Scale())));
    return true;
}

bool TCustomImageList::Dormant() const
{
    for (int i = 0; i < source_.Count(); ++i)
        if (!source_.Items(i)->MultiResBitmap().Dormant()) return false;
    return true;
}

void TCustomImageList::SetDormant(bool dormant)
{
    // The rendered copies go as well, in either direction, so pointers obtained from Bitmap end
    // here. Drawing later wakes just the items it uses.
    rendered_.clear();
    for (int i = 0; i < source_.Count(); ++i) source_.Items(i)->MultiResBitmap().SetDormant(dormant);
}

void TCustomImageList::Change()
{
    // Cleared before the base class acts on the change, so anything that redraws in response gets
    // newly rendered pictures.
    rendered_.clear();
    TBaseImageList::Change();
}

void TCustomImageList::Assign(const TCustomImageList& source)
{
    // Without this check, clearing the sources below would wipe the list being copied from.
    if (&source == this) return;
    BeginUpdate();
    try {
        source_.Clear();
        for (int i = 0; i < source.source_.Count(); ++i) {
            const TCustomSourceItem* from = source.source_.Items(i);
            // Add gives a provisional free name, which SetName replaces. The old sources are
            // already gone, so they cannot clash with the copied names.
            TCustomSourceItem* to = source_.Add();
            to->SetName(from->Name());
            to->MultiResBitmap().Assign(from->MultiResBitmap());
        }
        destination_.Clear();
        for (int i = 0; i < source.destination_.Count(); ++i) {
            const TLayers& from = source.destination_.Items(i)->Layers();
            TLayers& to = destination_.Add()->Layers();
            for (int k = 0; k < from.Count(); ++k) {
                TLayer* layer = to.Add();
                layer->SetName(from.Items(k)->Name());
                layer->SetRect(from.Items(k)->Rect());
            }
        }
    } catch (...) {
        // The update started above must be closed on this path too. The list may be left partly
        // copied, as nothing is rolled back.
        EndUpdate();
        throw;
    }
    Change();
    EndUpdate();
}

void TCustomImageList::Loaded()
{
    TComponent::Loaded();
    Change();
}

// Freezes the scales present at this moment, so Delete refuses those items. Items added later at
// other scales stay deletable, and passing false releases them all.
void TCustomMultiResBitmap::SetFixed(bool fixed)
{
    fixedScales_ = fixed ? ScaleArray() : QList<double>();
    Changed();
}

} // namespace Zuv
