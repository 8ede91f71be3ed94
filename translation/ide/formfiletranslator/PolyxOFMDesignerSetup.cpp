// The designer of the viewer's translated form: made over the form's window
// with the form's text heights, setting properties through the class
// library's published properties, and taking the grid settings; installed
// with the viewer while the package is loaded.
#include "formfiletranslator/PolyxOFMDesigner.h"
#include "formfiletranslator/PolyxOFMViewer.h"

#include "loom/Classes.h"
#include "loom/Controls.h"

#include "rtl/Exceptions.h"

#include <exception>

bool PolyxSetControlPropValue(QWidget* target, const QString& propName, const QString& value)
{
    TControl* control = ControlOfWidget(target);
    if (!control || propName.isEmpty()) return false;
    // The designer moves and sizes the widgets; a control takes its
    // widget's bounds first, so that setting one of them keeps the others.
    if (!dynamic_cast<TCustomForm*>(control))
        control->SetBounds(target->x(), target->y(), target->width(), target->height());
    try {
        // Integers also by identifier ("clRed"); a value that does not fit
        // the property changes nothing.
        return SetPropertyText(*control, propName, value);
    } catch (const std::exception&) {
        return false;
    }
}

IPtr<IPolyxFormDesigner> PolyxCreateFormDesigner(TCustomForm& form, const QString& rootName)
{
    auto* designer = new TPolyxFormDesigner(form.Widget(), rootName);
    IPtr<IPolyxFormDesigner> result(designer);
    // The viewer shows the controls at the positions and sizes the file
    // stores (the class library here does not rescale a form for the
    // screen's text height), so the shown text height is the stored one
    // and reported values need no scaling beyond what the rule gives for
    // equal heights.
    designer->SetTextHeights(PolyxFormTextHeights(form.TextHeight, form.TextHeight, form.Scaled));
    designer->SetStoresWidth(form.WidthStored);
    designer->SetPropValueHandler(&PolyxSetControlPropValue);
    return result;
}

namespace {

IPtr<IDispatch> makeViewerDesigner(TCustomForm& form, const QString& rootName)
{
    return IPtr<IDispatch>(PolyxCreateFormDesigner(form, rootName));
}

void applyViewerDesignerOptions(const IPtr<IDispatch>& options, bool displayGrid, bool snapToGrid, int gridX, int gridY)
{
    const IPtr<IPolyxFormDesignerOptions> o = Supports<IPolyxFormDesignerOptions>(options);
    if (!o) return;
    o->SetDisplayGrid(displayGrid);
    o->SetSnapToGrid(snapToGrid);
    o->SetGridSize(QPoint(gridX, gridY));
}

} // namespace

void PolyxOFMDesigner::initialization()
{
    SetPolyxDesignerFactory(&makeViewerDesigner);
    SetPolyxDesignerOptionsSetter(&applyViewerDesignerOptions);
}

void PolyxOFMDesigner::finalization()
{
    // The viewer's forms (and their designers) are gone by now; the hooks
    // are code of this package.
    SetPolyxDesignerFactory(nullptr);
    SetPolyxDesignerOptionsSetter(nullptr);
}
