// The ZUV design root and the host form of a ZUV form without a container.
#include "mdformdesigner/ZuvRootDesigner.h"

#include "MdFormDesignerLog.h"
#include "mdformdesigner/ZuvFormDesigner.h"
#include "mdformdesigner/ZuvFormHostWrappers.h"
#include "mdformdesigner/ZuvSurface.h"
#include "mdformdesigner/ZuvWidgetDesignForm.h"

#include "hostcore/Folders.h"
#include "hostdesign/DesignRegistry.h"
#include "hostdesign/DesignRootClasses.h"
#include "hostdesign/DesignerDevices.h"
#include "loom/Dialogs.h"
#include "rtl/Format.h"
#include "rtl/MemoryStream.h"
#include "rtl/ObjectStream.h"
#include "zuv/Registration.h"
#include "zuv/Shapes.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace ZuvRootDesigner {

const QString sConvertToTileStyleConfirmation =
    QStringLiteral("The form will be given the dark tile style and made full screen. Continue?");
const QString sLinksToMissingModule =
    QStringLiteral("Module '%s' links to module '%s' which cannot be found in the current project.  Do you wish to "
                   "remove/redirect the links to another module?");

namespace {

// Starts at the parent, so an object does not count as its own child.
bool isChildOf(TZuvObject* object, TZuvObject* ancestor)
{
    for (TZuvObject* p = object ? object->Parent() : nullptr; p; p = p->Parent())
        if (p == ancestor) return true;
    return false;
}

// The client size of the object that holds placed controls; false for an
// object that is no design item's parent.
bool clientSize(TZuvObject* parent, double& width, double& height)
{
    if (auto* control = dynamic_cast<Zuv::TControl*>(parent)) {
        width = control->Width();
        height = control->Height();
        return true;
    }
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(parent)) {
        width = form->ClientWidth();
        height = form->ClientHeight();
        return true;
    }
    return false;
}

// The components a pasted one brings (itself first, then what it owns).
void collectOwned(TComponent* c, QList<TComponent*>& out)
{
    // Depth first, so each owner comes before what it owns.
    out << c;
    for (TComponent* owned : c->ComponentList()) collectOwned(owned, out);
}

IPtr<IDesignerModule> moduleOf(TComponentRoot& root) { return Supports<IDesignerModule>(root.GetModule()); }

} // namespace

QString TZuvRootDesigner::ClassNameOf(const TComponent* Component)
{
    const TPersistentClass cls = Component ? ClassOf(*Component) : nullptr;
    return cls ? QString::fromUtf8(cls->ClassName) : QString();
}

// ---- TZuvHostFormWrapper ------------------------------------------------------------

TZuvHostFormWrapper::TZuvHostFormWrapper(TCommonCustomForm* Form, const IPtr<IDesignEnvironment>& Environment)
    : form_(Form), environment_(Environment)
{}

TZuvHostFormWrapper::~TZuvHostFormWrapper() = default;

// Deletes the host form but keeps Component, the root shown in it. The root is first taken out of
// the form's ownership and parentage, because deleting the form would otherwise delete it too.
// When the root is the form itself nothing happens here, and its owner remains responsible for it.
void TZuvHostFormWrapper::Release(TComponent* Component)
{
    if (!form_ || Component == form_) return;
    if (Component) {
        if (Component->Owner() == form_) Component->setParent(nullptr);
        if (auto* object = dynamic_cast<TZuvObject*>(Component)) object->SetParent(nullptr);
    }
    delete form_.data();
}

QString TZuvHostFormWrapper::GetCaption()
{
    auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data());
    return form ? form->Caption : QString();
}

bool TZuvHostFormWrapper::GetVisible()
{
    auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data());
    return form && form->HasWindow() && form->Window().isVisible();
}

void TZuvHostFormWrapper::Hide()
{
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data())) form->Hide();
}

void TZuvHostFormWrapper::Show()
{
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data())) form->Show();
}

void TZuvHostFormWrapper::SetCaption(const QString& Caption)
{
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data())) form->Caption = Caption;
}

void TZuvHostFormWrapper::SetDesigner(const IPtr<IDesigner>& Designer)
{
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data()))
        form->SetDesigner(Supports<Zuv::IDesignerHook>(Designer));
}

void TZuvHostFormWrapper::SetDesigning(bool Designing)
{
    if (form_) form_->SetDesign(Designing, true);
}

// Places the form just off the environment's default position and sets its client size. With
// Scaled, the size is meant for a 640 × 480 screen and grows with the real one: 435 × 300 on 1920
// × 1080 becomes 1305 × 675.
void TZuvHostFormWrapper::SetDefaultBounds(int Width, int Height, bool Scaled)
{
    auto* form = dynamic_cast<Zuv::TCustomForm*>(form_.data());
    if (!form) return;
    const QPoint position = (environment_ ? environment_->GetDefaultPosition() : QPoint()) + QPoint(2, 2);
    if (Scaled) {
        // Screens can be asked for only under a GUI application. Without one the 640 × 480
        // fallback below leaves the size unscaled.
        QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? (QGuiApplication::screenAt(position) ? QGuiApplication::screenAt(position)
                                                                     : QGuiApplication::primaryScreen())
                              : nullptr;
        const QSize monitor = screen ? screen->geometry().size() : QSize(640, 480);
        Width = Width * monitor.width() / 640;
        Height = Height * monitor.height() / 480;
    }
    form->Left = position.x();
    form->Top = position.y();
    form->SetClientSize(Width, Height);
}

// ---- TZuvRootDesigner: opening and closing -------------------------------------------

TZuvRootDesigner::~TZuvRootDesigner()
{
    previewForm_.reset();
    // A root let go of without closing gives its host form back first
    // (nobody is told: the root is no longer there to be asked).
    if (IsOpen() || form_) {
        // The order matters: closing detaches the root from its host form, which needs the root to
        // be still alive.
        CloseDesignerForm();
        DestroyRoot();
    }
}

TPersistentClass TZuvRootDesigner::ClassGroup()
{
    // The module's class group wins; without a module, or when it names none, the ZUV base class
    // is used.
    if (IPtr<IDesignerModule> module = moduleOf(*this))
        if (TPersistentClass group = module->GetClassGroup()) return group;
    return Zuv::ZuvObjectClass();
}

// Makes an empty root of the ancestor class. An unknown class, or one that cannot be created,
// throws, and so does a root that is no ZUV object, which the unique_ptr then frees.
std::unique_ptr<TComponent> TZuvRootDesigner::NewRoot()
{
    const TPersistentClass cls = Zuv::FindZuvClass(Ancestor());
    if (!cls || !cls->Create) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(Ancestor()));
    std::unique_ptr<TComponent> root(cls->Create(nullptr));
    if (!dynamic_cast<TZuvObject*>(root.get()))
        throw ZuvFormDesigner::EDesignerError(QStringLiteral("ZUV datamodules not supported"));
    return root;
}

std::unique_ptr<TComponent> TZuvRootDesigner::ReadRoot(const QByteArray& Stream)
{
    // A form of its unit's own class is made as the ancestor the unit or
    // the creator names.
    return ZuvFormDesigner::ReadZuvRoot(Stream, kx::rootAncestors(GetFileName(), Stream, Ancestor()));
}

int TZuvRootDesigner::FormReadError(const QString& Message)
{
    // Without a handler to ask, the answer is that of a cancelled dialog.
    const int host = HostFormReadError ? HostFormReadError(Message, RootName()) : mrCancel;
    return ZuvFormDesigner::FormReadErrorAnswer(host);
}

// Finds the form that shows the root and the container that holds its controls, trying in turn the
// registered custom module, then the built-in module for forms or controls, then a plain fallback.
// A module may hand back a ready IHostForm or just a form in plainForm, which is wrapped at the
// end. Each later step runs only while neither is set.
void TZuvRootDesigner::CreateHostForm()
{
    TComponent* root = GetRootComponent();
    const IPtr<IDesigner> designer(static_cast<IDesigner*>(this));
    TCommonCustomForm* plainForm = nullptr;
    form_ = nullptr;
    container_ = nullptr;
    // A module's design form: the new kind first, then the old.
    const auto fromModule = [&](TCustomModule* module) {
        // The old interface is asked only when the new one is not supported or gave no form.
        if (!module) return;
        if (IPtr<ZuvEditors::ICustomDesignForm> custom = Supports<ZuvEditors::ICustomDesignForm>(module)) {
            form_ = nullptr;
            custom->CreateDesignerForm(designer, root, form_, container_);
        }
        if (!form_)
            if (IPtr<ZuvEditors::ICustomDesignFormOld> old = Supports<ZuvEditors::ICustomDesignFormOld>(module)) {
                TZuvObject* made = nullptr;
                old->CreateDesignerForm(designer, root, made, container_);
                plainForm = dynamic_cast<TCommonCustomForm*>(made);
            }
    };
    fromModule(CreateCustomModule(root, designer).get());
    if (!form_ && !plainForm) {
        auto* object = dynamic_cast<TZuvObject*>(root);
        // A data module of a class the host designs as one has no host
        // form: its components are not placed on a surface.
        if (!object && root && ZuvFormDesigner::DesignedAsDataModule(*root)) return;
        // Any other root that is no ZUV object cannot be placed on a surface and is refused.
        if (!object) throw ZuvFormDesigner::EDesignerError(QStringLiteral("ZUV datamodules not supported"));
        if (auto* form = dynamic_cast<TCommonCustomForm*>(object)) {
            // The modules registered for forms are plain: a form comes in
            // the container of the multi-device form module, or, when that
            // makes none, is its own design form and container.
            IPtr<ZuvFormContainer::TZuvCustomFormCustomModule> module(
                new ZuvFormContainer::TZuvCustomFormCustomModule(root, designer));
            fromModule(module.get());
            if (!form_ && !plainForm) {
                // The form is now host and container at once, so IsHosted answers false and
                // Release leaves it undeleted.
                plainForm = form;
                container_ = form;
            }
        } else {
            IPtr<ZuvWidgetDesignForm::TControlCustomModule> module(
                new ZuvWidgetDesignForm::TControlCustomModule(root, designer));
            fromModule(module.get());
            if (!form_ && !plainForm) {
                // GetAttributes is a set of bits, with cmaVirtualSize as a bit number. The flag
                // decides whether the control form is set up for sizing.
                const bool sizing = (module->GetAttributes() & (1u << cmaVirtualSize)) != 0;
                auto* controlForm = new ZuvWidgetDesignForm::TControlForm(designer, sizing);
                if (auto* control = dynamic_cast<Zuv::TControl*>(object)) controlForm->Initialize(control, sizing);
                plainForm = controlForm;
                container_ = object;
            }
        }
    }
    // Wrapping gives a plain form the same interface as a module's host form, so the rest of the
    // designer deals with IHostForm alone.
    if (!form_ && plainForm) form_ = IPtr<IHostForm>(new TZuvHostFormWrapper(plainForm, Environment()));
    if (!container_ && form_) container_ = dynamic_cast<TZuvObject*>(form_->GetForm());
}

void TZuvRootDesigner::CreateSurface()
{
    // Does nothing when a surface exists already or the host gives no real form, so it may be
    // called repeatedly.
    if (surface_ || !form_ || !dynamic_cast<TCommonCustomForm*>(form_->GetForm())) return;
    // The surface knows the root designer weakly; the designer closes it
    // before it lets go of the form.
    surface_ = ZuvSurface::GetZuvDesignSurface(form_, container_, GetRootComponent(), static_cast<ISurfaceHost*>(this),
                                               {}, static_cast<IDesigner*>(this));
}

// Takes the design view down from the inside out: surface, container, host form. The root
// component itself is not destroyed here. Safe to repeat, as each member is empty afterwards.
void TZuvRootDesigner::CloseDesignerForm()
{
    // The member is emptied before Close runs, so code called back during closing finds no surface
    // to use.
    if (surface_) std::exchange(surface_, nullptr)->Close();
    container_ = nullptr;
    if (form_) form_->Release(GetRootComponent());
    form_ = nullptr;
    tabList_.clear();
}

bool TZuvRootDesigner::IsHosted() { return form_ && form_->GetForm() != GetRootComponent(); }

// ---- showing -----------------------------------------------------------------------

void TZuvRootDesigner::Activate(bool Activating)
{
    IPtr<IDesignerModule> module = moduleOf(*this);
    // With a visible form the module is told before and after the root becomes active. Otherwise
    // only the active root changes and the module hears nothing.
    if (Activating && form_ && form_->GetVisible()) {
        if (module) module->Activate(true);
        ActivateRoot(this);
        if (module) module->NotifyActivate();
        return;
    }
    ActivateRoot(this);
}

void TZuvRootDesigner::Show()
{
    // Resurrect comes first, so form_ is looked at only once the root is back from its dormant
    // state.
    Resurrect();
    if (form_) form_->Show();
    Activate(true);
}

void TZuvRootDesigner::ShowAs(int WindowState)
{
    Resurrect();
    if (form_) form_->ShowAs(WindowState);
    // State 1 shows the form without activating the root.
    if (WindowState != 1) Activate(true);
}

QString TZuvRootDesigner::GetRootCaption()
{
    auto* form = dynamic_cast<Zuv::TCustomForm*>(container_);
    return form ? form->Caption : QString();
}

// Notes whether the form was visible, and in which window state, before hiding it;
// RestoreDormantState reads both. The window state is noted only for a visible form, since it is
// used only then.
void TZuvRootDesigner::SaveDormantState()
{
    tabList_.clear();
    if (!form_) return;
    visible_ = form_->GetVisible();
    if (visible_) windowState_ = form_->GetWindowState();
    form_->Hide();
}

void TZuvRootDesigner::GoDormant()
{
    TComponentRoot::GoDormant();
    previewForm_.reset();
}

// ---- previews -----------------------------------------------------------------------

QImage TZuvRootDesigner::MasterViewPreview()
{
    if (IsDormant() || !form_) return {};
    auto* form = dynamic_cast<Zuv::TCustomForm*>(form_->GetForm());
    return form ? ZuvDesignPreview::PaintForm(*form) : QImage();
}

// Paints the form as it would look on the device ViewName. The painting is done on a hidden copy,
// made by streaming the master out and reading it into a TPreviewForm. The copy is kept in
// previewForm_ and only switched to another device until previewStale_ asks for a new one. Dormant
// roots, forms with frames and any failure give a null image.
QImage TZuvRootDesigner::DeviceViewPreview(const QString& ViewName)
{
    QImage picture;
    const bool stale = previewStale_;
    previewStale_ = false;
    auto* form = form_ ? dynamic_cast<Zuv::TCustomForm*>(form_->GetForm()) : nullptr;
    if (IsDormant() || !form || ZuvDesignPreview::ContainsFrame(*form)) return picture;
    try {
        if (stale || !previewForm_) {
            previewForm_.reset();
            auto preview = std::make_unique<ZuvDesignPreview::TPreviewForm>();
            // The copy is written invisible.
            const bool visible = form->Visible;
            // Visible is switched off on the master itself while it is written, so both the normal
            // path and the catch below must put it back.
            form->Visible = false;
            QByteArray stream;
            try {
                stream = WriteRootComponent(*form);
            } catch (...) {
                form->Visible = visible;
                throw;
            }
            form->Visible = visible;
            ZuvDesignPreview::SetPreviewDevice(*preview, ViewName, *form);
            {
                // The class group applies only while the copy is read, hence the block.
                Zuv::TZuvClassGroupScope group;
                ReadRootComponent(stream, 0, preview.get(), ZuvDesignPreview::PreviewReadEvents());
            }
            preview->SetDesign(true, true);
            // Set a second time because reading the stream has written the master's own properties
            // over the copy.
            ZuvDesignPreview::SetPreviewDevice(*preview, ViewName, *form);
            // Kept only when complete; if an earlier step throws, the half-made copy is freed with
            // the local pointer.
            previewForm_ = std::move(preview);
        } else {
            ZuvDesignPreview::SetPreviewDevice(*previewForm_, ViewName, *form);
        }
        picture = ZuvDesignPreview::PaintForm(*previewForm_);
    } catch (...) {
        // No preview; nothing is reported.
        previewForm_.reset();
        picture = QImage();
    }
    return picture;
}

void TZuvRootDesigner::RestoreDormantState()
{
    if (form_ && visible_) form_->ShowAs(windowState_);
}

void TZuvRootDesigner::DefaultBounds()
{
    if (!form_) return;
    // A control gets 435 × 300, scaled up to the screen; any other root gets 215 × 150 as it is.
    if (dynamic_cast<Zuv::TControl*>(GetRootComponent())) form_->SetDefaultBounds(435, 300, true);
    else form_->SetDefaultBounds(215, 150, false);
}

QSize TZuvRootDesigner::DesignSize()
{
    TComponent* root = GetRootComponent();
    if (auto* form = dynamic_cast<Zuv::TCustomForm*>(root)) return {form->ClientWidth(), form->ClientHeight()};
    // Control sizes are fractional and are cut, not rounded: 100.9 becomes 100.
    if (auto* control = dynamic_cast<Zuv::TControl*>(root))
        return {int(std::trunc(control->Width())), int(std::trunc(control->Height()))};
    return {0, 0};
}

int TZuvRootDesigner::ViewOrientation()
{
    // The view is the parent of the host form. When that parent offers no view support the
    // orientation is 0.
    auto* form = form_ ? dynamic_cast<TZuvObject*>(form_->GetForm()) : nullptr;
    IPtr<IViewDesignSupport> view = Supports<IViewDesignSupport>(form ? form->Parent() : nullptr);
    return view ? view->GetOrientation() : 0;
}

void TZuvRootDesigner::SetCaption(const QString& Caption)
{
    // Views show the master's caption.
    if (form_ && !IsView()) form_->SetCaption(Caption);
}

// ---- editing -----------------------------------------------------------------------

bool TZuvRootDesigner::EditAction(int Action)
{
    // An edit handler, when set, takes the action over. While gettingEditState_ is set the
    // designer answers for itself, even with a handler in place.
    if (editHandler_ && !gettingEditState_) return delegated([&](IEditHandler& h) { return h.EditAction(Action); });
    auto* surface = dynamic_cast<TDesignSurface*>(surface_.get());
    switch (Action) {
    case eaUndo:
        // The surface's gestures first, newest first; then the deletion.
        if (surface && surface->UndoStack().canUndo()) surface->UndoStack().undo();
        else DoUndelete();
        break;
    case eaCut:
        // Cutting deletes too, so the gestures go here as they do for eaDelete.
        if (surface) surface->UndoStack().clear();
        CutSelection();
        break;
    case eaCopy: CopySelection(); break;
    case eaPaste: PasteSelection(); break;
    case eaDelete:
        // A deletion is undone by the undelete; the gestures before it go.
        if (surface) surface->UndoStack().clear();
        DeleteSelection();
        break;
    case eaSelectAll: SelectAll(); break;
    default: break;
    }
    return true;
}

// Works out which edit commands are possible now, as a set of flags. Without a container or a root
// none are. The root can be copied but neither cut nor deleted, and components without an icon can
// be deleted but neither cut nor copied.
TEditState TZuvRootDesigner::GetEditState()
{
    if (editHandler_ && !gettingEditState_) return delegated([](IEditHandler& h) { return h.GetEditState(); });
    TComponent* root = GetRootComponent();
    if (!container_ || !root) return 0;
    IPtr<IDesignerSelections> list(new TDesignerSelections);
    GetSelections(list);
    const int count = list->GetCount();
    const bool rootSelected = RootSelected();
    bool noIcon = false, allComponents = true;
    for (int i = 0; i < count; ++i) {
        auto* c = dynamic_cast<TComponent*>(list->Get(i));
        if (!c) allComponents = false;
        else if (isNoIcon(c)) noIcon = true;
    }
    TEditState state = 0;
    if (CanUndelete()) state |= esCanUndo;
    if (auto* surface = dynamic_cast<TDesignSurface*>(surface_.get()); surface && surface->UndoStack().canUndo())
        state |= esCanUndo;
    if (count > 0 && !rootSelected && !noIcon) state |= esCanCut;
    if (count > 0 && !noIcon) state |= esCanCopy;
    if (CanPaste()) state |= esCanPaste;
    if (count > 0 && !rootSelected) state |= esCanDelete;
    // The root is left out of the count. With the root and two components selected out of three
    // owned, 3 - 1 = 2 is below 3, so selecting all is still offered.
    if (count - (rootSelected ? 1 : 0) < root->ComponentCount()) state |= esCanSelectAll;
    // A template needs everything a copy needs, and a selection made up of components alone.
    if ((state & esCanCopy) && allComponents) state |= esCanCreateTemplate;
    return state;
}

// An object that does not support IEditHandler, or a null one, clears the delegate, and the
// designer handles editing itself again.
void TZuvRootDesigner::SetEditHandlerDelegate(const IPtr<IInterface>& EditHandler)
{
    IPtr<IEditHandler> handler = Supports<IEditHandler>(EditHandler);
    if (handler != editHandler_) editHandler_ = handler;
}

void TZuvRootDesigner::CopySelection()
{
    // An empty selection leaves the clipboard as it was.
    if (SelectionCount() == 0) return;
    const QByteArray bytes = StreamSelection();
    TMemoryStream stream;
    stream.Write(bytes.constData(), bytes.size());
    // Writing leaves the position at the end; it goes back to the start so the bytes can be read.
    stream.SetPosition(0);
    ZuvEditors::CopyStreamToClipboard(stream);
}

void TZuvRootDesigner::CutSelection()
{
    // The module hears of the change before anything is altered.
    if (IPtr<IDesignerModule> module = moduleOf(*this)) module->BeforeChange();
    CopySelection();
    DeleteSelection();
}

bool TZuvRootDesigner::CanPaste()
{
    try {
        // The clipboard exists only under a GUI application.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data) return false;
        // The components' own format is enough by itself; plain text must also look like a
        // component stream.
        if (data->hasFormat(ZuvEditors::CF_COMPONENTS)) return true;
        return data->hasText() && PossibleStream(data->text());
    } catch (...) {
        return false;
    }
}

void TZuvRootDesigner::PasteSelection()
{
    if (!CanPaste()) return;
    if (IPtr<IDesignerModule> module = moduleOf(*this)) module->BeforeChange();
    std::unique_ptr<TMemoryStream> stream = ZuvEditors::GetClipboardStream();
    SelectReadStream(stream->ToByteArray());
    Modified();
}

// Chooses where pasted components go. A single selected control that accepts controls, or a form,
// is the parent itself; another selected object passes the role to its own parent. With no
// selection or several items it is the container.
TZuvObject* TZuvRootDesigner::CurrentParent()
{
    if (SelectionCount() == 1) {
        auto* object = dynamic_cast<TZuvObject*>(Selected(0));
        if (auto* control = dynamic_cast<Zuv::TControl*>(object); control && control->AcceptsControls) return control;
        if (dynamic_cast<TCommonCustomForm*>(object)) return object;
        if (object && object->Parent()) return object->Parent();
    }
    return container_;
}

void TZuvRootDesigner::SelectReadStream(const QByteArray& Stream) { insertRead(Stream, CurrentParent(), std::nullopt); }

// Inserts the components of a stream under the root. They are all read and validated before the
// first is inserted, then each is named, given to the root, parented, placed and announced, and at
// the end they become the selection. With a point in at they are moved there as a group; without
// one PlaceComponent finds each a place.
void TZuvRootDesigner::insertRead(const QByteArray& Stream, TZuvObject* parent, std::optional<QPoint> at)
{
    TComponent* root = GetRootComponent();
    if (!root) return;
    // All of them read, or none and the reader's error.
    std::vector<std::unique_ptr<TComponent>> read = ZuvEditors::ReadComponentStream(Stream);
    if (read.empty()) return;
    // The root's module may refuse one (a frame takes no frame of its own
    // class): then nothing is inserted.
    const IPtr<IDesigner> designer(static_cast<IDesigner*>(this));
    // If validation throws, the vector still owns every component and frees them all.
    if (IPtr<TCustomModule> module = CreateCustomModule(root, designer))
        for (const auto& c : read) module->ValidateComponent(c.get());
    // Dropped at a point: the first control lands there, the others keep
    // their places relative to it.
    std::optional<QPointF> shift;
    IPtr<IDesignerSelections> selection(new TDesignerSelections);
    for (auto& c : read) {
        // Collected before ownership changes, because the loop below makes each of these a direct
        // child of the root.
        QList<TComponent*> brought;
        collectOwned(c.get(), brought);
        for (TComponent* b : brought)
            if (b->Name().isEmpty() || GetComponent(b->Name())) b->SetName(UniqueName(ClassNameOf(b)));
        // From here the unique_ptr no longer owns the component; the root takes over through
        // setParent.
        TComponent* inserted = c.release();
        for (TComponent* b : brought) b->setParent(root);
        if (auto* object = dynamic_cast<TZuvObject*>(inserted); object && !object->Parent() && parent)
            object->SetParent(parent);
        auto* control = dynamic_cast<Zuv::TControl*>(inserted);
        if (at && control) {
            // Set once, by the first control. Dropped at (100, 50) with that control at (20, 10),
            // the shift is (80, 40), and a second control at (60, 10) lands at (140, 50).
            if (!shift) shift = QPointF(*at) - QPointF(control->Position.X(), control->Position.Y());
            control->SetBounds(control->Position.X() + shift->x(), control->Position.Y() + shift->y(), control->Width(),
                               control->Height());
        } else {
            PlaceComponent(inserted, {}, {});
        }
        selection->Add(inserted);
        // Sent only when the component has its final name, owner, parent and place.
        NotifyDesignNotifications([&](IDesignNotification& n) { n.ItemInserted(designer, inserted); });
    }
    SetSelections(selection);
}

// Positions a control inside its parent in one of two ways. Given two non-empty rectangles, it
// follows the change from OldRect to NewRect. Otherwise it is kept within the parent and moved off
// controls that start at the same point. Components that are no controls, or whose parent has no
// client size, are left alone.
void TZuvRootDesigner::PlaceComponent(TComponent* Component, const QRectF& NewRect, const QRectF& OldRect)
{
    auto* item = dynamic_cast<Zuv::TControl*>(Component);
    TComponent* root = GetRootComponent();
    double parentWidth = 0, parentHeight = 0;
    if (!item || !root || !clientSize(item->Parent(), parentWidth, parentHeight)) return;
    double left = item->Position.X(), top = item->Position.Y();
    double width = item->Width(), height = item->Height();
    if (!NewRect.isEmpty() && !OldRect.isEmpty()) {
        // Moved with the rectangle; an item on its right or bottom edge
        // widens with it.
        const bool onRight = left + width >= OldRect.right();
        const bool onBottom = top + height >= OldRect.bottom();
        left += NewRect.left() - OldRect.left();
        top += NewRect.top() - OldRect.top();
        // Only growth counts. If the rectangle widens from 100 to 120, an item at 60 with width 40
        // touches the old right edge and becomes 60 wide; when the rectangle shrinks the item
        // keeps its size.
        const double dw = NewRect.width() - OldRect.width(), dh = NewRect.height() - OldRect.height();
        if (onRight && dw > 0) width += dw;
        if (onBottom && dh > 0) height += dh;
    } else {
        // The lower bound is applied last, so an item larger than its parent sits at 0 rather than
        // at a negative position.
        const auto clamp = [&] {
            top = std::max(0.0, std::min(top, parentHeight - height));
            left = std::max(0.0, std::min(left, parentWidth - width));
        };
        clamp();
        const QList<TComponent*> owned = root->ComponentList();
        // Steps the item until no other control has exactly its position. With a step of 8, an
        // item at (16, 16) over another goes to (24, 24), and the whole list is searched again in
        // case that spot is taken too. When the clamp holds it in place the loop ends, even if the
        // spot is shared.
        for (bool moved = true; moved;) {
            moved = false;
            for (qsizetype i = owned.size() - 1; i >= 0; --i) {
                auto* other = dynamic_cast<Zuv::TControl*>(owned[i]);
                // The item's own children are positioned relative to it, so an equal position
                // there is no overlap.
                if (!other || other == item || isChildOf(other, item)) continue;
                if (other->Position.X() != left || other->Position.Y() != top) continue;
                const double oldLeft = left, oldTop = top;
                left += StepPoint.x();
                top += StepPoint.y();
                clamp();
                moved = left != oldLeft || top != oldTop;
                break;
            }
        }
    }
    item->SetBounds(left, top, width, height);
}

// True for a class that is registered in the palette but has no page there. A class without an
// entry does not count.
bool TZuvRootDesigner::isNoIcon(TComponent* Component)
{
    const TPaletteEntry entry = FindPaletteEntry(ClassNameOf(Component));
    return entry.Class && entry.Page.isEmpty();
}

bool TZuvRootDesigner::IsVisual(TComponent* Component)
{
    return dynamic_cast<Zuv::IControl*>(Component) || dynamic_cast<TCommonCustomForm*>(Component);
}

} // namespace ZuvRootDesigner
