// The style designer's real pieces behind the controller's slots: the
// structure tree, the design form, the tool bar and the preview.  The
// package installs their makers when it registers and takes them back when
// it goes, so every style designer opened in the host shows them.
#include "mdstyleeditor/ZuvStyleDesignerParts.h"

#include "mdstyleeditor/ZuvStyleController.h"
#include "mdstyleeditor/ZuvStyleDesignerFrm.h"
#include "mdstyleeditor/ZuvStyleDesignerToolbar.h"
#include "mdstyleeditor/ZuvStylePreviewFrm.h"
#include "mdstyleeditor/ZuvStyleTree.h"

#include "hostdesign/EditWindows.h"

#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

#include <memory>

namespace {

// Tells the hooks the pieces hand out whether their controller still
// stands: a ref-counted piece (the tree) can outlive the edit in the view.
using TAlive = std::shared_ptr<bool>;

// Wraps f so that it runs only while the flag is true. The flag is read at each call, not when the
// hook is made, and the lambda holds its own share of it, so the test still works after the part
// that created it has been destroyed.
template <class F>
std::function<void()> whileAlive(const TAlive& alive, F f)
{
    return [alive, f] {
        if (*alive) f();
    };
}

// Owns one reference to the structure tree and links it to the controller. The hooks capture the
// controller by reference, so the destructor lowers the flag before it does anything else; from
// then on a tree still held elsewhere calls nothing.
class TStructurePart : public IStyleStructure {
public:
    explicit TStructurePart(TStyleController& c) : alive_(std::make_shared<bool>(true))
    {
        TStyleStructureHooks hooks;
        hooks.LockInsertion = whileAlive(alive_, [&c] { c.LockInsertion(); });
        hooks.UnlockInsertion = whileAlive(alive_, [&c] { c.UnlockInsertion(); });
        hooks.PasteFromClipboard = whileAlive(alive_, [&c] { c.PasteFromClipboard(); });
        // This hook takes an argument, so it cannot go through whileAlive, which only builds
        // functions without parameters. The same test is written out here and has to be kept in
        // step with it.
        hooks.ObjectCreated = [alive = alive_, &c](TZuvObject* object) {
            if (*alive) c.ObjectCreated(object);
        };
        structure_ = IPtr<TStyleStructure>(new TStyleStructure(c.DesignStyle(), std::move(hooks), c.Designer()));
    }
    ~TStructurePart() override
    {
        *alive_ = false;
        // The view is given an empty context only if this tree is the one on show, so a context
        // that something else has put there is left alone.
        if (structure_ && structure_->IsShown())
            if (const IPtr<IOTAStructureView> view = StructureView()) view->SetStructureContext({});
    }
    TStyleStructure* Structure() const { return structure_.get(); }

    void SetStyle(TZuvObject* style) override { structure_->SetStyle(style); }
    void Reload() override { structure_->ReloadData(); }
    IPtr<IOTAStructureContext> StructureContext() override
    {
        // The caller gets the same tree, not a copy, which is why it can live longer than this
        // part.
        return IPtr<IOTAStructureContext>(static_cast<IOTAStructureContext*>(structure_.get()));
    }
    void ContextShown() override { structure_->ContextActivated(); }

private:
    TAlive alive_;
    IPtr<TStyleStructure> structure_;
};

// The preview starts without a parent, but a Qt parent that later takes it in may delete it first.
// The QPointer then turns null, so the delete in the destructor does nothing and UpdatePreview is
// skipped.
class TPreviewPart : public IStyleDesignerPreview {
public:
    explicit TPreviewPart(TStyleController& c) : preview_(new TStyleDesignerPreview(nullptr, c.DesignBook())) {}
    ~TPreviewPart() override { delete preview_.data(); }
    TStyleDesignerPreview* Preview() const { return preview_; }
    QWidget* Widget() override { return preview_; }
    void UpdatePreview() override
    {
        if (preview_) preview_->UpdatePreview();
    }

private:
    QPointer<TStyleDesignerPreview> preview_;
};

// What the container embeds: the design form's window inside a widget of
// ours.  The view's frame frees the holder; the holder gives the form its
// window back first, because the form keeps and frees its own window.
class TDesignFormHolder : public QWidget {
public:
    explicit TDesignFormHolder(TStyleDesignerForm& form) : form_(form), window_(&form.Window())
    {
        setObjectName(QStringLiteral("StyleDesignerFormHolder"));
        // Passing Qt::Widget drops the window flags, which turns the form's window from a
        // top-level one into an embedded child.
        window_->setParent(this, Qt::Widget);
    }
    ~TDesignFormHolder() override
    {
        // This has to happen before the QWidget destructor runs, because that deletes all
        // remaining children and the form would then free its window a second time. The window is
        // hidden first, as without a parent it counts as a top-level window.
        if (window_) {
            window_->hide();
            window_->setParent(nullptr);
        }
    }
    // The form goes first: its window is no longer ours to hand back.
    void Release() { window_ = nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // After Release() the form may already be gone, so this test also keeps the form_
        // reference from being used.
        if (!window_) return;
        // The window fills the holder before the form is told its client size, and the realignment
        // comes last so that it works with the new size. A holder of 800 by 600 gives the window
        // the rectangle 0, 0, 800, 600 and the form a client size of 800 by 600.
        window_->setGeometry(rect());
        form_.SetClientSize(width(), height());
        form_.Realign();
    }

private:
    TStyleDesignerForm& form_;
    QPointer<QWidget> window_;
};

class TToolbarPart;

// Owns the form outright but only watches the holder, since the view's frame may free that first.
// Most calls go straight to the form; changes of scale and background travel the other way,
// through the two callbacks that the tool bar part fills in.
class TDesignFormPart : public IStyleDesignForm {
public:
    TDesignFormPart(TStyleController& c, TStyleStructure* structure, TStyleDesignerPreview* preview)
        : alive_(std::make_shared<bool>(true))
    {
        TStyleDesignerFormHooks hooks;
        hooks.Modified = whileAlive(alive_, [&c] { c.Modified(); });
        // The callback is tested at call time because it is set after this constructor has run and
        // may be cleared again. The new scale is not passed on; the listener reads it back from
        // the form.
        hooks.ScaleChanged = [alive = alive_, this](double) {
            if (*alive && OnScaleChanged) OnScaleChanged();
        };
        hooks.BackgroundChanged = [alive = alive_, this](TDesignBackground background) {
            if (*alive && OnBackgroundChanged) OnBackgroundChanged(int(background));
        };
        form_ =
            std::make_unique<TStyleDesignerForm>(std::move(hooks), c.Designer(), c.DesignStyle(), structure, preview);
        // The holder takes the window from the form, so the form must exist first.
        holder_ = new TDesignFormHolder(*form_);
    }
    ~TDesignFormPart() override
    {
        *alive_ = false;
        // The order matters: the hooks are silenced, the holder lets go of the window, the form
        // frees it, and the holder goes last. If the frame has already freed the holder, its
        // pointer is null and both steps on it do nothing.
        if (holder_) holder_->Release();
        form_.reset();
        delete holder_.data();
    }
    TStyleDesignerForm* Form() const { return form_.get(); }
    // Empty while no tool bar part is attached. That part's lambdas hold its own address, so it
    // clears both callbacks when it is destroyed.
    std::function<void()> OnScaleChanged;
    std::function<void(int)> OnBackgroundChanged;

    void SetRoot(TZuvObject* root) override { form_->SetDesignRoot(root); }
    TZuvObject* Root() override { return form_->DesignRoot(); }
    TZuvObject* Selected() override { return form_->SelectedObject(); }
    void SetSelected(TZuvObject* object) override { form_->Select(object); }
    void InsertObject(TZuvObject* object) override { form_->InsertItem(object); }
    void LockSelection() override { form_->LockSelection(); }
    void UnlockSelection() override { form_->UnlockSelection(); }
    void DesignerSelectionChanged(const IPtr<IDesignerSelections>& selection) override { form_->Select(selection); }
    void RealignSelection() override { form_->RealignSelected(); }
    QWidget* Window() override { return holder_; }
    void Show() override { form_->Show(); }
    void ContainerCreated() override { form_->ContainerHandleCreated(); }
    double Scale() override { return form_->DesignScale(); }
    void SetScale(double scale) override { form_->SetDesignScale(scale); }
    int Background() override { return int(form_->Background()); }
    // The setting comes from the registry: an unknown value is the
    // chessboard.
    void SetBackground(int background) override
    {
        // The range is tested before the cast: 2 is converted as it stands, while -1 and 3 both
        // give dbChess.
        form_->SetBackground(background >= 0 && background <= 2 ? TDesignBackground(background)
                                                                : TDesignBackground::dbChess);
    }

private:
    TAlive alive_;
    std::unique_ptr<TStyleDesignerForm> form_;
    QPointer<TDesignFormHolder> holder_;
};

// Stands between the controller and the tool bar widget: the controller sees a tool bar, the
// widget sees a host whose calls are passed on to the controller. c_ is declared before toolbar_
// so that it is already set when the widget is handed this object.
class TToolbarPart : public IStyleDesignerToolbar, public IStyleDesignerToolbarHost {
public:
    explicit TToolbarPart(TStyleController& c) : c_(c), toolbar_(new TStyleDesignerToolbar(nullptr, this))
    {
        // The form is looked up once, here, so it must already be in its slot. With an empty slot,
        // or a form of another class, the cast gives null and the label and background buttons are
        // not told of the form's own changes.
        if (auto* form = dynamic_cast<TDesignFormPart*>(c.DesignForm())) {
            form->OnScaleChanged = [this] {
                if (toolbar_) toolbar_->UpdateScaleLabel();
            };
            form->OnBackgroundChanged = [this](int background) {
                if (toolbar_) toolbar_->CheckBackground(background);
            };
        }
    }
    ~TToolbarPart() override
    {
        // The form is fetched again, not remembered, because it may have gone in the meantime. If
        // it still stands, its callbacks must be emptied, since they hold the address of this
        // part.
        if (auto* form = dynamic_cast<TDesignFormPart*>(c_.DesignForm())) {
            form->OnScaleChanged = nullptr;
            form->OnBackgroundChanged = nullptr;
        }
        delete toolbar_.data();
    }

    // IStyleDesignerToolbar
    QWidget* Widget() override { return toolbar_; }
    void RefreshPlatforms() override
    {
        if (!toolbar_) return;
        // The platform list is refilled first because UpdateActions decides from its count whether
        // deleting is possible.
        toolbar_->UpdatePlatforms();
        toolbar_->UpdateActions();
    }

    // IStyleDesignerToolbarHost
    Zuv::TStyleBook* DesignBook() override { return c_.DesignBook(); }
    TZuvObject* DesignStyle() override { return c_.DesignStyle(); }
    TStyleDesignerForm* DesignForm() override
    {
        // Null when there is no form of our class; the tool bar then works with a scale of 1.0.
        auto* form = dynamic_cast<TDesignFormPart*>(c_.DesignForm());
        return form ? form->Form() : nullptr;
    }
    TComponent* DesignerRoot() override { return c_.Designer() ? c_.Designer()->GetRoot() : nullptr; }
    bool CustomStyleDesigning() override { return c_.CustomStyleDesigning(); }
    bool PlatformStyleDesigning() override { return c_.PlatformStyleDesigning(); }
    void CreateStyle() override { c_.CreateStyle(); }
    void LoadStyle(const QString& fileName) override { c_.LoadStyle(fileName); }
    void AddStyle(const QString& fileName) override { c_.AddStyle(fileName); }
    void SaveStyle(const QString& fileName) override { c_.SaveStyle(fileName); }
    void ApplyStyle() override { c_.ApplyStyle(); }
    void AddNewPlatform(const QString& platform) override { c_.AddNewPlatform(platform); }
    void ChangePlatform(const QString& platform) override { c_.ChangePlatform(platform); }
    void DeletePlatform() override { c_.DeletePlatform(); }
    void CreateCustomStyle() override { c_.CreateCustomStyle(); }

private:
    TStyleController& c_;
    QPointer<TStyleDesignerToolbar> toolbar_;
};

// Keeps the installed makers registered; resetting it takes them back.
kx::RegistrationHandle gParts;

} // namespace

namespace ZuvStyleDesignerParts {

// The makers depend on each other through the controller's slots. The design form's maker reads
// the structure and preview slots and the tool bar part reads the design form slot, so structure
// and preview have to be created first, then the form, then the tool bar.
void Register()
{
    TStyleDesignerParts parts;
    parts.CreateStructure = [](TStyleController& c) -> std::unique_ptr<IStyleStructure> {
        return std::make_unique<TStructurePart>(c);
    };
    parts.CreatePreview = [](TStyleController& c) -> std::unique_ptr<IStyleDesignerPreview> {
        return std::make_unique<TPreviewPart>(c);
    };
    parts.CreateDesignForm = [](TStyleController& c) -> std::unique_ptr<IStyleDesignForm> {
        // An empty slot or a piece of another class gives null here, and the form is then built
        // without that piece.
        auto* structure = dynamic_cast<TStructurePart*>(c.Structure());
        auto* preview = dynamic_cast<TPreviewPart*>(c.Preview());
        return std::make_unique<TDesignFormPart>(c, structure ? structure->Structure() : nullptr,
                                                 preview ? preview->Preview() : nullptr);
    };
    parts.CreateToolbar = [](TStyleController& c) -> std::unique_ptr<IStyleDesignerToolbar> {
        return std::make_unique<TToolbarPart>(c);
    };
    // The old registration is released before the new one is made. A plain assignment would
    // install the new makers first and release the old ones afterwards.
    gParts.reset();
    gParts = kx::setStyleDesignerParts(parts);
}

void finalization() { gParts.reset(); }

} // namespace ZuvStyleDesignerParts
