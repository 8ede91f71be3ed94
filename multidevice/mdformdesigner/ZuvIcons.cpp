/*
 * Gives components without a look of their own an icon on the design surface: a small square with
 * the picture of their class and, where due, their name below. The installed maker decides whether
 * a component gets an icon and under which parent. The icon takes its picture from a manager that
 * shares one per class, read from the bitmaps of the registered packages, and owns its caption,
 * which places itself by the icon's bounds. An icon's place is kept in the component's design
 * info, so moving the icon writes back there. initialization registers resources and styles and
 * puts the maker in place; finalization undoes this and restores the maker found before.
 */
#include "mdformdesigner/ZuvIcons.h"

#include "mdformdesigner/ZuvSurface.h"

#include "hostcore/RegistrationList.h"
#include "hostdesign/DesignSurface.h"
#include "rtl/PackageResources.h"
#include "zuv/Registration.h"
#include "zuv/Styles.h"

#include <QBuffer>
#include <QFile>
#include <QVariant>

#include <cmath>

namespace ZuvSurface {

namespace {

// The shapes of an icon: design tools that answer as such.
template <class Base>
class TIconShape : public Base, public Zuv::IDesignerControl {
public:
    using Base::Base;
    HResult QueryInterface(const TGUID& iid, void** obj) override
    {
        // The pointer is handed out without _AddRef, which would change nothing, as counting is
        // switched off below. Other interfaces are left to the base shape.
        if (iid == Zuv::IDesignerControl::IID) {
            *obj = static_cast<Zuv::IDesignerControl*>(this);
            return S_OK;
        }
        return Base::QueryInterface(iid, obj);
    }
    // The constant -1 means that no references are counted: holding an interface of the shape does
    // not keep it alive.
    std::int32_t _AddRef() override { return -1; }
    std::int32_t _Release() override { return -1; }
    bool IsDesignerControl() override { return true; }
};
using TBackgroundRectangle = TIconShape<Zuv::TRectangle>;
using TContainerText = TIconShape<Zuv::TText>;

// Gives a picture or throws; a file that does not open and data that does not decode are both
// errors here, unlike a missing resource, which ResourceClassBitmap reports with a null image.
QImage readResourceImage(const QString& path, const char* format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Zuv::EBitmapLoadingFailed(QStringLiteral("Cannot open the resource %1").arg(path));
    QImage image;
    if (!image.loadFromData(file.readAll(), format))
        throw Zuv::EBitmapLoadingFailed(QStringLiteral("The resource %1 is no picture").arg(path));
    return image;
}

} // namespace

QImage TransparentByBottomLeft(const QImage& Bitmap)
{
    if (Bitmap.isNull()) return {};
    // RGB32 drops the alpha of the source, so the comparison with the key goes by colour alone and
    // the transparency of the result comes from the key alone.
    QImage image = Bitmap.convertToFormat(QImage::Format_RGB32);
    // The bottom left pixel names the colour to clear. If it is 0xFFFF00FF, pixels of that colour
    // become 0 wherever they lie, inside the drawing too, while 0xFF102030 stays opaque.
    const QRgb key = image.pixel(0, image.height() - 1);
    QImage out(image.size(), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x) dst[x] = src[x] == key ? 0 : (src[x] | 0xFF000000u);
    }
    return out;
}

QImage ResourceClassBitmap(const QString& Name)
{
    for (const QString& package : kx::resourcePackages()) {
        // The plain bitmap decides whether a package counts: one that holds just Name_PNG is
        // passed over. The first package with the bitmap wins, and a picture there that fails to
        // load throws instead of moving on to the next package.
        if (!kx::packageHasResource(package, QString::fromLatin1(kx::rtBitmap), Name)) continue;
        const QString png = Name + QStringLiteral("_PNG");
        const QImage image =
            kx::packageHasResource(package, QString::fromLatin1(kx::rtRcData), png)
                ? readResourceImage(kx::packageResourcePath(package, QString::fromLatin1(kx::rtRcData), png), "PNG")
                : readResourceImage(kx::packageResourcePath(package, QString::fromLatin1(kx::rtBitmap), Name), "BMP");
        // The PNG goes through the colour key as well, so its own alpha is lost.
        return TransparentByBottomLeft(image);
    }
    return {};
}

QImage ClassBitmap(TPersistentClass Class)
{
    // Climbs from the class to its ancestors and stops before TComponent. If TB derives from TA
    // and TA from TComponent, and there is a bitmap for TA alone, TB gets that one. A null class
    // falls through to DEFAULT at once.
    for (TPersistentClass c = Class; c && c->ClassName != QByteArrayLiteral("TComponent"); c = c->Parent)
        if (QImage image = ResourceClassBitmap(QString::fromLatin1(c->ClassName)); !image.isNull()) return image;
    return ResourceClassBitmap(QStringLiteral("DEFAULT"));
}

// ---- class icons ----------------------------------------------------------------------------------------

class TContainerIcon : public TInterfacedObject, public IContainerIcon {
public:
    KX_INTERFACES(IContainerIcon)
    TContainerIcon(const QImage& Bitmap, TPersistentClass ID) : id_(ID)
    {
        bitmap_.SetImage(Bitmap);
        // The list takes a bare pointer and no reference, so a picture lives as long as some icon
        // holds it and not for the whole session.
        TContainerIconMgr::Instance().icons_.append(this);
    }
    // Must stay paired with the constructor's append, or GetClassIcon would walk over a dead
    // pointer.
    ~TContainerIcon() override { TContainerIconMgr::Instance().icons_.removeAll(this); }
    const Zuv::TBitmap& GetBitmap() override { return bitmap_; }
    TPersistentClass GetID() override { return id_; }

private:
    Zuv::TBitmap bitmap_;
    TPersistentClass id_;
};

TContainerIconMgr& TContainerIconMgr::Instance()
{
    static TContainerIconMgr manager;
    return manager;
}

IPtr<IContainerIcon> TContainerIconMgr::GetClassIcon(TPersistentClass Class)
{
    // Compares the class itself, not its ancestors: two components of one class share a picture
    // object, while a derived class gets its own even if the bitmap found is the same. A new entry
    // needs no append here, as its constructor does that.
    for (TContainerIcon* icon : icons_)
        if (icon->GetID() == Class) return IPtr<IContainerIcon>(icon);
    return IPtr<IContainerIcon>(new TContainerIcon(ClassBitmap(Class), Class));
}

// ---- tool windows of a component ---------------------------------------------------------------------

TComponentToolWindow::TComponentToolWindow(TZuvDesignSurface* Surface, TZuvObject* Parent, TComponent* Component)
    : TDesignerToolWindow(Surface, Parent), component_(Component)
{}

IPtr<IItem> TComponentToolWindow::GetItem()
{
    TZuvDesignSurface* surface = Surface();
    if (!surface) return {};
    // A component directly on the surface, with no parent or with the container as parent, is
    // listed under the root item; others go under the item of their parent.
    TZuvObject* parent = TDesignerToolWindow::Parent();
    const IPtr<IItem> parentItem =
        !parent || parent == surface->Container() ? surface->GetRootItem() : surface->GetItem(parent);
    return IPtr<IItem>(new TContainedComponentItem(Component(), surface->Designer(), parentItem,
                                                   IPtr<IComponentIcon>(static_cast<IComponentIcon*>(Icon()))));
}

// ---- the caption --------------------------------------------------------------------------------------

TContainerCaption::TContainerCaption(TZuvDesignSurface* Surface, TZuvObject* Parent, TContainer* Container)
    : TComponentToolWindow(Surface, Parent, Container->Component()), container_(Container)
{
    // container_ is set by now, as it has to be: CreateHandle reads the tag and the enabled state
    // from it.
    MakeHandle();
}

Zuv::TControl* TContainerCaption::CreateHandle()
{
    auto* text = new TContainerText;
    text->TagObject = container_->Tag();
    text->Stored = false;
    text->TextSettings.WordWrap = false;
    text->TextSettings.VertAlign = Zuv::TTextAlign::Leading;
    // Takes over the state the icon has now, so a caption made after SetEnabled(false) does not
    // catch the mouse either.
    text->HitTest = container_->Enabled();
    current_ = Component() ? Component()->Name() : QString();
    text->Text = current_;
    text->SetParent(TDesignerToolWindow::Parent());
    text->SetDesign(false, true);
    return text;
}

QRect TContainerCaption::Position()
{
    const QRect icon = container_->GetBoundsRect();
    auto* text = dynamic_cast<Zuv::TText*>(HandleIfMade());
    // Computing the place also refreshes the shown text, so that the text and the size measured
    // from current_ belong together.
    if (text) text->Text = current_;
    // Auto size: the text's own extent in its font.
    Zuv::TBitmap measure(1, 1);
    if (text) {
        // Measuring needs the font of the real text; without a handle the canvas keeps its default
        // font.
        measure.Canvas().Font.Family = text->TextSettings.Font.Family;
        measure.Canvas().Font.Size = text->TextSettings.Font.Size;
        measure.Canvas().Font.Style = text->TextSettings.Font.Style;
    }
    const int w = int(std::lround(measure.Canvas().TextWidth(current_)));
    const int h = int(std::lround(measure.Canvas().TextHeight(current_)));
    // Centred below the square (halves truncated toward zero), 2 down.
    const int left = (icon.left() + (icon.left() + icon.width()) - w) / 2;
    // For a square at left 100, top 40, 32 wide and high, and a text 50 wide, left is (100 + 132 -
    // 50) / 2 = 91 and top is 40 + 32 + 2 = 74. At left 0 with a text 51 wide, -19 / 2 gives -9.
    return QRect(left, icon.top() + icon.height() + 2, w, h + 1);
}

void TContainerCaption::Update()
{
    const QString name = Component() ? Component()->Name() : QString();
    if (name == current_) return;
    // Has to be stored before Sync, because Position measures and shows current_. An unchanged
    // name returns above and costs no measuring.
    current_ = name;
    Sync();
}

// ---- the icon -----------------------------------------------------------------------------------------

TContainer::TContainer(TZuvDesignSurface* Surface, TComponent* Component, TZuvObject* Parent)
    : TComponentToolWindow(Surface, Parent, Component)
{
    // Fetched before the handle is made, since CreateHandle copies the bitmap from it.
    containerIcon_ = TContainerIconMgr::Instance().GetClassIcon(Component ? ClassOf(*Component) : nullptr);
    MakeHandle();
    SetEnabled(true);
    SetShowCaption(Surface && Surface->ShowCaptions());
    visible_ = true;
    Sync();
    if (Zuv::TControl* visual = HandleIfMade()) visual->Visible = true;
    // The component going takes the icon with it.
    if (Component)
        componentGone_ = QObject::connect(Component, &QObject::destroyed, &tag_, [this] {
            if (TZuvDesignSurface* surface = this->Surface())
                if (IPtr<IComponentIcon> self = IPtr<IComponentIcon>(static_cast<IComponentIcon*>(this))) {
                    // self keeps a reference while the surface lets go of its own, so that Free
                    // still has a live object to work on.
                    surface->ForgetIcon(self);
                    Free();
                }
        });
}

// The caption goes first, while the icon it refers to through container_ is still whole.
TContainer::~TContainer() { caption_.reset(); }

Zuv::TControl* TContainer::CreateHandle()
{
    auto* rect = new TBackgroundRectangle;
    rect->TagObject = &tag_;
    rect->Stored = false;
    rect->XRadius = rect->YRadius = 4;
    rect->SetBounds(0, 0, IconSize, IconSize);
    rect->Padding.Left = rect->Padding.Top = rect->Padding.Right = rect->Padding.Bottom = 2;
    rect->Fill.Color = 0xFFF0FFFF;
    rect->Stroke.Color = 0xFF000000;
    rect->SetParent(TDesignerToolWindow::Parent());
    auto* image = new Zuv::TImage;
    image->Locked = true;
    image->Stored = false;
    // Leaves the mouse to the square, which carries the tag and whose HitTest SetEnabled switches.
    image->HitTest = false;
    image->WrapMode = Zuv::TImageWrapMode::Fit;
    // The picture object is shared between icons of a class, so the image gets its bitmap by
    // assignment and the shared one stays as it is.
    if (containerIcon_) image->Bitmap.Assign(containerIcon_->GetBitmap());
    image->SetParent(rect);
    image_ = image;
    rect->SetDesign(false, true);
    image->SetDesign(false, true);
    return rect;
}

void TContainer::alignImage()
{
    Zuv::TImage* image = image_.data();
    auto* rect = dynamic_cast<Zuv::TControl*>(HandleIfMade());
    if (!image || !rect) return;
    const QRectF inner = rect->Padding.Shrink(QRectF(0, 0, rect->Width(), rect->Height()));
    const QRect r(int(std::lround(inner.left())), int(std::lround(inner.top())), int(std::lround(inner.width())),
                  int(std::lround(inner.height())));
    const int bw = image->Bitmap.Width(), bh = image->Bitmap.Height();
    // A picture that covers the inner area both ways is fitted into it; others keep their size and
    // are centred. With an inner area of 28 by 28 at (2, 2), a 32 by 32 bitmap is fitted, a 24 by
    // 24 one sits at (4, 4), and a 32 by 20 one sits at (0, 6), reaching past the padding.
    if (bw >= r.width() && bh >= r.height()) {
        image->SetAlign(Zuv::TAlignLayout::Client);
        image->SetBounds(r.left(), r.top(), r.width(), r.height());
    } else {
        image->SetAlign(Zuv::TAlignLayout::Center);
        image->SetBounds(r.left() + (r.width() - bw) / 2.0, r.top() + (r.height() - bh) / 2.0, bw, bh);
    }
}

QRect TContainer::Position()
{
    // Just the top left corner comes from the design info; the size is fixed.
    return QRect(UnpackDesignInfo(ComponentDesignInfo(Component())), QSize(IconSize, IconSize));
}

void TContainer::Sync()
{
    // The square has to be placed before the caption, whose Position starts from the square's
    // current bounds.
    TDesignerToolWindow::Sync();
    alignImage();
    if (caption_) caption_->Sync();
}

QRect TContainer::GetBoundsRect()
{
    auto* visual = dynamic_cast<Zuv::TControl*>(HandleIfMade());
    // Without a handle the stored place answers, so callers get a usable rectangle either way.
    if (!visual) return Position();
    const double x = visual->Position.X(), y = visual->Position.Y();
    // QRect built from two corners includes the second, hence the -1. Both edges are rounded from
    // their real positions: x = 10.4 and width 28 give left 10 and right 38 - 1 = 37, again 28
    // wide.
    return QRect(QPoint(int(std::lround(x)), int(std::lround(y))),
                 QPoint(int(std::lround(x + visual->Width())) - 1, int(std::lround(y + visual->Height())) - 1));
}

// Moves the icon and records the new place in the component. The size of Rect is ignored, so a
// resize has no effect beyond its top left corner.
void TContainer::SetBoundsRect(const QRect& Rect)
{
    if (auto* visual = dynamic_cast<Zuv::TControl*>(HandleIfMade()))
        visual->SetBounds(Rect.left(), Rect.top(), IconSize, IconSize);
    alignImage();
    SetComponentDesignInfo(Component(), PackDesignInfo(Rect.topLeft()));
    // Last, because the caption reads the bounds just set.
    if (caption_) caption_->Sync();
}

QRect TContainer::GetCaptionRect() { return caption_ ? caption_->Position() : QRect(); }

void TContainer::SetEnabled(bool Value)
{
    // Kept as well as applied, because a caption created later asks for it in CreateHandle.
    enabled_ = Value;
    if (Zuv::TControl* visual = HandleIfMade()) visual->HitTest = Value;
    if (caption_)
        if (Zuv::TControl* text = caption_->HandleIfMade()) text->HitTest = Value;
}

void TContainer::SetShowCaption(bool Value)
{
    TZuvDesignSurface* surface = Surface();
    // Where the root is no TZuvObject, captions stay on whatever Value says. Elsewhere Value
    // decides.
    const bool due = Value || (surface && !dynamic_cast<TZuvObject*>(surface->Root()));
    if (due && !caption_) {
        caption_ = std::make_unique<TContainerCaption>(surface, TDesignerToolWindow::Parent(), this);
        caption_->Sync();
    } else if (!due && caption_) {
        caption_.reset();
    }
}

void TContainer::SetVisible(bool Value)
{
    visible_ = Value;
    if (Zuv::TControl* visual = HandleIfMade()) visual->Visible = Value;
    TZuvDesignSurface* surface = Surface();
    // Showing asks the surface's option afresh, so a change made to it while the icon was hidden
    // takes effect now.
    SetShowCaption(Value && surface && surface->ShowCaptions());
    Invalidate();
}

void TContainer::Update()
{
    // The square is raised before its text, so that the caption ends up above it.
    if (Zuv::TControl* visual = HandleIfMade()) visual->BringToFront();
    if (caption_) {
        if (Zuv::TControl* text = caption_->HandleIfMade()) text->BringToFront();
        caption_->Update();
    }
}

void TContainer::Free()
{
    // The component's going and other callers may both get here; the flag lets the work be done
    // once.
    if (freed_) return;
    freed_ = true;
    // A freed icon may outlive its surface (an item holds it): the
    // component's going must not reach the surface through it.
    QObject::disconnect(componentGone_);
    caption_.reset();
    // Freeing hides the visual and does not delete it, since others may still hold references to
    // this object.
    if (Zuv::TControl* visual = HandleIfMade()) visual->Visible = false;
    Invalidate();
}

// ---- the maker ----------------------------------------------------------------------------------------

IPtr<IComponentIcon> TContainerIconMaker::MakeIcon(TZuvDesignSurface* Surface, TComponent* Component, bool Show)
{
    if (!Surface || !Component) return {};
    auto* object = dynamic_cast<TZuvObject*>(Component);
    // Controls, effects and animations get no icon; other TZuvObjects go on to the checks below
    // like plain components.
    if (object
        && (Supports<Zuv::IControl>(object) || dynamic_cast<Zuv::TEffect*>(object)
            || dynamic_cast<Zuv::TAnimation*>(object)))
        return {};
    // Checking IconOf keeps it to one icon per component when the maker is asked again.
    if (IsNoIconComponent(Component) || Surface->IconOf(Component)) return {};
    TZuvObject* parent = Surface->Container();
    TComponent* owner = Component->Owner();
    // A component owned by something other than the root gets an icon only if the host lets that
    // owner be modified. The icon then sits in the owner if that is a styled control, and
    // otherwise in the surface's container.
    if (owner && owner != Surface->Root()) {
        ISurfaceHost* host = Surface->Host();
        if (!host || !host->ModifiableFrame(owner)) return {};
        if (auto* styled = dynamic_cast<Zuv::TStyledControl*>(owner)) parent = styled;
    }
    if (Show && !Surface->ShowNonVisualComponents()) {
        // The host switches non-visual components on.
        TDesignerOptions options;
        // The options are applied as a set, so the current values are copied first; left out, the
        // grid and caption settings would fall back to the defaults of the options object.
        options.DisplayGrid = Surface->DisplayGrid();
        options.GridSizeX = Surface->GridSize().width();
        options.GridSizeY = Surface->GridSize().height();
        options.ShowCaptions = Surface->ShowCaptions();
        options.ShowNonVisualComponents = true;
        Surface->ApplyDesignerOptions(options);
    }
    return IPtr<IComponentIcon>(new TContainer(Surface, Component, parent));
}

} // namespace ZuvSurface

// extern is needed because a const at this level would otherwise be local to this file. The
// declaration stands outside the namespaces, as the name belongs to the global one.
alignas(16) extern const unsigned char kx_mdformdesigner_resources[];

namespace ZuvIcons {

namespace {
// The maker in place before initialization, held until finalization puts it back.
IPtr<ZuvSurface::IComponentIconMaker> gPrevious;
kx::RegistrationList gPlatformStyles;

// The platforms' design-time styles among the package's resources.
const struct {
    TOSPlatform platform;
    const char* resource;
} kPlatformStyles[] = {
    {ospAndroid, "ANDROIDSTYLE"}, {ospiOS, "IOSSTYLE"}, {ospMacOS, "OSXSTYLE"}, {ospMacOS, "LIONSTYLE"}};
} // namespace

// The package's bitmaps and platform styles and the icons of non-visual
// components come with the unit and go with it.
void initialization()
{
    // Registered before the styles that name resources in it, and in finalization taken away after
    // them.
    kx::registerPackageResources(QStringLiteral("mdformdesigner"), kx_mdformdesigner_resources);
    for (const auto& s : kPlatformStyles) {
        const QString name = QString::fromLatin1(s.resource);
        TStyleManager::RegisterPlatformStyleResource(s.platform, name);
        // Undone by name, as one platform can have two styles: ospMacOS is listed twice. The
        // handler holds its own copy of the name because it runs long after the loop.
        gPlatformStyles << kx::RegistrationHandle([name] { TStyleManager::UnregisterPlatformStyleResource(name); });
    }
    gPrevious =
        ZuvSurface::SetComponentIconMaker(IPtr<ZuvSurface::IComponentIconMaker>(new ZuvSurface::TContainerIconMaker));
}

void finalization()
{
    ZuvSurface::SetComponentIconMaker(gPrevious);
    // Lets go of the former maker here instead of at the destruction of globals.
    gPrevious = nullptr;
    gPlatformStyles.reset();
    kx::unregisterPackageResources(QStringLiteral("mdformdesigner"));
}

} // namespace ZuvIcons
