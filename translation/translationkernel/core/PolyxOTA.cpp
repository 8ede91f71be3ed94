// The file-type registry with its bitmaps, and the editor shortcuts.
#include "translationkernel/PolyxOTA.h"

#include "translationkernel/PolyxCommon.h"
#include "translationkernel/PolyxGridColor.h"

#include "loom/Actions.h"
#include "loom/Menus.h"

#include "rtl/SysUtils.h"

#include <QTreeWidget>

// Keeps file types sorted by description, gives their pictures places in one shared image list,
// and holds a flat list of keyboard shortcuts matched by value. Registration goes through the
// global registry, which exists only between initialization and finalization; outside that span
// registering returns -1 and unregistering does nothing. A type's pictures enter the image list
// either as the type is added or, if no list was set yet, when SetImageList walks the types
// already there. When the scheme colours change, UpdateBitmaps redraws the framed pictures under
// the indexes they already have.
TPolyxFileTypes* PolyxFileTypes = nullptr;
TPolyxShortcuts PolyxShortcuts;

namespace {

QRgb toQRgb(TColor c) { return ColorToQColor(c).rgb(); }

// The corner pixel serves as the transparent colour for the image list. ColorBitmap leaves corners
// alone, so framing doesn't disturb it.
QRgb bottomLeft(const QImage& image)
{
    return image.isNull() ? qRgba(0, 0, 0, 0)
                          : image.convertToFormat(QImage::Format_ARGB32).pixel(0, image.height() - 1);
}

QImage framed(const QImage& plain, TColor color)
{
    QImage copy = plain.convertToFormat(QImage::Format_ARGB32);
    ColorBitmap(copy, toQRgb(color));
    return copy;
}

} // namespace

// Draws a one-pixel frame without its corners: on a 16 by 16 image it paints x 1 to 14 in rows 0
// and 15, and y 1 to 14 in columns 0 and 15.
void ColorBitmap(QImage& bitmap, QRgb color)
{
    if (bitmap.isNull()) return;
    // In an indexed format setPixel would take the colour as a palette index, so other formats are
    // converted first.
    if (bitmap.format() != QImage::Format_ARGB32 && bitmap.format() != QImage::Format_RGB32)
        bitmap = bitmap.convertToFormat(QImage::Format_ARGB32);
    const int w = bitmap.width();
    const int h = bitmap.height();
    if (w >= 3)
        for (int x = 1; x < w - 1; ++x) {
            bitmap.setPixel(x, 0, color);
            bitmap.setPixel(x, h - 1, color);
        }
    if (h >= 3)
        for (int y = 1; y < h - 1; ++y) {
            bitmap.setPixel(0, y, color);
            bitmap.setPixel(w - 1, y, color);
        }
}

// Turns pairs of description and masks into Qt's form: "Text (*.txt)|*.txt;*.log|All|*.*" becomes
// "Text (*.txt *.log);;All (*.*)". A last part without a partner is dropped.
QString PolyxFilterToQt(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        const QString masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // The masks a description already shows in brackets are cut off, or they would stand there
        // twice.
        const int open = desc.lastIndexOf(QLatin1Char('('));
        if (open >= 0) desc = desc.left(open).trimmed();
        out << QStringLiteral("%1 (%2)").arg(desc, masks);
    }
    return out.join(QStringLiteral(";;"));
}

// ---- the registry ----------------------------------------------------------------------

TPolyxFileTypes::TPolyxFileTypes() = default;
TPolyxFileTypes::~TPolyxFileTypes() = default;

// Inserts before the first type whose description sorts after the new one, so equal descriptions
// stay in order of arrival. The returned index holds only until the next Add or Delete shifts the
// list.
int TPolyxFileTypes::Add(const IPtr<IPolyxFileType>& fileType)
{
    if (!fileType) return -1;
    const QString desc = fileType->GetDesc();
    std::size_t at = list_.size();
    for (std::size_t i = 0; i < list_.size(); ++i)
        if (AnsiCompareText(list_[i]->GetDesc(), desc) > 0) {
            at = i;
            break;
        }
    list_.insert(list_.begin() + std::ptrdiff_t(at), fileType);
    if (imageList_) AddTheBitmaps(fileType);
    latestAdded_ = fileType;
    return int(at);
}

IPtr<IPolyxFileType> TPolyxFileTypes::GetPolyxFileType(int index) const
{
    return index >= 0 && index < Count() ? list_[std::size_t(index)] : IPtr<IPolyxFileType>();
}

void TPolyxFileTypes::Delete(int index)
{
    if (index < 0 || index >= Count()) return;
    // Clearing this drops the registry's other reference to the type, which would otherwise keep
    // it alive after removal.
    if (list_[std::size_t(index)] == latestAdded_) latestAdded_ = nullptr;
    list_.erase(list_.begin() + index);
}

int TPolyxFileTypes::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (list_[std::size_t(i)]->GetName() == name) return i;
    return -1;
}

int TPolyxFileTypes::IndexOf(const IPtr<IPolyxFileType>& fileType) const
{
    for (int i = 0; i < Count(); ++i)
        if (list_[std::size_t(i)] == fileType) return i;
    return -1;
}

// Case is ignored here, unlike in the lookup by name. If two types share an extension, the one
// earlier in description order wins.
int TPolyxFileTypes::ExtIndexOf(const QString& ext) const
{
    const QString upper = ext.toUpper();
    for (int i = 0; i < Count(); ++i) {
        const TStringList* exts = list_[std::size_t(i)]->GetExts();
        if (!exts) continue;
        for (int k = 0; k < exts->Count(); ++k)
            if (exts->Strings(k).compare(upper, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// The star goes straight before the stored extension, so ".RC" and ".RES" under "Resources" give
// "Resources (*.rc;*.res)|*.rc;*.res", the form PolyxFilterToQt reads. A bad index gives an empty
// string.
QString TPolyxFileTypes::GetFilter(int index) const
{
    const IPtr<IPolyxFileType> fileType = GetPolyxFileType(index);
    if (!fileType) return {};
    QStringList patterns;
    if (const TStringList* exts = fileType->GetExts())
        for (int k = 0; k < exts->Count(); ++k) patterns << QLatin1Char('*') + exts->Strings(k).toLower();
    const QString list = patterns.join(QLatin1Char(';'));
    return fileType->GetDesc() + QStringLiteral(" (") + list + QStringLiteral(")|") + list;
}

void TPolyxFileTypes::AddTheBitmaps(const IPtr<IPolyxFileType>& fileType)
{
    if (!imageList_ || !fileType) return;
    for (bool kind : {false, true}) {
        PPolyxBitmap plain = kind ? fileType->GetKindBitmap(0) : fileType->GetFileBitmap(0);
        // All three variants are masked with the plain picture's corner colour.
        const QRgb transparent = plain ? bottomLeft(plain->Bitmap) : qRgba(0, 0, 0, 0);
        for (int v = 0; v < 3; ++v) {
            PPolyxBitmap b = kind ? fileType->GetKindBitmap(v) : fileType->GetFileBitmap(v);
            // An index of -1 means not yet in the image list; the test keeps a picture from being
            // added twice.
            if (b && b->Index == -1 && !b->Bitmap.isNull()) b->Index = imageList_->AddMasked(b->Bitmap, transparent);
        }
    }
}

// A null list detaches the registry and forgets the globe pictures. Otherwise picture 0 is taken
// as the globe, so it must be in the list before this call.
void TPolyxFileTypes::SetImageList(TImageList* imageList)
{
    imageList_ = imageList;
    globeBitmap_ = QImage();
    globeUntranslated_ = {};
    globeAutoTranslated_ = {};
    if (!imageList_) return;
    for (const auto& fileType : list_) AddTheBitmaps(fileType);
    globeBitmap_ = imageList_->Picture(0);
    if (globeBitmap_.isNull()) return; // no globe to frame
    const QRgb transparent = bottomLeft(globeBitmap_);
    globeUntranslated_.Bitmap = framed(globeBitmap_, PolyxSchemeColor(iclUntranslatedItemColor));
    globeUntranslated_.Index = imageList_->AddMasked(globeUntranslated_.Bitmap, transparent);
    globeAutoTranslated_.Bitmap = framed(globeBitmap_, PolyxSchemeColor(iclAuto_TranslatedItemColor));
    globeAutoTranslated_.Index = imageList_->AddMasked(globeAutoTranslated_.Bitmap, transparent);
}

// Frames are drawn afresh from the plain picture, variant 1 in the untranslated colour and variant
// 2 in the auto-translated one. Replacing in place keeps the indexes valid for whoever stored
// them.
void TPolyxFileTypes::UpdateBitmaps()
{
    if (!imageList_) return;
    const TColor untranslated = PolyxSchemeColor(iclUntranslatedItemColor);
    const TColor autoTranslated = PolyxSchemeColor(iclAuto_TranslatedItemColor);
    auto reframe = [&](const QImage& plain, TPolyxBitmap* variant, TColor color) {
        if (!variant || plain.isNull()) return;
        variant->Bitmap = framed(plain, color);
        // A variant that has no place in the list yet gets only its image redrawn.
        if (variant->Index >= 0) imageList_->ReplaceMasked(variant->Index, variant->Bitmap, bottomLeft(plain));
    };
    for (const auto& fileType : list_)
        for (bool kind : {false, true}) {
            PPolyxBitmap plain = kind ? fileType->GetKindBitmap(0) : fileType->GetFileBitmap(0);
            if (!plain) continue;
            reframe(plain->Bitmap, kind ? fileType->GetKindBitmap(1) : fileType->GetFileBitmap(1), untranslated);
            reframe(plain->Bitmap, kind ? fileType->GetKindBitmap(2) : fileType->GetFileBitmap(2), autoTranslated);
        }
    reframe(globeBitmap_, &globeUntranslated_, untranslated);
    reframe(globeBitmap_, &globeAutoTranslated_, autoTranslated);
}

int RegisterPolyxFileType(const IPtr<IPolyxFileType>& fileType)
{
    return PolyxFileTypes ? PolyxFileTypes->Add(fileType) : -1;
}

void UnRegisterPolyxFileType(const IPtr<IPolyxFileType>& fileType)
{
    if (!PolyxFileTypes) return;
    const int index = PolyxFileTypes->IndexOf(fileType);
    if (index >= 0) PolyxFileTypes->Delete(index);
}

void UpdateGlobalTreeViewImages(bool withNodes)
{
    if (!GlobalParentTreeView) return;
    // Painting is held back until pictures and nodes are both updated. The pictures come first, so
    // the node callback already finds the new ones.
    GlobalParentTreeView->setUpdatesEnabled(false);
    if (PolyxFileTypes) PolyxFileTypes->UpdateBitmaps();
    if (withNodes && GlobalUpdateTMImages) GlobalUpdateTMImages(GlobalParentForm);
    GlobalParentTreeView->setUpdatesEnabled(true);
}

// ---- shortcuts -------------------------------------------------------------------------

namespace {

// The callback is left out because std::function objects can't be compared; a shortcut rebuilt
// from the same five fields is enough to unregister one.
bool sameShortcut(const TPolyxShortcut& a, const TPolyxShortcut& b)
{
    return a.FForm == b.FForm && a.FKeyEvent == b.FKeyEvent && a.FKey == b.FKey && a.FShift == b.FShift
           && a.FEventCode == b.FEventCode;
}

} // namespace

void RegisterPolyxShortcut(const TPolyxShortcut& shortcut) { PolyxShortcuts.push_back(shortcut); }

void RegisterPolyxShortcuts(const TPolyxShortcuts& shortcuts)
{
    for (const auto& s : shortcuts) RegisterPolyxShortcut(s);
}

// Removes only the first match and returns the index it had, so a shortcut registered twice must
// be unregistered twice.
int UnRegisterPolyxShortcut(const TPolyxShortcut& shortcut)
{
    for (std::size_t i = 0; i < PolyxShortcuts.size(); ++i)
        if (sameShortcut(PolyxShortcuts[i], shortcut)) {
            PolyxShortcuts.erase(PolyxShortcuts.begin() + std::ptrdiff_t(i));
            return int(i);
        }
    return -1;
}

void UnRegisterPolyxShortcuts(const TPolyxShortcuts& shortcuts)
{
    for (const auto& s : shortcuts) UnRegisterPolyxShortcut(s);
}

TPolyxShortcut MakePolyxShortcut(QWidget* form, TPolyxKeyEvent keyEvent, int key, Qt::KeyboardModifiers shift,
                                 const void* eventCode, std::function<void()> event)
{
    return {form, keyEvent, key, shift, eventCode, std::move(event)};
}

// The key is read once, here; a later change to the action's shortcut doesn't reach the entry. The
// callback holds a bare pointer, so the action must outlive it. A null action gives key 0 and an
// empty callback.
TPolyxShortcut MakePolyxShortcutFromAction(QWidget* form, TPolyxKeyEvent keyEvent, TAction* action)
{
    if (!action) return MakePolyxShortcut(form, keyEvent, 0, Qt::NoModifier, nullptr, {});
    // Splits the combined value into key and modifiers: Ctrl+S, 0x04000053, gives key 0x53 and the
    // control modifier.
    const QKeyCombination combo = QKeyCombination::fromCombined(action->ShortCut());
    const int key = action->ShortCut() == 0 ? 0 : int(combo.key());
    return MakePolyxShortcut(form, keyEvent, key, combo.keyboardModifiers(), action, [action] { action->Execute(); });
}

namespace PolyxOTA {

// Starts with an empty registry, dropping one left from an earlier call, so types must be
// registered after this.
void initialization()
{
    delete PolyxFileTypes;
    PolyxFileTypes = new TPolyxFileTypes;
}

void finalization()
{
    delete PolyxFileTypes;
    // The null pointer is what turns later register and unregister calls into no-ops.
    PolyxFileTypes = nullptr;
    PolyxShortcuts.clear();
}

} // namespace PolyxOTA
