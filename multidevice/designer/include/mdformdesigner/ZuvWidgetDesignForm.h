// Single-control roots: the custom module of a control root, whose design
// form is built by the procedure the designer's registration installs.
#pragma once

#include "mdformdesigner/Export.h"
#include "mdformdesigner/ZuvEditors.h"

#include "hostdesign/ComponentDesigner.h"

#include <functional>

class TZuvObject;

namespace ZuvWidgetDesignForm {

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
