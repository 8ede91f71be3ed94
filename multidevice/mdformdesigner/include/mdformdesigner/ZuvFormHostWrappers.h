// How the host sees a form container: the designer-window wrapper with the
// panel the container lives in, and the host-form wrappers for the
// embedded and the undocked designer window.
//
// The panel is a Qt widget inside the host's designer; the container's
// window becomes its child (re-parenting a window is widget parenting) and
// follows its size.
#pragma once

#include "mdformdesigner/Export.h"
#include "mdformdesigner/ZuvEditors.h"

#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/DesignerWindows.h"
#include "hostdesign/PropertyEditors.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace ZuvFormContainer {

class TFormContainerForm;
class TZuvEditorFormDesignerWrapper;

// The panel in the host's designer that holds a container; it fills its
// parent while displayed.  Asked which keys it wants (Qt's shortcut
// override of a key), it asks the nearest window above it that belongs to
// a Loom control and answers as that window does; without one the
// question stays unanswered.
class MDFORMDESIGNER_EXPORT TLoomZuvHostPanel : public QWidget {
public:
    TLoomZuvHostPanel(TZuvEditorFormDesignerWrapper* Wrapper, TFormContainerForm* Container);
    ~TLoomZuvHostPanel() override;
    TFormContainerForm* ContainerForm() const { return container_; }
    // Fills the parent and follows its size (true), or keeps its own.
    void SetClientAligned(bool Aligned);
    bool ClientAligned() const { return aligned_; }

protected:
    bool event(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TZuvEditorFormDesignerWrapper* wrapper_;
    TFormContainerForm* container_;
    bool aligned_ = false;
    friend class TZuvEditorFormDesignerWrapper;
};

// The container's wrapper for the host's designer windows.
class MDFORMDESIGNER_EXPORT TZuvEditorFormDesignerWrapper : public TEditorFormDesignerWrapper {
public:
    TZuvEditorFormDesignerWrapper(TFormContainerForm* Container, TCustomModule* CustomModule);
    ~TZuvEditorFormDesignerWrapper() override;

    // Raises "Container Form not set" once the panel is gone.
    TFormContainerForm* ContainerForm() const;
    TLoomZuvHostPanel* Panel() const { return panel_; }
    // The custom module designs several views of its roots.
    bool Multiview() const { return multiview_; }

    QString GetRootClassName() override;
    // The panel goes into the host's designer and fills it; the designer
    // shows the container's root designer, and the container activates.
    void DisplayDesigner(TEditorFormDesigner* AEditorFormDesigner) override;
    TEditorFormDesignerWrapper* GetActiveDesignerWrapper() override { return this; }
    void HideDesigner() override;
    bool IsModule(const IPtr<IInterface>& Module) override;
    bool IsChildView(TEditorFormDesigner* AEditorFormDesigner) override;
    // Forwarded to the root designer's edit handler (0 / false without).
    int GetEditState() override;
    bool EditAction(int Action) override;
    IPtr<IInterface> GetStructureViewContext() override { return nullptr; }

private:
    TLoomZuvHostPanel* panel_;
    bool multiview_;
    QPointer<TEditorFormDesigner> shownIn_;
    friend class TLoomZuvHostPanel;
};

// The host form of a container (which it owns).  Its answers, in the
// host's order: bring-to-front and close do nothing; release lets the
// root go; border style 0; the designed form's caption; a container host;
// window state 0; the designed form; no window, no parent window; visible
// while the module's form editor has a view; scroll position 0; hide does
// nothing; show-modal 0; the caption set on the designed form; the
// designer given to the designed form; its designing state with its
// children; show displays; show-as does nothing; a resize request re-fits
// the frame; surface-ready does nothing.
class MDFORMDESIGNER_EXPORT TCommonFormHostWrapper : public TInterfacedObject, public IHostForm {
public:
    KX_INTERFACES(IHostForm)
    explicit TCommonFormHostWrapper(TFormContainerForm* AForm);
    ~TCommonFormHostWrapper() override;
    TFormContainerForm* Form() const { return form_.get(); }

    void BringToFront() override {}
    void Close() override {}
    void Release(TComponent* Component) override;
    int GetBorderStyle() override { return 0; }
    QString GetCaption() override;
    bool IsContainerHost() override { return true; }
    int GetWindowState() override { return 0; }
    TComponent* GetForm() override;
    QObject* GetWindow() override { return nullptr; }
    QObject* GetParentWindow() override { return nullptr; }
    bool GetVisible() override;
    int GetScrollPosition() override { return 0; }
    void Hide() override {}
    int ShowModal() override { return 0; }
    void SetCaption(const QString& Caption) override;
    void SetDesigner(const IPtr<IDesigner>& Designer) override;
    void SetDesigning(bool Designing) override;
    void Show() override = 0;
    void ShowAs(int WindowState) override { (void)WindowState; }
    void SetDefaultBounds(int Width, int Height, bool Scaled) override;
    void SurfaceReady() override {}

protected:
    // The module's form-designer editor (null when it has none yet).
    IPtr<IFormDesignerEditor> formEditor(bool Make) const;

    std::unique_ptr<TFormContainerForm> form_;
};

// In the editor window: the module's form editor shows its form-designer
// view for the container.
class MDFORMDESIGNER_EXPORT TEmbeddedFormHostWrapper : public TCommonFormHostWrapper {
public:
    using TCommonFormHostWrapper::TCommonFormHostWrapper;
    void Show() override;
};

// In a window of its own; a device view shares the window of its master.
class MDFORMDESIGNER_EXPORT TUndockedFormHostWrapper : public TCommonFormHostWrapper {
public:
    explicit TUndockedFormHostWrapper(TFormContainerForm* AForm);
    ~TUndockedFormHostWrapper() override;
    void Release(TComponent* Component) override;
    void Show() override;
    TUndockedDesignerForm* UndockedContainer() const { return undocked_; }
    bool OwnsUndocked() const { return ownsUndocked_; }
    bool Multiview() const { return undocked_ && undocked_->Multiview(); }

private:
    bool ownsUndocked_ = false;
    QPointer<TUndockedDesignerForm> undocked_;
};

// The host form for a new container: embedded when the environment
// option "InternalEmbeddedDesigner" is on, else undocked.
MDFORMDESIGNER_EXPORT IPtr<IHostForm> CreateHostWrapper(TFormContainerForm* AForm);

// The design form of a single-control root: a container around a new
// control form for the control (sizing as the module's first attribute
// says), wrapped for the host.  ComponentContainer, and the answer, is the
// root.
MDFORMDESIGNER_EXPORT TZuvObject* ZuvControlCreateDesignerForm(TCustomModule* Module, const IPtr<IDesigner>& Designer,
                                                               TComponent* Root, IPtr<IHostForm>& DesignForm,
                                                               TZuvObject*& ComponentContainer);

// The custom module of multi-device forms: several views, and a container
// around the form root.
class MDFORMDESIGNER_EXPORT TZuvCustomFormCustomModule : public TCustomModule, public ZuvEditors::ICustomDesignForm {
public:
    KX_INTERFACES(ICustomModule, ZuvEditors::ICustomDesignForm)
    using TCustomModule::TCustomModule;
    TCustomModuleAttributes GetAttributes() override { return TCustomModule::GetAttributes() | (1u << cmaMultiView); }
    // A root that is no ZUV form gets no design form.
    void CreateDesignerForm(const IPtr<IDesigner>& Designer, TComponent* Root, IPtr<IHostForm>& DesignForm,
                            TZuvObject*& ComponentContainer) override;
};

// The module's record for RegisterCustomModule.
MDFORMDESIGNER_EXPORT TCustomModuleClass ZuvCustomFormCustomModuleClass();

} // namespace ZuvFormContainer
