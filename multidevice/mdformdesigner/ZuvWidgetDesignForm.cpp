// Single-control roots.
#include "mdformdesigner/ZuvWidgetDesignForm.h"

namespace ZuvWidgetDesignForm {

namespace {

// A handle of the form: a small shape at its place, with its tag.
Zuv::TShape* handle(TControlForm* form, const char* name, int tag, double left, double top)
{
    // The form owns the shape, which is how Initialize later finds it in the component list. It
    // recognises it by the tag, not the name.
    auto* shape = new Zuv::TShape(form);
    shape->SetName(QString::fromLatin1(name));
    shape->Tag = tag;
    shape->SetParent(form);
    // Its own size, not the platform's default one.
    shape->SetBounds(left, top, 8, 8);
    return shape;
}

// Hands the form the notifications of its designer.
class TFormNotifications : public TInterfacedObject, public IDesignNotification {
public:
    KX_INTERFACES(IDesignNotification)
    explicit TFormNotifications(TControlForm* form) : form_(form) {}
    void ItemDeleted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemInserted(const IPtr<IDesigner>&, TPersistent*) override {}
    void ItemsModified(const IPtr<IDesigner>& designer) override
    {
        // Changes in any designer are announced, so those of other roots are dropped here.
        if (form_ && designer == form_->RootDesigner()) form_->ItemsModified();
    }
    void SelectionChanged(const IPtr<IDesigner>&, const IPtr<IDesignerSelections>&) override {}
    void DesignerOpened(const IPtr<IDesigner>& designer, bool) override
    {
        // Passed on without a check, because the form compares the designer itself.
        if (form_) form_->DesignerOpened(designer);
    }
    void DesignerClosed(const IPtr<IDesigner>&, bool) override {}

private:
    // Becomes null when the form is destroyed, so a late notification does nothing.
    QPointer<TControlForm> form_;
};

} // namespace

TControlForm::TControlForm(const IPtr<IDesigner>& Designer, bool ASizing) : Zuv::TForm(nullptr), designer_(Designer)
{
    Caption = QStringLiteral("WinControlForm");
    SetClientSize(451, 304);
    // The tags are indexes into Sizers: 1 for width, 2 for height and 3 for both.
    handle(this, "WidthHandle", 1, 36, 8);
    handle(this, "SizeHandle", 3, 36, 24);
    handle(this, "HeightHandle", 2, 36, 40);
    ResizeEvent = [this](TComponent*) { FormResize(); };
    Sizing = ASizing;
    SetDesign(true);
    // The form has no control yet; it gets one when this registration reports that its designer
    // has opened.
    notifications_ = kx::addDesignNotification(IPtr<IDesignNotification>(new TFormNotifications(this)));
}

TControlForm::~TControlForm()
{
    // Unregistering comes first, so that no notification reaches a half-destroyed form. The resize
    // handler goes too, as it captures this.
    notifications_.reset();
    ResizeEvent = {};
}

void TControlForm::Initialize(Zuv::TControl* AControl, bool ASizing)
{
    Sizing = ASizing;
    control_ = AControl;
    // Without a control the form stays as it is; Modified and FormResize also do nothing then.
    if (!AControl) return;
    Left = 0;
    Top = 0;
    SetClientSize(int(AControl->Width()), int(AControl->Height()));
    AControl->SetParent(this);
    // The tag range keeps other shapes out and the index within Sizers. This must run before
    // Modified, which shows the handles through that array.
    for (TComponent* owned : ComponentList())
        if (auto* shape = dynamic_cast<Zuv::TShape*>(owned); shape && shape->Tag >= 1 && shape->Tag <= 3) {
            Sizers[shape->Tag] = shape;
            shape->Visible = Sizing;
        }
    Modified();
    // The control joins the form's components without the designer hearing of it.
    const IPtr<Zuv::IDesignerHook> hook = Designer();
    SetDesigner({});
    AControl->setParent(this);
    SetDesigner(hook);
}

void TControlForm::Modified()
{
    if (!control_) return;
    if (Sizing) {
        UpdateSizers();
    } else {
        // Without sizing the control is pinned to the origin and the form wraps around it: 120 by
        // 40 gives a client area of 120 by 40. Fractions are cut off, so 120.6 gives 120.
        control_->SetBounds(0, 0, control_->Width(), control_->Height());
        SetClientSize(int(control_->Width()), int(control_->Height()));
    }
    Caption = control_->Name();
}

void TControlForm::FormResize()
{
    // The reverse of Modified: here the form's client size drives the control. Comparing the sizes
    // first stops the two from setting each other off endlessly.
    if (Sizing || !control_) return;
    if (control_->Width() != ClientWidth() || control_->Height() != ClientHeight())
        control_->SetBounds(control_->Position.X(), control_->Position.Y(), ClientWidth(), ClientHeight());
}

void TControlForm::UpdateSizers()
{
    for (int tag = 1; tag <= 3; ++tag) {
        Zuv::TShape* shape = Sizers[tag];
        // Entries are empty until Initialize has found the handles.
        if (!shape) continue;
        shape->Visible = Sizing;
        // The user grabs the handles.
        if (Sizing) shape->SetDesign(false, false);
    }
}

void TControlForm::DesignerOpened(const IPtr<IDesigner>& ADesigner)
{
    // Every designer that opens is reported, but only the one given to the constructor counts. A
    // root that is not a control becomes null in the cast, and Initialize then stops early.
    if (!ADesigner || ADesigner != designer_) return;
    Initialize(dynamic_cast<Zuv::TControl*>(ADesigner->GetRoot()), Sizing);
}

TCreateDesignerFormProc& CreateDesignerFormProc()
{
    // Made on the first call, so it can be assigned during static initialisation; it stays empty
    // until then.
    static TCreateDesignerFormProc proc;
    return proc;
}

void TControlCustomModule::CreateDesignerForm(const IPtr<IDesigner>& Designer, TComponent* Root,
                                              IPtr<IHostForm>& DesignForm, TZuvObject*& ComponentContainer)
{
    // Cleared first, so the caller gets a null form when no procedure is set; ComponentContainer
    // is then left untouched.
    DesignForm = nullptr;
    if (CreateDesignerFormProc()) CreateDesignerFormProc()(this, Designer, Root, DesignForm, ComponentContainer);
}

TCustomModuleClass ControlCustomModuleClass()
{
    // Static because its address is handed out: the record must outlive the call, and each call
    // returns the same pointer.
    static const TDesignRecordClassInfo record{QStringLiteral("TControlCustomModule"),
                                               [](TComponent* root, const IPtr<IDesigner>& designer) -> TCustomModule* {
                                                   return new TControlCustomModule(root, designer);
                                               }};
    return &record;
}

} // namespace ZuvWidgetDesignForm
