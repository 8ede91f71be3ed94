// Single-control roots.
#include "mdformdesigner/ZuvWidgetDesignForm.h"

namespace ZuvWidgetDesignForm {

// The slot is a function-local static handed out by reference, so assigning through it installs
// the procedure that CreateDesignerForm calls.
TCreateDesignerFormProc& CreateDesignerFormProc()
{
    static TCreateDesignerFormProc proc;
    return proc;
}

void TControlCustomModule::CreateDesignerForm(const IPtr<IDesigner>& Designer, TComponent* Root,
                                              IPtr<IHostForm>& DesignForm, TZuvObject*& ComponentContainer)
{
    // Cleared first so that a caller gets a null form when no procedure is installed;
    // ComponentContainer then keeps its incoming value.
    DesignForm = nullptr;
    if (CreateDesignerFormProc()) CreateDesignerFormProc()(this, Designer, Root, DesignForm, ComponentContainer);
}

TCustomModuleClass ControlCustomModuleClass()
{
    // Static because its address is returned: every call yields the same pointer.
    static const TDesignRecordClassInfo record{
        QStringLiteral("TControlCustomModule"),
        [](TComponent* root, const IPtr<IDesigner>& designer) -> TCustomModule* {
            return new TControlCustomModule(root, designer);
        }};
    return &record;
}

} // namespace ZuvWidgetDesignForm
