// The form container's wrappers for the host's designer windows.
#include "mdformdesigner/ZuvFormHostWrappers.h"

#include "mdformdesigner/ZuvFormContainer.h"
#include "mdformdesigner/ZuvWidgetDesignForm.h"

#include "hostdesign/ComponentRoot.h"
#include "loom/Controls.h"
#include "rtl/Exceptions.h"
#include "zuv/Forms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMap>

namespace ZuvFormContainer {

namespace {

// The result is null for a null designer and for one that is not a TComponentRoot, so callers test
// it. It is a borrowed pointer that does not keep the designer alive.
IRoot* rootOf(const IPtr<IDesigner>& Designer) { return dynamic_cast<TComponentRoot*>(Designer.get()); }

// The undocked windows of the open master roots by module file, so that
// their device views (of the same file) share them.
QMap<QString, QPointer<TUndockedDesignerForm>>& undockedWindows()
{
    // The values are QPointers, so an entry reads as null once its window is deleted; the entry
    // itself stays until an owning wrapper's destructor sweeps the map.
    static QMap<QString, QPointer<TUndockedDesignerForm>> map;
    return map;
}

} // namespace

// ---- TLoomZuvHostPanel ------------------------------------------------------------

TLoomZuvHostPanel::TLoomZuvHostPanel(TZuvEditorFormDesignerWrapper* Wrapper, TFormContainerForm* Container)
    : wrapper_(Wrapper), container_(Container)
{
    setObjectName(QStringLiteral("LoomZuvHostPanel"));
}

TLoomZuvHostPanel::~TLoomZuvHostPanel()
{
    // A parent widget can delete the panel along with its other children, so the wrapper's pointer
    // is cleared here; otherwise its destructor would delete the panel a second time.
    if (wrapper_) wrapper_->panel_ = nullptr;
    // The container's window is the container's, not the panel's.
    if (container_ && container_->HasWindow() && container_->Window().parentWidget() == this) {
        // The QWidget destructor deletes the children still attached to it, so the container's
        // window has to leave the panel before this body ends.
        container_->Window().hide();
        container_->Window().setParent(nullptr);
    }
}

// Alignment works on the parent the panel has at the time of the call: the panel takes its
// rectangle once and then follows its resizes through an event filter. Set the parent first;
// without one only the flag is kept.
void TLoomZuvHostPanel::SetClientAligned(bool Aligned)
{
    aligned_ = Aligned;
    if (QWidget* parent = parentWidget()) {
        if (Aligned) {
            parent->installEventFilter(this);
            setGeometry(parent->rect());
        } else {
            parent->removeEventFilter(this);
        }
    }
}

// Offers a ShortcutOverride to the nearest ancestor widget that belongs to a Loom control, before
// the focused panel can treat the key as its own. Without such an ancestor the event takes the
// usual QWidget path.
bool TLoomZuvHostPanel::event(QEvent* Event)
{
    if (Event->type() == QEvent::ShortcutOverride)
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (ControlOfWidget(w)) {
                // The accepted flag is cleared first, so that on return it shows what that control
                // decided.
                Event->ignore();
                QCoreApplication::sendEvent(w, Event);
                return true;
            }
    return QWidget::event(Event);
}

void TLoomZuvHostPanel::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // Only the panel that is the container's present host may size it; a panel that has been
    // replaced can still receive resize events.
    if (container_ && container_->LoomHost() == this) container_->MatchHostSize(false);
}

bool TLoomZuvHostPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    // The comparison with the present parent matters because a filter can remain installed on an
    // earlier one. The base class result is returned, so the parent still handles its own resize.
    if (aligned_ && Watched == parentWidget() && Event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(Watched, Event);
}

// ---- TZuvEditorFormDesignerWrapper ------------------------------------------------------------

TZuvEditorFormDesignerWrapper::TZuvEditorFormDesignerWrapper(TFormContainerForm* Container, TCustomModule* CustomModule)
    : panel_(new TLoomZuvHostPanel(this, Container)),
      multiview_(CustomModule && (CustomModule->GetAttributes() & (1u << cmaMultiView)) != 0)
{
    Container->BorderStyle = Zuv::TFormBorderStyle::None;
}

TZuvEditorFormDesignerWrapper::~TZuvEditorFormDesignerWrapper()
{
    // The showing form is told first, while this wrapper and its panel are both still whole.
    if (shownIn_) shownIn_->Forget(this);
    if (panel_) {
        // Panel and wrapper point at each other. Cutting the panel's side keeps its destructor
        // from writing into a wrapper that is itself being destroyed.
        panel_->wrapper_ = nullptr;
        delete panel_;
    }
}

// Throws instead of returning null, so the methods that call it use the result untested.
// HideDesigner and IsChildView do not go through it and simply do nothing or answer false when the
// panel is gone.
TFormContainerForm* TZuvEditorFormDesignerWrapper::ContainerForm() const
{
    if (!panel_ || !panel_->container_) throw Exception(QStringLiteral("Container Form not set"));
    return panel_->container_;
}

QString TZuvEditorFormDesignerWrapper::GetRootClassName()
{
    TCommonCustomForm* control = ContainerForm()->Control();
    const TPersistentClass cls = control ? ClassOf(*control) : nullptr;
    return cls ? QString::fromUtf8(cls->ClassName) : QString();
}

// A null form takes the panel out of its window and ends there. The container is fetched before
// anything changes, so when it is missing the exception leaves the panel where it was.
void TZuvEditorFormDesignerWrapper::DisplayDesigner(TEditorFormDesigner* AEditorFormDesigner)
{
    TFormContainerForm* container = ContainerForm();
    panel_->setParent(AEditorFormDesigner);
    shownIn_ = AEditorFormDesigner;
    if (!AEditorFormDesigner) return;
    // The order counts from here on: alignment needs the new parent, setParent has left the panel
    // hidden until show, and the container gets its host only once the panel has its final size.
    panel_->raise();
    panel_->SetClientAligned(true);
    panel_->show();
    container->SetLoomHost(panel_);
    AEditorFormDesigner->SetActiveDesigner(container->FormDesigner());
    AEditorFormDesigner->show();
    panel_->setFocus();
    if (container->FormDesigner()) container->FormDesigner()->Activate();
    container->Activate();
}

// The panel stays a child of the form, so IsChildView still answers true afterwards. It only stops
// following the form's size until DisplayDesigner aligns it again.
void TZuvEditorFormDesignerWrapper::HideDesigner()
{
    if (!panel_) return;
    panel_->hide();
    panel_->SetClientAligned(false);
}

// Modules are compared by object identity, not by name or file. A null Module never matches, not
// even a root that has no module either.
bool TZuvEditorFormDesignerWrapper::IsModule(const IPtr<IInterface>& Module)
{
    IRoot* root = rootOf(ContainerForm()->FormDesigner());
    return root && Module && root->GetModule().get() == Module.get();
}

bool TZuvEditorFormDesignerWrapper::IsChildView(TEditorFormDesigner* AEditorFormDesigner)
{
    return panel_ && AEditorFormDesigner && panel_->parentWidget() == AEditorFormDesigner;
}

// A designer without an edit handler reports state 0, and EditAction answers false for it.
int TZuvEditorFormDesignerWrapper::GetEditState()
{
    IPtr<IEditHandler> handler = Supports<IEditHandler>(ContainerForm()->FormDesigner());
    return handler ? int(handler->GetEditState()) : 0;
}

bool TZuvEditorFormDesignerWrapper::EditAction(int Action)
{
    IPtr<IEditHandler> handler = Supports<IEditHandler>(ContainerForm()->FormDesigner());
    return handler && handler->EditAction(Action);
}

// ---- TCommonFormHostWrapper ------------------------------------------------------------

TCommonFormHostWrapper::TCommonFormHostWrapper(TFormContainerForm* AForm) : form_(AForm) {}

TCommonFormHostWrapper::~TCommonFormHostWrapper() = default;

// Takes the form out of design and parts it from its root. If the control is Component itself, the
// root is the form and survives; otherwise the control is a form built around the root, as
// ZuvControlCreateDesignerForm does, and is deleted here.
void TCommonFormHostWrapper::Release(TComponent* Component)
{
    if (!form_) return;
    TCommonCustomForm* control = form_->Control();
    form_->SetDesign(false, false);
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(control)) form->SetDesigner(nullptr);
    form_->Hide();
    if (!control || control == Component) return;
    // A control root: its form was made for it.
    control->SetParent(nullptr);
    // Both links are cut, the visual parent and the ownership, because deleting the control while
    // either still holds would take the root component with it.
    if (Component) {
        if (auto* object = dynamic_cast<TZuvObject*>(Component)) object->SetParent(nullptr);
        if (Component->Owner() == control) Component->setParent(nullptr);
    }
    // The container lets go of the control before the delete, so it is not left pointing at a dead
    // form.
    form_->SetControl(nullptr);
    delete control;
}

QString TCommonFormHostWrapper::GetCaption()
{
    auto* form = form_ ? dynamic_cast<Zuv::TCustomForm*>(form_->Control()) : nullptr;
    return form ? form->Caption : QString();
}

TComponent* TCommonFormHostWrapper::GetForm() { return form_ ? form_->Control() : nullptr; }

// GetVisible passes false, so that asking does not bring an editor into being; Show passes true.
// The result is null without a form or when its designer is not a component root.
IPtr<IFormDesignerEditor> TCommonFormHostWrapper::formEditor(bool Make) const
{
    IRoot* root = form_ ? rootOf(form_->FormDesigner()) : nullptr;
    if (!root) return nullptr;
    return Make ? FormDesignerEditor(root->GetFileName()) : FindFormDesignerEditor(root->GetFileName());
}

// Visible here means that the file's editor has at least one view, whatever is on the screen at
// the moment.
bool TCommonFormHostWrapper::GetVisible()
{
    IPtr<IFormDesignerEditor> editor = formEditor(false);
    return editor && editor->GetViewCount() > 0;
}

void TCommonFormHostWrapper::SetCaption(const QString& Caption)
{
    if (auto* form = form_ ? dynamic_cast<Zuv::TCustomForm*>(form_->Control()) : nullptr) form->Caption = Caption;
}

void TCommonFormHostWrapper::SetDesigner(const IPtr<IDesigner>& Designer)
{
    if (auto* form = form_ ? dynamic_cast<Zuv::TCustomForm*>(form_->Control()) : nullptr)
        form->SetDesigner(Supports<Zuv::IDesignerHook>(Designer));
}

void TCommonFormHostWrapper::SetDesigning(bool Designing)
{
    if (form_ && form_->Control()) form_->Control()->SetDesign(Designing, true);
}

void TCommonFormHostWrapper::SetDefaultBounds(int Width, int Height, bool Scaled)
{
    (void)Width;
    (void)Height;
    (void)Scaled;
    // The sizes come from the container's Sizer, which fits the container first and then the
    // control inside it.
    if (form_ && form_->Control()) {
        form_->Sizer()->ResizeContainer();
        form_->Sizer()->ResizeControl();
    }
}

void TEmbeddedFormHostWrapper::Show()
{
    IPtr<IFormDesignerEditor> editor = formEditor(true);
    if (!editor) return;
    if (!editor->GetShown()) editor->Show();
    editor->ShowView(TEditorFormDesigner::ViewName(),
                     IPtr<IGetEditorFormDesignerWrapper>(static_cast<IGetEditorFormDesignerWrapper*>(form_.get())));
}

// ---- TUndockedFormHostWrapper ------------------------------------------------------------

TUndockedFormHostWrapper::TUndockedFormHostWrapper(TFormContainerForm* AForm) : TCommonFormHostWrapper(AForm)
{
    auto* root = dynamic_cast<TComponentRoot*>(form_->FormDesigner().get());
    if (!root) return;
    // Folding the case lets two spellings of one file meet: Unit1.pas and UNIT1.PAS give the same
    // key.
    const QString key = root->GetFileName().toCaseFolded();
    // Only a view looks for an existing window, that of its master. A root that is no view makes
    // its own and takes over the entry, and so does a view whose master's window is gone.
    if (root->IsView()) undocked_ = undockedWindows().value(key);
    if (undocked_) return;
    const bool multiview =
        form_->CustomModule() && (form_->CustomModule()->GetAttributes() & (1u << cmaMultiView)) != 0;
    undocked_ = new TUndockedDesignerForm(root->GetFileName(), root->GetRootComponent(), multiview);
    ownsUndocked_ = true;
    undockedWindows().insert(key, undocked_);
}

TUndockedFormHostWrapper::~TUndockedFormHostWrapper()
{
    // Only the wrapper that made the window deletes it; views just borrow it. Their QPointer turns
    // null at that moment, which is why Release and Show test it.
    if (ownsUndocked_) {
        // Removes the entries for this window and those whose window has already died. erase
        // returns the following entry, so the loop advances in only one of the two branches.
        for (auto it = undockedWindows().begin(); it != undockedWindows().end();)
            it = it.value() == undocked_ || !it.value() ? undockedWindows().erase(it) : std::next(it);
        delete undocked_.data();
    }
}

void TUndockedFormHostWrapper::Release(TComponent* Component)
{
    // The form is parted from its root before the window undocks. The window itself lives on until
    // the owner's destructor.
    TCommonFormHostWrapper::Release(Component);
    if (undocked_) undocked_->Undock();
}

void TUndockedFormHostWrapper::Show()
{
    if (undocked_)
        undocked_->DisplayContainer(
            IPtr<IGetEditorFormDesignerWrapper>(static_cast<IGetEditorFormDesignerWrapper*>(form_.get())));
}

// The choice is made once for each wrapper; a later change of the embedded setting does not alter
// wrappers that exist.
IPtr<IHostForm> CreateHostWrapper(TFormContainerForm* AForm)
{
    if (InternalEmbeddedDesigner()) return IPtr<IHostForm>(new TEmbeddedFormHostWrapper(AForm));
    return IPtr<IHostForm>(new TUndockedFormHostWrapper(AForm));
}

// ---- design forms of the custom modules ------------------------------------------------------------

namespace {

// The container around the designed form, wrapped for the host; the root
// is the component container.
TZuvObject* makeDesignerForm(TCustomModule* Module, const IPtr<IDesigner>& Designer, TComponent* Root,
                             TCommonCustomForm* Designed, IPtr<IHostForm>& DesignForm, TZuvObject*& ComponentContainer)
{
    // The unique_ptr holds the container while the control is put in, so an exception there frees
    // it. release then hands it to the wrapper.
    auto container = std::make_unique<TFormContainerForm>(Designer, Module);
    container->Visible = false;
    container->SetControl(Designed);
    DesignForm = CreateHostWrapper(container.release());
    ComponentContainer = dynamic_cast<TZuvObject*>(Root);
    return ComponentContainer;
}

} // namespace

// A plain control cannot stand as a form, so it is placed in a TControlForm, and that becomes the
// designed form while the control stays the component container. A Root that is no control gives
// null and a null DesignForm.
TZuvObject* ZuvControlCreateDesignerForm(TCustomModule* Module, const IPtr<IDesigner>& Designer, TComponent* Root,
                                         IPtr<IHostForm>& DesignForm, TZuvObject*& ComponentContainer)
{
    DesignForm = nullptr;
    auto* control = dynamic_cast<Zuv::TControl*>(Root);
    if (!control) return nullptr;
    const bool sizing = Module && (Module->GetAttributes() & (1u << cmaVirtualSize)) != 0;
    auto* controlForm = new ZuvWidgetDesignForm::TControlForm(Designer, sizing);
    controlForm->Initialize(control, sizing);
    return makeDesignerForm(Module, Designer, Root, controlForm, DesignForm, ComponentContainer);
}

// Here the root is itself the designed form, so no form is built around it. For another kind of
// root DesignForm comes back null and ComponentContainer is left as it was.
void TZuvCustomFormCustomModule::CreateDesignerForm(const IPtr<IDesigner>& Designer, TComponent* Root,
                                                    IPtr<IHostForm>& DesignForm, TZuvObject*& ComponentContainer)
{
    DesignForm = nullptr;
    if (auto* form = dynamic_cast<TCommonCustomForm*>(Root))
        makeDesignerForm(this, Designer, Root, form, DesignForm, ComponentContainer);
}

TCustomModuleClass ZuvCustomFormCustomModuleClass()
{
    // The record is static because its address is what gets returned, so it has to outlive the
    // call.
    static const TDesignRecordClassInfo record{QStringLiteral("TZuvCustomFormCustomModule"),
                                               [](TComponent* root, const IPtr<IDesigner>& designer) -> TCustomModule* {
                                                   return new TZuvCustomFormCustomModule(root, designer);
                                               }};
    return &record;
}

} // namespace ZuvFormContainer
