// Single-control roots: the borderless form that hosts the one control and
// follows it (or, when sizing, lets three handles size it), and the custom
// module of a control root, whose design form is built by the procedure
// the designer's registration installs.
#pragma once

#include "mdformdesigner/Export.h"
#include "mdformdesigner/ZuvEditors.h"

#include "hostdesign/ComponentDesigner.h"
#include "hostdesign/ComponentRoot.h"
#include "zuv/Forms.h"
#include "zuv/Shapes.h"

#include <QPointer>

#include <functional>

class TZuvObject;

namespace ZuvWidgetDesignForm {

// The design form of a single control: caption "WinControlForm", client
// 451 x 304 until a control comes, three shape handles (tag 1 width at
// 36,8; tag 3 size at 36,24; tag 2 height at 36,40).  The host's design
// notifications of its own designer reach it through DesignerOpened and
// ItemsModified.
class MDFORMDESIGNER_EXPORT TControlForm : public Zuv::TForm {
public:
    TControlForm(const IPtr<IDesigner>& Designer, bool Sizing);
    ~TControlForm() override;

    // Hosts the control: bounds (0, 0, its size truncated), parent of the
    // control, the handles shown when sizing, Modified, and the control
    // among the form's owned components (the designer not told).
    void Initialize(Zuv::TControl* AControl, bool ASizing);
    // Follows the control: with sizing the handles; without, the control
    // at (0, 0) and the client area its size.  The caption is the
    // control's name.
    void Modified();
    // Without sizing the control takes the client size.
    void FormResize();
    void UpdateSizers();
    void SizerMouseUp() { DragEnd(); }
    void DragEnd() { DragTag = 0; }

    // Design notifications.
    void DesignerOpened(const IPtr<IDesigner>& ADesigner);
    void ItemsModified() { Modified(); }

    Zuv::TControl* Control() const { return control_; }
    // The designer the form was made for.
    const IPtr<IDesigner>& RootDesigner() const { return designer_; }
    bool Sizing = false;
    // By tag: 1 width, 2 height, 3 size (0 unused).
    Zuv::TShape* Sizers[4] = {};
    int DragTag = 0;

private:
    QPointer<Zuv::TControl> control_;
    IPtr<IDesigner> designer_;
    // The host's design notifications while the form lives.
    kx::RegistrationHandle notifications_;
};

// Builds the design form of a root for a module; DesignForm is cleared by
// the caller.  What it answers is not used here.
using TCreateDesignerFormProc =
    std::function<TZuvObject*(TCustomModule* Module, const IPtr<IDesigner>& Designer, TComponent* Root,
                              IPtr<IHostForm>& DesignForm, TZuvObject*& ComponentContainer)>;
MDFORMDESIGNER_EXPORT TCreateDesignerFormProc& CreateDesignerFormProc();

class MDFORMDESIGNER_EXPORT TControlCustomModule : public TCustomModule, public ZuvEditors::ICustomDesignForm {
public:
    KX_INTERFACES(ICustomModule, ZuvEditors::ICustomDesignForm)
    using TCustomModule::TCustomModule;
    // Through CreateDesignerFormProc; without one, no design form and no
    // container.
    void CreateDesignerForm(const IPtr<IDesigner>& Designer, TComponent* Root, IPtr<IHostForm>& DesignForm,
                            TZuvObject*& ComponentContainer) override;
};

// The module's record for RegisterCustomModule.
MDFORMDESIGNER_EXPORT TCustomModuleClass ControlCustomModuleClass();

} // namespace ZuvWidgetDesignForm
