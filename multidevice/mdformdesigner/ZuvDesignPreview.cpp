// Previews of multi-device forms.
#include "mdformdesigner/ZuvDesignPreview.h"

#include "hostdesign/DesignerDevices.h"
#include "zuv/Messaging.h"
#include "zuv/Registration.h"

namespace ZuvDesignPreview {

// Links the class found under the name TForm with this C++ type before the form is put into design
// state. If no such class is found, the link is simply not made.
TPreviewForm::TPreviewForm(TComponent* Owner) : Zuv::TForm(Owner)
{
    // Read and written as the form it copies.
    if (TPersistentClass form = Zuv::FindZuvClass(QStringLiteral("TForm"))) RegisterClass(form, typeid(TPreviewForm));
    SetDesign(true, true);
}

void TPreviewForm::SetViewName(const QString& Value)
{
    // Setting the same name again sends no messages. The new name is stored before either message
    // goes out, because the preview behaviour reads ViewName to find the device while styles are
    // being chosen. BeforeStyleChanging has to precede StyleChanged.
    if (Value == viewName_) return;
    viewName_ = Value;
    Zuv::TMessageManager& messages = Zuv::TMessageManager::DefaultManager();
    messages.SendMessage(this, {Zuv::TMessageKind::BeforeStyleChanging, this});
    messages.SendMessage(this, {Zuv::TMessageKind::StyleChanged, this});
}

TComponentReadEvents PreviewReadEvents()
{
    TComponentReadEvents events;
    events.OnFindMethodInstance = [](TComponent*, const QString&) { return QString(); };
    return events;
}

namespace {

bool isDesignerControl(TZuvObject* object)
{
    IPtr<Zuv::IDesignerControl> d = Supports<Zuv::IDesignerControl>(object);
    return d && d->IsDesignerControl();
}

// Hides the visible designer controls among the form's children and,
// below each of them, the visible ones further down; answers them.
QList<TZuvObject*> hideDesignerControls(Zuv::TCustomForm& form)
{
    QList<TZuvObject*> hidden;
    std::function<void(TZuvObject*)> below = [&](TZuvObject* parent) {
        for (int i = 0; i < parent->ChildrenCount(); ++i) {
            TZuvObject* c = parent->Children(i);
            // Only visible controls are hidden and listed, so one that was already invisible is
            // not shown by the later restore. The recursion passes through children of every kind,
            // but it starts only below a hidden child of the form.
            if (dynamic_cast<Zuv::TControl*>(c) && c->Visible && isDesignerControl(c)) {
                c->Visible = false;
                hidden << c;
            }
            below(c);
        }
    };
    for (int i = 0; i < form.ChildrenCount(); ++i) {
        TZuvObject* c = form.Children(i);
        if (!dynamic_cast<Zuv::TControl*>(c) || !c->Visible || !isDesignerControl(c)) continue;
        c->Visible = false;
        hidden << c;
        below(c);
    }
    return hidden;
}

} // namespace

// The designer controls are hidden just while the form paints, and shown again whether painting
// succeeds or throws. The picture stays null when the client area gives an empty bitmap or the
// scene cannot begin.
QImage PaintForm(Zuv::TCustomForm& Form)
{
    const QList<TZuvObject*> hidden = hideDesignerControls(Form);
    QImage picture;
    try {
        Zuv::TBitmap bitmap(Form.ClientWidth(), Form.ClientHeight());
        if (!bitmap.IsEmpty() && bitmap.Canvas().BeginScene()) {
            bitmap.Canvas().Clear(Zuv::TAlphaColors::White);
            Form.PaintTo(bitmap.Canvas());
            bitmap.Canvas().EndScene();
            // Read after EndScene, when the drawing is complete.
            picture = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
        }
    } catch (...) {
        for (TZuvObject* c : hidden) c->Visible = true;
        throw;
    }
    for (TZuvObject* c : hidden) c->Visible = true;
    return picture;
}

void SetPreviewDevice(TPreviewForm& Preview, const QString& ViewName, const Zuv::TCustomForm& Designed)
{
    IPtr<IOTADesignerDeviceServices> services = DesignerDeviceServices();
    if (!services) return;
    // The name is set even if the services know no such device; the preview then keeps its size.
    // Without services nothing changes at all.
    Preview.SetViewName(ViewName);
    IPtr<IOTADesignerDevice> device = services->GetDevice(ViewName);
    if (!device) return;
    const TOTADeviceFormFactor factor = TOTADeviceFormFactor(device->GetFormFactor() & 0x7F);
    // Desktop and full-screen devices impose no size of their own, so the preview takes that of
    // the designed form.
    if (factor == dffDesktop || factor == dffFullScreen) {
        Preview.SetClientSize(Designed.ClientWidth(), Designed.ClientHeight());
        return;
    }
    const TOTADeviceLayout layout = device->GetLayout(doPortrait);
    int width = layout.Width, height = layout.Height;
    // Only a form with a border gives up room for the status bar: a 320 by 480 layout with a bar
    // of 20 on top gives 320 by 460, while a borderless form keeps 480.
    if (Preview.BorderStyle != Zuv::TFormBorderStyle::None) {
        const TOTADeviceLayout upright = device->GetLayout(doPortrait);
        // Status bar positions: 0 top, 1 bottom, 2 left, 3 right.
        if (upright.StatusBarPosition <= 1) height -= upright.StatusBarSize;
        else width -= upright.StatusBarSize;
    }
    Preview.SetClientSize(width, height);
}

// Searches all levels below Object and stops at the first frame. Object itself is not tested, so a
// frame without frames inside answers false.
bool ContainsFrame(const TZuvObject& Object)
{
    for (int i = 0; i < Object.ChildrenCount(); ++i)
        if (dynamic_cast<Zuv::TFrame*>(Object.Children(i)) || ContainsFrame(*Object.Children(i))) return true;
    return false;
}

} // namespace ZuvDesignPreview
